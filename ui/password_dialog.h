// The password dialog, shown before a run of an archive whose entries are encrypted.
#pragma once
#include <windows.h>

// True when the Unzip command may go on: no password is called for, or OK confirmed one
// (it is then PasswordCopy). False on Cancel or when the dialog's memory is missing.
bool AskPassword(HWND owner);
