#!/usr/bin/env bash
# Builds the screensaver and runs it: in a window when there is a display,
# otherwise as a headless render into ./knucklebrawl-frames.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKB_TESTS=OFF -DKB_BENCH=OFF > /dev/null
cmake --build build -j "$(nproc)" --target knucklebrawl_host
exec build/programs/linux/knucklebrawl "$@"
