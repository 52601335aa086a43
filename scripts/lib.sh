# Shared by the scripts (sourced, not run): running as root, the
# warnings-as-errors switch, clean-up at exit, and a private X server.

# Runs a command as root: directly when this is root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# Warnings are errors in CI (CI=true), so a warning fails the run there.
KB_WERROR=OFF
[ "${CI:-}" = "true" ] && KB_WERROR=ON

# Commands run when the script exits, however it exits, last added first.
# The trap is in place before anything is started that needs cleaning up.
kb_cleanups=()
kb_on_exit() {
  kb_cleanups+=("$1")
}
kb_run_cleanups() {
  local i
  for ((i = ${#kb_cleanups[@]} - 1; i >= 0; i--)); do
    eval "${kb_cleanups[i]}" || true
  done
}
trap kb_run_cleanups EXIT

# Starts a private X server on a display number it chooses and exports
# DISPLAY (and its process id in KB_XVFB_PID); it is stopped when the script
# exits. Fails when the server has
# not started within 30 seconds. An optional argument sets the screen
# (default 1024x768x24).
kb_start_xvfb() {
  local screen=${1:-1024x768x24} fifo number pid
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  kb_on_exit "rm -f '$fifo'"
  # No reset when the last client leaves: one that connects meanwhile is dropped.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" </dev/null >/dev/null 2>&1 &
  pid=$!
  kb_on_exit "kill $pid 2>/dev/null"
  # The server writes its display number once it accepts clients; a server
  # that fails closes the pipe, a hung one is given up on.
  if ! read -r -t 30 number <"$fifo"; then
    echo "Xvfb did not start within 30 seconds" >&2
    return 1
  fi
  export DISPLAY=":$number"
  KB_XVFB_PID=$pid
}

# ctest within the stage's budget: KB_STAGE_END, the time (seconds since the
# epoch) that ./test.sh sets as each stage starts. ctest stops the test still
# running then, names it as timed out and fails, and starts none after it.
# Every test has a timeout of its own as well.
kb_ctest() {
  if [ -z "${KB_STAGE_END:-}" ]; then
    ctest "$@"
  elif [ "$(date +%s)" -ge "$KB_STAGE_END" ]; then
    echo "the stage's budget was spent before its tests began" >&2
    return 1
  else
    ctest --stop-time "$(date -d "@$KB_STAGE_END" +%H:%M:%S)" "$@"
  fi
}
