#!/usr/bin/env python3
# Checks that an archive marks every non-ASCII entry name as UTF-8 (flag bit 11, or a Unicode
# Path field 0x7075 whose CRC matches the header name) and prints which marks it uses.
import struct
import sys
import zipfile
import zlib


def unicode_path_crc(extra):
    while len(extra) >= 4:
        kind, size = struct.unpack("<HH", extra[:4])
        if kind == 0x7075 and size >= 5:
            return struct.unpack("<I", extra[5:9])[0]
        extra = extra[4 + size:]
    return None


marks, unmarked = set(), []
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    utf8 = info.flag_bits & 0x800
    # Without bit 11 the module decodes the stored bytes as code page 437; encoding undoes that.
    raw = info.filename.encode("utf-8" if utf8 else "cp437")
    if raw.isascii():
        continue
    if utf8:
        marks.add("bit 11")
    if unicode_path_crc(info.extra) == zlib.crc32(raw):
        marks.add("0x7075")
    elif not utf8:
        unmarked.append(info.filename)
if unmarked or not marks:
    sys.exit(f"{sys.argv[1]}: names not marked as UTF-8: {unmarked or 'no name outside ASCII'}")
print(" and ".join(sorted(marks)))
