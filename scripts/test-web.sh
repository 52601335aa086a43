#!/usr/bin/env bash
# The page's part of the test command: builds the page (build-web/) and runs
# its tests in headless Chromium with software WebGL, against the Linux
# build's knucklebrawl in build/ (or the build folder given), whose game and
# frames the page must reproduce.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}

scripts/install-packages.sh
scripts/build-web.sh
if [ ! -f "$linux_build/build.ninja" ]; then
  cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$linux_build" -j "$(nproc)" --target knucklebrawl_host knucklebrawl
python3 scripts/web/test_page.py build-web/web "$linux_build/host/knucklebrawl"
