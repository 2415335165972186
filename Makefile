# Quick start: `make run` builds and starts the program, `make test` builds and runs every test.
# Both first install whatever Debian packages are missing.
BUILD   ?= build
JOBS    ?= $(shell nproc)
ARGS    ?=

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@./scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/morvane $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/engine_bench

clean:
	rm -rf $(BUILD)
