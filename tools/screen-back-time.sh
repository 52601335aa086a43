#!/usr/bin/env bash
# How soon the Windows screensaver gives the screen back after a key, under
# Wine on a private X server (Xvfb, 1024 x 768, no window manager): each run
# starts SCREENSAVER /s, lets it play two seconds, presses space and prints
# the milliseconds until the screen shows what it showed before, and until
# the screensaver's process ended.
#   tools/screen-back-time.sh build/tools/screen-back/screen-back build-windows-x64/knucklebrawl.scr 5
set -euo pipefail
. "$(dirname "$0")/../scripts/lib.sh"
. "$(dirname "$0")/../scripts/wine.sh"
watcher=$(realpath "$1") screensaver=$(realpath "$2") runs=${3:-5}
work=$(mktemp -d)
kb_on_exit "rm -rf '$work'"
kb_start_xvfb
kb_on_exit "wineserver -k 2> /dev/null"
kb_use_wine "$(kb_pe_architecture "$screensaver")"
export WINEPREFIX="$work/wine"
kb_make_wine_prefix

for run in $(seq "$runs"); do
  mkfifo "$work/go"
  "$watcher" < "$work/go" > "$work/back" &
  watcher_pid=$!
  sleep 0.5  # its picture taken
  exec {go}> "$work/go"
  "$KB_WINE" "$screensaver" /s > /dev/null 2>&1 &
  saver=$!
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name '^Knucklebrawl$' > /dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 2
  start=$(date +%s%N)
  echo go >&"$go"
  exec {go}>&-
  wait "$watcher_pid" || true
  wait "$saver" || true
  ended=$(( ($(date +%s%N) - start) / 1000000 ))
  rm -f "$work/go"
  echo "run $run: screen back after $(cat "$work/back") ms; the process ended after $ended ms"
done
