// Handing the program's own file to the full archiver, when it is installed.
#pragma once
#include <cstdint>

constexpr unsigned RegistryValueSize = 261;

// The archiver's program in its registered value: a quoted path as it stands, otherwise the
// longest stretch before a blank or the end that isFile accepts. Only a full path counts, so
// nothing is looked for in the current folder, the program's own. Fills program
// (RegistryValueSize bytes); false when there is no such file.
bool FindArchiverProgram(const char* value, bool (*isFile)(const char* path), char* program);

// The archiver's command for the file: program, in double quotes when it holds a blank, then
// ownPath in double quotes (with the extension "zip" for a spanned set of .ZIP volumes). out
// holds CommandLineSize bytes: the quoted program, a blank, the quoted path and the end.
constexpr unsigned CommandLineSize = 2 + (RegistryValueSize - 1) + 1 + 262 + 1;
void ComposeArchiverCommand(const char* program, const char* ownPath, uint32_t flags, char* out);

// Starts program, and no other, with the command line and a blank and arguments after it when
// they are not empty; true when it started.
bool RunCommandLine(const char* program, const char* commandLine, const char* arguments);

// True when the archiver was started; shows the not-found box when it is not installed.
bool OpenInFullArchiver();
