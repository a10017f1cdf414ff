#!/usr/bin/env bash
# The real stub, end to end under Wine: a tree named in seven languages and beyond the BMP,
# archived by four real tools that mark its names as UTF-8, and packed by the builder, comes out with exactly those names
# and contents under the ANSI code pages 1252 and 932; the exit code is 0.
# Arguments: the stub, then the folder holding the ja_JP.UTF-8 locale.
set -euo pipefail
# shellcheck source=scripts/wine-common
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-common"
root=$wine_root
# The builder the Windows tree was configured with; run by hand, the host tree's.
sfxbuild=${KELVOR_SFXBUILD:-$root/build/host/sfxbuild}
stub=$(realpath "$1") japanese=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wine takes the ANSI code page from the locale's name and the file names' encoding from the
# locale itself, so both locales must exist: made here, or by the build.
export LOCPATH=$work/locale
mkdir "$LOCPATH"
localedef -i en_US -f UTF-8 "$LOCPATH/en_US.UTF-8"
ln -s "$japanese/ja_JP.UTF-8" "$LOCPATH/"
declare -A locale_of=([1252]=en_US.UTF-8 [932]=ja_JP.UTF-8)
# Info-ZIP zip marks names as UTF-8 only under a UTF-8 locale of a language (not C.UTF-8).
export LC_ALL=en_US.UTF-8
# Runs a program under the locale of the code page given first.
wine_run() { LC_ALL=${locale_of[$1]} "$root/scripts/wine-run" "${@:2}"; }

"$root/tests/e2e/unicode_tree.sh" "$work/tree"
cd "$work/tree"
zip -qr "$work/zip.zip" ./*
python3 - "$work/python.zip" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for folder, folders, files in os.walk("."):
        for name in folders + files:
            archive.write(os.path.join(folder, name), os.path.relpath(os.path.join(folder, name)))
PY
7z a -tzip -mcu=on "$work/7z.zip" ./* >/dev/null
bsdtar -cf "$work/bsdtar.zip" --format zip ./*
tools=(zip python 7z bsdtar)
for tool in "${tools[@]}"; do
  "$sfxbuild" --stub "$stub" --out "$work/$tool.exe" "$work/$tool.zip" >/dev/null
done
# The builder packs the tree itself too.
"$sfxbuild" --stub "$stub" --out "$work/sfxbuild.exe" "$work/tree" >/dev/null
tools+=(sfxbuild)
for tool in "${tools[@]}"; do
  echo "$tool marks its names with $("$root/tests/e2e/utf8_marks.py" "$work/$tool.exe")"
done

failed=0
for cp in 1252 932; do
  # Asked of Wine itself, in a process started as the stub will be: Wine writes the code page a
  # process starts with to this key. Without the locale's files it would still say 932 but
  # encode file names wrongly, so those are asked of glibc.
  acp=$(wine_run "$cp" "$(wine_prefix "$(program_kind "$stub")")/drive_c/windows/system32/reg.exe" query \
        'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP | tr -d '\r' | awk '$1 == "ACP" { print $3 }')
  charmap=$(LC_ALL=${locale_of[$cp]} locale charmap 2>/dev/null)
  if [[ $acp != "$cp" || $charmap != UTF-8 ]]; then
    echo "FAIL: under ${locale_of[$cp]} Wine runs with ANSI code page '$acp' and file names in '$charmap', not $cp and UTF-8" >&2
    failed=$((failed + 1))
    continue
  fi
  for tool in "${tools[@]}"; do
    out=$work/out-$tool-$cp rc=0
    wine_run "$cp" "$work/$tool.exe" -auto "Z:$out" || rc=$?
    if diff -r "$work/tree" "$out" >"$work/diff" 2>&1 && ((rc == 0)); then
      echo "ok: $tool archive under code page $cp"
    else
      echo "FAIL: $tool archive under code page $cp: exit code $rc, and against the tree:" >&2
      sed 's/^/    /' "$work/diff" >&2
      failed=$((failed + 1))
    fi
  done
done
((failed == 0))
echo "unicode names: the same tree from every tool under code pages 1252 and 932"
