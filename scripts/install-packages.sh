#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need:
#   scripts/install-packages.sh [STAGE]...
# for the stages of ./test.sh named (all of them when none is named), or
# "run" and "web-build" for what ./run.sh and ./run.sh --web need. Skips the package manager when everything
# is already there. The ARM stage adds dpkg's arm64 architecture; the i686
# stage adds i386, and so does the Windows stage where the kernel runs 32-bit
# programs.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=lib.sh
. "$here/lib.sh"

build=(build-essential cmake ninja-build pkg-config libwebp-dev
  libgl-dev libglu1-mesa-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libgtk-3-dev libpng-dev libx11-dev libxtst-dev)
run=("${build[@]}" xdg-utils)
unit=("${build[@]}" libgtest-dev libbenchmark-dev libmpfr-dev xvfb xdotool imagemagick xdg-utils)
package=("${build[@]}" dpkg-dev lintian xvfb xdotool)
# The Windows builds: the cross compilers, Wine to run them, GoogleTest's
# sources, what fetches Google Benchmark's, and what makes the installer.
windows=("${unit[@]}" g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 googletest dpkg-dev nsis)
# Wine's 32-bit half runs the 32-bit Windows tests, where the kernel runs
# 32-bit programs at all; OpenGL for it is only a recommendation of its, so
# it is named here.
if "$here/can-run-32bit.sh" >/dev/null; then
  windows+=(wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386)
fi
sanitize=("${unit[@]}")
# The ARM build: the cross compiler, the emulator, and the arm64 libraries
# it links (installed beside this machine's own).
arm=("${unit[@]}" g++-aarch64-linux-gnu qemu-user
  libgl-dev:arm64 libglu1-mesa-dev:arm64 libegl-dev:arm64 libgtest-dev:arm64 libmpfr-dev:arm64)
# The same for 32-bit x86, run under qemu-i386 whatever the kernel runs.
i686=("${unit[@]}" g++-i686-linux-gnu qemu-user
  libgl-dev:i386 libglu1-mesa-dev:i386 libegl-dev:i386 libgtest-dev:i386 libmpfr-dev:i386)
fuzz=("${build[@]}" clang libclang-rt-dev)
# The Wayland test: a compositor with a headless backend, its screenshot
# and typing tools, and Python for the virtual pointer.
wayland=("${build[@]}" sway grim wtype python3)
# The web page: the compiler for WebAssembly; then the browser its tests run
# in, and Python, which drives the browser and serves the page.
web_build=(cmake ninja-build emscripten python3)
web=("${web_build[@]}" "${build[@]}" chromium)

stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(unit package windows sanitize arm i686 fuzz wayland web)
packages=()
for stage in "${stages[@]}"; do
  case $stage in
  run | unit | package | windows | sanitize | arm | i686 | fuzz | wayland | web | web-build)
    declare -n list=${stage//-/_}
    packages+=("${list[@]}")
    unset -n list
    ;;
  *)
    echo "install-packages: no stage '$stage'" >&2
    exit 2
    ;;
  esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# A package of another architecture needs that architecture known to dpkg.
for package in "${missing[@]}"; do
  case $package in
  *:*)
    architecture=${package##*:}
    dpkg --print-foreign-architectures | grep -qx "$architecture" ||
      as_root dpkg --add-architecture "$architecture"
    ;;
  esac
done
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
