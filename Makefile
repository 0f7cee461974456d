# The kit's two commands:
#   make demo    build (release) and run both compilers on examples/gcd.mod,
#                then, where QBE is found, build and run its program
#   make check   build and run the whole test suite, plain and under ASan+UBSan,
#                then fuzz each target for a minute
# and the installation of the release build:
#   make install [PREFIX=/usr/local]   (through sudo where the user may not write)
#   make uninstall                     removes what every install put there
# Everything else here is a step of those.

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.DEFAULT_GOAL := help

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
SAN_BUILD := build-sanitize
DEMO_DIR := out/demo
DEMO_SRC := examples/gcd.mod

# What the release build needs beyond a fresh Debian 12 (make itself comes
# first, by hand: apt-get install make), and what the tests need beside it.
BUILD_DEPS := cmake ninja-build g++ libgtest-dev libgmock-dev python3 nlohmann-json3-dev
DEPS := $(BUILD_DEPS) clang libbenchmark-dev libclang-rt-14-dev gm2 diffutils groff-base man-db
# The Debian package (make package, and its test): dpkg-shlibdeps and lintian.
DEPS += dpkg-dev lintian
# The fault tests watch for threads and processes with strace, and mark a
# file immutable with chattr (e2fsprogs).
DEPS += strace e2fsprogs
# The editor tests run vim's quickfix list and the language server headless (nvim).
DEPS += neovim
PREFIX ?= /usr/local

SAN_ENV := ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: help demo check bench deps build build-sanitize build-fuzz test test-sanitize fuzz fuzz-smoke fuzz-lsp install uninstall

help:
	@echo "make demo    build and run tolvar and brenic on $(DEMO_SRC) in $(DEMO_DIR)/, and its program with QBE"
	@echo "make check   build and run the whole test suite (release, ASan+UBSan, short fuzz run)"
	@echo "make bench   time both compilers against the I/O floor and tcc, and the language server"
	@echo "make package build the Debian package out/tolvar-kit_<version>_<arch>.deb"
	@echo "make install install the release build under PREFIX (now $(PREFIX)); make uninstall removes every install"

# Installs the missing packages with apt-get (through sudo unless root).
# grep reads all of dpkg's output: an early exit would make dpkg fail on a
# closed pipe and the package would count as missing.
deps:
	@[ -z "$(DEPS_DONE)" ] || exit 0; \
	missing=(); \
	for p in $(DEPS); do \
	  dpkg -s "$$p" 2>/dev/null | grep '^Status: install ok installed' >/dev/null \
	    || missing+=("$$p"); \
	done; \
	if [ $${#missing[@]} -eq 0 ]; then echo "deps: all installed"; exit 0; fi; \
	echo "deps: installing $${missing[*]}"; \
	if [ "$$(id -u)" -eq 0 ]; then sudo=(); \
	elif command -v sudo >/dev/null; then sudo=(sudo); \
	else echo "deps: not root and no sudo; install as root: apt-get install $${missing[*]}" >&2; exit 1; fi; \
	"$${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update; \
	"$${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
	  apt-get install -y --no-install-recommends "$${missing[@]}"

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIT_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(SAN_BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: build-sanitize
	$(SAN_ENV) ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# The fuzz targets (clang, libFuzzer, ASan+UBSan) and their short run: each
# target fuzzes for FUZZ_SECONDS on the kit's sources and fails on any finding.
# A long run: make fuzz FUZZ_SECONDS=3600 FUZZ_WORKERS=6
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 1

build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKIT_SANITIZE=ON -DKIT_FUZZ=ON -DKIT_TESTS=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: build-fuzz
	bash fuzz/run.sh $(FUZZ_BUILD)/bin tolvar $(FUZZ_SECONDS) $(FUZZ_WORKERS)
	bash fuzz/run.sh $(FUZZ_BUILD)/bin brenic $(FUZZ_SECONDS) $(FUZZ_WORKERS)
	bash fuzz/run.sh $(FUZZ_BUILD)/bin whole $(FUZZ_SECONDS) $(FUZZ_WORKERS)
	bash fuzz/run.sh $(FUZZ_BUILD)/bin lsp $(FUZZ_SECONDS) $(FUZZ_WORKERS)

fuzz-smoke: fuzz

# The language server's target alone (random traffic and random modules):
# make fuzz-lsp FUZZ_SECONDS=600
fuzz-lsp: build-fuzz
	bash fuzz/run.sh $(FUZZ_BUILD)/bin lsp $(FUZZ_SECONDS) $(FUZZ_WORKERS)


# The Debian package: a release build packed by CPack's DEB generator
# (CMakeLists.txt), copied to out/. Install it with apt install ./out/<file>.
.PHONY: package
PACKAGE_DIR := out
package: build
	rm -rf $(BUILD)/package
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package
	mkdir -p $(PACKAGE_DIR)
	cp $(BUILD)/package/*.deb $(PACKAGE_DIR)/
	@ls -l $(PACKAGE_DIR)/*.deb

# Timings against the I/O floor and tcc, instruction counts under callgrind and
# the goals they are held to (bench/run.sh), then the run and build times of
# tolvar-cc's programs against gm2's and tcc's (bench/programs.sh, which finds
# QBE as the tests do), then the language server's latency per request on a
# 100 KiB module and its memory across 10,000 edits (bench/lsp_bench.cc); the
# timings need a quiet machine, the counts do not. A quick report: make bench
# BENCH_RUNS=3. BENCH_ROUNDS is the number of rounds of the loaded run (as many
# compiles at once as CPUs).
BENCH_RUNS ?= 15
BENCH_ROUNDS ?= 4
bench: DEPS += hyperfine tcc time valgrind
bench: build
	bash bench/run.sh $(BUILD) $(BENCH_RUNS) $(BENCH_ROUNDS)
	bash bench/programs.sh $(BUILD) $(BENCH_RUNS)
	BENCH_MODULE=$$(mktemp) && trap 'rm -f "$$BENCH_MODULE" "$$BENCH_MODULE.c"' EXIT && \
	  $(BUILD)/bin/gen_module 522240 "$$BENCH_MODULE" "$$BENCH_MODULE.c" && \
	  BENCH_MODULE=$$BENCH_MODULE $(BUILD)/bin/micro_bench
	LSP_MODULE=$$(mktemp) && trap 'rm -f "$$LSP_MODULE" "$$LSP_MODULE.c"' EXIT && \
	  $(BUILD)/bin/gen_module 102400 "$$LSP_MODULE" "$$LSP_MODULE.c" && \
	  $(BUILD)/bin/lsp_bench "$$LSP_MODULE" 10000

check: deps
	$(MAKE) --no-print-directory test DEPS_DONE=1
	$(MAKE) --no-print-directory test-sanitize DEPS_DONE=1
	$(MAKE) --no-print-directory fuzz-smoke DEPS_DONE=1
	@echo "check: all steps passed"

# The demo needs only what the build needs.
demo: DEPS = $(BUILD_DEPS)
demo: build
	@rm -rf $(DEMO_DIR)
	@mkdir -p $(DEMO_DIR)/gen $(DEMO_DIR)/gen_qbe
	@cp $(DEMO_SRC) $(DEMO_DIR)/
	@src=$$(basename $(DEMO_SRC)); lst=$${src%.*}.LST; \
	for c in tolvar brenic; do \
	  echo "=== $$c $$src"; \
	  (cd $(DEMO_DIR) && "$(CURDIR)/$(BUILD)/bin/$$c" "$$src"); echo; \
	  echo "=== listing $$lst (from $$c)"; cat "$(DEMO_DIR)/$$lst"; \
	done; \
	for f in $(DEMO_DIR)/gen_qbe/* $(DEMO_DIR)/gen/*; do \
	  [ -f "$$f" ] || continue; echo "=== $${f#$(DEMO_DIR)/}"; cat "$$f"; \
	done
	@# QBE as the tests find it: $$QBE, qbe on PATH, ../shared/tools/qbe.
	@echo; . tests/common.sh; qbe=$$(find_qbe); \
	if [ -z "$$qbe" ]; then \
	  echo "=== no QBE found (\$$QBE, qbe on PATH, ../shared/tools/qbe): the program is not built."; \
	  echo "    QBE is not packaged in Debian 12: build release 1.2 and put qbe on PATH (README.md, Getting QBE)."; \
	  exit 0; \
	fi; \
	for f in $(DEMO_DIR)/gen_qbe/*.ssa; do \
	  m=$$(basename "$$f" .ssa); \
	  echo "=== $$qbe -o $$m.s gen_qbe/$$m.ssa && cc $$m.s -o $$m && ./$$m"; \
	  "$$qbe" -o "$(DEMO_DIR)/$$m.s" "$$f"; \
	  cc "$(DEMO_DIR)/$$m.s" -o "$(DEMO_DIR)/$$m"; \
	  status=0; "$(DEMO_DIR)/$$m" || status=$$?; \
	  echo "exit status of $$m: $$status"; \
	done

# Installs the release build below PREFIX (DESTDIR=... stages it). A step
# runs through sudo only when the user is not root and may not write the
# nearest folder of its path that exists: a prefix that does not exist yet
# below a folder of the user's is made by the user, not by root.
#
# Every install is recorded before its files are copied, so that a failed or
# repeated one stays undoable: INSTALL_FILES gains every file it puts in place
# (as CMake's install manifest names them, from a staged install into a
# scratch folder), INSTALL_FOLDERS every folder that did not exist before it.
# uninstall removes the files of all the installs recorded, then each of
# those folders that is empty, deepest first, and then the records. The
# manifest that CMake writes into the build stays the user's.
INSTALL_FILES := $(BUILD)/installed.txt
INSTALL_FOLDERS := $(BUILD)/installed-folders.txt
# as_needed PATH COMMAND...: COMMAND, through sudo when the user may not
# write the nearest folder of PATH that exists.
AS_NEEDED := as_needed() { \
	  local p=$$1; shift; \
	  while [ ! -e "$$p" ] && [ ! -L "$$p" ]; do p=$$(dirname -- "$$p"); done; \
	  if [ "$$(id -u)" -eq 0 ] || [ -w "$$p" ]; then "$$@"; else sudo "$$@"; fi; \
	}
install: DEPS = $(BUILD_DEPS)
install: build
	@$(MAKE) --no-print-directory install-files

# install without the build: the install tests run it on their own build.
.PHONY: install-files
install-files:
	@$(AS_NEEDED); \
	case "$(PREFIX)" in /*) ;; *) echo "install: PREFIX must be an absolute path, not '$(PREFIX)'" >&2; exit 1 ;; esac; \
	stage=$$(mktemp -d); trap 'rm -rf -- "$$stage"' EXIT; \
	m=$(BUILD)/install_manifest.txt; [ ! -e "$$m" ] || [ -O "$$m" ] || rm -f -- "$$m"; \
	DESTDIR=$$stage cmake --install $(BUILD) --prefix "$(PREFIX)" >/dev/null; \
	touch -- "$(INSTALL_FILES)" "$(INSTALL_FOLDERS)"; \
	while IFS= read -r f || [ -n "$$f" ]; do \
	  f="$(DESTDIR)$$f"; printf '%s\n' "$$f" >>"$(INSTALL_FILES)"; \
	  d=$$(dirname -- "$$f"); \
	  while [ ! -e "$$d" ] && [ ! -L "$$d" ]; do printf '%s\n' "$$d" >>"$(INSTALL_FOLDERS)"; d=$$(dirname -- "$$d"); done; \
	done <"$$m"; \
	sort -u -o "$(INSTALL_FILES)" -- "$(INSTALL_FILES)"; \
	sort -u -o "$(INSTALL_FOLDERS)" -- "$(INSTALL_FOLDERS)"; \
	echo "install: $(DESTDIR)$(PREFIX) (recorded in $(INSTALL_FILES) for make uninstall)"; \
	as_needed "$(DESTDIR)$(PREFIX)" env DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"; \
	[ -O "$$m" ] || sudo chown -- "$$(id -u):$$(id -g)" "$$m"

uninstall:
	@$(AS_NEEDED); \
	[ -f "$(INSTALL_FILES)" ] || { echo "uninstall: no $(INSTALL_FILES): make install did not run from this clone" >&2; exit 1; }; \
	while IFS= read -r f || [ -n "$$f" ]; do \
	  if [ -e "$$f" ] || [ -L "$$f" ]; then echo "rm $$f"; as_needed "$$(dirname -- "$$f")" rm -f -- "$$f"; fi; \
	done <"$(INSTALL_FILES)"; \
	if [ -f "$(INSTALL_FOLDERS)" ]; then \
	  sort -r -- "$(INSTALL_FOLDERS)" | while IFS= read -r d; do \
	    [ -d "$$d" ] && [ ! -L "$$d" ] || continue; \
	    as_needed "$$(dirname -- "$$d")" rmdir --ignore-fail-on-non-empty -- "$$d"; \
	    [ -d "$$d" ] || echo "rmdir $$d"; \
	  done; \
	fi; \
	rm -f -- "$(INSTALL_FILES)" "$(INSTALL_FOLDERS)"
