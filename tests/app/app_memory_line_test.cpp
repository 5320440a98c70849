// The CPU page's memory line on hosts from a 32 MB handheld to a 2 TB server: the figures in
// the smallest of KB, MB and GB whose text the control shows whole. What is drawn is measured
// as drawn: the same text in a wide static control of the same font, whose rightmost ink must
// lie inside the real control.
#include "app_test_support.h"

namespace apptest {
namespace {

class MemoryLine : public AppTest {
protected:
    // The rightmost column with ink when `text` is drawn by a static control of the page's
    // style and font that is wide enough for any of these texts; -1 for no ink.
    int InkRight(const std::u16string& text)
    {
        HWND control = CpuText();
        return run->OnUi([&] {
            HWND probe = CreateWindowExW(0, u"Static", text.c_str(), WS_POPUP | SS_LEFTNOWORDWRAP, 0, 0, 1000, 40,
                                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            SendMessageW(probe, WM_SETFONT, (WPARAM)SendMessageW(control, WM_GETFONT, 0, 0), FALSE);
            ShowWindow(probe, SW_SHOWNOACTIVATE);
            UpdateWindow(probe);
            RECT rc{};
            GetClientRect(probe, &rc);
            HDC hdc = GetDC(probe);
            COLORREF background = GetPixel(hdc, rc.right - 1, rc.bottom - 1);
            int right = -1;
            for (int y = 0; y < rc.bottom; ++y)
                for (int x = 0; x < rc.right; ++x)
                    if (GetPixel(hdc, x, y) != background && x > right)
                        right = x;
            ReleaseDC(probe, hdc);
            DestroyWindow(probe);
            return right;
        });
    }
};

TEST_F(MemoryLine, EachHostShowsTheSmallestUnitWhoseTextFitsTheControl)
{
    struct Host {
        const char* name;
        unsigned long long totalPhys;
        unsigned long long availPhys;
        // The text in each unit, smallest first; `fits` is the index of the one shown.
        std::u16string texts[3];
        int fits;
    };
    const unsigned long long MB = 1ull << 20;
    const unsigned long long GB = 1ull << 30;
    const Host hosts[] = {
        {"32 MB handheld: as the original",
         33554432,
         10000000,
         {CpuTextOf(0, 23003, 32768), CpuTextIn(0, 22, 32, u"MB"), u""},
         0},
        {"1 GB",
         1 * GB,
         300 * MB,
         {CpuTextOf(0, 741376, 1048576), CpuTextIn(0, 724, 1024, u"MB"), CpuTextIn(0, 0, 1, u"GB")},
         1},
        {"24 GB",
         24 * GB,
         4 * GB + 123 * MB,
         {CpuTextOf(0, 20845568, 25165824), CpuTextIn(0, 20357, 24576, u"MB"), CpuTextIn(0, 19, 24, u"GB")},
         2},
        {"2 TB: its kilobytes pass a signed 32-bit number",
         2048 * GB,
         512 * GB,
         {u"", CpuTextIn(0, 1572864, 2097152, u"MB"), CpuTextIn(0, 1536, 2048, u"GB")},
         2},
    };
    Start();
    ASSERT_NE(main, nullptr);
    const int width = ClientRect(CpuText()).right;
    ASSERT_GE(width, 200); // laid out to the 240-pixel window
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        Script([&](sys::SimulatedSystem& system) {
            system.totalPhys = (SIZE_T)host.totalPhys;
            system.availPhys = (SIZE_T)host.availPhys;
        });
        Tick(2000); // a load of 0
        std::u16string shown = Text(CpuText());
        EXPECT_EQ(shown, host.texts[host.fits]);
        EXPECT_LT(InkRight(shown), width) << "the text is cut at the control's right edge";
        // Every smaller unit would have been cut (or cannot show the figures at all).
        for (int smaller = 0; smaller < host.fits; ++smaller) {
            if (host.texts[smaller].empty())
                continue;
            EXPECT_GE(InkRight(host.texts[smaller]), width) << "a smaller unit fits";
        }
    }
}

} // namespace
} // namespace apptest
