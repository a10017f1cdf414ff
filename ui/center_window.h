// Centring a dialog on the screen.
#pragma once
#include <windows.h>

void CenterOnScreen(HWND window);
