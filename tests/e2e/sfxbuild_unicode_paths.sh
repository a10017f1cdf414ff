#!/usr/bin/env bash
# The Windows builder under Wine with paths the ANSI code page cannot hold: a Japanese output
# folder and name, an input folder of Japanese names and an icon file of a Japanese name. The
# image must land at exactly that name, with no file left beside it, hold every file under its
# own name and bytes, and carry the icon and a Japanese product name in its version information.
# Arguments: sfxbuild.exe, then the stub to build on.
set -euo pipefail
# shellcheck source=scripts/wine-common
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-common"
sfxbuild=$(realpath "$1") stub=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wine turns the command line and file names to and from UTF-16 through the locale's charset.
export LC_ALL=C.UTF-8

mkdir -p "$work/入力/資料/データ" "$work/セットアップ"
printf '説明書\n' >"$work/入力/説明.txt"
head -c 70000 /dev/urandom >"$work/入力/資料/データ/値.bin"
printf 'Ünïcödé ✓\n' >"$work/入力/資料/表.csv"
image=$work/セットアップ/セットアップ.exe
# One 16-pixel 32-bit bitmap, its mask of zeros after it.
python3 - "$work/アイコン.ico" <<'PY'
import struct, sys
bitmap = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 32, 0, 0, 0, 0, 0, 0) + b"\x80\x40\x20\xff" * 256 + bytes(64)
entry = struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(bitmap), 22)
open(sys.argv[1], "wb").write(struct.pack("<HHH", 0, 1, 1) + entry + bitmap)
PY

rc=0
"$wine_root/scripts/wine-run" "$sfxbuild" --stub "Z:$stub" --out "Z:$image" --icon "Z:$work/アイコン.ico" \
  --version-info "ProductName=セットアップ" "Z:$work/入力" >"$work/log" 2>&1 || rc=$?
if ((rc)); then
  cat "$work/log" >&2
  echo "FAIL: sfxbuild.exe exited $rc" >&2
  exit 1
fi
failed=0
if [[ ! -f $image ]]; then
  echo "FAIL: no image at $image; the folder holds: $(ls -A "$work/セットアップ")" >&2
  exit 1
fi
if [[ $(ls -A "$work/セットアップ") != セットアップ.exe ]]; then
  echo "FAIL: the output folder holds more than the image: $(ls -A "$work/セットアップ")" >&2
  failed=1
fi
unzip -tq "$image" >"$work/unzip" 2>&1 || { cat "$work/unzip" >&2; echo "FAIL: unzip -t" >&2; failed=1; }
python3 - "$image" "$work/out" <<'PY' || failed=1
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    archive.extractall(sys.argv[2])
PY
diff -r "$work/入力" "$work/out" || { echo "FAIL: the image holds other names or bytes than the folder" >&2; failed=1; }
# wrestool writes the icon file back, then the group's own bytes after it.
wrestool -x --type=group_icon -o "$work/got.ico" "$image" &&
  cmp -n "$(stat -c %s "$work/アイコン.ico")" "$work/アイコン.ico" "$work/got.ico" ||
  { echo "FAIL: the image's icon is not the icon file's" >&2; failed=1; }
# Debian's Python, which has pefile.
product=$(/usr/bin/python3 -c '
import pefile, sys
pe = pefile.PE(sys.argv[1])
print(pe.FileInfo[0][0].StringTable[0].entries[b"ProductName"].decode())' "$image")
[[ $product == セットアップ ]] || { echo "FAIL: the product name reads '$product'" >&2; failed=1; }
((failed == 0)) && echo "sfxbuild.exe wrote $image from $work/入力"
exit "$failed"
