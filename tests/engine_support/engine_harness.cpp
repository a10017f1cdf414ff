// Test harness for the engine: program state, temp folders, running an archive file.
#include "tests/engine_support/engine_harness.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "engine/archive_file.h"
#include "engine/entry_input.h"
#include "engine/archive_walker.h"
#include "engine/encryption_header.h"
#include "engine/entry_output.h"
#include "engine/spanned_volumes.h"
#include "engine/path_buffers.h"
#include "engine/zip_layout.h"
#include "records/message_table.h"
#include "records/sfx_config.h"
#include "image/sfx_strings.h"
#include "image/unpack_messages.h"
#include "runtime/program_state.h"
#include "runtime/recovery_point.h"
#include "tests/engine_support/scripted_boxes.h"
#include "tools/output/image_builder.h"

namespace {

std::wstring WidePath(const std::string& path) {
    std::wstring wide(path.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1));
    return wide;
}

std::string Utf8(const std::wstring& text) {
    std::string utf8(text.size() * 3 + 1, '\0');
    utf8.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], static_cast<int>(utf8.size()),
                                                        nullptr, nullptr) - 1));
    return utf8;
}

// Wide, so that names the ANSI code page cannot spell go too.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            // A link is never followed: what it leads to is not the test's.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                RemoveDirectoryW(child.c_str());
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

void ListUtf8Into(const std::wstring& root, const std::wstring& relative, std::vector<std::string>& out) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((root + L"\\" + relative + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(Utf8(relative + name + L"/"));
            ListUtf8Into(root, relative + name + L"/", out);
        } else {
            out.push_back(Utf8(relative + name));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void ListInto(const std::string& root, const std::string& relative, std::vector<std::string>& out) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + "\\" + relative + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(relative + name + "/");
            ListInto(root, relative + name + "/", out);
        } else {
            out.push_back(relative + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

TempFolder::TempFolder(const std::string& parent) {
    static unsigned counter;
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    path_ = (parent.empty() ? std::string(base) : parent) + "kelvor-test-" + std::to_string(GetCurrentProcessId()) +
            "-" + std::to_string(++counter);
    RemoveTree(WidePath(path_));
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(WidePath(path_)); }

void SetUpProgram() {
    static bool done;
    if (done) return;
    done = true;
    BuildCrcTable();
    AssembleSignatures();
    MessageBuffer = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, MessageBufferSize));
    CustomCaption = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, CustomCaptionSize));
    InfoText = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, InfoTextSize));
    SetWindowBuffer(static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, WindowBufferSize)));
    EntryInput.Block = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, InputBlockSize + 20));
    EntryOutput.Block = static_cast<unsigned char*>(LocalAlloc(LMEM_ZEROINIT, IoBlockSize + 20));
    UnpackMessageTable();
    WaitCursor = LoadCursorA(nullptr, IDC_WAIT);
    ArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
}

void SetOwnPath(const std::string& path) {
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, OwnPath, OwnPathSize);
    lstrcpynA(ShownOwnPath, path.c_str(), OwnPathSize);
}

int RunImageFile(const std::string& path, const std::string& target, const RunOptions& options) {
    SetUpProgram();
    BoxesSeen.clear();
    SetOwnPath(path);
    lstrcpynA(TargetFolder, target.c_str(), TargetFolderSize);
    if (!options.UseRecord) {
        SfxConfig.ArchiveOffset = options.ArchiveOffset;
        SfxConfig.TotalSize = options.TotalSize;
        SfxConfig.EndRecordOffset = 0;
    }
    PasswordCopy = options.Password;
    OverwriteWithoutPrompt = options.OverwriteWithoutPrompt;
    Spanned = SpannedVolumesExe = false;
    ArchiveFile = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
    if (ArchiveFile == HFILE_ERROR) return -1;
    int result = ExtractRun();
    _lclose(ArchiveFile);
    ArchiveFile = 0;
    return result;
}

int RunArchive(const Bytes& file, const std::string& fileName, const std::string& target, const RunOptions& options) {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    const std::string path = std::string(base) + fileName;
    WriteFileBytes(path, file);
    int result = RunImageFile(path, target, options);
    DeleteFileA(path.c_str());
    return result;
}

void WriteFileBytes(const std::string& path, const Bytes& data) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(f);
}

Bytes ReadFileBytes(const std::string& path) {
    Bytes data;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return data;
    data.resize(GetFileSize(f, nullptr));
    DWORD got = 0;
    ReadFile(f, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
    data.resize(got);
    CloseHandle(f);
    return data;
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

uint32_t LocalDosTimeOf(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    FILETIME written, local;
    GetFileTime(f, nullptr, nullptr, &written);
    CloseHandle(f);
    FileTimeToLocalFileTime(&written, &local);
    WORD date = 0, time = 0;
    FileTimeToDosDateTime(&local, &date, &time);
    return static_cast<uint32_t>(date) << 16 | time;
}

bool FolderExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> out;
    // Built with '/' from the start: a name's second byte may be that of a backslash.
    ListInto(folder, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> ListTreeUtf8(const std::string& folder) {
    std::vector<std::string> out;
    ListUtf8Into(WidePath(folder), L"", out);
    std::sort(out.begin(), out.end());
    return out;
}

BuiltImage BuildFixtureImage(const std::string& archive, const SfxSettings& settings) {
    BuiltImage built;
    ImageSummary summary;
    const Bytes zip = ReadFileBytes(std::string(KELVOR_FIXTURES) + "/archives/" + archive);
    const BuildError error = BuildImage(ReadFileBytes(KELVOR_TEST_STUB), zip, settings, built.Image, summary);
    if (!error.Text.empty()) ADD_FAILURE() << error.Text;
    built.Record = summary.Record;
    std::copy(RecordKey, RecordKey + 8, built.Record.Signature);
    return built;
}

int RunAtStartup(const Bytes& image, const SfxConfigRecord& record, bool openFile, const std::function<void()>& step) {
    SetUpProgram();
    ResetBoxes();
    TempFolder folder;
    const std::string path = folder / "setup.exe";
    WriteFileBytes(path, image);
    SfxConfig = record;
    SetOwnPath(path);
    if (openFile) ArchiveFile = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
    std::jmp_buf point;
    RecoveryPoint = &point;
    int code = ArmRecoveryPoint(point);
    if (code == 0) step();
    RecoveryPoint = nullptr;
    if (ArchiveFile) _lclose(ArchiveFile);
    ArchiveFile = 0;
    return code;
}
