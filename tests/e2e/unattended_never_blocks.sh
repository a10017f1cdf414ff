#!/usr/bin/env bash
# Unattended runs of the real stub under Wine end by themselves with the documented exit code
# and console line: a tree holding names that differ only in case, unzipped and unzipped again
# into the same folder under each overwrite policy; a damaged and a cut image; an encrypted image
# without a password, with a wrong one and with the right one. A box would wait for a person: the
# run then reaches its time limit, and the case fails.
# Arguments: the stub.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
sfxbuild=${KELVOR_SFXBUILD:-$root/build/host/sfxbuild}
stub=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The Windows form of a path of this machine, as Wine's drive Z: shows it.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# run NAME EXIT IMAGE [ARGUMENTS...]: runs the image; its standard error, less carriage
# returns, is in $work/NAME.lines.
run() {
  local name=$1 expected=$2 rc=0
  shift 2
  timeout 120 "$root/scripts/wine-run" "$@" >/dev/null 2>"$work/$name.err" || rc=$?
  tr -d '\r' <"$work/$name.err" >"$work/$name.lines"
  if ((rc == 124)); then
    fail "$name: still running after 120 seconds: something waited for a person"
  elif ((rc != expected)); then
    fail "$name: exit code $rc, expected $expected; it said: $(cat "$work/$name.lines")"
  fi
}

expect_line() {
  grep -qxF -- "$2" "$work/$1.lines" || fail "$1: no line '$2'; it said: $(cat "$work/$1.lines")"
}

# expect_kept NAME FOLDER FILE...: the run kept exactly these files of FOLDER, one line each.
expect_kept() {
  local name=$1 folder=$2
  shift 2
  local file
  for file in "$@"; do expect_line "$name" "File $(windows_path "$folder/$file") already exists: kept."; done
  local count
  count=$(grep -c 'already exists: kept\.$' "$work/$name.lines" || true)
  ((count == $#)) || fail "$name: $count files kept, expected $#"
}

expect_content() {
  [[ $(cat "$2") == "$3" ]] || fail "$1: $2 holds '$(cat "$2" 2>/dev/null)', expected '$3'"
}

# The one file of the folder named readme in any case, as Windows sees one file there.
readme_in() {
  local found
  found=$(find "$1/docs" -maxdepth 1 -iname readme)
  [[ $(wc -l <<<"$found") == 1 ]] || fail "more than one readme in $1/docs: $found"
  printf '%s' "$found"
}

# A tree as Linux holds it, two names differing only in case.
mkdir -p "$work/tree/docs"
echo upper >"$work/tree/docs/README"
echo lower >"$work/tree/docs/readme"
echo other >"$work/tree/docs/other.txt"
echo top >"$work/tree/top.txt"
(cd "$work/tree" && zip -qr "$work/tree.zip" .)

# The builder refuses both, the folder and zip's archive of it, naming the two entries.
for input in "$work/tree" "$work/tree.zip"; do
  if "$sfxbuild" --stub "$stub" --out "$work/refused.exe" "$input" >"$work/refused.out" 2>&1; then
    fail "sfxbuild took $input, whose names README and readme are one file on Windows"
  fi
  grep -q 'README' "$work/refused.out" && grep -q 'readme' "$work/refused.out" ||
    fail "sfxbuild's refusal of $input names neither entry: $(cat "$work/refused.out")"
  [[ ! -e $work/refused.exe ]] || fail "sfxbuild left $work/refused.exe"
done

# So the images are built from a tree with readmf instead, then that name is made readme in the
# archive's headers, which the image CRC does not cover.
cp -r "$work/tree" "$work/buildable"
mv "$work/buildable/docs/readme" "$work/buildable/docs/readmf"
build() {
  local image=$1
  shift
  "$sfxbuild" --stub "$stub" --out "$work/$image" --quiet "$@" "$work/buildable" >/dev/null
  python3 - "$work/$image" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
assert data.count(b'docs/readmf') == 2, 'the name stands once in its local and once in its central header'
open(path, 'wb').write(data.replace(b'docs/readmf', b'docs/readme'))
PY
}
prompt=(--prompt "Unzip the sample?" --prompt-buttons yesno)
build default.exe "${prompt[@]}" --info "About the sample"
build overwrite.exe "${prompt[@]}" --auto --overwrite --folder "$(windows_path "$work/author-overwrite")"
build keep.exe "${prompt[@]}" --keep-existing

# First run into a new folder: README comes first; readme, the same file to Windows, is then kept.
run first 0 "$work/default.exe" -auto "Z:$work/first"
expect_kept first "$work/first" docs/readme
expect_content first "$(readme_in "$work/first")" upper
expect_content first "$work/first/top.txt" top

# Each policy, into a copy of that folder whose files have changed since.
again() {
  local name=$1 folder=$2
  shift 2
  cp -r "$work/first" "$folder"
  echo changed >"$(readme_in "$folder")"
  echo changed >"$folder/top.txt"
  run "$name" 0 "$@"
}
expect_overwritten() {
  local name=$1 folder=$2
  expect_kept "$name" "$folder"
  expect_content "$name" "$(readme_in "$folder")" lower
  expect_content "$name" "$folder/top.txt" top
  expect_content "$name" "$folder/docs/other.txt" other
}
expect_all_kept() {
  local name=$1 folder=$2
  expect_kept "$name" "$folder" docs/README docs/other.txt docs/readme top.txt
  expect_content "$name" "$(readme_in "$folder")" changed
  expect_content "$name" "$folder/top.txt" changed
}
again default "$work/default" "$work/default.exe" -auto "Z:$work/default"
expect_all_kept default "$work/default"
again author-overwrite "$work/author-overwrite" "$work/overwrite.exe"
expect_overwritten author-overwrite "$work/author-overwrite"
again author-keep "$work/author-keep" "$work/keep.exe" -auto "Z:$work/author-keep"
expect_all_kept author-keep "$work/author-keep"
again switch-o "$work/switch-o" "$work/keep.exe" -o -auto "Z:$work/switch-o"
expect_overwritten switch-o "$work/switch-o"
# The image's own folder and unattended flag, -n winning over --overwrite.
rm -rf "$work/author-overwrite"
again switch-n "$work/author-overwrite" "$work/overwrite.exe" -n
expect_all_kept switch-n "$work/author-overwrite"

# Unattended -info goes to the console.
run info 0 "$work/default.exe" -auto -info
expect_line info "About the sample"

# A byte changed in the program part, just before the strings block; an archive cut in its
# end record.
python3 - "$work/default.exe" "$work/changed.exe" "$work/cut.exe" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'HZQ\x01sfx\x02')
strings, end_record = struct.unpack_from('<I', data, at + 16)[0], struct.unpack_from('<I', data, at + 20)[0]
changed = bytearray(data)
changed[strings - 1] ^= 0x40
open(sys.argv[2], 'wb').write(changed)
open(sys.argv[3], 'wb').write(data[:end_record + 2])
PY
run changed 1 "$work/changed.exe" -auto "Z:$work/changed"
expect_line changed "Kelvor Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error"
run cut 1 "$work/cut.exe" -auto "Z:$work/cut"
expect_line cut "Zip file is damaged, truncated, or has been changed since it was created.   If you downloaded this file, try downloading again."
[[ ! -e $work/changed && ! -e $work/cut ]] || fail "a damaged image wrote something"

# An encrypted image: no password, a wrong one, the right one (with a blank, so quoted).
"$sfxbuild" --stub "$stub" --out "$work/encrypted.exe" --quiet --password "right pass" \
  "$root/tests/fixtures/sample" >/dev/null
run no-password 1 "$work/encrypted.exe" -auto "Z:$work/no-password"
expect_line no-password "No password specified"
run wrong-password 1 "$work/encrypted.exe" -p wrong -auto "Z:$work/wrong-password"
expect_line wrong-password "Incorrect password specified"
run right-password 0 "$work/encrypted.exe" -p "right pass" -auto "Z:$work/right-password"
diff -r "$root/tests/fixtures/sample" "$work/right-password" >/dev/null ||
  fail "right-password: the files differ from the sample"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "unattended runs: every one ended by itself, with its exit code and console line"
