#!/usr/bin/env bash
# The web stage of the test command: builds the page (build-web/) and runs
# its tests in headless Chromium with software WebGL, driven over the
# DevTools protocol (scripts/web/test_page.py), against a Linux build's
# program, whose game and frames the page must reproduce.
#
#   scripts/test-web.sh LINUX_PROGRAM
set -euo pipefail
cd "$(dirname "$0")/.."
linux_program=$(realpath "$1")
scripts/build-web.sh
python3 scripts/web/test_page.py build-web/web "$linux_program"
