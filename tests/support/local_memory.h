// The local heap's two calls for host programs, which have no <windows.h>: the walk fuzzer's
// platform doubles and the heap count of the decoder's tests.
#pragma once

#ifndef LMEM_ZEROINIT
#define LMEM_ZEROINIT 0x40
#endif

extern "C" void* LocalAlloc(unsigned int flags, unsigned long bytes);
extern "C" void* LocalFree(void* block);
