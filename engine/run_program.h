// The program an image starts once its files are unzipped.
#pragma once

constexpr unsigned RunCommandSize = 513;  // at most 512 characters

// "PROGRAM [ARGUMENTS]" from the strings block when the image asks for it; empty otherwise.
extern char RunCommand[RunCommandSize];
// Set by a completed Unzip command that leaves the program to be started.
extern bool RunWhenDone;

// Called with an entry's output file before it is closed, when an image runs a program: notes
// which file the run wrote, so that no file put at its name afterwards can pass for it.
void NoteWrittenFile(int file);
// Called once an entry's file is written, its CRC matched and any replacement is in place:
// when its path is the program's, opens it without write or delete sharing and keeps it
// open if it is the file NoteWrittenFile saw and holds exactly the entry's bytes. Only a file
// so held is ever started.
void NoteCommittedEntry();
// Lets go of the file held for the program: at a run's start, and before the folder goes.
void ReleaseProgramFile();

// Starts the program, the file this run unzipped and holds under TargetFolder, with that folder
// as its current folder, in a job of its own where the system allows one, and waits until every
// process of that job has ended; returns the program's exit code. A program this run did not
// write, a name that would leave the folder, a script line cmd.exe would expand, or a start that
// fails, ends the run with an error box.
unsigned long RunProgram();
