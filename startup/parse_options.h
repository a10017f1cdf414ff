// The command line's options: the run switches, "-info" anywhere, and one AUTO or NOAUTO word
// with a folder.
#pragma once
#include <cstdint>

// The argument string of a command line: what follows the program name, quoted or not.
const char* ArgumentString(const char* commandLine);

// What the command line says about files that already exist.
enum class ExistingFiles { AsBuilt, Overwrite, Keep };

// The switches that may stand before the option word.
struct RunSwitches {
    ExistingFiles Existing = ExistingFiles::AsBuilt;
    char* Password = nullptr;  // inside the arguments, PasswordLength bytes; null: none given
    unsigned PasswordLength = 0;
};

// Reads the switches at the start of the arguments: -o (overwrite existing files), -n (keep
// them) and -p PASSWORD (quoted when it holds blanks), each also with '/' and in either case,
// in any order, the last of -o and -n winning. Returns where the option word's search starts:
// the arguments themselves when none is given.
char* TakeRunSwitches(char* arguments, RunSwitches& switches);

// Whether existing files are overwritten without a question: the command line's choice, else
// the record's flags.
bool OverwritesExisting(ExistingFiles choice, uint32_t flags);

// True when "-info" (exactly, case included) occurs anywhere in the arguments.
bool HasInfoOption(const char* arguments);

// Unattended mode after the first switch's AUTO or NOAUTO word, given the mode before it; AUTO
// may bring a folder, cut to fit TargetFolder. Takes the words from the message table.
bool ParseOptions(const char* arguments, bool autoMode);

// The mode ParseOptions will decide, known before the message table is unpacked, so that
// nothing waits for a person from the first step on: the same rules, the words as the table
// holds them, no folder.
bool UnattendedByArguments(const char* arguments, bool autoMode);
