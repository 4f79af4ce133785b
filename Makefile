# One command index: README and CI use these targets and nothing else.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN := -G Ninja

.PHONY: setup configure build build-asan demo test test-release test-asan tsan tidy bench fuzz clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null

# The programs only: the Node.js addon and belvik. Tests are built by `test`.
build: configure
	@cmake --build build -j $(JOBS) --target libzelk belvik

build-asan: setup
	@cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

demo: build
	@scripts/demo.sh

test-release: configure
	@cmake --build build -j $(JOBS)
	@ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L unit

# ThreadSanitizer over the tests of threaded code: libzelk's arena pool and
# belvik's loading of a large workspace. Builds only those tests.
tsan: setup
	@cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZELK_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target zelk_tsan_tests belvik_tsan_tests
	@TSAN_OPTIONS=halt_on_error=1 build-tsan/zelk_tsan_tests --gtest_brief=1 --gtest_filter='ArenaPool.*'
	@TSAN_OPTIONS=halt_on_error=1 build-tsan/belvik_tsan_tests --gtest_brief=1 \
		--gtest_filter='CollectTest.LargeWorkspacesKeepTheOrderOfTheListing'

test: test-release test-asan tsan

# clang-tidy with the checks of .clang-tidy over libzelk's sources (not part
# of `test`: it takes a few minutes).
tidy: configure
	@scripts/setup.sh tidy
	@cmake --build build -j $(JOBS) --target libzelk
	@run-clang-tidy -quiet -p build -j $(JOBS) '$(CURDIR)/zelk/(tree|lexer|parser|analyzer|printer|transfer|binding)/[^/]*\.cc$$'

bench: setup
	@cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZELK_BUILD_TESTS=OFF -DZELK_BUILD_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@scripts/bench.sh

# Not part of test: builds the fuzz targets with clang and runs each for
# FUZZ_SECONDS (default 60) on a corpus seeded from examples/ and node_modules,
# then judges the printer by generated programs from a random seed for as long.
fuzz: configure
	@scripts/setup.sh fuzz
	@CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZELK_BUILD_TESTS=OFF -DZELK_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target zelk_parse_fuzz zelk_lex_fuzz zelk_tree_fuzz
	@cmake --build build -j $(JOBS) --target libzelk
	@scripts/fuzz.sh

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz
