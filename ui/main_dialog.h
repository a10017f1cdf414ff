// The main dialog: what the file is, where to unzip it, and the Unzip command.
#pragma once
#include <windows.h>

constexpr UINT_PTR ProgressTimerId = 69;

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
