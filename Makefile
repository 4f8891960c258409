# The two commands of the quick start:
#   make play   build the game and start it from the data directory
#   make test   build with the sanitizers and run every test
# Both install the missing Debian packages of scripts/packages.txt first
# (with sudo when not root): `make play` those to build, `make test` also
# those the tests use.
# And for installing:
#   make install [PREFIX=/usr/local] [DESTDIR=...]   the game as a desktop application
#   make deb                                         a Debian package in build/release/
# And for the browser:
#   make web        the web version in build/web/
#   make play-web   builds it and serves it on 127.0.0.1:WEB_PORT (Ctrl+C stops)
#   make web-dist   build/pairpix-web.zip, for any static web host

JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE  := build/release
DEBUG    := build/debug
DATA_DIR ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/pairpix

FUZZ_SECONDS ?= 60

PREFIX ?= /usr/local

WEB_PORT ?= 8025

.PHONY: play build test bench fuzz soak deps test-deps clean install deb web play-web web-dist

# The game fills DATA_DIR from the data beside it on every start, as an
# installed game fills the player's folder.
play: build
	PAIRPIX_HOME="$(DATA_DIR)" "$(RELEASE)/pairpix" $(ARGS)

# The game, its data set, its icons and the command-line tools (the tests are
# built by `make test`).
build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target pairpix data icons pairpix-levels pairpix-zar pairpix-import

# The game, the tools, the data set, the icons and the manual page put in
# place under PREFIX (the desktop entry and AppStream file beside them).
install: build
	cmake --build $(RELEASE) -j $(JOBS) --target manual
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)"

deb: build
	@scripts/ensure-packages.sh package
	cmake --build $(RELEASE) -j $(JOBS) --target manual
	cd $(RELEASE) && cpack -G DEB

# The browser tests run the web version built from the debug build's data
# set, with the npm packages of tests/web/package-lock.json.
WEB_TEST_SETTINGS = -DPAIRPIX_WEB_SITE=$(CURDIR)/build/web \
  -DPAIRPIX_WEB_TEST_DATA=$(CURDIR)/$(DEBUG)/data \
  -DPAIRPIX_WEB_TEST_MODULES=$(CURDIR)/build/web-tests/node_modules

test: test-deps
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug $(WEB_TEST_SETTINGS)
	cmake --build $(DEBUG) -j $(JOBS)
	WEB_NATIVE=$(DEBUG) scripts/web-build.sh $(JOBS)
	scripts/web-test-setup.sh
	cd $(DEBUG) && ctest --output-on-failure -j $(JOBS)

bench: test-deps build
	@scripts/ensure-packages.sh bench
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target benchmarks
	scripts/web-build.sh $(JOBS)
	scripts/web-test-setup.sh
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
	cmake -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug $(WEB_TEST_SETTINGS)
	cmake --build $(DEBUG) -j $(JOBS) --target test_soak
	PAIRPIX_SOAK_HOURS=$(SOAK_HOURS) PAIRPIX_SOAK_SEED=$(SOAK_SEED) \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(DEBUG)/tests/test_soak --gtest_filter=Soak.LongRun

web:
	@scripts/ensure-packages.sh build web
	scripts/web-build.sh $(JOBS)

play-web: web
	@echo "pairpix: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web

web-dist: web
	rm -f build/pairpix-web.zip
	cd build/web && python3 -m zipfile -c ../pairpix-web.zip *
	@echo "web-dist: build/pairpix-web.zip"

deps:
	@scripts/ensure-packages.sh build

test-deps:
	@scripts/ensure-packages.sh build test web

clean:
	rm -rf build
