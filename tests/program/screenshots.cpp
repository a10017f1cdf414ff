// Takes the pictures of the stub that the docs show: its dialog, its meter during a run and
// its password dialog, each saved as a PNG in the folder given.
#include <windows.h>
#include <zlib.h>
#include <cstdio>
#include <string>
#include "records/sfx_config.h"
#include "tests/program/program_support.h"

namespace {

// Appends value most significant byte first, the order PNG stores lengths and CRCs in; 0x0102
// gives 00 00 01 02.
void PutBe32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// A PNG chunk is the data's length, then type and data, then a CRC over type and data only; start
// is taken after the length is written so the length stays out of the CRC.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

// The screen's pixels under rect as an 8-bit RGB PNG.
Bytes CapturePng(const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row 0 is the screen's top row, as PNG
    // wants. With 32 bits a pixel, rows carry no padding, which the offset (y * width + x) * 4
    // below relies on.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // Makes sure the BitBlt has finished before bits are read.
    GdiFlush();

    Bytes rows;
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < height; y++) {
        // Each PNG scanline opens with a filter-type byte; 0 means the raw bytes follow.
        rows.push_back(0);  // no filter
        for (int x = 0; x < width; x++) {
            const unsigned char* bgra = pixels + (static_cast<size_t>(y) * width + x) * 4;
            // Bitmap pixels lie as blue, green, red, unused; PNG RGB wants red first, and the
            // fourth byte is dropped.
            rows.insert(rows.end(), {bgra[2], bgra[1], bgra[0]});
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // compressBound is the largest output zlib can make from this input, so compress2 always has
    // room; packedSize then shrinks to what was written, at level 9.
    Bytes packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packedSize);

    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBe32(header, static_cast<uint32_t>(width));
    PutBe32(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 2, then compression 0, filter 0 and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

bool Shoot(HWND window, const std::string& path) {
    if (!window) {
        std::fprintf(stderr, "screenshots: no window for %s\n", path.c_str());
        return false;
    }
    // Repaints the window and its children at once, then waits, so the capture shows the painted
    // window.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    RECT rect;
    // The rectangle is in screen coordinates and CapturePng copies from the screen, so any window
    // lying over it shows in the picture.
    GetWindowRect(window, &rect);
    WriteFileBytes(path, CapturePng(rect));
    std::printf("%s\n", path.c_str());
    return true;
}

// Two large parts around a small file, so that the question about the small one comes
// with the meter half way.
Bytes LargeArchive() {
    std::vector<CraftedEntry> entries;
    uint32_t state = 1;
    for (const char* name : {"sample/part-1.bin", "sample/readme.txt", "sample/part-2.bin"}) {
        CraftedEntry entry{name};
        entry.Method = 0;
        // The second entry, readme.txt, gets 5000 bytes; both parts get 3 << 20 = 3,145,728. state
        // carries on across entries, so the two parts differ.
        entry.Data.resize(entries.size() == 1 ? 5000 : 3 << 20);
        for (unsigned char& byte : entry.Data) byte = static_cast<unsigned char>((state = state * 1103515245 + 12345) >> 24);
        entries.push_back(entry);
    }
    return MakeZip(entries);
}

}  // namespace

// Returns 2 on a wrong argument count, 1 if any picture failed, else 0. Each block ends its
// program even when a window is missing.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    TempFolder folder;
    SfxSettings settings;
    settings.Folder = "C:\\Program Files\\Sample";
    // shot &= keeps it false once any Shoot has failed.
    bool shot = true;

    {   // The dialog as it opens.
        DrivenProgram program;
        HWND dialog = StartToDialog(program, MakeFixtureImage(folder, "info-zip-6.zip", settings));
        shot &= Shoot(dialog, out + "\\main-dialog.png");
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        program.WaitForExit();
    }
    {   // The dialog of an image that runs its setup program after unzipping.
        SfxSettings runs = settings;
        runs.Run = "setup.exe /S";
        runs.Flags |= SfxRunAfterUnzip;
        DrivenProgram program;
        HWND dialog = StartToDialog(program, MakeImage(folder, MakeZip({{"setup.exe", Bytes{'M', 'Z'}}}), runs));
        shot &= Shoot(dialog, out + "\\run-program.png");
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        program.WaitForExit();
    }
    {   // The meter, held half way by the question about a file already there.
        const std::string target = folder / "Sample";
        // settings keeps this folder, so the password image below uses it too.
        settings.Folder = target;
        CreateDirectoryA(target.c_str(), nullptr);
        CreateDirectoryA((target + "\\sample").c_str(), nullptr);
        // An existing readme.txt makes the run ask before overwriting it, holding the run after
        // the first 3 MiB part with the meter half way.
        WriteFileBytes(target + "\\sample\\readme.txt", Bytes{'o', 'l', 'd'});
        DrivenProgram program;
        HWND dialog = StartToDialog(program, MakeImage(folder, LargeArchive(), settings, nullptr, "video.exe"));
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        HWND box = program.WaitForBox();
        // Moves the question box to x = screen width, off the right edge, so it does not cover the
        // dialog in the picture.
        if (box) MoveWindow(box, GetSystemMetrics(SM_CXSCREEN), 0, 300, 100, TRUE);
        shot &= Shoot(dialog, out + "\\meter.png");
        // Cancel at the overwrite question ends the run, so WaitForExit returns.
        if (box) Press(box, IDCANCEL);
        program.WaitForExit();
    }
    {   // The password dialog, a password typed.
        DrivenProgram program;
        HWND dialog = StartToDialog(program, MakeFixtureImage(folder, "info-zip-encrypted.zip", settings));
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        HWND password = program.WaitForDialogWith(PasswordEditId);
        // The password is typed before the shot so the picture shows a filled box.
        if (password) TypeText(password, PasswordEditId, "secret");
        shot &= Shoot(password, out + "\\password-dialog.png");
        if (password) Press(password, IDCANCEL);
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        program.WaitForExit();
    }
    return shot ? 0 : 1;
}
