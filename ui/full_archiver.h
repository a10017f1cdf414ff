// Handing the program's own file to the full archiver, when it is installed.
#pragma once
#include <cstdint>

// The archiver's command for the file: the registered value up to its first blank, then
// ownPath in double quotes (with the extension "zip" for a spanned set of .ZIP volumes). A
// value without a blank gets one. out holds CommandLineSize bytes.
constexpr unsigned RegistryValueSize = 261, CommandLineSize = RegistryValueSize + 1 + 262 + 1;
void ComposeArchiverCommand(const char* value, const char* ownPath, uint32_t flags, char* out);

// Starts the command line with a blank and arguments after it when they are not empty;
// returns what the platform's program start returns.
unsigned RunCommandLine(const char* commandLine, const char* arguments);

// True when the archiver was started; shows the not-found box when it is not installed.
bool OpenInFullArchiver();
