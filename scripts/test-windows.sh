#!/usr/bin/env bash
# The Windows part of the test command: cross-builds the module and the
# screensaver for 64-bit and 32-bit Windows (the presets of
# CMakePresets.json) and runs their tests under Wine on a private X server.
# The Linux build in build/ is the one the same-seed test compares with.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# Google Benchmark's sources, as Debian ships them, for the Windows
# benchmarks: apt-get source needs the distribution's source entries.
fetch_benchmark_sources() {
  local target=build-windows-sources/benchmark
  [ -f "$target/CMakeLists.txt" ] && return
  if ! apt-get source --print-uris benchmark >/dev/null 2>&1; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        "${as_root[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    else
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        "${as_root[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    "${as_root[@]}" apt-get update -qq
  fi
  local download
  download=$(mktemp -d)
  (cd "$download" && apt-get source -qq benchmark >/dev/null 2>&1)
  mkdir -p build-windows-sources
  rm -rf "$target"
  mv "$download"/benchmark-*/ "$target"
  rm -rf "$download"
}
fetch_benchmark_sources

# Where the kernel runs no 32-bit programs, the 32-bit build's tests could
# not run: only the DLL, whose export table is checked, the screensaver and
# the installer are built, and the log says why.
skip32=
if ! reason=$(scripts/can-run-32bit.sh); then
  skip32="The 32-bit Windows tests are skipped: $reason. The 32-bit DLL's export table is still checked."
fi
for preset in windows-x64 windows-x86; do
  cmake --preset "$preset" -DKB_WERROR=$werror -DKB_LINUX_HOST="$root/build/host/knucklebrawl" > /dev/null
  if [ "$preset" = windows-x86 ] && [ -n "$skip32" ]; then
    cmake --build --preset "$preset" -j "$(nproc)" --target knucklebrawl knucklebrawl_scr kb_windows_packages
  else
    cmake --build --preset "$preset" -j "$(nproc)"
  fi
done

# A private X server, and Wine in a private prefix whose server and services
# start here, outside ctest, so that none of them holds a test's output open.
export WINEPREFIX="$root/build-windows-wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display_pipe=$(mktemp -u)
mkfifo "$display_pipe"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_pipe" </dev/null >/dev/null 2>&1 &
xvfb=$!
read -r display_number <"$display_pipe"
rm -f "$display_pipe"
export DISPLAY=":$display_number"
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1

# One test at a time: the screensaver's tests send real keys and clicks.
ctest --preset windows-x64 --no-tests=error
if [ -n "$skip32" ]; then
  echo "$skip32"
  ctest --preset windows-x86 --no-tests=error -R '^(export_table|no_build_paths|installer)$'
else
  ctest --preset windows-x86 --no-tests=error
fi
