// PNG files: what is saved reads back (through libpng itself) pixel for pixel, for the whole
// surface or a part of it; bad requests fail. A sample of the family's drawing is kept as an
// artefact.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gdi/edge.h"
#include "gdi/icon.h"
#include "gdi/png.h"
#include "gdi_test_support.h"

using gdi_test::Canvas;

namespace {

std::string ArtefactPath(const std::string& name)
{
    const char* directory = std::getenv("W32_TEST_ARTIFACTS");
    std::filesystem::path base = directory && *directory ? directory : ".";
    std::filesystem::create_directories(base);
    return (base / name).string();
}

// Reads a PNG back as 0x00RRGGBB pixels; false when libpng cannot read it.
bool ReadBack(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels->clear();
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels->push_back(static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
    return true;
}

// Something of everything the family draws, on a 240-pixel-wide surface.
void DrawSample(Canvas& canvas)
{
    RECT all{0, 0, canvas.surface.width, canvas.surface.height};
    FillRect(canvas.hdc, &all, GetSysColorBrush(COLOR_BTNFACE));
    RECT button{8, 8, 88, 32};
    DrawEdge(canvas.hdc, &button, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    SetBkMode(canvas.hdc, TRANSPARENT);
    SelectObject(canvas.hdc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(canvas.hdc, u"&Terminate", -1, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT well{96, 8, 232, 72};
    DrawEdge(canvas.hdc, &well, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(canvas.hdc, &well, GetSysColorBrush(COLOR_WINDOW));
    DrawTextW(canvas.hdc, u"CPU time\t75%\r\nMemory used\t23003KB/32768KB", -1, &well, DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(canvas.hdc, GetStockObject(SYSTEM_FONT));
    TextOutW(canvas.hdc, 8, 40, u"\u30BF\u30B9\u30AF Gr\u00FC\u00DFe", 9);
    SelectObject(canvas.hdc, GetStockObject(BLACK_BRUSH));
    Rectangle(canvas.hdc, 8, 80, 232, 140);
    HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    HGDIOBJ previous = SelectObject(canvas.hdc, green);
    POINT curve[] = {{232, 100}, {200, 90}, {150, 130}, {100, 85}, {50, 120}, {9, 110}};
    Polyline(canvas.hdc, curve, 6);
    SelectObject(canvas.hdc, previous);
    DeleteObject(green);
    gdi::Icon disc;
    disc.width = disc.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int dx = 2 * x - 15, dy = 2 * y - 15;
            disc.pixels.push_back(dx * dx + dy * dy <= 225 ? 0xFF0000C0u : 0u);
        }
    HICON icon = gdi::CreateIcon(disc);
    DrawIconEx(canvas.hdc, 8, 146, icon, 0, 0, 0, nullptr, DI_NORMAL);
    DrawIconEx(canvas.hdc, 30, 146, icon, 32, 32, 0, nullptr, DI_NORMAL);
    RECT focus{70, 150, 150, 170};
    DrawFocusRect(canvas.hdc, &focus);
    DestroyIcon(icon);
}

TEST(GdiPng, SavedPixelsReadBackExactly)
{
    Canvas canvas(240, 184);
    DrawSample(canvas);
    struct Case {
        const char* name;
        RECT area;
        RECT expected;  // the part that must come back
    } cases[] = {
        {"whole surface", {0, 0, 0, 0}, {0, 0, 240, 184}},
        {"a part", {96, 8, 232, 72}, {96, 8, 232, 72}},
        {"a part reaching past the edge", {200, 150, 300, 400}, {200, 150, 240, 184}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = ArtefactPath(std::string("gdi_round_trip_") + std::to_string(c.area.left) + ".png");
        ASSERT_TRUE(gdi::SavePng(canvas.surface, c.area, path));
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadBack(path, &width, &height, &pixels));
        ASSERT_EQ(width, c.expected.right - c.expected.left);
        ASSERT_EQ(height, c.expected.bottom - c.expected.top);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(pixels[static_cast<size_t>(y * width + x)],
                          canvas.surface.Pixel(c.expected.left + x, c.expected.top + y))
                    << x << "," << y;
        std::filesystem::remove(path);
    }
    // The sample itself is kept for people to look at.
    EXPECT_TRUE(gdi::SavePng(canvas.surface, RECT{0, 0, 0, 0}, ArtefactPath("gdi_sample.png")));
}

TEST(GdiPng, BadRequestsFail)
{
    Canvas canvas(10, 10);
    EXPECT_FALSE(gdi::SavePng(canvas.surface, RECT{0, 0, 0, 0}, "/nonexistent-directory/x.png"));
    EXPECT_FALSE(gdi::SavePng(canvas.surface, RECT{20, 20, 30, 30}, ArtefactPath("never.png")));
    EXPECT_FALSE(std::filesystem::exists(ArtefactPath("never.png")));
    gdi::Surface empty;
    EXPECT_FALSE(gdi::SavePng(empty, RECT{0, 0, 0, 0}, ArtefactPath("never.png")));
    uint32_t pixel = 0x123456;
    EXPECT_FALSE(gdi::SavePngPixels(&pixel, 1, 1, 0, ArtefactPath("never.png")));
    EXPECT_FALSE(gdi::SavePngPixels(nullptr, 1, 1, 1, ArtefactPath("never.png")));
    EXPECT_FALSE(gdi::SavePngPixels(&pixel, 1, 1, 1, ""));
}

}  // namespace
