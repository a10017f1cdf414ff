// Whether the program runs with an administrator's elevated token.
#pragma once

// True when the process token is elevated: what the program then trusts or makes must be out of
// reach of the same user's unelevated programs.
bool RunsElevated();
