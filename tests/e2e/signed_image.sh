#!/usr/bin/env bash
# Images code-signed as they come from the builder's defaults: a test certificate made here,
# an image and disk 1's program of a spanned set signed with osslsigncode. Each signature
# verifies; the signed image still passes unzip -t and unzips under Wine byte for byte; the
# test program then answers for the boxes (SignedImage.*): the spanned set unzips disk by
# disk, and a signed image changed in one covered byte stops with the header-corrupt box.
# Arguments: the stub, then the test program that drives it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The builder the Windows tree was configured with; run by hand, the host tree's.
sfxbuild=${KELVOR_SFXBUILD:-$root/build/host/sfxbuild}
stub=$1
tests=$2
archive=$root/tests/fixtures/archives/info-zip-6.zip
work=$PWD/signed-images
rm -rf "$work"
mkdir -p "$work"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kelvor test signer" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
# The certificate signs itself, so it is its own authority for the check.
sign() {
  osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$1" -out "$1.signed" >/dev/null
  mv "$1.signed" "$1"
  osslsigncode verify -CAfile "$work/cert.pem" "$1" >/dev/null
}

"$sfxbuild" --stub "$stub" --out "$work/setup.exe" "$archive" >/dev/null
sign "$work/setup.exe"
unzip -tq "$work/setup.exe"
mkdir "$work/expected"
unzip -q "$archive" -d "$work/expected"
"$root/scripts/wine-run" "$work/setup.exe" -auto "Z:$work/out"
diff -r "$work/expected" "$work/out"

# The first byte of the first section's data, which the image CRC covers.
python3 - "$work/setup.exe" "$work/changed.exe" <<'EOF'
import struct, sys
image = bytearray(open(sys.argv[1], "rb").read())
nt = struct.unpack_from("<I", image, 0x3C)[0]
sections = nt + 24 + struct.unpack_from("<H", image, nt + 20)[0]
at = struct.unpack_from("<I", image, sections + 20)[0]
image[at] ^= 1
open(sys.argv[2], "wb").write(image)
EOF

mkdir "$work/set"
"$sfxbuild" --stub "$stub" --out "$work/set/SETUP.EXE" --span 2k "$archive" >/dev/null
sign "$work/set/disk1/SETUP.EXE"

# Both cases must have run: a filter that matched nothing would pass.
output=$(KELVOR_SIGNED_IMAGES="Z:$work" "$root/scripts/wine-run" "$tests" --gtest_filter='SignedImage.*' \
  --gtest_output=xml:test-results/signed_image.xml 2>&1) ||
  { echo "$output"; exit 1; }
echo "$output"
grep -q '\[  PASSED  \] 2 tests' <<<"$output"
echo "signed images: verified, unzip -t passes, unzipped as unzip does, a changed one refused"
