# One command index: README and CI use these targets and nothing else.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN := -G Ninja

.PHONY: setup build build-asan demo test test-release test-asan bench fuzz clean

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: setup
	@cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

demo: build
	@scripts/demo.sh

test-release: build
	@ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L unit

test: test-release test-asan

bench: setup
	@cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZELK_BUILD_TESTS=OFF -DZELK_BUILD_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@scripts/bench.sh

# Not part of test: builds the fuzz targets with clang and runs each for
# FUZZ_SECONDS (default 60) on a corpus seeded from examples/ and node_modules.
fuzz:
	@scripts/setup.sh fuzz
	@CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZELK_BUILD_TESTS=OFF -DZELK_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target zelk_parse_fuzz zelk_lex_fuzz
	@scripts/fuzz.sh

clean:
	rm -rf build build-asan build-bench build-fuzz
