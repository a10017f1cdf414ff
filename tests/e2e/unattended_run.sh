#!/usr/bin/env bash
# The real stub, end to end under Wine: an image built from an archive, run with -auto into
# a folder, unzips what unzip itself unzips; the exit code is 0.
# Arguments: the stub, then the archive's name among the fixtures (default info-zip-6.zip).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The builder the Windows tree was configured with; run by hand, the host tree's.
sfxbuild=${KELVOR_SFXBUILD:-$root/build/host/sfxbuild}
stub=$1
archive=$root/tests/fixtures/archives/${2:-info-zip-6.zip}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$sfxbuild" --stub "$stub" --out "$work/setup.exe" "$archive" >/dev/null
mkdir "$work/expected"
unzip -q "$archive" -d "$work/expected"
"$root/scripts/wine-run" "$work/setup.exe" -auto "Z:$work/out folder"
diff -r "$work/expected" "$work/out folder"
echo "unattended run: same files as unzip"
