// Asking for a spanned archive's disks by number and opening their volume files.
#include "engine/spanned_volumes.h"
#include <windows.h>
#include "engine/archive_file.h"
#include "engine/file_system.h"
#include "engine/run_questions.h"
#include "runtime/fatal_error.h"
#include "runtime/program_state.h"

bool Spanned;
bool SpannedVolumesExe;
uint16_t CurrentDisk = 1;
uint16_t VolumeLabelDisk = NoDiskLabel;

namespace {

// OwnPath with its extension replaced; a name without one gets it appended.
void VolumeFilePath(wchar_t* path, bool exe) {
    lstrcpynW(path, OwnPath, OwnPathSize);
    wchar_t* dot = nullptr;
    for (wchar_t* p = path; *p; p++) {
        if (*p == '.') dot = p;
        if (*p == '\\' || *p == '/') dot = nullptr;
    }
    if (!dot) dot = path + lstrlenW(path);
    lstrcpyW(dot, exe ? L".EXE" : L".ZIP");
}

// The drive the program was started from, whose disks are asked for; a letter or not, it
// is what the path begins with.
char OwnDrive() { return static_cast<char>(OwnPath[0]); }

}  // namespace

uint16_t ReadVolumeLabelDisk(char driveLetter) {
    char label[32];
    if (!QueryVolumeLabel(driveLetter, label, sizeof label)) return NoDiskLabel;
    return ParseVolumeLabelDisk(label);
}

void RequestDisk(uint16_t n, bool exe) {
    if (ArchiveFile) {
        _lclose(ArchiveFile);
        ArchiveFile = 0;
    }
    const char drive[] = {OwnDrive(), ':', '\0'};
    wchar_t path[OwnPathSize + 4];
    VolumeFilePath(path, exe);
    for (;;) {
        VolumeLabelDisk = ReadVolumeLabelDisk(OwnDrive());
        while (VolumeLabelDisk == NoDiskLabel) {
            switch (AskAboutUnlabelledDisk(n, path)) {
                case IDABORT: AbortRun();
                case IDIGNORE: VolumeLabelDisk = n; break;
                default: VolumeLabelDisk = ReadVolumeLabelDisk(OwnDrive()); break;
            }
        }
        CurrentDisk = VolumeLabelDisk;
        if (VolumeLabelDisk == n) break;
        if (!AskForDisk(n, drive)) AbortRun();
    }
    ArchiveFile = OpenForReading(path, true);
    if (ArchiveFile == HFILE_ERROR) {
        ArchiveFile = 0;
        ReportHeaderCorrupt();
    }
}
