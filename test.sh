#!/usr/bin/env bash
# The test command: installs what it needs, builds, and runs every check.
#
#   ./test.sh [STAGE]...    the stages named, in this order; all of them by default
#
#   unit      builds build/ and runs the suite under CTest (the OpenGL tests on
#             a headless EGL context with Mesa's software rasteriser).
#   package   builds the Debian package as Debian builds packages and checks it
#             unpacked in a scratch folder (scripts/package-check.sh).
#   windows   cross-builds the module and the screensaver for 64- and 32-bit
#             Windows with mingw-w64 and runs their tests under Wine on a
#             private X server (scripts/test-windows.sh). Adds dpkg's i386
#             architecture where the kernel runs 32-bit programs, and Debian's
#             source entries to apt (for Google Benchmark's sources) when none
#             are configured.
#   sanitize  builds build-sanitize/ and runs the suite under AddressSanitizer
#             and UndefinedBehaviorSanitizer.
#   arm       cross-builds the layers for 64-bit ARM and runs their tests under
#             qemu, with a seeded game that must end in the same state bits
#             (scripts/test-emulated.sh). Adds dpkg's arm64 architecture.
#   i686      the same for 32-bit x86 under qemu-i386, where sizes that wrap in
#             32 bits show on any machine (scripts/test-emulated.sh). Adds
#             dpkg's i386 architecture.
#   fuzz      runs the MS3D reader's fuzzer for a minute (FUZZ_SECONDS).
#   web       builds the web page with emscripten and tests it in headless
#             Chromium on software WebGL: it loads cleanly, draws the frames
#             and plays the seeded game of the Linux build (scripts/test-web.sh).
#   wayland   runs the program full-screen on a headless Wayland compositor
#             (sway) with no X server, and ends it by key, click and pointer
#             (scripts/test-wayland.sh). As root, adds a system user for the
#             compositor for the run and removes it after.
#
# Each stage installs the Debian packages it needs (scripts/install-packages.sh;
# root, or a user with sudo). Warnings are errors when CI=true. Each stage has
# a budget, its builds included, well above what it takes from a fresh clone
# on a busy two-core machine: a suite's test still running when it is spent
# is stopped and named, and the stage fails (the scripts' own steps each wait
# a bounded time).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/lib.sh
jobs=$(nproc)
all=(unit package windows sanitize arm i686 fuzz web wayland)
# Minutes.
declare -A budget=([unit]=30 [package]=20 [windows]=45 [sanitize]=45 [arm]=30 [i686]=25 [fuzz]=10 [web]=30
  [wayland]=15)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all[@]}")
for stage in "${stages[@]}"; do
  [[ " ${all[*]} " == *" $stage "* ]] || { echo "test.sh: no stage '$stage' (stages: ${all[*]})" >&2; exit 2; }
done
scripts/install-packages.sh "${stages[@]}"

# The native build, which several stages compare with.
native_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKB_WERROR="$KB_WERROR" -DKB_TESTS=ON -DKB_BENCH=ON
  cmake --build build -j "$jobs" "$@"
}

stage_unit() {
  native_build
  kb_ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs"
}

stage_package() {
  scripts/package-check.sh build-package
}

stage_windows() {
  native_build --target knucklebrawl_host
  scripts/test-windows.sh build/programs/linux/knucklebrawl
}

stage_sanitize() {
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKB_WERROR="$KB_WERROR" -DKB_SANITIZE=ON \
    -DKB_TESTS=ON -DKB_BENCH=OFF
  cmake --build build-sanitize -j "$jobs"
  # Allocation failures are part of what the module handles, so the sanitizer
  # returns null for impossible sizes instead of aborting. An hour of
  # simulated animation is checked in the normal build; under the sanitizers
  # it would take minutes.
  # The leak checker's own tracer crashes (signal 11, "LeakSanitizer has
  # encountered a fatal error", no leak reported) at the exit of one test
  # when CTest runs it, though the test passes and exits cleanly when run
  # by hand; that test runs under the other checks only.
  local tracerCrash='^Exports\.MaxHandsAboveTheLargestCrowdIsClampedAndSaidOnce$'
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    kb_ctest --test-dir build-sanitize --no-tests=error --output-on-failure -j "$jobs" -E "^DriftTest\\.|$tracerCrash"
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
    kb_ctest --test-dir build-sanitize --no-tests=error --output-on-failure -R "$tracerCrash"
}

stage_arm() {
  native_build --target game-digest
  scripts/test-emulated.sh aarch64 build build-aarch64
}

stage_i686() {
  native_build --target game-digest
  scripts/test-emulated.sh i686 build build-i686
}

stage_fuzz() {
  tools/ms3d-fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-60}"
}

stage_web() {
  native_build --target knucklebrawl_host
  scripts/test-web.sh build/programs/linux/knucklebrawl
}

stage_wayland() {
  native_build --target knucklebrawl_host
  scripts/test-wayland.sh build
}

for stage in "${all[@]}"; do
  if [[ " ${stages[*]} " == *" $stage "* ]]; then
    echo "== test.sh: $stage (budget ${budget[$stage]} minutes)"
    started=$(date +%s)
    KB_STAGE_END=$((started + budget[$stage] * 60))
    export KB_STAGE_END
    "stage_$stage"
    echo "== test.sh: $stage passed in $(($(date +%s) - started)) s"
  fi
done
