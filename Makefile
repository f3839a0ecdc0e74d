# Thin wrapper around CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build run test setup-test unit-test validate check-sanitize check-tsan fuzz fuzz-smoke bench clean

all: build

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNESTANOVA_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The two programs only, without the tests (so without GoogleTest), and
# quietly: only a compiler's complaint is shown.
run:
	@SETUP_QUIET=1 tools/setup run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNESTANOVA_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target nestanova nestanova-summary -- --no-print-directory >/dev/null
	@cd examples && ../$(BUILD)/nestanova

# Every test: the normal build, the validation against the published
# figures, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a few seconds of each fuzz target.
test: setup-test
	@$(MAKE) --no-print-directory unit-test validate check-sanitize fuzz-smoke

setup-test:
	@SETUP_QUIET=1 tools/setup test

unit-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The bundled data sets against their published figures; the certificate
# goes to the standard output (see README.md, "Validating nestanova").
validate: build
	$(BUILD)/nestanova-summary validate

check-sanitize:
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNESTANOVA_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The same tests under ThreadSanitizer (not part of `make test`).
check-tsan:
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNESTANOVA_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

fuzz-smoke:
	tests/fuzz/run --smoke

fuzz:
	tests/fuzz/run

bench:
	bench/run

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-bench
