// The two heap calls the codecs make, declared without <windows.h> so codecs build for any host.
#pragma once

#ifndef LMEM_ZEROINIT
#define LMEM_ZEROINIT 0x40
#endif

#ifdef _WIN32
// Matches the declarations of <windows.h> exactly, so both may be seen in one file.
extern "C" __declspec(dllimport) void* __stdcall LocalAlloc(unsigned int flags, unsigned long bytes);
extern "C" __declspec(dllimport) void* __stdcall LocalFree(void* block);
#else
// Host builds link a double that can be told to fail.
extern "C" void* LocalAlloc(unsigned int flags, unsigned long bytes);
extern "C" void* LocalFree(void* block);
#endif
