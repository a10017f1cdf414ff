// The password dialog, shown before a run of an archive whose entries are encrypted.
#pragma once
#include <windows.h>

// The command line gave the password: the dialog is not shown, and every run uses it.
extern bool PasswordGiven;

// Makes the length bytes of text the password of every run, as PasswordCopy.
void GivePassword(const char* text, unsigned length);

// True when the Unzip command may go on: no password is called for, the command line gave one,
// or OK confirmed one (it is then PasswordCopy). False on Cancel or when the dialog's memory is
// missing. Unattended, with none given, the program ends with "No password specified".
bool AskPassword(HWND owner);
