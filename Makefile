# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, builds, and then starts the program or runs every test.
# `make run` needs only the packages that build and run the program, and builds
# the program alone; `make test` adds the test tools and builds everything.
# A plain `make` lists the targets. The build folders and their settings are
# the presets of CMakePresets.json (`cmake --list-presets`); the names below
# are theirs.
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
WINDOWS_DIR := build-windows
JOBS ?= $(shell nproc)

.DEFAULT_GOAL := help
.PHONY: help run test bench setup setup-test build build-all clean package install-desktop

# Each target with a `## ` comment on its line is listed, in the order of this file.
help:
	@echo 'make run     installs what the program needs, builds it into build/ and starts it'
	@echo 'make test    installs the test tools too, builds everything and runs every test'
	@echo
	@echo 'Other targets:'
	@awk -F ':.*## ' '/^[a-z0-9-]+:.*## / { printf "  %-16s %s\n", $$1, $$2 }' Makefile
	@echo
	@echo 'JOBS=N sets the parallel jobs (default: every core). docs/development.md tells more.'

setup: ## installs the packages that build and run the program
	bash tools/setup.sh run

setup-test: ## installs those and the test tools
	bash tools/setup.sh run test

# The program alone. A first configure leaves the tests out, since their
# packages may be missing; a folder `make test` configured keeps its tests.
build: setup ## builds the program into build/
	$(if $(wildcard $(BUILD_DIR)/CMakeFiles/cmake.check_cache),,cmake --preset program)
	cmake --build --preset program --parallel $(JOBS)

build-all: setup-test ## builds the program and the tests into build/
	cmake --preset tests
	cmake --build --preset tests --parallel $(JOBS)

run: build
	$(BUILD_DIR)/ui/tarvelle-loader

test: format-check build-all
	ctest --preset tests --parallel $(JOBS)
	$(MAKE) test-sanitize
	$(MAKE) fuzz
	$(if $(filter no,$(TEST_WINDOWS)),,$(MAKE) test-windows && $(MAKE) check-reproducible)
	$(if $(filter no,$(TEST_DEBIAN13)),,$(MAKE) check-debian13)

# The README's two commands on a fresh Debian 13 or 12 (debootstrap, as root;
# skipped otherwise), as an ordinary user with sudo whose clone is in a folder
# with a blank and an accent: make run's build and program, then make test
# whole, with the release's own Qt for Windows cached in
# ~/.cache/tarvelle-loader/fresh-debian/<suite>/. Building Debian 13's would
# take make test on 2 cores past CI's time, so make test tests Windows there
# only once cache-debian13 has built it; TEST_DEBIAN13=no leaves this check out.
.PHONY: check-debian13 check-debian12 cache-debian13
check-debian13: ## make run and make test on a fresh Debian 13, Windows once cached (as root)
	JOBS=$(JOBS) bash tools/fresh-debian-check.sh --windows-if-cached trixie

cache-debian13: ## builds Debian 13's Qt for Windows for check-debian13 (as root)
	JOBS=$(JOBS) bash tools/fresh-debian-check.sh --qt-windows trixie

check-debian12: ## make run and make test on a fresh Debian 12, Windows included (as root)
	JOBS=$(JOBS) bash tools/fresh-debian-check.sh bookworm

# Every tracked C++ file as .clang-format has it; `clang-format -i FILE` mends one.
.PHONY: format-check
format-check: setup-test ## checks the layout of every C++ file
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# Every test again, built with the address, leak and undefined-behaviour
# sanitizers in build-sanitize; the sanitize test preset sets their options.
.PHONY: test-sanitize fuzz fuzz-coverage
test-sanitize: setup-test ## every test again under the sanitizers (build-sanitize/)
	cmake --preset sanitize
	cmake --build --preset sanitize --parallel $(JOBS)
	ctest --preset sanitize --parallel $(JOBS)

# The libFuzzer targets (clang, build-fuzz) on copies of their corpora for
# FUZZ_SECONDS (10 s by default, for quick feedback) from fresh seeds, which
# they print. FUZZ=ci fuzzes as CI (.ci/run) does: fixed seeds and numbers of
# runs, the same inputs on a slow machine and a fast one, about a minute
# (fuzz/run.sh --ci).
FUZZ_SECONDS ?= 10
fuzz: setup-test ## fuzzes both libFuzzer targets (build-fuzz/); FUZZ=ci as CI does
	JOBS=$(JOBS) bash fuzz/run.sh $(if $(filter ci,$(FUZZ)),--ci,$(FUZZ_SECONDS))

# Line coverage of model/ and output/ from the committed fuzz corpora (llvm-cov,
# build-coverage), with every line no seed reaches.
fuzz-coverage: setup-test ## line coverage of the core from the fuzz seeds
	JOBS=$(JOBS) bash fuzz/coverage.sh

# The archive users unpack, named after the release it is built on and runs
# on: $(BUILD_DIR)/tarvelle-loader-<version>-Linux-Debian12.tar.gz (Debian 12's
# serves 12 and 13), and SHA256SUMS beside it.
package: build ## the Linux archive, build/tarvelle-loader-<version>-Linux-<release>.tar.gz
	cd $(BUILD_DIR) && cpack -G TGZ

# Adds the loader to your application menu, starting the program in DIR
# (default: the one just built, which then saves into $(BUILD_DIR)/ui).
install-desktop: $(if $(DIR),,build) ## adds the program (or the one in DIR=) to the menu
	bash packaging/install-desktop.sh "$(or $(DIR),$(BUILD_DIR)/ui)"

# Start-up, memory and idle CPU of the loader against a bare Qt window, and the
# core under Google Benchmark; builds into build-bench, not part of `make test`.
bench: setup-test ## the benchmarks (build-bench/)
	bash bench/run.sh

# Windows x86-64: Qt for Windows is built once from Debian's own Qt source into
# a cache folder outside the work tree (tools/windows/build-qt.sh: about 6
# minutes at 8 cores, 20 at 2), then the loader into $(WINDOWS_DIR); the tests
# run under Wine in an Xvfb of their own, in a Wine prefix of this build folder's
# own in the same cache (tools/windows/wine-run.sh.in).
.PHONY: windows test-windows package-windows setup-windows
setup-windows: ## installs what the Windows build and its tests need
	bash tools/setup.sh run windows

windows: setup-windows ## Qt for Windows (once), then the loader into build-windows/
	JOBS=$(JOBS) bash tools/windows/build-qt.sh
	cmake --preset windows -DCMAKE_FIND_ROOT_PATH="$$(bash tools/windows/build-qt.sh --prefix)" \
		-DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$$(gcc -print-multiarch)/cmake"
	cmake --build --preset windows --parallel $(JOBS)

test-windows: setup-test windows ## the Windows build's tests under Wine
	bash tools/x11-scratch.sh 1920x1080 \
		bash tools/windows/test.sh $(WINDOWS_DIR) $(JOBS)

# The folder Windows users unzip: $(WINDOWS_DIR)/tarvelle-loader-<version>-Windows.zip,
# and SHA256SUMS beside it.
package-windows: windows ## the Windows zip, build-windows/tarvelle-loader-<version>-Windows.zip
	cd $(WINDOWS_DIR) && cpack -G ZIP

# A release's download folder, made anew: dist/ with the Linux archive, the
# Windows zip and one SHA256SUMS for exactly those two (packaging/release.sh).
.PHONY: release
release: build windows ## the Linux archive, the Windows zip and one SHA256SUMS in dist/
	bash packaging/release.sh $(BUILD_DIR) $(WINDOWS_DIR) dist

# The build folders of this clone and the Wine prefix of its Windows build;
# the Qt for Windows in the cache is shared by every clone and stays.
clean: ## removes every build folder and this clone's Wine prefix
	if [ -x $(WINDOWS_DIR)/wine-run.sh ]; then \
	    prefix="$$($(WINDOWS_DIR)/wine-run.sh --prefix)" || exit 1; \
	    WINEPREFIX="$$prefix" wineserver --kill 2>/dev/null || true; \
	    rm -rf "$$prefix"; \
	fi
	rm -rf build build-* dist

# Packages anyone can check: one commit gives the same bytes in any folder at
# any time. Every time the packages and the resources carry is the commit's
# (packaging/source-date-epoch.sh), which says so where it cannot know the
# commit's; `make package` and `make package-windows` write SHA256SUMS beside
# the package. check-reproducible builds both packages and the release twice
# from clean copies of HEAD, the second in another language, time zone and
# umask, and compares them (packaging/check-reproducible.sh).
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell bash packaging/source-date-epoch.sh)
endif
export SOURCE_DATE_EPOCH

.PHONY: check-reproducible
check-reproducible: setup-windows ## builds both packages and the release twice and compares their bytes
	JOBS=$(JOBS) bash packaging/check-reproducible.sh
