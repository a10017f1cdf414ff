#!/usr/bin/env bash
# The real stub, end to end under Wine: an image packed from a folder tree, run with -auto into
# a folder, makes the same tree byte for byte (empty files and folders too), each file with its
# time to a DOS time's 2-second step; the exit code is 0.
# Argument: the stub.
set -euo pipefail
# A zone that is not UTC, with summer time: the builder and Wine must agree on local time.
export TZ=CET-1CEST,M3.5.0,M10.5.0/3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The builder the Windows tree was configured with; run by hand, the host tree's.
sfxbuild=${KELVOR_SFXBUILD:-$root/build/host/sfxbuild}
stub=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/tests/e2e/folder_tree.sh" "$work/tree"
"$sfxbuild" --stub "$stub" --out "$work/setup.exe" "$work/tree" >/dev/null
"$root/scripts/wine-run" "$work/setup.exe" -auto "Z:$work/out folder"
diff -r "$work/tree" "$work/out folder"
cd "$work/tree"
find . -type f | while read -r file; do
  lost=$(($(stat -c %Y "$file") - $(stat -c %Y "$work/out folder/$file")))
  if ((lost < 0 || lost >= 2)); then
    echo "$file comes out $lost seconds earlier" >&2
    exit 1
  fi
done
echo "folder image: the same tree, with its times"
