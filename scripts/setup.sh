#!/usr/bin/env bash
# Installs what the build and the tests need, and only what is missing.
# Quiet when everything is already there. Debian packages and pinned npm
# packages only; nothing else is downloaded.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  cmake ninja-build g++ make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libexpected-dev libyaml-dev libcli11-dev
  strace
)
# `setup.sh fuzz`: also clang and its fuzzer and sanitizer runtimes;
# `setup.sh tidy`: also clang-tidy.
[ "${1:-}" = fuzz ] && debian_packages+=(clang libclang-rt-14-dev)
[ "${1:-}" = tidy ] && debian_packages+=(clang-tidy)
# Node.js may come from Debian or elsewhere; only install it when absent.
command -v node >/dev/null 2>&1 || debian_packages+=(nodejs)
command -v npm >/dev/null 2>&1 || debian_packages+=(npm)

missing=()
for p in "${debian_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.setup-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  echo "setup: npm ci"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json "$stamp"
fi
