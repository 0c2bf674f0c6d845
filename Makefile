# The two commands of the README are `make test` and `make play`; each installs what is missing,
# builds and runs. Everything here calls the CMake presets; programs land in build/<preset>/bin/.
PRESET ?= debug
JOBS ?= $(shell nproc)
BIN = build/$(PRESET)/bin

.PHONY: all deps build test play assets bases bench fuzz sanitize format format-check tidy clean

all: build

deps:
	@scripts/deps.sh

build/%/build.ninja:
	@cmake --preset $* >/dev/null

build: deps build/$(PRESET)/build.ninja
	@cmake --build --preset $(PRESET) -j $(JOBS)

test: deps build/debug/build.ninja
	@cmake --build --preset debug -j $(JOBS)
	@ctest --preset debug -j $(JOBS)

play: build
	@scripts/play.sh $(BIN)

assets bases: build
	@scripts/assets.sh $(BIN)

bench: deps build/release/build.ninja
	@cmake --build --preset release -j $(JOBS)
	@bench/run build/release/bin

sanitize: deps build/sanitize/build.ninja
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

fuzz: deps build/fuzz/build.ninja
	@cmake --build --preset fuzz -j $(JOBS)
	@tests/fuzz/run build/fuzz/bin

format: deps
	@scripts/format.sh

format-check: deps
	@scripts/format.sh --check

tidy: deps build/debug/build.ninja
	@scripts/tidy.sh build/debug

clean:
	rm -rf build
