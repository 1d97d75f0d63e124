# `make run` and `make test` do all set-up on a fresh Debian machine. Later runs skip the
# package check until the install script changes, and configure only when the build has
# no build.ninja yet or new packages came in (CMake re-runs itself when its files change).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
DEPS_STAMP := $(BUILD_DIR)/.deps-installed
# In CI (CI set) a warning in the project's own code fails the build; `WERROR=ON` asks for it
# here too. Qt, QCoro and GoogleTest come in as system headers, whose warnings never count.
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: deps configure build run test test-win test-asan bench fuzz clean format

$(DEPS_STAMP) deps: scripts/install-deps.sh
	bash scripts/install-deps.sh
	mkdir -p $(BUILD_DIR) && touch $(DEPS_STAMP)

$(BUILD_DIR)/build.ninja configure: $(DEPS_STAMP)
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR)

build: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program and the libraries it links: the tests and benchmarks wait for `make test`.
run: $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target korvane
	./$(BUILD_DIR)/host/korvane

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-win

# The Windows host program, cross-built with mingw-w64 and tested under wine on a virtual
# display; every wine server is ended afterwards, whatever the tests did.
WIN_BUILD_DIR ?= build-win
test-win: $(DEPS_STAMP)
	cmake -S . -B $(WIN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
	cmake --build $(WIN_BUILD_DIR) -j $(JOBS)
	xvfb-run -a -s "-screen 0 2560x1600x24" \
	  ctest --test-dir $(WIN_BUILD_DIR) --output-on-failure -j $(JOBS); \
	status=$$?; \
	for prefix in $(WIN_BUILD_DIR)/wine/*/; do \
	  [ -d "$$prefix" ] && bash tests/host_windows/wine_prefix.sh stop "$$prefix"; \
	done; \
	exit $$status

# The tests of ASAN_LAYERS (by default the simulation's state, the stores, the canvas and the
# simulator page; `ASAN_LAYERS="engine ui ..."` picks others, `ASAN_LAYERS=all` every layer with
# tests) built with AddressSanitizer and UndefinedBehaviorSanitizer (g++, -O1; float-to-integer
# conversions out of range too, see KORVANE_SANITIZE) in a build of their own, each layer's
# executable run in turn with leak checking on. A report stops that layer's
# executable with its stack; the next layer still runs, and the run ends with the layers that
# reported and fails if there were any. The platform's keyring cases run in their sandbox, as
# ctest runs them. `ASAN_CHECKS=detect_leaks=0` leaves leaks out. Warnings do not fail this
# build: the checks' code sets off false ones in g++, and the normal build holds the sources to
# them. bench/README.md gives the times it takes.
ASAN_BUILD_DIR ?= build-asan
ASAN_ALL_LAYERS = engine data core platform state services storage calculators host_core ui \
  canvas interaction workspace screens app
ASAN_LAYERS ?= state storage canvas workspace
ASAN_RUN_LAYERS = $(if $(filter all,$(ASAN_LAYERS)),$(ASAN_ALL_LAYERS),$(ASAN_LAYERS))
ASAN_CHECKS ?= detect_leaks=1
ASAN_ENV = QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=halt_on_error=1:$(ASAN_CHECKS) \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ASAN_KEYRING_unlocked = */Keychain
ASAN_KEYRING_absent = KeychainWithoutKeyringTest.*
test-asan: $(DEPS_STAMP)
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DKORVANE_SANITIZE=ON \
	  -DKORVANE_BUILD_APP=OFF -DKORVANE_BUILD_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS) --target $(ASAN_RUN_LAYERS:%=%_tests)
	failed=; for layer in $(ASAN_RUN_LAYERS); do \
	  echo "== $$layer"; start=$$(date +%s); \
	  exe=$(ASAN_BUILD_DIR)/tests/$${layer}_tests; \
	  if [ "$$layer" = platform ]; then \
	    $(ASAN_ENV) $$exe --gtest_brief=1 \
	      --gtest_filter='-$(ASAN_KEYRING_unlocked):$(ASAN_KEYRING_absent)' || failed="$$failed $$layer"; \
	    for mode in unlocked absent; do \
	      echo "== platform, keyring $$mode"; \
	      case $$mode in unlocked) cases='$(ASAN_KEYRING_unlocked)';; *) cases='$(ASAN_KEYRING_absent)';; esac; \
	      $(ASAN_ENV) sh tests/platform/keyring_sandbox.sh $$mode $$exe --gtest_brief=1 \
	        --gtest_filter="$$cases"; \
	      status=$$?; [ $$status = 0 ] || [ $$status = 77 ] || failed="$$failed platform_keyring_$$mode"; \
	    done; \
	  else \
	    $(ASAN_ENV) $$exe --gtest_brief=1 || failed="$$failed $$layer"; \
	  fi; \
	  echo "== $$layer: $$(( $$(date +%s) - start )) s"; \
	done; \
	if [ -n "$$failed" ]; then echo "== reported:$$failed"; exit 1; fi; \
	echo "== every layer clean"

bench: build
	./$(BUILD_DIR)/bench/korvane_bench
	./$(BUILD_DIR)/bench/korvane_canvas_bench
	./$(BUILD_DIR)/bench/korvane_simulator_bench
	./$(BUILD_DIR)/bench/korvane_screen_bench

# The libFuzzer targets in a clang build of their own, each run for FUZZ_SECONDS in turn. New
# inputs go to $(FUZZ_BUILD_DIR)/corpus/<target> (the kept seeds in fuzz/corpus are read, never
# written); a crash leaves its input in $(FUZZ_BUILD_DIR)/findings and stops. An impossible
# allocation returns null, as the real allocator's does, so that Qt's own checks of it are
# what is tested (ASan would abort at once); so does one over 2 GB (fuzz/asan.options, which the
# corpus replays read too), which the real allocator may grant untouched but whose shadow alone
# would pass the fuzzer's memory limit. Every target checks for leaks after each input; the
# painted documents warm the font caches before the first one, so that their growth is not taken
# for leaks, and what fontconfig keeps is left out by fuzz/font_leaks.supp (by its library).
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = $(notdir $(basename $(wildcard fuzz/targets/*.cpp)))
fuzz: $(DEPS_STAMP)
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKORVANE_FUZZ=ON -DKORVANE_BUILD_APP=OFF \
	  -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target korvane_fuzz
	mkdir -p $(FUZZ_BUILD_DIR)/findings
	set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$t; \
	  dict=; [ -f fuzz/dict/$$t.dict ] && dict=-dict=fuzz/dict/$$t.dict; \
	  echo "== $$t"; \
	  ASAN_OPTIONS=include=$(CURDIR)/fuzz/asan.options LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/font_leaks.supp \
	  QT_QPA_PLATFORM=offscreen $(FUZZ_BUILD_DIR)/fuzz/fuzz_$$t $(FUZZ_BUILD_DIR)/corpus/$$t \
	    fuzz/corpus/$$t $$dict -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -max_len=65536 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD_DIR)/findings/$$t- ; \
	done

format:
	find src tests bench host fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
