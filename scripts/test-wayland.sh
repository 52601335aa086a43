#!/usr/bin/env bash
# The host's own window on a Wayland compositor, with no X server anywhere:
# sway's headless backend (software rendering, no input devices) runs as an
# unprivileged user with a runtime folder of its own, and the host runs
# full-screen in it. Checks that the run draws hands (a screenshot), does not
# hold off the desktop's idle timers, and ends with status 0 through its
# normal end on a key (wtype), a click and a real pointer move (a virtual
# pointer, scripts/wayland-pointer.py), each within a bounded time; that a
# run on a hidden workspace pauses and goes on when shown; and that the
# compositor killed under a run is named, with status 1.
#   scripts/test-wayland.sh [BUILD]        (default: build)
# As root, the compositor's user is made for the run and removed again; as
# anyone else, everything runs as that user.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
build=${1:-build}

# Long enough for setup under the sanitizers on a busy machine.
APPEAR_LIMIT=60
# How long a new input device is given before it types or clicks: a client
# takes up the seat's new keyboard or pointer only after the compositor has
# told it of the device, and input sent before that reaches no one.
SETTLE_MS=1500
END_LIMIT=10

fail() { echo "test-wayland: $*" >&2; exit 1; }
path=/usr/local/bin:/usr/bin:/bin
for program in sway swaymsg grim wtype python3 convert setpriv; do
  PATH=$path command -v "$program" > /dev/null || fail "needs $program (scripts/install-packages.sh installs it)"
done
if [ ! -x "$build/programs/linux/knucklebrawl" ] || [ ! -f "$build/libknucklebrawl.so" ]; then fail "no host and module in $build"; fi

work=$(mktemp -d)
user='' made_user='' sway='' host=''
cleanup() {
  # Every process of the user ends before the user goes.
  [ -n "$host" ] && kill "$host" 2> /dev/null && wait "$host" 2> /dev/null
  [ -n "$sway" ] && kill "$sway" 2> /dev/null && wait "$sway" 2> /dev/null
  rm -rf "$work"
  [ -n "$made_user" ] && userdel "$made_user" 2> /dev/null
  true
}
kb_on_exit cleanup

# The programs are copied into the run's folder, which the compositor's user
# can read wherever the checkout lies; the host finds the module beside it.
mkdir -p "$work/bin" "$work/run" "$work/config"
cp "$build/programs/linux/knucklebrawl" "$build/libknucklebrawl.so" scripts/wayland-pointer.py "$work/bin/"
chmod 700 "$work/run"
cat > "$work/sway.conf" << 'EOF'
output HEADLESS-1 resolution 640x480
xwayland disable
default_border none
EOF

# The one environment every program of the run sees: no DISPLAY, so nothing
# can reach an X server.
environment=(env -i "PATH=$path" "HOME=$work" "XDG_RUNTIME_DIR=$work/run"
  "XDG_CONFIG_HOME=$work/config")
become=()
if [ "$(id -u)" -eq 0 ]; then
  user=knucklebrawl-wayland
  if ! id "$user" > /dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
    made_user=$user
  fi
  chown -R "$user:" "$work"
  become=(setpriv "--reuid=$user" "--regid=$user" --clear-groups --)
fi
# user_command VARIABLE=VALUE... -- PROGRAM ARGUMENTS...: the command line that
# runs the program as the compositor's user, in the run's environment, in
# $command. Each step execs the next, so a background run's $! is the
# program's own process.
user_command() {
  local variables=()
  while [ "$1" != -- ]; do variables+=("$1"); shift; done
  shift
  command=("${environment[@]}" "${variables[@]}" "${become[@]}" "$@")
}
as_user() { user_command "$@"; "${command[@]}"; }

user_command WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 -- sway -c "$work/sway.conf"
"${command[@]}" > "$work/sway.log" 2>&1 &
sway=$!
wayland='' swaysock=''
for _ in $(seq 100); do
  wayland=$(cd "$work/run" && find . -maxdepth 1 -type s -name 'wayland-*' | sed 's|^\./||' | head -1)
  swaysock=$(find "$work/run" -maxdepth 1 -type s -name 'sway-ipc.*' | head -1)
  [ -n "$wayland" ] && [ -n "$swaysock" ] && break
  kill -0 "$sway" 2> /dev/null || { cat "$work/sway.log" >&2; fail "sway did not start"; }
  sleep 0.1
done
if [ -z "$wayland" ] || [ -z "$swaysock" ]; then fail "sway made no sockets"; fi
client=("WAYLAND_DISPLAY=$wayland" "SWAYSOCK=$swaysock")

tree() { as_user "${client[@]}" -- swaymsg -t get_tree; }
# Whether sway's view of its windows holds the text.
tree_has() {
  local text
  text=$(tree)
  grep -qF "$1" <<< "$text"
}

# Starts the host full-screen and waits until sway shows its window, native
# (an xdg-shell surface, not an X client) and full-screen.
start_host() {
  user_command "${client[@]}" -- "$work/bin/knucklebrawl" --fullscreen --seed 1 --stats
  "${command[@]}" > /dev/null 2> "$work/host.err" &
  host=$!
  local waited=0
  until tree_has '"name": "Knucklebrawl"'; do
    kill -0 "$host" 2> /dev/null || { cat "$work/host.err" >&2; fail "the host ended before its window appeared"; }
    [ "$waited" -lt $((APPEAR_LIMIT * 10)) ] || fail "no window appeared within $APPEAR_LIMIT s"
    sleep 0.1
    waited=$((waited + 1))
  done
  tree_has '"shell": "xdg_shell"' || fail "the window is not a native Wayland one"
  tree_has '"fullscreen_mode": 1' || fail "the window is not full-screen"
}

# In a screenshot of the whole output, by each pixel's largest difference in a
# channel from the host's backdrop (61, 66, 79: the kit's 0.24, 0.26, 0.31):
# the pixels far from it (above 40 of 255), which are hands, and those within
# 6 of it, which show the host's frame and not the compositor's grey behind a
# window that draws nothing.
screenshot_counts() {
  as_user "${client[@]}" -- grim "$work/run/shot.png"
  convert "$work/run/shot.png" -alpha off \( +clone -fill 'rgb(61,66,79)' -colorize 100 \) \
    -compose difference -composite -separate -evaluate-sequence max \
    \( +clone -threshold 15.7% -format '%[fx:int(mean*w*h+0.5)] ' -write info: +delete \) \
    -threshold 2.4% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Waits for the host to end after the input; it must end with status 0, its
# frame statistics printed (the frame loop ended as it does on input, and
# teardown followed) and no error.
expect_end() {
  local what=$1 status=0
  for _ in $(seq $((END_LIMIT * 10))); do
    kill -0 "$host" 2> /dev/null || break
    sleep 0.1
  done
  kill -0 "$host" 2> /dev/null && fail "$what did not end the run within $END_LIMIT s"
  wait "$host" || status=$?
  host=
  [ "$status" -eq 0 ] || { cat "$work/host.err" >&2; fail "after $what the host ended with status $status"; }
  grep -q '^stats: ' "$work/host.err" || fail "after $what the host printed no frame statistics"
  ! grep -qi 'error' "$work/host.err" || { cat "$work/host.err" >&2; fail "the host reported an error"; }
  echo "test-wayland: $what ends the run"
}

still_running() {
  sleep 0.5
  kill -0 "$host" 2> /dev/null || { cat "$work/host.err" >&2; fail "the run ended $1"; }
}

# It draws hands, natively, and leaves the idle timers of the desktop alone:
# a screensaver that held them off would keep the screen from locking.
start_host
bright=0 dark=0
for _ in $(seq 60); do
  read -r bright dark <<< "$(screenshot_counts)"
  [ "$bright" -gt 500 ] && [ "$dark" -gt $((640 * 480 / 2)) ] && break
  sleep 0.5
done
[ "$dark" -gt $((640 * 480 / 2)) ] || fail "the screenshot is not the host's frame ($dark dark pixels)"
[ "$bright" -gt 500 ] || fail "the screenshot shows no hands ($bright bright pixels)"
echo "test-wayland: the full-screen run draws hands ($bright bright and $dark background pixels of 640 x 480)"
tree_has '"inhibit_idle": false' || fail "the run holds off the idle timers"
# The pointer arriving over the window is no move of the user's.
as_user "${client[@]}" -- python3 "$work/bin/wayland-pointer.py" enter "$SETTLE_MS"
still_running "when the pointer arrived"
as_user "${client[@]}" -- python3 "$work/bin/wayland-pointer.py" click "$SETTLE_MS"
expect_end "a click"

for key in space Escape q; do
  start_host
  still_running "by itself"
  if [ ${#key} -eq 1 ]; then
    as_user "${client[@]}" -- wtype -s "$SETTLE_MS" "$key"
  else
    as_user "${client[@]}" -- wtype -s "$SETTLE_MS" -k "$key"
  fi
  expect_end "the key $key"
done

start_host
still_running "by itself"
as_user "${client[@]}" -- python3 "$work/bin/wayland-pointer.py" move "$SETTLE_MS"
expect_end "a pointer move"

# On another workspace nobody sees the window and the compositor asks it for
# no frames: the run pauses, goes on when the window is back, and a signal
# ends it while paused within a second. Paused time is what --stats says.
paused_seconds() { sed -n 's/.*; paused \([0-9.]*\) s unseen.*/\1/p' "$work/host.err"; }
start_host
still_running "by itself"
as_user "${client[@]}" -- swaymsg workspace 2 > /dev/null
sleep 2
as_user "${client[@]}" -- swaymsg workspace 1 > /dev/null
sleep 3
as_user "${client[@]}" -- wtype -s "$SETTLE_MS" q
expect_end "the key q after a pause"
paused=$(paused_seconds)
# Hidden for two seconds, seen for three: a run that never went on would
# have paused for all five.
awk -v p="${paused:-0}" 'BEGIN { exit !(p >= 1.5 && p < 3.5) }' ||
  { cat "$work/host.err" >&2; fail "paused ${paused:-0} s for two hidden seconds"; }
echo "test-wayland: hidden on another workspace, the run paused $paused s and went on"
start_host
still_running "by itself"
as_user "${client[@]}" -- swaymsg workspace 2 > /dev/null
sleep 1.5
kill -TERM "$host"
for _ in $(seq 10); do
  kill -0 "$host" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$host" 2> /dev/null && fail "SIGTERM did not end a paused run within a second"
expect_end "SIGTERM while paused"
[ -n "$(paused_seconds)" ] || { cat "$work/host.err" >&2; fail "the run ended by SIGTERM had not paused"; }
as_user "${client[@]}" -- swaymsg workspace 1 > /dev/null

# The compositor going away under a run: one line naming the lost display,
# and status 1, never the quiet end of a run the user ended.
start_host
still_running "by itself"
kill -KILL "$sway"
wait "$sway" 2> /dev/null || true
sway=
for _ in $(seq $((END_LIMIT * 10))); do
  kill -0 "$host" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$host" 2> /dev/null && fail "the compositor's end did not end the run within $END_LIMIT s"
status=0
wait "$host" || status=$?
host=
[ "$status" -eq 1 ] || { cat "$work/host.err" >&2; fail "after the compositor's end the host ended with status $status"; }
grep -q "^knucklebrawl: lost the Wayland display $wayland: " "$work/host.err" ||
  { cat "$work/host.err" >&2; fail "the host did not name the lost display"; }
echo "test-wayland: the compositor's end is named, with status 1"

echo "test-wayland: passed"
