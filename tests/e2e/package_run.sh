#!/usr/bin/env bash
# The Debian package end to end: made by CPack from a host tree, unpacked into a scratch root,
# its sfxbuild run from PATH without --stub on a folder tree; the image, run unattended under
# Wine, makes the same tree byte for byte. The package must depend on the package of every
# library sfxbuild loads, and hold the man page.
# Arguments: the host tree, then 32 (the default stub) or 64 (--arch 64).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/wine-common"
tree=$1 arch=$2
work=$root/build/package
fail() { echo "package: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

(cd "$tree" && cpack -G DEB -B "$work/deb")
debs=("$work"/deb/kelvor-sfx_*.deb)
deb=${debs[0]}
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -c "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depended=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
# The package that holds a file; packages list theirs with or without the /usr that merged /lib holds.
owner() { { dpkg -S "$1" || dpkg -S "${1#/usr}" || dpkg -S "/usr$1" || true; } 2>/dev/null | awk -F: 'NR == 1 { print $1 }'; }
program=$work/root/usr/bin/sfxbuild
[[ -x $program ]] || fail "no usr/bin/sfxbuild in the package"
libraries=0
for library in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  package=$(owner "$(ldd "$program" | awk -v l="$library" '$1 == l { print $3 }')")
  grep -qx "$package" <<<"$depended" || fail "$library comes from '$package', which is not in Depends"
  libraries=$((libraries + 1))
done
((libraries >= 3)) || fail "sfxbuild loads $libraries libraries, not libc, zlib, libdeflate and libarchive"
zcat "$work/root/usr/share/man/man1/sfxbuild.1.gz" | grep -qF '\-\-arch' || fail "no man page of sfxbuild"

export PATH=$work/root/usr/bin:$PATH
[[ $(command -v sfxbuild) == "$program" ]] || fail "PATH finds $(command -v sfxbuild), not $program"
"$root/tests/e2e/folder_tree.sh" "$work/folder"
options=()
[[ $arch == 64 ]] && options=(--arch 64)
(cd "$work" && sfxbuild "${options[@]}" --out x.exe folder/)
kind=$(program_kind "$work/x.exe" || true)
[[ $kind == "win$arch" ]] || fail "the image is a $kind program, not win$arch"
"$root/scripts/wine-run" "$work/x.exe" -auto "Z:$work/unzipped"
diff -r "$work/folder" "$work/unzipped"
echo "package: sfxbuild from PATH made a $arch-bit image that unzips the same tree"
