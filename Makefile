# The two commands of the README: `make play` and `make test`. Everything else is a helper.
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)

.PHONY: play test deps build bench sanitize fuzz check-pieces clean

# How long `make fuzz` breaks content, in seconds (`make PRESET=sanitize fuzz` for the sanitizer build).
FUZZ_SECONDS ?= 60

play: build
	./$(BUILD)/ardo-run $(ARGS)

test: build
	ctest --preset $(PRESET)

deps:
	@scripts/install-deps

build: deps
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

# Proves every authored middle piece passable at the run speeds (exit 1 names the piece that is not).
check-pieces: build
	./$(BUILD)/ardo-run --check-pieces --jobs 2 $(ARGS)

fuzz: build
	./$(BUILD)/fuzz/ardo-content-fuzz --seconds $(FUZZ_SECONDS) --out $(BUILD)/fuzz

sanitize:
	@$(MAKE) --no-print-directory PRESET=sanitize test

clean:
	rm -rf build
