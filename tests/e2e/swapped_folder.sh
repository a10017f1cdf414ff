#!/usr/bin/env bash
# A folder the run already went into, swapped for a link to a folder outside while a large entry
# is written into it, by a Unix process (Wine shows a Unix link as a Windows link, and a Unix
# process passes by the share modes that keep Windows programs from renaming a held folder): the
# entries after it reach nothing outside, and the run ends with exit 1. A table of cases: a new
# file and a new folder in the swapped folder, an existing file replaced there (-o) where the
# outside folder holds one of that name, and the temporary folder of a --temp image.
# Arguments: the stub.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
sfxbuild=${KELVOR_SFXBUILD:-$root/build/host/sfxbuild}
source "$root/scripts/wine-common"
stub=$1
prefix=$(wine_prefix "$(program_kind "$stub")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
big_size=$((256 << 20))

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# make_archive ZIP BIG LAST [RUN]: sub/first.txt, the large sub/BIG, then LAST, and RUN when given.
make_archive() {
  python3 - "$@" "$big_size" <<'PY'
import sys, zipfile
path, big, last, *rest = sys.argv[1:]
run, size = (rest[0], int(rest[1])) if len(rest) == 2 else (None, int(rest[0]))
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("sub/first.txt", "first\n")
    with z.open("sub/" + big, "w", force_zip64=False) as f:
        block = bytes(1 << 20)
        for _ in range(size >> 20):
            f.write(block)
    z.writestr(last, "after\n")
    if run:
        z.writestr(run, "@exit 0\r\n")
PY
}

# Waits for the large entry's file to appear at one of the patterns, then renames its folder and
# puts a link to OUTSIDE in its place; says "in time" when the file was still being written.
watch_and_swap() {
  python3 - "$@" "$big_size" <<'PY'
import glob, os, sys, time
verdict, outside, *patterns, size = sys.argv[1:]
deadline = time.monotonic() + 120
found = []
while not found and time.monotonic() < deadline:
    found = [p for pattern in patterns for p in glob.glob(pattern)]
    time.sleep(0.001)
if not found:
    open(verdict, "w").write("never saw the large entry\n")
    sys.exit()
big = found[0]
folder = os.path.dirname(big)
os.rename(folder, folder + ".old")
os.symlink(outside, folder)
written = os.path.getsize(os.path.join(folder + ".old", os.path.basename(big)))
open(verdict, "w").write("in time\n" if written < int(size) else "late\n")
PY
}

# What a folder holds, sorted: each item's path, and after a file's a colon and its content.
contents() {
  [[ -d $1 ]] || { echo gone; return; }
  (cd "$1" && find . -mindepth 1 | sort | while read -r item; do
    if [[ -f $item ]]; then printf '%s:%s ' "$item" "$(cat "$item")"; else printf '%s ' "$item"; fi
  done)
}

# run_case NAME EXPECTED_OUTSIDE ARGUMENTS...: the image of $work/NAME.zip run with ARGUMENTS while
# the watcher swaps; a late swap tests nothing, so the case is run again, three times at most.
run_case() {
  local name=$1 expected=$2 try rc verdict
  shift 2
  for try in 1 2 3; do
    setup_$name
    "$sfxbuild" --stub "$stub" --out "$work/$name.exe" "${build_options[@]}" "$work/$name.zip" >/dev/null
    rm -f "$work/verdict"
    watch_and_swap "$work/verdict" "$work/outside" "${patterns[@]}" &
    local watcher=$!
    rc=0
    timeout 120 "$root/scripts/wine-run" "$work/$name.exe" "$@" >/dev/null 2>"$work/$name.err" || rc=$?
    wait "$watcher"
    verdict=$(cat "$work/verdict" 2>/dev/null || echo "no verdict")
    [[ $verdict == late ]] || break
    echo "$name: the swap came after the large entry was written; again"
  done
  local outside_now
  outside_now=$(contents "$work/outside")
  if [[ $verdict != "in time" ]]; then
    fail "$name: the watcher said: $verdict"
  elif [[ $outside_now != "$expected" ]]; then
    fail "$name: the outside folder holds '$outside_now', expected '$expected'"
  elif ((rc != 1)); then
    fail "$name: exit code $rc, expected 1; it said: $(tr -d '\r' <"$work/$name.err")"
  elif ! grep -q 'was changed by another program' "$work/$name.err"; then
    fail "$name: no line naming the changed folder; it said: $(tr -d '\r' <"$work/$name.err")"
  else
    echo "$name: nothing outside, exit 1"
  fi
  rm -rf "$work/target" "$work/outside"
  cleanup_temp
}

# Each case's archive, folders and patterns; the large entry has a name of its own per case. The
# outside folder holds a file, as a folder worth reaching would.
fresh_folders() {
  rm -rf "$work/target" "$work/outside"
  mkdir -p "$work/target" "$work/outside"
  printf 'keep\n' >"$work/outside/keep.txt"
  build_options=(--auto)
  patterns=("$work/target/sub/$1")
}

setup_file() {
  fresh_folders big-file.bin
  make_archive "$work/file.zip" big-file.bin sub/after.txt
}

setup_folder() {
  fresh_folders big-folder.bin
  make_archive "$work/folder.zip" big-folder.bin sub/deeper/after.txt
}

setup_replaced() {
  fresh_folders big-replaced.bin
  make_archive "$work/replaced.zip" big-replaced.bin sub/after.txt
  printf 'outside\n' >"$work/outside/after.txt"
}

# The temporary folder is kelvor- and 16 hex digits under the prefix user's %TEMP%.
setup_temp() {
  local big=big-temp-$$.bin
  cleanup_temp
  fresh_folders "$big"
  make_archive "$work/temp.zip" "$big" sub/after.txt run.bat
  build_options=(--auto --temp --run run.bat)
  patterns=("$prefix/drive_c/users/*/Temp/kelvor-*/sub/$big" "$prefix/drive_c/users/*/AppData/Local/Temp/kelvor-*/sub/$big")
}

# What a case leaves in the temporary folder is its own: removed by its big entry's name.
cleanup_temp() {
  local folder
  for folder in "$prefix"/drive_c/users/*/Temp/kelvor-* "$prefix"/drive_c/users/*/AppData/Local/Temp/kelvor-*; do
    [[ -e $folder/sub.old/big-temp-$$.bin || -e $folder/sub/big-temp-$$.bin ]] && rm -rf "$folder"
  done
  return 0
}

run_case file "./keep.txt:keep " -auto "Z:$work/target"
run_case folder "./keep.txt:keep " -auto "Z:$work/target"
run_case replaced "./after.txt:outside ./keep.txt:keep " -o -auto "Z:$work/target"
run_case temp "./keep.txt:keep "

((failures == 0)) || { echo "$failures case(s) failed"; exit 1; }
echo "swapped folder: every case wrote nothing outside and ended with exit 1"
