#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds the module and the
# screensaver for 64-bit and 32-bit Windows (the presets of
# CMakePresets.json) and runs their tests under Wine on a private X server.
#
#   scripts/test-windows.sh LINUX_PROGRAM
#
# LINUX_PROGRAM is a Linux build's knucklebrawl, whose --simulate the
# Windows builds' must match line for line.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
. scripts/wine.sh
linux_program=$(realpath "$1")
jobs=$(nproc)

# Google Benchmark's sources, as Debian ships them, for the Windows
# benchmarks: apt-get source needs the distribution's source entries.
fetch_benchmark_sources() {
  local target=build-windows-sources/benchmark download
  [ -f "$target/CMakeLists.txt" ] && return
  if ! apt-get source --print-uris benchmark >/dev/null 2>&1; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        as_root tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        as_root tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    as_root apt-get update -qq
  fi
  download=$(mktemp -d)
  (cd "$download" && apt-get source -qq benchmark >/dev/null 2>&1)
  mkdir -p build-windows-sources
  rm -rf "$target"
  mv "$download"/benchmark-*/ "$target"
  rm -rf "$download"
}
fetch_benchmark_sources

# Where the kernel runs no 32-bit programs, or Wine's 32-bit half is not
# installed, the 32-bit build's tests cannot run: only the DLL, whose export
# table is checked, the screensaver and the installer are built, and the
# log says why.
skip32=
if ! reason=$(kb_wine_runs x86); then
  skip32="The 32-bit Windows suites are skipped: $reason. The 32-bit DLL's export table and the programs' paths are still checked."
fi
for preset in windows-x64 windows-x86; do
  cmake --preset "$preset" -DKB_WERROR="$KB_WERROR" -DKB_LINUX_HOST="$linux_program" >/dev/null
  if [ "$preset" = windows-x86 ] && [ -n "$skip32" ]; then
    cmake --build --preset "$preset" -j "$jobs" --target knucklebrawl knucklebrawl_scr kb_windows_packages
  else
    cmake --build --preset "$preset" -j "$jobs"
  fi
done

# A private X server, and for each architecture Wine in a fresh prefix of
# its own (the one its test preset names), whose server and services start
# here, outside ctest: started by a test, they would hold its output open and
# ctest would wait for them.
kb_start_xvfb
start_wine() {
  kb_use_wine "$1"
  export WINEPREFIX="$PWD/build-windows-wine-$1"
  kb_on_exit "WINEPREFIX='$WINEPREFIX' wineserver -k 2>/dev/null"
  kb_make_wine_prefix
  wineserver -p </dev/null >/dev/null 2>&1
  "$KB_WINE" wineboot </dev/null >/dev/null 2>&1
}

# One test at a time: the screensaver's tests send real keys and clicks.
start_wine x64
kb_ctest --preset windows-x64 --no-tests=error
if [ -n "$skip32" ]; then
  echo "$skip32"
  kb_ctest --preset windows-x86 --no-tests=error -R '^(export_table|no_build_paths|installer)$'
  exit 0
fi
start_wine x86
# Its OpenGL must work too, or every suite that draws would fail for a reason
# that is the machine's, not ours.
if ! probe=$("$KB_WINE" build-windows-x86/test_gl_context.exe 2>&1); then
  echo "scripts/test-windows.sh: Wine's 32-bit half makes no OpenGL context: $probe" >&2
  echo "Install its OpenGL: libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 (scripts/install-packages.sh windows)." >&2
  exit 1
fi
kb_ctest --preset windows-x86 --no-tests=error
