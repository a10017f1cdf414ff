#!/usr/bin/env bash
# Makes the tree the folder-image tests pack into DIR: empty files and folders, files of the sizes
# around the decoder's window and buffers, names at the 200-byte limit, a few MB of real files.
set -euo pipefail
dir=$1
mkdir -p "$dir"/{empty-folder,nested/empty/deeper,sizes,real/licenses,long}
: > "$dir/empty-file"
: > "$dir/nested/empty-file-2"
python3 - "$dir/sizes" <<'EOF'
import random, sys
r = random.Random(13)
text = b"".join(b"line %d of a text that deflates well\n" % i for i in range(3000))
for n in (0, 1, 32767, 32768, 65536):
    open(f"{sys.argv[1]}/random-{n}", "wb").write(r.randbytes(n))
    open(f"{sys.argv[1]}/text-{n}", "wb").write(text[:n])
EOF
cp -L /usr/share/common-licenses/* "$dir/real/licenses/"
cp /usr/bin/bash /usr/bin/perl "$dir/real/"
# Stored names of exactly 200 bytes: a file's, and a folder's with its closing '/'.
touch "$dir/long/$(printf 'n%.0s' {1..195})"
mkdir "$dir/long/$(printf 'd%.0s' {1..194})"
# An odd second, which a DOS time cannot hold, and a time long past.
touch -d '2001-02-03 04:05:07' "$dir/sizes/text-1"
touch -d '1999-12-31 23:59:58' "$dir/real/bash"
