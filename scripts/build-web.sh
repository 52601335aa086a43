#!/usr/bin/env bash
# Builds the page with Debian's emscripten into build-web/web/: index.html
# beside knucklebrawl.js and knucklebrawl.wasm, static files for any web server.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
# The compiler's JavaScript tools (acorn) are among Debian's Node.js modules,
# which a Node.js from elsewhere does not look in by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DKB_WERROR="$KB_WERROR" \
  -DKB_TESTS=OFF -DKB_BENCH=OFF > /dev/null
cmake --build build-web -j "$(nproc)" --target knucklebrawl_page
