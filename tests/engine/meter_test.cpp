// The meter control: its stored values and the split of its paint at the fill edge.
#include <gtest/gtest.h>
#include <windows.h>
#include "engine/display_name.h"
#include "tests/engine_support/engine_harness.h"
#include "ui/meter.h"

namespace {

class MeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpProgram();
        RegisterMeterClass(GetModuleHandleA(nullptr));
        // The class name matches without regard to case, as the dialog template's "meter" does.
        meter_ = CreateWindowA("meter", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 20, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(meter_, nullptr);
    }
    void TearDown() override { DestroyWindow(meter_); }
    HWND meter_ = nullptr;
};

TEST_F(MeterTest, StoresSixteenBitValuesAndStartsAtHalf) {
    EXPECT_EQ(SendMessageA(meter_, MTR_GETRANGE, 0, 0), 100);
    EXPECT_EQ(SendMessageA(meter_, MTR_GETPOS, 0, 0), 50);
    EXPECT_EQ(SendMessageA(meter_, MTR_SETPOS, 0x10032, 0), 0);
    EXPECT_EQ(SendMessageA(meter_, MTR_GETPOS, 0, 0), 0x32);
    SendMessageA(meter_, MTR_SETRANGE, 0x1FFFF, 0);
    EXPECT_EQ(SendMessageA(meter_, MTR_GETRANGE, 0, 0), 0xFFFF);
    EXPECT_EQ(SendMessageA(meter_, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

// Position 33 of 100 on 300 pixels fills 99: the bottom row, below the text, shows where.
TEST_F(MeterTest, FillsItsShareOfTheWidth) {
    lstrcpyA(CurrentName, "C:\\out\\file.txt");
    SendMessageA(meter_, MTR_SETRANGE, 100, 0);
    SendMessageA(meter_, MTR_SETPOS, 33, 0);
    HDC dc = GetDC(meter_);
    const COLORREF filled = GetSysColor(COLOR_HIGHLIGHT), empty = GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_EQ(GetPixel(dc, 0, 19), filled);
    EXPECT_EQ(GetPixel(dc, 98, 19), filled);
    EXPECT_EQ(GetPixel(dc, 99, 19), empty);
    EXPECT_EQ(GetPixel(dc, 299, 19), empty);
    // A range of 0 fills nothing.
    SendMessageA(meter_, MTR_SETRANGE, 0, 0);
    EXPECT_EQ(GetPixel(dc, 0, 19), empty);
    ReleaseDC(meter_, dc);
}

}  // namespace
