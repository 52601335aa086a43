#!/usr/bin/env bash
# Builds the screensaver and runs it: in a window when there is a display,
# otherwise as a headless render into ./knucklebrawl-frames.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)" --target knucklebrawl_host
exec build/host/knucklebrawl "$@"
