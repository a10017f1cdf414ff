// The command line's options: "-info" anywhere, and one AUTO or NOAUTO word with a folder.
#pragma once

// Unattended mode: set from the record's flags, then switched by the command line.
extern bool AutoMode;

// The argument string of a command line: what follows the program name, quoted or not.
const char* ArgumentString(const char* commandLine);

// True when "-info" (exactly, case included) occurs anywhere in the arguments.
bool HasInfoOption(const char* arguments);

// Applies the first switch's AUTO or NOAUTO word; AUTO may bring a folder, cut to fit
// TargetFolder. Changes the bytes of the option word in place.
void ParseOptions(char* arguments);
