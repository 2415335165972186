# Quick start: `make run` builds and starts the program, `make test` builds and runs every test.
# Both first install whatever Debian packages are missing: `make run` only what running needs.
BUILD   ?= build
BUILD_ASAN ?= build-asan
JOBS    ?= $(shell nproc)
# Most tests spend their time waiting (for a pseudo-terminal, a child program, a broker, a
# timer), not computing: on two cores the suite uses about a third of the CPU it is given at
# two at once, so ctest runs four per core.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 4 )))
ARGS    ?=
# Ninja lets a library's sources compile while the libraries below it are still being archived,
# which keeps both cores of a small machine busy. A build folder made with another generator
# keeps its own: CMake refuses a second one there.
GENERATOR ?= Ninja
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G "$(GENERATOR)")

.PHONY: all setup-run setup-test setup-package run test test-sanitize bench package clean

all: run-build

setup-run:
	@./scripts/setup.sh run

setup-test:
	@./scripts/setup.sh test

# The program alone: no tests, no benchmarks, none of their packages.
run-build: setup-run
	@cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target morvane

test-build: setup-test
	@cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: run-build
	./$(BUILD)/morvane $(ARGS)

test: test-build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of
# its own: a memory error, a leak or undefined behaviour in a test or in a program it starts
# fails that test. A frame used after its function returned is caught too, and undefined
# behaviour is reported with its stack; options of your own in ASAN_OPTIONS come after ours.
# fuzz_smoke is left out: it makes its own clang build of the fuzz targets, sanitized already,
# whatever build runs it, so this would repeat what `make test` did.
test-sanitize-build: setup-test
	@cmake -S . -B $(BUILD_ASAN) $(call generator,$(BUILD_ASAN)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=ON -DMORVANE_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

test-sanitize: test-sanitize-build
	cd $(BUILD_ASAN) && \
	  ASAN_OPTIONS=detect_stack_use_after_return=1$${ASAN_OPTIONS:+:$$ASAN_OPTIONS} \
	  UBSAN_OPTIONS=print_stacktrace=1$${UBSAN_OPTIONS:+:$$UBSAN_OPTIONS} \
	  ctest --output-on-failure -j $(TEST_JOBS) -E '^fuzz_smoke$$'

# The .deb (morvane_VERSION_ARCH.deb in $(PACKAGE_BUILD)): a build of its own for /usr, with
# all of Debian's hardening flags, without tests; dependencies come from dpkg-shlibdeps.
PACKAGE_BUILD ?= build-deb
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all

setup-package:
	@./scripts/setup.sh package

package: setup-package
	@cmake -S . -B $(PACKAGE_BUILD) $(call generator,$(PACKAGE_BUILD)) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@cd $(PACKAGE_BUILD) && cpack -G DEB

# How long a first build takes against 325c8af: bench/build_time.sh [REPEATS]. Not part of
# `make bench`: one round builds everything four times from scratch, a quarter of an hour on a
# quiet 2-core machine.
bench: test-build
	./$(BUILD)/bench/engine_bench
	./$(BUILD)/bench/decoder_bench
	./$(BUILD)/bench/convert_bench
	./$(BUILD)/bench/pacer_bench 10
	./bench/commandline_figures.py $(BUILD)/morvane 10
	./bench/watch_latency.py $(BUILD)/morvane 20

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
