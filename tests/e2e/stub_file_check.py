#!/usr/bin/env python3
"""The stub's file: at most 64 KiB, system libraries only, no ZIP signature, one record."""
import subprocess
import sys

# Libraries that Windows keeps as Known DLLs: always loaded from the system folder.
KNOWN_DLLS = {"advapi32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
              "shell32.dll", "user32.dll", "shlwapi.dll"}

path = sys.argv[1]
data = open(path, "rb").read()
problems = []
if len(data) > 65536:
    problems.append(f"{len(data)} bytes, more than 64 KiB")
for signature in (b"PK\x03\x04", b"PK\x07\x08", b"PK\x01\x02", b"PK\x05\x06", b"PK00"):
    if signature in data:
        problems.append(f"holds the ZIP signature {signature!r}")
if data.count(b"HZQ\x01sfx\x02") != 1:
    problems.append("the record's signature is not there exactly once")
dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", path], capture_output=True, text=True, check=True).stdout
imports = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
if not imports or not imports <= KNOWN_DLLS:
    problems.append(f"imports {sorted(imports - KNOWN_DLLS) or 'nothing'}")
if "asInvoker" not in data.decode("latin-1"):
    problems.append("no manifest asking to run as the invoker")
for p in problems:
    print(f"{path}: {p}")
print(f"{path}: {len(data)} bytes, imports {', '.join(sorted(imports))}")
sys.exit(1 if problems else 0)
