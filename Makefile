# make test: install what is missing, configure, build, run every test.
# make run:  install what is missing, build, start VeskZip.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all bootstrap configure build test run bench clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@$(BUILD)/app/veskzip $(ARGS)

bench: build
	@scripts/bench $(BUILD)

clean:
	rm -rf $(BUILD)
