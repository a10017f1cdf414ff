// The progress meter control: a range, a position, and the current file's name drawn across.
#pragma once
#include <windows.h>

constexpr UINT MTR_SETRANGE = WM_USER, MTR_GETRANGE = WM_USER + 1, MTR_SETPOS = WM_USER + 2, MTR_GETPOS = WM_USER + 3;
constexpr char MeterClassName[] = "Meter";

// Registers the class before the main dialog creates its meter; the result is not needed.
void RegisterMeterClass(HINSTANCE instance);
