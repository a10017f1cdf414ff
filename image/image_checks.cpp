// Checks of the image at start-up: its CRC, its end record and its entry point.
#include "image/image_checks.h"
#include <windows.h>
#include "codec/crc32.h"
#include "engine/archive_file.h"
#include "engine/file_system.h"
#include "engine/zip_layout.h"
#include "image/pe_headers.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"

namespace {

constexpr uint32_t KeySize = 8;
// The headers of the format the program was built as: the ones its own file has.
constexpr uint32_t OwnNtHeadersSize = NtHeadersSize(BuiltPeFormat);

// The first position of the 8-byte key; length when there is none.
uint32_t FindRecord(const unsigned char* copy, uint32_t length, const unsigned char* key) {
    for (uint32_t i = 0; i + KeySize <= length; i++) {
        if (copy[i] != key[0]) continue;
        uint32_t j = 1;
        while (j < KeySize && copy[i + j] == key[j]) j++;
        if (j == KeySize) return i;
    }
    return length;
}

// Where the covered bytes start; length when the header that says so lies outside them.
uint32_t CoverageStart(const unsigned char* copy, uint32_t length) {
    if (!(SfxConfig.Flags & SfxCrcAfterHeaders)) return 0;
    if (length < DosHeaderSize) return length;
    const uint32_t lfanew = Le32(copy + LfanewAt);
    if (length < OwnNtHeadersSize || lfanew > length - OwnNtHeadersSize) return length;
    return lfanew + OwnNtHeadersSize;
}

}  // namespace

void VerifyImageCrc(uint32_t length, uint32_t expected, const unsigned char* key) {
    // Fewer bytes than the record's key cannot hold the record.
    if (length < KeySize) ReportHeaderCorrupt();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length);
    unsigned char* copy = memory ? static_cast<unsigned char*>(GlobalLock(memory)) : nullptr;
    if (!copy) ReportHeaderCorrupt();
    if (_llseek(ArchiveFile, 0, FILE_BEGIN) != 0 || _lread(ArchiveFile, copy, length) != length)
        ReportHeaderCorrupt();
    const uint32_t record = FindRecord(copy, length, key);
    if (record == length) ReportHeaderCorrupt();
    for (uint32_t i = 0; i < 4 && record + 8 + i < length; i++) copy[record + 8 + i] = 0;
    const uint32_t start = CoverageStart(copy, length);
    if (start >= length) ReportHeaderCorrupt();
    Crc32.Register = 0xFFFFFFFF;
    UpdateCrc(copy + start, length - start);
    Crc32.Register = ~Crc32.Register;
    if (Crc32.Register != expected) ReportHeaderCorrupt();
    GlobalUnlock(memory);
    GlobalFree(memory);
}

void CheckEndRecord() {
    unsigned char signature[SignatureSize];
    if (!SeekArchive(SfxConfig.EndRecordOffset) ||
        _lread(ArchiveFile, signature, sizeof signature) != sizeof signature || !IsSignature(signature, SigEndRecord))
        FatalError(MessageText(MsgImageDamaged));
}

bool CheckEntryPoint() {
    auto* headers = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, OwnNtHeadersSize));
    if (!headers) return false;
    bool pass = false;
    const HFILE file = OpenForReading(OwnPath, false);
    if (file != HFILE_ERROR) {
        if (_lread(file, headers, DosHeaderSize) == DosHeaderSize) {
            const LONG lfanew = static_cast<LONG>(Le32(headers + LfanewAt));
            if (_llseek(file, lfanew, FILE_BEGIN) == lfanew &&
                _lread(file, headers, OwnNtHeadersSize) == OwnNtHeadersSize)
                pass = Le32(headers + EntryPointAt) == SfxConfig.EntryPoint;
        }
        _lclose(file);
    }
    LocalFree(headers);
    return pass;
}
