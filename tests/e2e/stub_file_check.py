#!/usr/bin/env python3
"""The stub's file: of its tree's kind, at most 64 KiB, system libraries only, no ZIP signature,
one record, a manifest that runs it as the invoker and names its architecture. Arguments: the stub, then 32 or 64."""
import re
import struct
import subprocess
import sys

# Libraries that Windows keeps as Known DLLs: always loaded from the system folder.
KNOWN_DLLS = {"advapi32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
              "shell32.dll", "user32.dll", "shlwapi.dll"}
# Bits: the PE header's machine and optional header magic, and the objdump that reads the file.
KINDS = {"32": (0x14C, 0x10B, "i686-w64-mingw32-objdump", "x86"),
         "64": (0x8664, 0x20B, "x86_64-w64-mingw32-objdump", "amd64")}

path, bits = sys.argv[1], sys.argv[2]
machine, magic, objdump, architecture = KINDS[bits]
data = open(path, "rb").read()
problems = []
nt = struct.unpack_from("<I", data, 0x3C)[0]
found = struct.unpack_from("<H", data, nt + 4)[0], struct.unpack_from("<H", data, nt + 24)[0]
if found != (machine, magic):
    problems.append(f"machine 0x{found[0]:X} with magic 0x{found[1]:X}, not a {bits}-bit stub")
if len(data) > 65536:
    problems.append(f"{len(data)} bytes, more than 64 KiB")
for signature in (b"PK\x03\x04", b"PK\x07\x08", b"PK\x01\x02", b"PK\x05\x06", b"PK00"):
    if signature in data:
        problems.append(f"holds the ZIP signature {signature!r}")
if data.count(b"HZQ\x01sfx\x02") != 1:
    problems.append("the record's signature is not there exactly once")
dump = subprocess.run([objdump, "-p", path], capture_output=True, text=True).stdout
imports = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
if not imports or not imports <= KNOWN_DLLS:
    problems.append(f"imports {sorted(imports - KNOWN_DLLS) or 'nothing'}")
text = data.decode("latin-1")
if "asInvoker" not in text:
    problems.append("no manifest asking to run as the invoker")
named = re.findall(r'processorArchitecture="([^"]*)"', text)
if named != [architecture]:
    problems.append(f"manifest names the architecture {named}, not {architecture!r}")
for p in problems:
    print(f"{path}: {p}")
print(f"{path}: {bits}-bit, {len(data)} bytes, imports {', '.join(sorted(imports))}")
sys.exit(1 if problems else 0)
