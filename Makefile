# The two commands of the quick start:
#   make play   build the game and start it from the data directory
#   make test   build with the sanitizers and run every test
# Both install the missing Debian packages of scripts/packages.txt first
# (with sudo when not root): `make play` those to build, `make test` also
# those the tests use.

JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE  := build/release
DEBUG    := build/debug
DATA_DIR ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/pairpix

FUZZ_SECONDS ?= 60

.PHONY: play build test bench fuzz soak deps test-deps clean

play: build
	scripts/install-data.sh "$(RELEASE)/data" "$(DATA_DIR)"
	cd "$(DATA_DIR)" && "$(CURDIR)/$(RELEASE)/pairpix" $(ARGS)

# The game, its data set and the command-line tools (the tests are built by
# `make test`).
build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target pairpix data pairpix-levels pairpix-zar pairpix-import

test: test-deps
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(DEBUG) -j $(JOBS)
	cd $(DEBUG) && ctest --output-on-failure -j $(JOBS)

bench: test-deps build
	cmake --build $(RELEASE) -j $(JOBS) --target benchmarks
	scripts/run-benchmarks.sh $(RELEASE)

# Builds the fuzz targets with clang into build/fuzz-clang and runs each for
# FUZZ_SECONDS; prints the runs and findings per target.
fuzz:
	@scripts/ensure-packages.sh build test fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS)

# The long soak: SOAK_HOURS of game time of the random player under the
# sanitizers, one seed an hour from SOAK_SEED on.
SOAK_HOURS ?= 10
SOAK_SEED  ?= 1000

soak: test-deps
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(DEBUG) -j $(JOBS) --target test_soak
	PAIRPIX_SOAK_HOURS=$(SOAK_HOURS) PAIRPIX_SOAK_SEED=$(SOAK_SEED) \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(DEBUG)/tests/test_soak --gtest_filter=Soak.LongRun

deps:
	@scripts/ensure-packages.sh build

test-deps:
	@scripts/ensure-packages.sh build test

clean:
	rm -rf build
