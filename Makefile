# Thin wrapper around CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
# The -j of each build. `make test` runs its three builds side by side under
# one make and clears it, so that they share the JOBS job slots.
PARALLEL = -j $(JOBS)
# The normal build (`make build`, `make run`, `make test`): optimised, with
# line tables (-g1: functions and lines for a debugger's stack, a profiler
# and the sanitizers, not local variables), which compile about a quarter
# faster than full debug information. A build with every variable is
# `cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug`.
NORMAL_BUILD = -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

.PHONY: all build run test setup-test unit-test validate sanitize-build check-sanitize check-tsan fuzz fuzz-smoke bench \
        package clean

all: build

build:
	@cmake -S . -B $(BUILD) $(NORMAL_BUILD) -DNESTANOVA_TESTS=ON >/dev/null
	@+cmake --build $(BUILD) $(PARALLEL)

# The two programs only, without the tests (so without GoogleTest), and
# quietly: one line says what is built, then only a compiler's complaint is
# shown until nestanova's dialogue starts.
run:
	@SETUP_QUIET=1 tools/setup run
	@echo "make run: building nestanova and nestanova-summary in $(BUILD)/ (the first build takes a minute or two), then starting nestanova in examples/"
	@cmake -S . -B $(BUILD) $(NORMAL_BUILD) -DNESTANOVA_TESTS=OFF >/dev/null
	@+cmake --build $(BUILD) $(PARALLEL) --target nestanova nestanova-summary -- --no-print-directory >/dev/null
	@cd examples && ../$(BUILD)/nestanova

# Every test: the normal build, the validation against the published
# figures, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a few seconds of each fuzz target. The
# normal and the sanitizer build (which holds the fuzz targets too) run side
# by side and share the JOBS job slots; the output of each step is shown
# whole once the step is done.
test: setup-test
	@echo "make test: the normal and the sanitizer build side by side on $(JOBS) jobs; each step's output follows when it is done"
	@$(MAKE) --no-print-directory -j $(JOBS) --output-sync=recurse PARALLEL= unit-test validate check-sanitize fuzz-smoke

setup-test:
	@SETUP_QUIET=1 tools/setup test

unit-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The bundled data sets against their published figures; the certificate
# goes to the standard output (see README.md, "Validating nestanova").
validate: build
	$(BUILD)/nestanova-summary validate

# One build serves the tests under the sanitizers and the fuzz smoke runs:
# clang compiles the program, the libraries and every test with
# AddressSanitizer and UndefinedBehaviorSanitizer, the libraries also with
# libFuzzer's coverage, and links the fuzz targets against the same
# libraries. The libraries are at -O1 (the tests run in about half the time
# of -O0), the test programs at -O0 (cmake/test_build_speed.cmake); line
# tables are all the debug information the sanitizers' reports need.
sanitize-build:
	@cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DNESTANOVA_SANITIZE=ON -DNESTANOVA_FUZZ=ON >/dev/null
	@+cmake --build build-asan $(PARALLEL)

check-sanitize: sanitize-build
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The same tests under ThreadSanitizer (not part of `make test`).
check-tsan:
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNESTANOVA_TSAN=ON >/dev/null
	@+cmake --build build-tsan $(PARALLEL)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# A few seconds of each fuzz target, as built by the sanitizer build.
fuzz-smoke: sanitize-build
	FUZZ_BUILD=build-asan tests/fuzz/run --smoke --built

fuzz:
	tests/fuzz/run

bench:
	bench/run

# The Debian package of both programs, built for /usr, in build-package/package/.
package:
	@SETUP_QUIET=1 tools/setup package
	@cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNESTANOVA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@+cmake --build build-package $(PARALLEL)
	@cd build-package && cpack -G DEB | grep -v '^CPack: -\? *\(Install\|Create\|Run\|Build\)'

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-bench build-package
