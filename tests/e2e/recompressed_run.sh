#!/usr/bin/env bash
# Archives made here by real tools with ZIP64 fields or in other methods, built into images by
# the host builder and run with -auto under Wine: each unzips byte for byte as 7z
# unzips its source (unzip reads no LZMA).
# Argument: the stub.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The builder the Windows tree was configured with; run by hand, the host tree's.
sfxbuild=${KELVOR_SFXBUILD:-$root/build/host/sfxbuild}
stub=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/in"
seq 1 20000 >"$work/in/text.txt"
printf 1 >"$work/in/one.txt"
head -c 40000 /dev/urandom >"$work/in/noise.bin"
: >"$work/in/empty.txt"
# Writes the archive of the given kind to $2.
make_archive() {
  case $1 in
    zip-pipe) cat text.txt | zip -q - - >"$2" ;;
    pigz) pigz --zip -c text.txt >"$2" ;;
    bzip2) 7z a -bd -tzip -mm=BZip2 "$2" text.txt one.txt noise.bin empty.txt >/dev/null ;;
    lzma) 7z a -bd -tzip -mm=LZMA "$2" text.txt one.txt noise.bin empty.txt >/dev/null ;;
  esac
}
for kind in zip-pipe pigz bzip2 lzma; do
  dir=$work/$kind
  mkdir "$dir"
  (cd "$work/in" && make_archive "$kind" "$dir/source.zip")
  "$sfxbuild" --stub "$stub" --out "$dir/setup.exe" "$dir/source.zip" >/dev/null
  unzip -t -q "$dir/setup.exe" >/dev/null
  7z x -bd -o"$dir/expected" "$dir/source.zip" >/dev/null
  "$root/scripts/wine-run" "$dir/setup.exe" -auto "Z:$dir/out"
  diff -r "$dir/expected" "$dir/out"
  echo "$kind: same files as 7z"
done
