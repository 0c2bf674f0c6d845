# The README's two commands are `make test` and `make play`: each installs what is missing, builds
# and runs. Every target calls a CMake preset; programs land in build/<preset>/bin/.
#
#   make test          debug build, every test              make play      the launcher on the stand-ins
#   make sanitize      every test under ASan and UBSan      make bench     speed targets (release)
#                      and one offline walk's screenshot
#   make tsan          the test programs that start tasks   make tidy      clang-tidy over our sources
#                      under ThreadSanitizer (clang)
#   make fuzz          each fuzz target for FUZZ_SECONDS, JOBS of them at once
#   make format        clang-format and StyLua              make format-check
#   make assets        the sample world                     make bases     the sample bases
#   make biblioteca    the sample asset library (after assets)
#   make packs         the sample content packs (after biblioteca)
#   make windows       the Windows x86-64 cross build (MinGW), its tests under Wine
#
# Settings: JOBS (parallel jobs), TESTS (a ctest -R filter), FUZZ_SECONDS (default 30),
# CMAKE_ARGS (extra -D settings, used when a preset's build folder is first made), TIDY (files or
# folders for make tidy; default the whole tree).
SHELL := bash
JOBS ?= $(shell nproc)
TESTS ?=
TIDY ?=
FUZZ_SECONDS ?= 30
CMAKE_ARGS ?=
# The compiler cache sees paths inside the checkout as relative ones (builds without debug
# information then share it across clones), and its sloppiness lets it cache the files compiled
# with the test programs' precompiled header.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime

# $(call prepare,<preset>[,<deps extra>]): installs what is missing, then makes the preset's build
# folder once; after that the build itself reruns CMake when a CMakeLists.txt changes.
prepare = scripts/deps.sh $(2) && { [ -f build/$(1)/build.ninja ] || cmake --preset $(1) --log-level=WARNING $(CMAKE_ARGS); }
ctest_filter = $(if $(TESTS),-R '$(TESTS)')

.PHONY: all deps build test play assets bases biblioteca packs bench fuzz sanitize tsan format format-check tidy windows clean

all: build

deps:
	@scripts/deps.sh

build:
	@$(call prepare,debug)
	@cmake --build build/debug -j $(JOBS)

test:
	@$(call prepare,debug)
	@cmake --build build/debug -j $(JOBS)
	@ctest --preset debug -j $(JOBS) $(ctest_filter)

# The launcher against the sample's stand-ins (OFFLINE=1: the offline walk of the sample world);
# the sample base is made first when it is missing.
play:
	@$(call prepare,debug)
	@cmake --build build/debug -j $(JOBS) --target skarnclient $(if $(OFFLINE),,idservice standin artifacts)
	@[ -f "$${SKARN_BASES_SRC:-build/bases-src}/ferrow/base.toml" ] || \
	  { cmake --build build/debug -j $(JOBS) --target sampleworld && scripts/assets.sh assets build/debug/bin; }
	@scripts/play.sh build/debug/bin $(if $(OFFLINE),--offline)

assets bases:
	@$(call prepare,debug)
	@cmake --build build/debug -j $(JOBS)
	@scripts/assets.sh $@ build/debug/bin

# The asset library of the sample base that `make assets` laid out.
biblioteca:
	@$(call prepare,debug)
	@cmake --build build/debug -j $(JOBS) --target sampleworld
	@build/debug/bin/sampleworld biblioteca build/biblioteca

# The content packs of the sample base, by the library's ids (after biblioteca).
packs:
	@$(call prepare,debug)
	@cmake --build build/debug -j $(JOBS) --target sampleworld
	@build/debug/bin/sampleworld packs build/packs

bench:
	@$(call prepare,release)
	@cmake --build build/release -j $(JOBS) --target benchmarks
	@bench/run build/release/bin

# Every test program runs, the end-to-end ones under Xvfb with the stand-ins, the game process and
# the script host they start. Each process writes its address and leak reports into the build's
# reports folder (the preset's log_path), read back after the tests: a child's fault fails the run
# even where its parent only saw it end. GCC's undefined-behaviour runtime, linked beside the
# address one, ignores log_path: its reports stay on standard error and end the process. The
# confined script host cannot open that folder either; its reports go to its standard error,
# which the end-to-end tests read. The tests see a session bus address where nothing answers:
# with none set, the system's bus library forks a child to start one, and that child, forked while
# other threads allocate, can wait forever on the address sanitizer's allocator lock before it
# runs anything (the window then never opens); with this one, the bus is simply missing, as on a
# machine without one. Besides the tests, the program itself walks
# the sample base once and writes a screenshot, so that a fault on the way out (or in the GL
# driver it loads) fails the run too.
sanitize:
	@$(call prepare,sanitize)
	@cmake --build build/sanitize -j $(JOBS)
	@rm -rf build/sanitize/reports && mkdir -p build/sanitize/reports
	@ctest --preset sanitize -j $(JOBS) $(ctest_filter); tests=$$?; \
	  scripts/sanitizer_reports.sh build/sanitize/reports && exit $$tests
	@[ -f "$${SKARN_BASES_SRC:-build/bases-src}/ferrow/base.toml" ] || scripts/assets.sh assets build/sanitize/bin
	@scripts/sanitized_walk.sh build/sanitize/bin

# The test programs that start tasks (threads of jobs, links, servers, child processes): those of
# foundation (jobs, crews, channels, clocks), platform (sockets, HTTP, processes, sound), wire
# (connections, pins), online (service and download servers, stall timers), game (the client's
# link), the stand-ins of the game server, the artifact store and the identity service, and the
# install runs against them, the script host's channel (with this program as the host), of
# the user interface layer's program the studio's steps and tools and the launcher's jobs and
# game process, creator (real git, the local socket of the tool bridge, the studio's web server),
# the git remote helper driven by real git, the adapter of own games (it starts the stand-in),
# and the tool bridge and the assistant end to end (the program's relay under Node). The
# preset's test filter names the same programs; their reports are read back as in sanitize.
tsan_tests := foundation_tests platform_tests wire_tests online_tests game_tests standin_tests \
  storestandin_tests idservice_tests installs_tests scripting_tests skarnclient ui_tests \
  creator_tests git_remote_tests skarnclient_tests mcp_tests assistant_tests
tsan:
	@$(call prepare,tsan)
	@cmake --build build/tsan -j $(JOBS) --target $(tsan_tests)
	@rm -rf build/tsan/reports && mkdir -p build/tsan/reports
	@ctest --preset tsan -j $(JOBS) $(ctest_filter); tests=$$?; \
	  scripts/sanitizer_reports.sh build/tsan/reports && exit $$tests

fuzz:
	@$(call prepare,fuzz)
	@cmake --build build/fuzz -j $(JOBS) --target fuzzers
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) tests/fuzz/run build/fuzz/bin

format:
	@scripts/deps.sh
	@scripts/format.sh

format-check:
	@scripts/deps.sh
	@scripts/format.sh --check

# Where the Windows build's folder has been configured, also the files that it compiles apart
# from the Linux build (the Windows code, and the portable files with a Windows branch).
tidy:
	@$(call prepare,debug)
	@scripts/tidy.sh build/debug -j $(JOBS) $(if $(wildcard build/windows/compile_commands.json),--windows build/windows) $(TIDY)

# The outside libraries are built once, one at a time (OUTSIDE_JOBS each, default 4), before the
# preset's first configure; the tests run under Wine, on a virtual X display of their own, where
# Wine gives the drawing tests' hidden windows Direct3D 11. The Linux client of the debug build is
# built too: the screenshot step compares the Windows client's picture with its.
windows:
	@scripts/deps.sh windows
	@scripts/windows_outside.sh
	@[ -f build/windows/build.ninja ] || cmake --preset windows $(CMAKE_ARGS)
	@cmake --build build/windows -j $(JOBS)
	@[ -f build/debug/build.ninja ] || cmake --preset debug --log-level=WARNING
	@cmake --build build/debug -j $(JOBS) --target skarnclient
	@WINEDEBUG=-all xvfb-run -a -s '-screen 0 1920x1080x24' ctest --preset windows -j $(JOBS) $(ctest_filter)

clean:
	rm -rf build
