# `make run` and `make test` do all set-up on a fresh Debian machine. Later runs skip the
# package check until the install script changes, and configure only when the build has
# no build.ninja yet or new packages came in (CMake re-runs itself when its files change).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
DEPS_STAMP := $(BUILD_DIR)/.deps-installed

.PHONY: deps configure build run test bench clean format

$(DEPS_STAMP) deps: scripts/install-deps.sh
	bash scripts/install-deps.sh
	mkdir -p $(BUILD_DIR) && touch $(DEPS_STAMP)

$(BUILD_DIR)/build.ninja configure: $(DEPS_STAMP)
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/host/korvane

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/korvane_bench

format:
	find src tests bench host -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
