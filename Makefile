# Quick start: `make run` builds and starts the program, `make test` builds and runs every test.
# Both first install whatever Debian packages are missing: `make run` only what running needs.
BUILD   ?= build
JOBS    ?= $(shell nproc)
ARGS    ?=

.PHONY: all setup-run setup-test run test bench package clean

all: run-build

setup-run:
	@./scripts/setup.sh run

setup-test:
	@./scripts/setup.sh test

# The program alone: no tests, no benchmarks, none of their packages.
run-build: setup-run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target morvane

test-build: setup-test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: run-build
	./$(BUILD)/morvane $(ARGS)

test: test-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: test-build
	./$(BUILD)/bench/engine_bench

clean:
	rm -rf $(BUILD)
