#!/bin/sh
# One night of play without a display: 100 hands at 60 frames per second for
# eight simulated hours (or SECONDS). Passes when the run ends with no value
# that is not finite, no hand stuck in a game state for over a minute, and a
# heap no larger at the end than after the first simulated minute (plus a
# small margin).
# Long-running: not part of the test suite.
#
# usage: tools/soak.sh [PROGRAM] [SECONDS] [SEED]
set -eu

program=${1:-build/programs/linux/knucklebrawl}
seconds=${2:-28800}
seed=${3:-1}
# The heap may end this much above its size after the first frame.
margin_bytes=$((8 * 1024 * 1024))

config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/Grommetworks"
printf '"MaxHands"=dword:00000064\n"HandSize"=dword:000000c8\n"DrawBG"=dword:00000000\n"Skintone"=dword:00000000\n' \
    > "$config/Grommetworks/KBRWL"

status=0
XDG_CONFIG_HOME=$config "$program" --simulate "$seconds" --fps 60 --seed "$seed" \
    > "$config/events.txt" 2> "$config/errors.txt" || status=$?

sed -n '/^summary:/,$p' "$config/events.txt"
cat "$config/errors.txt"

heap=$(sed -n 's/^heap in use: .*, \([0-9]*\) bytes after frame [0-9]*, \([0-9]*\) bytes after the last$/\1 \2/p' \
    "$config/errors.txt")
first=${heap% *}
last=${heap#* }
if [ -z "$heap" ]; then
    echo "soak: no heap figures"
    exit 1
fi
if [ "$last" -gt $((first + margin_bytes)) ]; then
    echo "soak: the heap grew from $first to $last bytes"
    status=1
fi
if [ "$status" -ne 0 ]; then
    echo "soak: FAILED"
    exit 1
fi
echo "soak: passed"
