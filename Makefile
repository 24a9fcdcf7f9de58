# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, builds, and then starts the program or runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test setup build clean

setup:
	bash tools/setup.sh

build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(BUILD_DIR)/ui/tarvelle-loader

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
