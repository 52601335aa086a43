#!/usr/bin/env bash
# Builds the screensaver and runs it: in a window when there is a display,
# otherwise as a headless render into ./knucklebrawl-frames.
#   ./run.sh --web [--port N] [--no-serve]
# builds the web page into build-web/web/ instead and serves it on this
# machine (port 8000 unless given), or only builds it.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --web ]; then
  shift
  port=8000 serve=true
  while [ $# -gt 0 ]; do
    case $1 in
    --port) port=$2; shift 2 ;;
    --no-serve) serve=false; shift ;;
    *) echo "run.sh: unknown option for --web: $1" >&2; exit 2 ;;
    esac
  done
  scripts/install-packages.sh web-build
  scripts/build-web.sh
  echo "The page is in build-web/web/."
  $serve || exit 0
  # The same address each time: the stored settings belong to it.
  echo "Serving it at this address (Ctrl+C stops):"
  exec python3 scripts/web/serve.py build-web/web "$port"
fi
scripts/install-packages.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKB_TESTS=OFF -DKB_BENCH=OFF > /dev/null
cmake --build build -j "$(nproc)" --target knucklebrawl_host
exec build/programs/linux/knucklebrawl "$@"
