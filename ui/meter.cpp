// The meter's window procedure: its four messages and its paint.
#include "ui/meter.h"
#include "runtime/program_state.h"
#include "ui/unzipping_text.h"

namespace {

constexpr int RangeWord = 0, PositionWord = 2;

LRESULT SetValue(HWND meter, int word, WPARAM value) {
    SetWindowWord(meter, word, static_cast<WORD>(value));
    InvalidateRect(meter, nullptr, FALSE);
    UpdateWindow(meter);
    return 0;
}

// A 6-point font made afresh for each paint, so that no GDI object outlives it. The paint
// context is the display's, so it gives the display's resolution: a display context of its
// own for each paint cost more than the whole run under some platforms.
HFONT CreateMeterFont(HDC dc) {
    LOGFONTA font{};
    lstrcpyA(font.lfFaceName, "MS Sans Serif");
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfHeight = GetDeviceCaps(dc, LOGPIXELSY) * -6 / 72;
    return CreateFontIndirectA(&font);
}

void SetColours(HDC dc, int background, int text) {
    SetBkColor(dc, GetSysColor(background));
    SetTextColor(dc, GetSysColor(text));
}

// The text runs across the whole control: inverted over the filled part, plain after it.
void PaintMeter(HWND meter) {
    int range = static_cast<int>(SendMessageA(meter, MTR_GETRANGE, 0, 0));
    int position = static_cast<int>(SendMessageA(meter, MTR_GETPOS, 0, 0));
    if (range == 0) {
        range = 1;
        position = 0;
    }
    char text[274];
    FormatUnzippingText(text);
    const int length = lstrlenA(text);

    PAINTSTRUCT paint;
    HDC dc = BeginPaint(meter, &paint);
    HFONT made = CreateMeterFont(dc);
    HGDIOBJ kept = made ? SelectObject(dc, made) : nullptr;
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    SetColours(dc, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT);

    RECT client;
    GetClientRect(meter, &client);
    RECT filled = {0, 0, client.right * position / range, client.bottom};
    SIZE x;
    int y = 0;
    if (GetTextExtentPoint32A(dc, "X", 1, &x)) {
        y = (client.bottom - x.cy) / 4;
        ExtTextOutA(dc, client.right / 2, y, ETO_OPAQUE | ETO_CLIPPED, &filled, text, length, nullptr);
    }
    RECT empty = {filled.right, 0, client.right, client.bottom};
    SetColours(dc, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT);
    ExtTextOutA(dc, client.right / 2, y, ETO_OPAQUE | ETO_CLIPPED, &empty, text, length, nullptr);

    if (made) {
        SelectObject(dc, kept);
        DeleteObject(made);
    }
    EndPaint(meter, &paint);
}

LRESULT CALLBACK MeterProc(HWND meter, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            SendMessageA(meter, MTR_SETRANGE, 100, 0);
            SendMessageA(meter, MTR_SETPOS, 50, 0);
            return 0;
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_PAINT: PaintMeter(meter); return 0;
        case MTR_SETRANGE: return SetValue(meter, RangeWord, wParam);
        case MTR_GETRANGE: return static_cast<WORD>(GetWindowWord(meter, RangeWord));
        case MTR_SETPOS: return SetValue(meter, PositionWord, wParam);
        case MTR_GETPOS: return static_cast<WORD>(GetWindowWord(meter, PositionWord));
        default: return DefWindowProcA(meter, message, wParam, lParam);
    }
}

}  // namespace

void RegisterMeterClass(HINSTANCE instance) {
    WNDCLASSA meterClass{};
    meterClass.style = CS_HREDRAW | CS_VREDRAW;
    meterClass.lpfnWndProc = MeterProc;
    meterClass.cbWndExtra = 4;
    meterClass.hInstance = instance;
    meterClass.hCursor = ArrowCursor;
    meterClass.lpszClassName = MeterClassName;
    RegisterClassA(&meterClass);
}
