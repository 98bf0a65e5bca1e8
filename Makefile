# make run   - set up, build and start the clock
# make test  - set up, build and run every test (what CI runs)
# make art   - rebuild the pictures, sounds and contact sheet from art/
# make bench - frame benchmark, the start beside a bare Qt window, the running window's CPU and memory, and what sound costs
# make package - the Debian package build/tokivu_<version>_<arch>.deb
# make soak    - a million ticks of the core under sanitizers, then 10 minutes of random input to the window

BUILD ?= build

.PHONY: run test art bench soak setup build package

setup:
	@bash tools/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DTOKIVU_BUILD_ART=ON >/dev/null
	@cmake --build $(BUILD)

run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display to show the clock on: run it inside a desktop session, or under a virtual one with: xvfb-run -a make run"; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory build
	@$(BUILD)/tokivu

# The fuzzers first (a minute each), so that the test runner's summary closes the output.
test: build
	@bash fuzz/run.sh 60
	@cd $(BUILD) && ctest --output-on-failure --timeout 900

art: setup
	@cmake -S . -B build-art -G Ninja -DTOKIVU_BUILD_ART=ON -DTOKIVU_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-art --target tokivu-artgen
	@build-art/tools/artgen/tokivu-artgen --art art --out resources --sheet docs/contact-sheet.png

bench: build
	@$(BUILD)/bench/tokivu-bench
	@$(BUILD)/bench/tokivu-settings-bench
	@bash bench/start_time.sh $(BUILD)/tokivu $(BUILD)/bench
	@bash bench/window_usage.sh $(BUILD)/tokivu 20
	@bash bench/window_usage.sh $(BUILD)/tokivu 20 color=3
	@bash bench/window_usage.sh $(BUILD)/tokivu 20 zoom=2
	@bash bench/window_usage.sh $(BUILD)/tokivu 20 pack=truecolour
	@bash bench/sound_usage.sh $(BUILD)/tokivu
	@bash bench/alarm_file_usage.sh $(BUILD)/bench/tokivu-alarm-bench

package: build
	@cmake --build $(BUILD) --target package

soak: build
	@$(BUILD)/tests/tokivu-soak 1000000
	@STORM_LOG=$(BUILD)/input-storm.log bash tests/soak/input_storm.sh $(BUILD)/tokivu 600 20
