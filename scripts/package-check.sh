#!/usr/bin/env bash
# Builds the Debian package as Debian builds packages (its compiler and
# linker flags, prefix /usr), unpacks it into a scratch root, checks its file
# list and its dependencies, runs the installed program from there (headless,
# and its settings dialog's Help button on a private X server), and runs
# lintian on it: an error or a warning fails (the README explains the
# informational tags that remain).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build=${1:-build-package}

flags() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DKB_TESTS=OFF -DKB_BENCH=OFF \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" > /dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/knucklebrawl_*.deb
(cd "$build" && cpack -G DEB > /dev/null)
deb="$build/knucklebrawl_1.0_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package-check: $deb was not made" >&2; exit 1; }

work=$(mktemp -d)
kb_on_exit "rm -rf '$work'"
root="$work/root"
dpkg -x "$deb" "$root"
fail() { echo "package-check: $*" >&2; exit 1; }

# The file list, with the system's multiarch folder filled in.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
diff -u <(sed "s|@MULTIARCH@|$multiarch|" packaging/package-files.txt) \
  <(cd "$root" && find . ! -type d | sed 's|^\.||' | sort) || fail "the package's files differ from packaging/package-files.txt"
[ "$(readlink "$root/usr/libexec/xscreensaver/knucklebrawl")" = ../../bin/knucklebrawl ] || fail "the hack folder's link is wrong"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libopengl0 libglx0 libglu1-mesa libgtk-3-0 libpng16-16 libwebp7 libwebpmux3 libx11-6 libegl1; do
  grep -q "$library" <<< "$depends" || fail "Depends lacks $library: $depends"
done

# No path of this machine in what the package ships.
scripts/check-no-build-paths.sh "$PWD" "$(realpath "$build")" -- "$root/usr/bin/knucklebrawl" "$root"/usr/lib/*/knucklebrawl/*.so

# The installed program, found and run from the scratch root alone.
export XDG_CONFIG_HOME="$work/config"
unset LD_LIBRARY_PATH DISPLAY WAYLAND_DISPLAY XSCREENSAVER_WINDOW
module="$root/usr/lib/$multiarch/knucklebrawl/libknucklebrawl.so"
for program in "$root/usr/bin/knucklebrawl" "$root/usr/libexec/xscreensaver/knucklebrawl"; do
  "$program" --version | grep -qF "($module)" || fail "$program does not load $module"
done
"$root/usr/bin/knucklebrawl" --render "$work/frames" --frames 3 --size 64x48 --seed 1 -hands 30 2> /dev/null
[ -s "$work/frames/sheet.png" ] || fail "the installed program rendered nothing"
"$root/usr/bin/knucklebrawl" --simulate 20 --seed 1 2> /dev/null | tail -1 | grep -qx "checks passed" \
  || fail "the installed program's simulation did not pass its checks"

# The dialog's Help button opens the installed help document: a stand-in
# for xdg-open records what it was asked to open.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s" "$1" > "%s/opened"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
kb_start_xvfb
PATH="$work/bin:$PATH" GDK_BACKEND=x11 NO_AT_BRIDGE=1 "$root/usr/bin/knucklebrawl" --settings &
dialog=$!
# A loaded machine may take a while to start a toolkit for the first time.
window=
for _ in $(seq 1200); do
  window=$(xdotool search --onlyvisible --name '^Knucklebrawl Settings$' 2> /dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the installed settings dialog did not appear"
sleep 1.5  # placed and drawn
# The Help button: control 1001 at (299, 164), 50 × 14 dialog units of 6 × 13 / 4 × 8 pixels.
xdotool mousemove --window "$window" 485 277 click 1
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
[ -s "$work/opened" ] || fail "Help opened nothing"
xdotool key --clearmodifiers Escape  # Cancel, in the dialog that has the focus
wait "$dialog" || fail "the installed settings dialog did not end with status 0"
[ "$(realpath "$(cat "$work/opened")")" = "$root/usr/share/knucklebrawl/readme.htm" ] \
  || fail "Help opened $(cat "$work/opened"), not the installed help document"

lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb"
echo "package-check: $deb passed"
