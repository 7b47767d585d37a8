# Quick start: `make run` builds and starts the editor on its default
# document; `make test` builds and runs every test, on a plain build and on
# a build with AddressSanitizer and UndefinedBehaviorSanitizer.  Both first
# install the Debian packages they need when they are missing (scripts/deps).
# MECAB=OFF builds without the translator: its tests are skipped.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
CLANG_BUILD ?= build-clang
FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
MECAB ?= ON
# WERROR=ON makes every compiler warning an error (CI).
WERROR ?= OFF
TIDY_BUILD ?= build-tidy
mecab_off := $(filter OFF off NO no 0 FALSE false,$(MECAB))
CONFIGURE = cmake -S . -DKIV_WITH_MECAB=$(if $(mecab_off),OFF,ON) -DKIV_WERROR=$(WERROR)
# The packages for the groups named, and the translator's unless it is left out.
deps = @sh scripts/deps $(1)$(if $(mecab_off),, translator)
# After the tests of a build without MeCab, the reason they were skipped.
untested = @$(if $(mecab_off),echo "$(1): the translator was not tested: built without MeCab (MECAB=OFF); its tests are reported as skipped" >&2,:)

.PHONY: translate-score all build build-asan build-clang build-fuzz run test test-plain test-asan test-clang tidy install fuzz \
	fuzz-ci bench clean fuzz-translate

all: build

build:
	$(call deps,build test)
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan:
	$(call deps,build test)
	@$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The same sources with clang (CI builds both compilers); clang comes with
# the fuzzers' packages.
build-clang:
	$(call deps,build test fuzz)
	@$(CONFIGURE) -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)

# The editor alone: its tests are not built, GoogleTest is not needed.
run:
	$(call deps,build)
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kiv
	./$(BUILD)/kiv

test: test-plain test-asan

test-plain: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(call untested,$(BUILD))

test-clang: build-clang
	cd $(CLANG_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(call untested,$(CLANG_BUILD))

# clang-tidy with the checks of .clang-tidy on the sources in src/: any
# finding fails.
tidy:
	$(call deps,build tidy)
	@$(CONFIGURE) -B $(TIDY_BUILD) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	run-clang-tidy -p $(TIDY_BUILD) -j $(JOBS) -quiet '$(CURDIR)/src/'

# Every sanitizer report, in a test or in a kiv that a test runs, is written
# to $(ASAN_BUILD)/reports and fails the run.
test-asan: build-asan
	rm -rf $(ASAN_BUILD)/reports && mkdir -p $(ASAN_BUILD)/reports
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:log_path=$(CURDIR)/$(ASAN_BUILD)/reports/asan \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$(CURDIR)/$(ASAN_BUILD)/reports/ubsan \
	    ctest --output-on-failure --no-tests=error -j $(JOBS)
	@if [ -n "$$(ls -A $(ASAN_BUILD)/reports)" ]; then \
	    cat $(ASAN_BUILD)/reports/*; echo "sanitizer reports found" >&2; exit 1; fi
	$(call untested,$(ASAN_BUILD))

install:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kiv kiv_data
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The translator's figure on the external development set (the cases and
# the scorer live beside the repository, in ../shared).  SCORE_FLAGS takes
# the scorer's own options, e.g. SCORE_FLAGS="--tag digits"; with -v among
# them every miss is printed before the figure.
SCORER ?= $(CURDIR)/../shared/tools/translation-score
translate-score: build
	@[ -x "$(SCORER)" ] || { echo "translate-score: $(SCORER): no scorer (set SCORER=...)" >&2; exit 1; }
	@case " $(SCORE_FLAGS) " in *" -v "*) "$(SCORER)" $(BUILD)/kiv $(SCORE_FLAGS);; \
	    *) "$(SCORER)" $(BUILD)/kiv $(SCORE_FLAGS) | tail -n 1;; esac


# Benchmarks: one table, median of several runs, each row against a plain
# read and write of the same bytes.  BENCH_OTHER=DIR, the build directory
# of another kiv, measures that one too, in turns with this one.
BENCH_OTHER ?=
bench: build
	@cmake --build $(BUILD) --target kiv_bench kiv_bench_translate
	./$(BUILD)/kiv_bench $(CURDIR)/$(BUILD) 11 $(BENCH_OTHER)
	@[ -d /usr/share/man/ja ] || sh scripts/deps bench
	@[ -s $(BUILD)/bench_ja.txt ] || find /usr/share/man/ja -name '*.gz' | sort | xargs zcat 2>/dev/null \
	    | grep -v '^[.'"'"']' | sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' | head -c 1048576 > $(BUILD)/bench_ja.txt
	./$(BUILD)/kiv_bench_translate $(CURDIR)/$(BUILD) 5

# The session fuzzer (clang's libFuzzer).  `make fuzz` runs it for
# FUZZ_SECONDS; `make fuzz-ci` for about a minute.  New inputs go to a
# scratch corpus; crashes are written to $(FUZZ_BUILD)/artifacts/.
build-fuzz: build
	$(call deps,fuzz)
	@cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DKIV_TABLE_DIR=$(CURDIR)/$(BUILD) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: build-fuzz
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	$(FUZZ_BUILD)/fuzz_session -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
	    -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/artifacts/ \
	    $(CURDIR)/$(FUZZ_BUILD)/corpus $(CURDIR)/fuzz/corpus

fuzz-ci:
	$(MAKE) fuzz FUZZ_SECONDS=60
	$(MAKE) fuzz-translate FUZZ_SECONDS=30

# The translator's fuzzer: any bytes as a line of text.
fuzz-translate: build-fuzz
	mkdir -p $(FUZZ_BUILD)/corpus-translate $(FUZZ_BUILD)/artifacts
	$(FUZZ_BUILD)/fuzz_translate -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
	    -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/artifacts/ \
	    $(CURDIR)/$(FUZZ_BUILD)/corpus-translate $(CURDIR)/fuzz/corpus-translate

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(TIDY_BUILD) $(FUZZ_BUILD)
