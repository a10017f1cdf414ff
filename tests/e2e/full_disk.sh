#!/usr/bin/env bash
# A disk that fills while an entry replaces a file: a 256 KB tmpfs, mounted here and shown to
# Wine as drive F:, on which the test program (FullDisk.*) answers the boxes and checks that
# the old file stays. Where this machine lets no file system be mounted, the case is run
# without the drive and reports itself skipped, saying why.
# Arguments: the test program.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tests=$1
source "$root/scripts/wine-common"
prefix=$(wine_prefix "$(program_kind "$tests")")
mount_point=$PWD/full-disk
drive=$prefix/dosdevices/f:

cleanup() {
  rm -f "$drive"
  mountpoint -q "$mount_point" && umount "$mount_point"
  rmdir "$mount_point" 2>/dev/null
}
trap cleanup EXIT
cleanup
mkdir -p "$mount_point"
if reason=$(mount -t tmpfs -o size=256k kelvor-full-disk "$mount_point" 2>&1); then
  ln -s "$mount_point" "$drive"
  export KELVOR_FULL_DISK='F:'
else
  export KELVOR_FULL_DISK_MISSING="mount -t tmpfs failed: $reason"
fi
"$root/scripts/wine-run" "$tests" --gtest_filter='FullDisk.*' --gtest_output=xml:test-results/full_disk.xml
