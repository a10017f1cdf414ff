// Reads the encryption header at the start of the entry's data and checks the password on it.
#include "engine/encryption_header.h"
#include "codec/zip_crypt.h"
#include "engine/entry_input.h"
#include "engine/local_header.h"
#include "runtime/fatal_error.h"

const char* PasswordCopy;

int CheckEncryptionHeader() {
    if (!PasswordCopy) return 0;
    unsigned char header[EncryptionHeaderSize];
    if (!ReadEntryStart(header, EncryptionHeaderSize)) ReportReadError(ReadEncryptionHeaderShort);
    const unsigned char check = EncryptionCheckByte(LocalHeader.Crc32, LocalHeader.DosTime,
                                                    (LocalHeader.Flags & FlagDescriptorFollows) != 0);
    return VerifyEncryptionHeader(header, PasswordCopy, check) == 0;
}
