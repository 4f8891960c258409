# The two commands of the quick start:
#   make play   build the game and start it from the data directory
#   make test   build with the sanitizers and run every test
# Both install missing Debian packages first (with sudo when not root).

JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE  := build/release
DEBUG    := build/debug
DATA_DIR ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/pairpix

PACKAGES := cmake make g++ pkg-config libsdl2-dev libadplug-dev libstb-dev \
            libgtest-dev libbenchmark-dev

.PHONY: play build test bench deps clean

play: build
	scripts/install-data.sh "$(RELEASE)/data" "$(DATA_DIR)"
	cd "$(DATA_DIR)" && "$(CURDIR)/$(RELEASE)/pairpix" $(ARGS)

build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)

test: deps
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(DEBUG) -j $(JOBS)
	cd $(DEBUG) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(RELEASE) -j $(JOBS) --target benchmarks
	scripts/run-benchmarks.sh $(RELEASE)

deps:
	@scripts/ensure-packages.sh $(PACKAGES)

clean:
	rm -rf build
