#!/usr/bin/env bash
# Makes the tree the Unicode-name test packs into DIR: file and folder names in seven languages and
# one beyond the Basic Multilingual Plane, each file with text of its own, some long enough to deflate.
set -euo pipefail
dir=$1
mkdir -p "$dir/Документы" "$dir/日本語"
# Name, then how many lines of its own text it holds.
while read -r lines name; do
  for ((i = 1; i <= lines; i++)); do echo "$name, line $i"; done > "$dir/$name"
done <<'NAMES'
300 Übersicht.pdf
1 résumé d'été.txt
40 Ελληνικά σημειώσεις.txt
200 Документы/отчёт за год.txt
1 日本語/表示ソフト.txt
120 中文说明.txt
2 한국어 안내.txt
500 𝄞 Noten.txt
NAMES
