#!/usr/bin/env bash
# The module on 64-bit ARM: a cross build of the layers and of the test
# suites that need no display, run under qemu-aarch64, and a seeded game on
# ARM that must end in the same state bits as on this machine.
#
#   scripts/test-aarch64.sh NATIVE_BUILD_DIR CROSS_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
native=$1
cross=$2
jobs=$(nproc)

cmake -S . -B "$cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKB_PROGRAMS=OFF -DKB_BENCH=OFF -DKB_WERROR="$KB_WERROR" >/dev/null
cmake --build "$cross" -j "$jobs"
# Tests that need a rendering context are the Gl… fixtures; the hour of
# animation is left to the native build.
ctest --test-dir "$cross" --no-tests=error --output-on-failure -j "$jobs" -E '^(Gl|DriftTest\.)'

cmake --build "$native" --target game-digest >/dev/null
for hands in 20 100; do
  args=(--seed 7 --hands "$hands" --frames 3600)
  here=$("$native/tools/game-digest/game-digest" "${args[@]}")
  there=$(qemu-aarch64 -L /usr/aarch64-linux-gnu "$cross/tools/game-digest/game-digest" "${args[@]}")
  if [ "$here" != "$there" ]; then
    echo "a seeded game of $hands hands ends differently on aarch64:" >&2
    diff <(echo "$here") <(echo "$there") | head -5 >&2
    exit 1
  fi
  echo "aarch64 plays the seeded game of $hands hands bit for bit as this machine: $(echo "$here" | tail -n 1)"
done
