// Image lists: creation, adding and replacing icons (scaled to the list's size, the caller
// keeping its own icon), removal with renumbering, drawing with alpha, stale handles, and the
// list view destroying the image lists it was given unless they are shared.
#include <gtest/gtest.h>

#include "gdi/icon.h"
#include "listview_test_support.h"
#include "resource.h"
#include "resource/module.h"

namespace {

using listviewtest::ListFixture;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFFFF00;

HICON SolidIcon(int size, uint32_t argb)
{
    gdi::Icon icon;
    icon.width = size;
    icon.height = size;
    icon.pixels.assign(static_cast<size_t>(size * size), argb);
    return gdi::CreateIcon(icon);
}

// Red, green, blue and yellow quadrants (top left, top right, bottom left, bottom right).
HICON QuadrantIcon(int size)
{
    gdi::Icon icon;
    icon.width = size;
    icon.height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            icon.pixels.push_back(y < size / 2 ? (x < size / 2 ? kRed : kGreen) : (x < size / 2 ? kBlue : kYellow));
    return gdi::CreateIcon(icon);
}

COLORREF ColorOf(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

class ImageListTest : public ListFixture {
protected:
    void SetUp() override
    {
        host = run.OnUi([] { return listviewtest::MakeHost(); });
        ASSERT_NE(host, nullptr);
    }

    // Draws one image at (0, 0) of the host over white and reads the pixels back, in one visit
    // to the UI thread so no repaint comes between.
    std::vector<COLORREF> DrawAndRead(HIMAGELIST list, int index, int size, BOOL* drawn = nullptr)
    {
        return run.OnUi([&] {
            HDC hdc = GetDC(host);
            RECT area{0, 0, size, size};
            FillRect(hdc, &area, GetSysColorBrush(COLOR_WINDOW));
            BOOL result = ImageList_Draw(list, index, hdc, 0, 0, ILD_NORMAL);
            if (drawn)
                *drawn = result;
            std::vector<COLORREF> pixels;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    pixels.push_back(GetPixel(hdc, x, y));
            ReleaseDC(host, hdc);
            return pixels;
        });
    }
};

TEST_F(ImageListTest, CreateTakesAPositiveSize)
{
    struct Case {
        int cx, cy, initial, grow;
        bool made;
    };
    const Case cases[] = {{16, 16, 1, 1, true}, {32, 24, 0, 0, true}, {0, 16, 1, 1, false},
                          {16, -1, 1, 1, false}, {16, 16, -1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << " x " << c.cy);
        HIMAGELIST list = ImageList_Create(c.cx, c.cy, ILC_MASK, c.initial, c.grow);
        EXPECT_EQ(list != nullptr, c.made);
        if (!list)
            continue;
        int cx = 0, cy = 0;
        EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        EXPECT_EQ(ImageList_GetImageCount(list), 0);
        EXPECT_TRUE(ImageList_Destroy(list));
    }
}

TEST_F(ImageListTest, ReplaceIconAddsAtMinusOneReplacesInRangeAndRefusesTheRest)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 1, 1);
    HICON red = SolidIcon(16, kRed);
    HICON green = SolidIcon(16, kGreen);
    HICON gone = SolidIcon(16, kBlue);
    DestroyIcon(gone);
    struct Case {
        int index;
        HICON icon;
        int expected;
        int countAfter;
    };
    const Case cases[] = {
        {-1, red, 0, 1},  {-1, red, 1, 2},    {0, green, 0, 2}, {2, green, -1, 2},
        {-2, red, -1, 2}, {-1, nullptr, -1, 2}, {-1, gone, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        EXPECT_EQ(ImageList_ReplaceIcon(list, c.index, c.icon), c.expected);
        EXPECT_EQ(ImageList_GetImageCount(list), c.countAfter);
    }
    EXPECT_EQ(DrawAndRead(list, 0, 16)[8 * 16 + 8], ColorOf(kGreen)) << "image 0 was replaced";
    EXPECT_EQ(DrawAndRead(list, 1, 16)[8 * 16 + 8], ColorOf(kRed));
    // The list holds copies: the caller's icons are still the caller's to destroy.
    EXPECT_TRUE(DestroyIcon(red));
    EXPECT_TRUE(DestroyIcon(green));
    EXPECT_EQ(DrawAndRead(list, 1, 16)[8 * 16 + 8], ColorOf(kRed));
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, ALargerIconIsScaledToTheListsSize)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 1, 1);
    HICON big = QuadrantIcon(32);
    ASSERT_EQ(ImageList_ReplaceIcon(list, -1, big), 0);
    std::vector<COLORREF> pixels = DrawAndRead(list, 0, 20);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 20 + x]; };
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {{0, 0, kRed},   {7, 7, kRed},     {8, 0, kGreen},  {15, 7, kGreen},
                            {0, 8, kBlue},  {7, 15, kBlue},   {8, 8, kYellow}, {15, 15, kYellow}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(at(p.x, p.y), ColorOf(p.colour));
    }
    EXPECT_EQ(at(16, 8), RGB(255, 255, 255)) << "nothing is drawn past 16 pixels";
    EXPECT_EQ(at(8, 16), RGB(255, 255, 255));
    DestroyIcon(big);
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, TheDefaultTaskIconLoadedLargeComesBackToItsSmallPicture)
{
    // As the Task page does: the 16-pixel resource asked for at 50 x 50, then added to a list
    // of the small-icon size.
    HINSTANCE module = resource::ExecutableModule();
    HICON large = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_TASKDEFAULT), IMAGE_ICON, 50, 50, 0));
    HICON native = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_TASKDEFAULT), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(large, nullptr);
    ASSERT_NE(native, nullptr);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 1, 1);
    ASSERT_EQ(ImageList_ReplaceIcon(list, -1, large), 0);
    std::vector<COLORREF> fromList = DrawAndRead(list, 0, 16);
    std::vector<COLORREF> original = run.OnUi([&] {
        HDC hdc = GetDC(host);
        RECT area{0, 0, 16, 16};
        FillRect(hdc, &area, GetSysColorBrush(COLOR_WINDOW));
        DrawIconEx(hdc, 0, 0, native, 16, 16, 0, nullptr, DI_NORMAL);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.push_back(GetPixel(hdc, x, y));
        ReleaseDC(host, hdc);
        return pixels;
    });
    // Inside the title bar and the window's body, away from edges that scaling softens.
    const POINT probes[] = {{7, 3}, {4, 3}, {4, 9}, {10, 11}};
    for (const POINT& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(fromList[static_cast<size_t>(p.y * 16 + p.x)], original[static_cast<size_t>(p.y * 16 + p.x)]);
    }
    EXPECT_NE(fromList[3 * 16 + 7], fromList[9 * 16 + 4]) << "title bar and body differ";
    DestroyIcon(large);
    DestroyIcon(native);
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, RemoveRenumbersTheImagesAboveAndMinusOneEmptiesTheList)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 1, 1);
    for (uint32_t colour : {kRed, kGreen, kBlue, kYellow}) {
        HICON icon = SolidIcon(16, colour);
        ImageList_ReplaceIcon(list, -1, icon);
        DestroyIcon(icon);
    }
    struct Case {
        int index;
        BOOL answer;
        std::vector<uint32_t> left;
    };
    const Case cases[] = {
        {1, TRUE, {kRed, kBlue, kYellow}},
        {2, TRUE, {kRed, kBlue}},
        {2, FALSE, {kRed, kBlue}},
        {-3, FALSE, {kRed, kBlue}},
        {0, TRUE, {kBlue}},
        {-1, TRUE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "remove " << c.index);
        EXPECT_EQ(ImageList_Remove(list, c.index), c.answer);
        ASSERT_EQ(ImageList_GetImageCount(list), static_cast<int>(c.left.size()));
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(DrawAndRead(list, static_cast<int>(i), 16)[4 * 16 + 4], ColorOf(c.left[i]));
    }
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, DrawBlendsByAlphaAndRefusesBadImages)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HICON half = SolidIcon(16, 0x80FF0000);  // half-transparent red
    HICON clear = SolidIcon(16, 0x000000FF);  // fully transparent
    ImageList_ReplaceIcon(list, -1, half);
    ImageList_ReplaceIcon(list, -1, clear);
    COLORREF blended = DrawAndRead(list, 0, 16)[5 * 16 + 5];
    EXPECT_EQ(GetRValue(blended), 255);
    EXPECT_NEAR(GetGValue(blended), 127, 1);
    EXPECT_NEAR(GetBValue(blended), 127, 1);
    EXPECT_EQ(DrawAndRead(list, 1, 16)[5 * 16 + 5], RGB(255, 255, 255)) << "transparent pixels leave the background";
    BOOL drawn = TRUE;
    DrawAndRead(list, 2, 16, &drawn);
    EXPECT_FALSE(drawn);
    DrawAndRead(list, -1, 16, &drawn);
    EXPECT_FALSE(drawn);
    DestroyIcon(half);
    DestroyIcon(clear);
    ImageList_Destroy(list);
}

TEST_F(ImageListTest, AStaleHandleFailsEveryCallCleanly)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 1, 1);
    HICON icon = SolidIcon(16, kRed);
    ImageList_ReplaceIcon(list, -1, icon);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    int cx = -1, cy = -1;
    EXPECT_FALSE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), -1);
    EXPECT_FALSE(ImageList_Remove(list, -1));
    BOOL drawn = TRUE;
    DrawAndRead(list, 0, 16, &drawn);
    EXPECT_FALSE(drawn);
    EXPECT_FALSE(ImageList_Destroy(nullptr));
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(ImageListTest, TheListViewDestroysItsImageListsUnlessTheyAreShared)
{
    struct Case {
        DWORD style;
        bool lastListSurvives;
    };
    const Case cases[] = {{LVS_REPORT, false}, {LVS_REPORT | LVS_SHAREIMAGELISTS, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        MakeList(c.style);
        HIMAGELIST first = ImageList_Create(16, 16, ILC_MASK, 1, 1);
        HIMAGELIST second = ImageList_Create(16, 16, ILC_MASK, 1, 1);
        EXPECT_EQ(Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(first)), 0);
        EXPECT_EQ(Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(second)),
                  reinterpret_cast<LRESULT>(first));
        run.OnUi([&] { DestroyWindow(host); });
        int cx = 0, cy = 0;
        EXPECT_TRUE(ImageList_GetIconSize(first, &cx, &cy)) << "a list given back by LVM_SETIMAGELIST stays";
        EXPECT_EQ(ImageList_GetIconSize(second, &cx, &cy) != FALSE, c.lastListSurvives);
        // Destroying it once more is harmless either way: a stale handle only fails.
        EXPECT_EQ(ImageList_Destroy(second) != FALSE, c.lastListSurvives);
        ImageList_Destroy(first);
    }
}

}  // namespace
