// The program's start-up sequence, its dialog and its teardown.
#pragma once
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show);
