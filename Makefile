# Set-up, build, test, run and benchmark on a fresh Debian machine.
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev \
            fonts-liberation2 fonts-dejavu-core xvfb openbox xdotool wmctrl
PACKAGES += qt6-translations-l10n  # Qt's own dialogs in Russian
PACKAGES += libx11-dev  # the X keyboard's held keys
PACKAGES += x11-utils iproute2  # what a display test that timed out reports (xprop, xwininfo, ss)
PACKAGES += x11-xserver-utils  # xrandr: the display tests' two monitors
BENCH_PACKAGES := libyuv-dev libopencv-dev
FUZZ_PACKAGES := clang libclang-rt-14-dev
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
BENCH_BUILD ?= build-bench
BENCH_REPS ?= 3
# A core to pin the benchmark programs to (taskset), so that kernel and peers share one core;
# empty: no pinning.
BENCH_CPU ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# What `make run` needs: the sample host and the two libraries it loads.
RUN_TARGETS := VidmoraTest Vidmora Zy310vx

.PHONY: all deps bench-deps fuzz-deps configure build test sanitize run bench fuzz clean

all: build

# Installs the Debian packages that are missing (needs root, as on CI).
deps:
	@bash scripts/install-packages.sh $(PACKAGES)

bench-deps:
	@bash scripts/install-packages.sh $(PACKAGES) $(BENCH_PACKAGES)

fuzz-deps:
	@bash scripts/install-packages.sh $(PACKAGES) $(FUZZ_PACKAGES)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIDMORA_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	@bash scripts/run-host.sh $(BUILD)/bin

bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIDMORA_BENCH=ON -DVIDMORA_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@: >$(BENCH_BUILD)/ratios.tsv; status=0; programs=; \
	for b in $(BENCH_BUILD)/bin/bench_*; do echo "== $$b"; programs="$$programs --program=$${b##*/}"; \
	  $(if $(BENCH_CPU),taskset -c $(BENCH_CPU)) $$b --benchmark_repetitions=$(BENCH_REPS) \
	    --ratios_out=$(BENCH_BUILD)/ratios.tsv || status=1; done; \
	$(BENCH_BUILD)/bin/ratio_table $$programs $(BENCH_BUILD)/ratios.tsv && exit $$status

# Builds the fuzz targets of fuzz/ with clang and libFuzzer and runs each for FUZZ_SECONDS.
fuzz: fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVIDMORA_FUZZ=ON -DVIDMORA_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@bash scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
