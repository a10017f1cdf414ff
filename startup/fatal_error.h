// The one way to end an operation that cannot go on: a box with the text, then the unwind.
#pragma once

[[noreturn]] void FatalError(const char* text);
