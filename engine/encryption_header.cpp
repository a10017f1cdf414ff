// Reads the encryption header straight from the archive and checks the password on it.
#include "engine/encryption_header.h"
#include <windows.h>
#include "codec/zip_crypt.h"
#include "engine/archive_reader.h"
#include "engine/local_header.h"
#include "runtime/fatal_error.h"

const char* PasswordCopy;

int CheckEncryptionHeader() {
    if (!PasswordCopy) return 0;
    unsigned char header[EncryptionHeaderSize];
    if (_lread(ArchiveFile, header, EncryptionHeaderSize) != EncryptionHeaderSize)
        ReportReadError(ReadEncryptionHeaderShort);
    LocalHeader.CompressedSize -= EncryptionHeaderSize;
    const unsigned char check = EncryptionCheckByte(LocalHeader.Crc32, LocalHeader.DosTime, DescriptorFollows);
    return VerifyEncryptionHeader(header, PasswordCopy, check) == 0;
}
