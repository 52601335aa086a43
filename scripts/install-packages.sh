#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Skips the package manager when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  libgl-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libgtk-3-dev libpng-dev
  libgtest-dev libbenchmark-dev libmpfr-dev
  xvfb xdotool imagemagick xdg-utils
  libx11-dev lintian
  # The ARM build: the cross compiler, the emulator, and the arm64 libraries
  # it links (installed beside this machine's own).
  g++-aarch64-linux-gnu qemu-user
  libgl-dev:arm64 libglu1-mesa-dev:arm64 libegl-dev:arm64 libgtest-dev:arm64 libmpfr-dev:arm64
  # The Windows builds: the cross compilers, Wine to run them, GoogleTest's
  # sources, and what fetches Google Benchmark's.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 googletest dpkg-dev
  # The web page: the compiler for WebAssembly, the browser its tests run in,
  # and Python, which drives the browser and serves the page.
  emscripten chromium python3
)
# Wine's 32-bit half runs the 32-bit Windows tests, where the kernel runs
# 32-bit programs at all.
i386=false
if "$(dirname "$0")/can-run-32bit.sh" >/dev/null; then
  i386=true
  packages+=(wine32:i386)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# A package of another architecture needs that architecture known to dpkg.
for package in "${missing[@]}"; do
  case $package in
  *:*)
    architecture=${package##*:}
    dpkg --print-foreign-architectures | grep -qx "$architecture" ||
      "${as_root[@]}" dpkg --add-architecture "$architecture"
    ;;
  esac
done
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
