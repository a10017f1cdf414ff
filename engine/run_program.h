// The program an image starts once its files are unzipped.
#pragma once

constexpr unsigned RunCommandSize = 513;  // at most 512 characters

// "PROGRAM [ARGUMENTS]" from the strings block when the image asks for it; empty otherwise.
extern char RunCommand[RunCommandSize];
// Set by a completed Unzip command that leaves the program to be started.
extern bool RunWhenDone;

// Starts the program, a file under TargetFolder, with that folder as its current folder, and
// waits for it; returns its exit code. A name that would leave the folder, or a start that
// fails, ends with an error box.
unsigned long RunProgram();
