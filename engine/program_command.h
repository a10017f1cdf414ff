// The command line that starts the program an image runs after unzipping, composed as text.
#pragma once
#include <cstddef>

enum class ProgramKind { Unknown, Direct, Script, Installer };

// What the name's extension, in any case, makes of it: .exe is started directly, .cmd and .bat
// through cmd.exe, .msi through msiexec.exe; Unknown for anything else.
ProgramKind KindOfProgram(const char* name);

// Copies command's program name (its quoted stretch, or its first word) into name (size bytes)
// and returns where its arguments start, blanks skipped; null when there is no name or it does
// not fit.
const char* SplitRunCommand(const char* command, char* name, size_t size);

// Whether cmd.exe would expand something of a script's line: a '%' in the script's name as the
// line gives it (relative to the folder), in the arguments, or in the folder they name by
// "{folder}". cmd.exe has no way to quote a '%' on its command line.
bool ScriptLineExpands(const char* name, const char* arguments, const char* folder);

// Writes into line (size bytes) the command line that starts program of that kind with
// arguments as written, each "{folder}" in them replaced by folder, quoted when folder holds a
// blank or a character cmd.exe reads as its own. An .exe or .msi is named by its full path; a
// script by its path relative to folder, which is its current folder, so that the folder never
// reaches cmd.exe's line (or by its full path, where cmd.exe cannot start in the folder).
// False when it does not fit.
bool ComposeCommandLine(ProgramKind kind, const char* program, const char* arguments, const char* folder, char* line,
                        size_t size);
