# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, builds, and then starts the program or runs every test.
# `make run` needs only the packages that build and run the program, and builds
# the program alone; `make test` adds the test tools and builds everything.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench setup setup-test build build-all clean package install-desktop

setup:
	bash tools/setup.sh run

setup-test:
	bash tools/setup.sh run test

# The program alone. A first configure leaves the tests out, since their
# packages may be missing; a folder `make test` configured keeps its tests.
build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DBUILD_TESTING=OFF)
	cmake --build $(BUILD_DIR) --target tarvelle-loader --parallel $(JOBS)

build-all: setup-test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(BUILD_DIR)/ui/tarvelle-loader

test: format-check build-all
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)
	$(MAKE) test-sanitize
	$(MAKE) fuzz
	$(if $(filter no,$(TEST_WINDOWS)),,$(MAKE) test-windows)
	$(if $(filter no,$(TEST_DEBIAN13)),,$(MAKE) check-debian13)

# The README's two commands on a fresh Debian 13 (debootstrap, as root; skipped
# otherwise): make run's build and program, then make test with TEST_WINDOWS=no,
# which leaves out the Windows part; TEST_DEBIAN13=no leaves this check out.
.PHONY: check-debian13
check-debian13:
	JOBS=$(JOBS) bash tools/fresh-debian-check.sh trixie

# Every tracked C++ file as .clang-format has it; `clang-format -i FILE` mends one.
.PHONY: format-check
format-check: setup-test
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# Every test again, built with the address, leak and undefined-behaviour
# sanitizers in build-sanitize; any sanitizer report fails the test it is in.
# lsan.supp, where present, names third-party leaks at exit only.
# intercept_tls_get_addr=0: up to GCC 13 the runtime misreads some thread-local
# blocks of libraries loaded at run time (libjpeg through Qt's JPEG plugin) and
# its leak check crashes at exit after a passing test.
.PHONY: test-sanitize fuzz fuzz-coverage
SANITIZE_DIR ?= build-sanitize
SANITIZER_ENV = \
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	$(if $(wildcard tests/sanitizers/lsan.supp),LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp)

test-sanitize: setup-test
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARVELLE_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	$(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --test-dir $(SANITIZE_DIR) --output-on-failure --parallel $(JOBS)

# The libFuzzer target (clang, build-fuzz) on a copy of fuzz/corpus for FUZZ_SECONDS:
# 10 s by default, for quick feedback; CI (.ci/run) fuzzes the whole minute.
FUZZ_SECONDS ?= 10
fuzz: setup-test
	JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_SECONDS)

# Line coverage of model/ and output/ from the committed fuzz corpora (llvm-cov,
# build-coverage), with every line no seed reaches.
fuzz-coverage: setup-test
	JOBS=$(JOBS) bash fuzz/coverage.sh

# The archive users unpack: $(BUILD_DIR)/tarvelle-loader-<version>-Linux.tar.gz.
package: build
	cd $(BUILD_DIR) && cpack -G TGZ

# Adds the loader to your application menu, starting the program in DIR
# (default: the one just built, which then saves into $(BUILD_DIR)/ui).
install-desktop: $(if $(DIR),,build)
	bash packaging/install-desktop.sh "$(or $(DIR),$(BUILD_DIR)/ui)"

# Start-up, memory and idle CPU of the loader against a bare Qt window, and the
# core under Google Benchmark; builds into build-bench, not part of `make test`.
bench: setup-test
	bash bench/run.sh

# Windows x86-64: Qt for Windows is built once from Debian's own Qt source into
# a cache folder outside the work tree (tools/windows/build-qt.sh: about 6
# minutes at 8 cores, 20 at 2), then the loader into $(WINDOWS_DIR); the tests
# run under Wine in an Xvfb of their own.
.PHONY: windows test-windows package-windows setup-windows
WINDOWS_DIR ?= build-windows

setup-windows:
	bash tools/setup.sh run windows

windows: setup-windows
	JOBS=$(JOBS) bash tools/windows/build-qt.sh
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_FIND_ROOT_PATH="$$(bash tools/windows/build-qt.sh --prefix)" \
		-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$$(gcc -print-multiarch)/cmake
	cmake --build $(WINDOWS_DIR) --parallel $(JOBS)

test-windows: setup-test windows
	xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" \
		bash tools/windows/test.sh $(WINDOWS_DIR) $(JOBS)

# The folder Windows users unzip: $(WINDOWS_DIR)/tarvelle-loader-<version>-Windows.zip.
package-windows: windows
	cd $(WINDOWS_DIR) && cpack -G ZIP

clean:
	rm -rf $(BUILD_DIR) $(WINDOWS_DIR)
