#!/usr/bin/env bash
# Checks that shipped programs carry no path of the machine that built them:
# neither the source folder nor the build folder, whole or by its first 16
# characters (a compiler may store a string constant in pieces, or merge it
# with another), with either slash, in narrow or wide characters.
#   check-no-build-paths.sh SOURCE_DIR BUILD_DIR -- FILE...
set -euo pipefail
source_dir=$1 build_dir=$2
shift 2
[ "$1" = -- ] && shift
patterns=()
for path in "$source_dir" "$build_dir"; do
  for form in "$path" "${path//\//\\}"; do
    patterns+=("$form")
    [ ${#form} -gt 16 ] && patterns+=("${form:0:16}")
  done
done
found=0
for file in "$@"; do
  [ -f "$file" ] || { echo "check-no-build-paths: $file is missing" >&2; exit 1; }
  hits=$({ strings -a -n 6 "$file"; strings -a -n 6 -el "$file"; } | grep -F "${patterns[@]/#/-e}" || true)
  if [ -n "$hits" ]; then
    echo "check-no-build-paths: $file names the build machine's folders:" >&2
    echo "$hits" | head -5 >&2
    found=1
  fi
done
[ $found = 0 ] || exit 1
echo "no build-machine path in $# files"
