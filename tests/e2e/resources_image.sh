#!/usr/bin/env bash
# An image with the author's icon, version information and a manifest asking for administrator
# rights: its icon is the icon file's images, its manifest says requireAdministrator; it signs
# and verifies with osslsigncode, keeps its resources signed, passes unzip -t and unzips under
# Wine byte for byte with exit code 0 (Wine starts such a program as it starts any other).
# Arguments: the stub.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The builder the Windows tree was configured with; run by hand, the host tree's.
sfxbuild=${KELVOR_SFXBUILD:-$root/build/host/sfxbuild}
stub=$1
archive=$root/tests/fixtures/archives/info-zip-6.zip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two images of one colour each; icotool keeps the 32-pixel one as a PNG (-r).
python3 - "$work" <<'PY'
import struct, sys, zlib
def png(side, rgba):
    raw = b"".join(b"\0" + bytes(rgba) * side for _ in range(side))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1] + "/16.png", "wb").write(png(16, (200, 40, 40, 255)))
open(sys.argv[1] + "/32.png", "wb").write(png(32, (40, 40, 200, 255)))
PY
icotool -c -o "$work/logo.ico" "$work/16.png" -r "$work/32.png"

"$sfxbuild" --stub "$stub" --out "$work/setup.exe" --icon "$work/logo.ico" --admin \
  --version-info "CompanyName=Kelvor Labs" --version-info FileVersion=2.1.0.7 "$archive" >/dev/null

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kelvor test signer" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/setup.exe" -out "$work/signed.exe" >/dev/null
osslsigncode verify -CAfile "$work/cert.pem" "$work/signed.exe" >/dev/null

for image in setup.exe signed.exe; do
  # wrestool writes the icon file back, then the group's own bytes after it.
  wrestool -x --type=group_icon -o "$work/got.ico" "$work/$image"
  cmp -n "$(stat -c %s "$work/logo.ico")" "$work/logo.ico" "$work/got.ico"
  wrestool -x --raw --type=24 "$work/$image" | grep -q 'level="requireAdministrator"'
  wrestool -x --raw --type=16 "$work/$image" | iconv -c -f UTF-16LE -t UTF-8 | grep -aq 'Kelvor Labs'
done
unzip -tq "$work/signed.exe"
mkdir "$work/expected"
unzip -q "$archive" -d "$work/expected"
"$root/scripts/wine-run" "$work/signed.exe" -auto "Z:$work/out"
diff -r "$work/expected" "$work/out"
echo "resources image: icon and manifest read back, signed and verified, unzipped as unzip does"
