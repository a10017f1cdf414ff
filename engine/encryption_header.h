// The password check on an encrypted entry's 12-byte header.
#pragma once

// The password last confirmed in the password dialog; null when none was given.
extern const char* PasswordCopy;

// 1 when the password fits the current entry (the keys are then ready for its data), 0
// when there is no password or it does not fit.
int CheckEncryptionHeader();
