// The command line's options: "-info" anywhere, and one AUTO or NOAUTO word with a folder.
#pragma once

// The argument string of a command line: what follows the program name, quoted or not.
const char* ArgumentString(const char* commandLine);

// True when "-info" (exactly, case included) occurs anywhere in the arguments.
bool HasInfoOption(const char* arguments);

// Unattended mode after the first switch's AUTO or NOAUTO word, given the mode before it; AUTO
// may bring a folder, cut to fit TargetFolder. Changes the bytes of the option word in place.
bool ParseOptions(char* arguments, bool autoMode);
