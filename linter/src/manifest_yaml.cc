// Typed reading of pnpm-workspace.yaml into PnpmWorkspace.
#include "manifest.h"

namespace belvik {

// PLACEHOLDER: the YAML reader is being built on libyaml; until it lands this
// refuses every workspace file.
Result<PnpmWorkspace> parse_pnpm_workspace(std::string_view) {
  return fail("reading pnpm-workspace.yaml is not built yet");
}

}  // namespace belvik
