# Set-up, build, test, run and benchmark on a fresh Debian machine.
PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev \
            fonts-liberation2 fonts-dejavu-core
BENCH_PACKAGES := libyuv-dev libopencv-dev
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
BENCH_BUILD ?= build-bench
BENCH_REPS ?= 5

.PHONY: all deps bench-deps build test sanitize run bench clean

all: build

# Installs the Debian packages that are missing (needs root, as on CI).
deps:
	@bash scripts/install-packages.sh $(PACKAGES)

bench-deps:
	@bash scripts/install-packages.sh $(PACKAGES) $(BENCH_PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIDMORA_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

run: build
	@bash scripts/run-host.sh $(BUILD)/bin

bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIDMORA_BENCH=ON -DVIDMORA_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@set -e; rm -f $(BENCH_BUILD)/ratios.tsv; \
	for b in $(BENCH_BUILD)/bin/bench_*; do echo "== $$b"; \
	  $$b --benchmark_repetitions=$(BENCH_REPS) --ratios_out=$(BENCH_BUILD)/ratios.tsv; done; \
	$(BENCH_BUILD)/bin/ratio_table $(BENCH_BUILD)/ratios.tsv

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD)
