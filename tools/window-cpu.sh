#!/usr/bin/env bash
# The processor time the host takes in the window modes, on a private X
# server (Xvfb, 1024 x 768, software OpenGL), as a share of one core: the
# host's own user and system time over the wall time, for each set of
# options given as one argument ("" is a window of its own), with the frames
# per second it drew meanwhile (from its --stats) and the X server's share
# over the same time (its drawing of each frame).
#   tools/window-cpu.sh build/programs/linux/knucklebrawl 20 "" "--root" "--root --delay 50000"
set -euo pipefail
. "$(dirname "$0")/../scripts/lib.sh"
host=$1 seconds=$2
shift 2
work=$(mktemp -d)
kb_on_exit "rm -rf '$work'"
kb_start_xvfb
export XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW

# The X server's user and system time so far, in clock ticks.
server_ticks() {
  awk '{ print $14 + $15 }' "/proc/$KB_XVFB_PID/stat"
}

measure() {
  local times user system wall frames server_before server_after
  TIMEFORMAT='%U %S %R'
  server_before=$(server_ticks)
  times=$({ time timeout -s TERM "$seconds" "$host" --stats "$@" > /dev/null 2> "$work/stderr" || true; } 2>&1)
  server_after=$(server_ticks)
  read -r user system wall <<< "$times"
  frames=$(sed -n 's/^stats: \([0-9]*\) frames.*/\1/p' "$work/stderr")
  awk -v mode="${*:-(a window of its own)}" -v user="$user" -v sys="$system" -v wall="$wall" \
    -v frames="${frames:-0}" -v server="$(( server_after - server_before ))" -v tick="$(getconf CLK_TCK)" 'BEGIN {
    printf "%-36s %5.1f %% of a core, %5.1f fps (user %.1f s, system %.1f s in %.1f s); the X server %5.1f %%\n",
      mode, (user + sys) * 100 / wall, frames / wall, user, sys, wall, server / tick * 100 / wall }'
}

for options in "$@"; do
  # shellcheck disable=SC2086 # each argument is a list of options
  measure $options
done
