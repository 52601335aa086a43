#!/usr/bin/env bash
# The module on another processor, under qemu's user-mode emulation: a cross
# build of the layers and of the test suites that need no display, run
# there, and a seeded game that must end in the same state bits as on this
# machine.
#
#   scripts/test-emulated.sh PROCESSOR NATIVE_BUILD_DIR CROSS_BUILD_DIR
#
# PROCESSOR is aarch64 (64-bit ARM) or i686 (32-bit x86, where a size that
# wraps in a 32-bit size_t shows, whether or not this machine's kernel runs
# 32-bit programs); cmake/PROCESSOR-linux-gnu.cmake is its toolchain.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
processor=$1
native=$2
cross=$3
jobs=$(nproc)
# The emulator, and the crowds of the seeded games (one is enough for i686,
# whose floating point is this machine's own SSE2; the stage stays short).
case $processor in
aarch64) emulator=(qemu-aarch64 -L /usr/aarch64-linux-gnu) crowds=(20 100) ;;
i686) emulator=(qemu-i386 -L /usr/i686-linux-gnu) crowds=(20) ;;
*) echo "test-emulated: no processor '$processor' (aarch64, i686)" >&2; exit 2 ;;
esac

cmake -S . -B "$cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$processor-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKB_PROGRAMS=OFF -DKB_BENCH=OFF -DKB_WERROR="$KB_WERROR" >/dev/null
cmake --build "$cross" -j "$jobs"
# Tests that need a rendering context are the Gl… fixtures; the hour of
# animation is left to the native build.
kb_ctest --test-dir "$cross" --no-tests=error --output-on-failure -j "$jobs" -E '^(Gl|DriftTest\.)'

cmake --build "$native" --target game-digest >/dev/null
for hands in "${crowds[@]}"; do
  args=(--seed 7 --hands "$hands" --frames 3600)
  here=$("$native/tools/game-digest/game-digest" "${args[@]}")
  there=$("${emulator[@]}" "$cross/tools/game-digest/game-digest" "${args[@]}")
  if [ "$here" != "$there" ]; then
    echo "a seeded game of $hands hands ends differently on $processor:" >&2
    diff <(echo "$here") <(echo "$there") | head -5 >&2
    exit 1
  fi
  echo "$processor plays the seeded game of $hands hands bit for bit as this machine: $(echo "$here" | tail -n 1)"
done
