// Icons from resources: LoadImageW on the program's own icons (the group's choice, scaling,
// the tray levels), images of every bit depth and PNG, corrupt icon data, and the generator
// that draws the committed .ico files.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/gdi/icon.h"
#include "platform/linux/resource/icon_image.h"
#include "platform/linux/resource/module.h"
#include "resource.h"
#include "resource_test_files.h"
#include "w32/kernel.h"
#include "w32/resource.h"
#include "w32/user.h"

namespace {

using restest::GroupEntry;
using restest::ResourceFileBuilder;

constexpr uint32_t kBrightGreen = 0xFF00FF00;
constexpr uint32_t kDarkGreen = 0xFF008000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kNavy = 0xFF000080;

// The pixels of a loaded icon; an empty icon for a null or unknown handle.
gdi::Icon Pixels(HANDLE handle)
{
    const gdi::Icon* icon = gdi::FindIcon(static_cast<HICON>(handle));
    return icon ? *icon : gdi::Icon{};
}

gdi::Icon Load(HINSTANCE module, int id, int cx, int cy, UINT flags = 0)
{
    HANDLE handle = LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, cx, cy, flags);
    gdi::Icon icon = Pixels(handle);
    if (handle)
        gdi::DestroyIconHandle(static_cast<HICON>(handle));
    return icon;
}

// The images of an icon group of `module`, decoded as they are stored.
std::vector<gdi::Icon> StoredImages(HINSTANCE module, int id)
{
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
    std::vector<resource::IconDirectoryEntry> entries;
    auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, group)));
    if (!resource::ParseIconDirectory(data, SizeofResource(module, group), &entries))
        return {};
    std::vector<gdi::Icon> images;
    for (const auto& entry : entries) {
        HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
        gdi::Icon icon;
        auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, image)));
        if (image && resource::DecodeIconImage(bytes, SizeofResource(module, image), &icon))
            images.push_back(icon);
    }
    return images;
}

int FullRowsOf(const gdi::Icon& icon, uint32_t colour)
{
    int rows = 0;
    for (int y = 0; y < icon.height; ++y) {
        bool full = true;
        for (int x = 0; x < icon.width; ++x)
            full = full && icon.pixels[y * icon.width + x] == colour;
        rows += full;
    }
    return rows;
}

TEST(ProgramIcons, TrayLevelsFillWithBrightGreenFromTheBottom)
{
    HINSTANCE executable = resource::ExecutableModule();
    int previousRows = -1;
    for (int level = 0; level < IDI_LOADLEVELS; ++level) {
        SCOPED_TRACE(level);
        gdi::Icon icon = Load(executable, IDI_LOAD0 + level, 16, 16);
        ASSERT_EQ(icon.width, 16);
        ASSERT_EQ(icon.height, 16);
        int filled = FullRowsOf(icon, kBrightGreen);
        EXPECT_GT(filled, previousRows);
        previousRows = filled;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint32_t pixel = icon.pixels[y * 16 + x];
                if (y >= 16 - filled)
                    EXPECT_EQ(pixel, kBrightGreen) << x << "," << y;  // the fill, from the bottom up
                else
                    EXPECT_TRUE(pixel == kDarkGreen || pixel == kBlack) << x << "," << y;
            }
        if (16 - filled >= 3) {
            int dots = 0;
            for (uint32_t pixel : icon.pixels)
                dots += pixel == kBlack;
            EXPECT_GT(dots, 0);  // the grid shows above the fill
        }
    }
    EXPECT_EQ(FullRowsOf(Load(executable, IDI_LOAD0, 16, 16), kBrightGreen), 0);
    EXPECT_EQ(FullRowsOf(Load(executable, IDI_LOAD0 + IDI_LOADLEVELS - 1, 16, 16), kBrightGreen), 16);
}

TEST(ProgramIcons, GroupGivesTheClosestImageScaledToTheSizeAskedFor)
{
    HINSTANCE executable = resource::ExecutableModule();
    std::vector<gdi::Icon> stored = StoredImages(executable, IDI_APP);
    ASSERT_EQ(stored.size(), 2u);
    const gdi::Icon& large = stored[0].width == 32 ? stored[0] : stored[1];
    const gdi::Icon& small = stored[0].width == 16 ? stored[0] : stored[1];
    ASSERT_EQ(large.width, 32);
    ASSERT_EQ(small.width, 16);
    EXPECT_NE(large.pixels, gdi::ScaleIcon(small, 32, 32).pixels);  // the images really differ

    struct Case {
        int cx, cy;
        UINT flags;
        gdi::Icon expected;
    } cases[] = {
        {16, 16, 0, small},
        {32, 32, 0, large},
        {20, 20, 0, gdi::ScaleIcon(small, 20, 20)},   // 16 is closer than 32
        {50, 50, 0, gdi::ScaleIcon(large, 50, 50)},
        {0, 0, 0, large},                             // chosen for the system icon size, kept as is
        {0, 0, LR_DEFAULTSIZE, large},
        {16, 0, 0, small},                            // a zero height: chosen as square, kept
        {0, 32, 0, large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " flags " << c.flags);
        gdi::Icon icon = Load(executable, IDI_APP, c.cx, c.cy, c.flags);
        EXPECT_EQ(icon.width, c.expected.width);
        EXPECT_EQ(icon.height, c.expected.height);
        EXPECT_EQ(icon.pixels, c.expected.pixels);
    }
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
}

TEST(ProgramIcons, DefaultTaskIconAtFiftyIsAWhiteWindowWithABlueTitle)
{
    gdi::Icon icon = Load(resource::ExecutableModule(), IDI_TASKDEFAULT, 50, 50);
    ASSERT_EQ(icon.width, 50);
    ASSERT_EQ(icon.height, 50);
    auto at = [&](int x, int y) { return icon.pixels[y * 50 + x]; };
    EXPECT_EQ(at(25, 0) >> 24, 0u);    // above the window: transparent
    EXPECT_EQ(at(25, 49) >> 24, 0u);   // below it
    EXPECT_EQ(at(10, 10), kNavy);      // the title bar
    EXPECT_EQ(at(25, 30), kWhite);     // the client area
    EXPECT_EQ(at(0, 30), kBlack);      // the frame
}

// One image per bit depth, each with a transparent corner: the colours and the mask come back.
TEST(IconImages, EveryBitDepthDecodesWithItsMask)
{
    const int size = 8;
    struct Case {
        int bitCount;
        std::vector<uint32_t> colours;
    } cases[] = {
        {1, {0xFF000000, 0xFFFFFFFF}},
        {4, {0xFF800000, 0xFF00FF00, 0xFF0000FF, 0xFFC0C0C0}},
        {8, {0xFF123456, 0xFF654321, 0xFFABCDEF, 0xFF0F0F0F, 0xFF00FF80}},
        {24, {0xFF123456, 0xFF654321, 0xFFABCDEF}},
        {32, {0x80123456, 0xFF654321, 0x20ABCDEF}},  // alpha of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitCount);
        std::vector<uint32_t> argb(size * size);
        std::vector<bool> transparent(size * size);
        for (int i = 0; i < size * size; ++i) {
            argb[i] = c.colours[(i * 7 + i / size) % c.colours.size()];
            transparent[i] = c.bitCount != 32 && i % size < 2 && i / size < 2;
        }
        std::vector<uint8_t> image = restest::MakeDibImage(size, size, c.bitCount, argb, transparent);
        std::vector<uint8_t> file =
            ResourceFileBuilder()
                .Add(uint16_t{3}, uint16_t{1}, image)
                .Add(uint16_t{14}, uint16_t{7},
                     restest::MakeGroupDirectory({{size, size, c.bitCount, uint32_t(image.size()), 1}}))
                .Bytes();
        restest::OpenedModule module(file.data(), file.size());
        gdi::Icon icon = Load(module, 7, size, size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.pixels.size(), argb.size());
        for (int i = 0; i < size * size; ++i)
            EXPECT_EQ(icon.pixels[i], transparent[i] ? 0u : argb[i]) << "pixel " << i;

        // Every shorter copy of the image is refused without reading past it; only a 32-bit
        // image may lose its mask, whose work its alpha does.
        size_t colourEnd = 40 + size * size * 4;
        for (size_t length = 0; length < image.size(); ++length) {
            restest::ExactCopy cut(image, length);
            gdi::Icon decoded;
            bool decodes = resource::DecodeIconImage(cut.data(), length, &decoded);
            EXPECT_EQ(decodes, c.bitCount == 32 && length >= colourEnd) << "length " << length;
            if (decodes) {
                EXPECT_EQ(decoded.pixels, argb);
            }
        }
    }
}

// A 32-bit image whose alpha is all zero is older than alpha: opaque, with its mask deciding.
TEST(IconImages, ThirtyTwoBitsWithoutAlphaUseTheMask)
{
    std::vector<uint32_t> argb(4 * 4, 0x00336699);
    std::vector<bool> transparent(4 * 4, false);
    transparent[5] = true;
    std::vector<uint8_t> image = restest::MakeDibImage(4, 4, 32, argb, transparent);
    gdi::Icon icon;
    ASSERT_TRUE(resource::DecodeIconImage(image.data(), image.size(), &icon));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(icon.pixels[i], i == 5 ? 0u : 0xFF336699u) << i;
}

TEST(IconImages, TheMostColoursWinBetweenImagesOfOneSize)
{
    std::vector<bool> opaque(16 * 16, false);
    std::vector<uint8_t> red = restest::MakeDibImage(16, 16, 4, std::vector<uint32_t>(256, 0xFFFF0000), opaque);
    std::vector<uint8_t> blue = restest::MakeDibImage(16, 16, 32, std::vector<uint32_t>(256, 0xFF0000FF), opaque);
    std::vector<uint8_t> green = restest::MakeDibImage(32, 32, 8, std::vector<uint32_t>(1024, 0xFF00FF00),
                                                       std::vector<bool>(1024, false));
    std::vector<uint8_t> file =
        ResourceFileBuilder()
            .Add(uint16_t{3}, uint16_t{1}, red)
            .Add(uint16_t{3}, uint16_t{2}, blue)
            .Add(uint16_t{3}, uint16_t{3}, green)
            .Add(uint16_t{14}, std::u16string(u"MIXED"),
                 restest::MakeGroupDirectory({{16, 16, 4, uint32_t(red.size()), 1},
                                              {16, 16, 32, uint32_t(blue.size()), 2},
                                              {32, 32, 8, uint32_t(green.size()), 3}}))
            .Bytes();
    restest::OpenedModule module(file.data(), file.size());
    struct Case {
        int size;
        uint32_t colour;
    } cases[] = {{16, 0xFF0000FF}, {18, 0xFF0000FF}, {30, 0xFF00FF00}, {48, 0xFF00FF00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        HANDLE handle = LoadImageW(module, u"mixed", IMAGE_ICON, c.size, c.size, 0);
        gdi::Icon icon = Pixels(handle);
        ASSERT_EQ(icon.width, c.size);
        EXPECT_EQ(icon.pixels[icon.pixels.size() / 2], c.colour);
        gdi::DestroyIconHandle(static_cast<HICON>(handle));
    }
}

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint32_t>& argb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, argb.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

TEST(IconImages, PngImagesDecodeWithAlpha)
{
    std::vector<uint32_t> argb(24 * 24);
    for (int i = 0; i < 24 * 24; ++i)
        argb[i] = (i % 3 == 0) ? 0u : 0xFF000000u | static_cast<uint32_t>(i * 2654435761u & 0xFFFFFF);
    std::vector<uint8_t> png = EncodePng(24, 24, argb);
    ASSERT_FALSE(png.empty());
    std::vector<uint8_t> file =
        ResourceFileBuilder()
            .Add(uint16_t{3}, uint16_t{4}, png)
            .Add(uint16_t{14}, uint16_t{1}, restest::MakeGroupDirectory({{24, 24, 32, uint32_t(png.size()), 4}}))
            .Bytes();
    restest::OpenedModule module(file.data(), file.size());
    gdi::Icon icon = Load(module, 1, 24, 24);
    EXPECT_EQ(icon.pixels, argb);

    // Cut anywhere before the closing IEND chunk (12 bytes), the image is refused; a cut inside
    // IEND may still decode, and then to the same pixels.
    for (size_t length = 0; length < png.size(); ++length) {
        restest::ExactCopy cut(png, length);
        gdi::Icon decoded;
        bool decodes = resource::DecodeIconImage(cut.data(), length, &decoded);
        if (length < png.size() - 12) {
            EXPECT_FALSE(decodes) << length;
        } else if (decodes) {
            EXPECT_EQ(decoded.pixels, argb) << length;
        }
    }
}

// Icon resources that are wrong in one way each: LoadImageW returns null with an error set.
TEST(IconImages, BrokenIconResourcesLoadNothing)
{
    std::vector<bool> opaque(16 * 16, false);
    std::vector<uint8_t> image = restest::MakeDibImage(16, 16, 4, std::vector<uint32_t>(256, 0xFF808080), opaque);
    std::vector<uint8_t> truncatedImage(image.begin(), image.begin() + image.size() - 1);
    std::vector<uint8_t> badDepth = image;
    badDepth[14] = 3;  // 3 bits per pixel
    std::vector<uint8_t> hugeWidth = image;
    hugeWidth[4] = 0xFF, hugeWidth[5] = 0xFF, hugeWidth[6] = 0xFF, hugeWidth[7] = 0x7F;
    std::vector<uint8_t> group = restest::MakeGroupDirectory({{16, 16, 4, uint32_t(image.size()), 1}});
    std::vector<uint8_t> hugeCount = group;
    hugeCount[4] = 0xFF, hugeCount[5] = 0xFF;
    std::vector<uint8_t> notAnIconGroup = group;
    notAnIconGroup[2] = 2;  // a cursor group
    std::vector<uint8_t> emptyGroup = restest::MakeGroupDirectory({});
    std::vector<uint8_t> missingImage = restest::MakeGroupDirectory({{16, 16, 4, uint32_t(image.size()), 9}});

    struct Case {
        const char* what;
        std::vector<uint8_t> icon;
        std::vector<uint8_t> group;
    } cases[] = {
        {"image one byte short", truncatedImage, group},
        {"3 bits per pixel", badDepth, group},
        {"width past any sense", hugeWidth, group},
        {"group counts more entries than it holds", image, hugeCount},
        {"cursor group", image, notAnIconGroup},
        {"empty group", image, emptyGroup},
        {"group names a missing image", image, missingImage},
        {"group of three bytes", image, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file =
            ResourceFileBuilder().Add(uint16_t{3}, uint16_t{1}, c.icon).Add(uint16_t{14}, uint16_t{5}, c.group).Bytes();
        restest::ExactCopy exact(file, file.size());
        restest::OpenedModule module(exact.data(), file.size());
        SetLastError(0);
        EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(5), IMAGE_ICON, 16, 16, 0), nullptr);
        EXPECT_NE(GetLastError(), 0u);
    }
}

TEST(LoadImage, RefusesWhatItDoesNotLoad)
{
    HINSTANCE executable = resource::ExecutableModule();
    struct Case {
        const char* what;
        LPCWSTR name;
        UINT type;
        int cx, cy;
        DWORD error;
    } cases[] = {
        {"a bitmap", MAKEINTRESOURCEW(IDI_APP), IMAGE_BITMAP, 16, 16, ERROR_NOT_SUPPORTED},
        {"a cursor", MAKEINTRESOURCEW(IDI_APP), IMAGE_CURSOR, 16, 16, ERROR_NOT_SUPPORTED},
        {"a negative width", MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, -1, 16, ERROR_INVALID_PARAMETER},
        {"an absurd height", MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 16, 1 << 20, ERROR_INVALID_PARAMETER},
        {"no name", nullptr, IMAGE_ICON, 16, 16, ERROR_INVALID_PARAMETER},
        {"a missing icon", MAKEINTRESOURCEW(999), IMAGE_ICON, 16, 16, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a dialog is not an icon", MAKEINTRESOURCEW(IDD_MAIN), IMAGE_ICON, 16, 16, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(LoadImageW(executable, c.name, c.type, c.cx, c.cy, 0), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// The committed icons are exactly what the generator draws.
TEST(IconGenerator, RedrawsTheCommittedIconsByteForByte)
{
    namespace fs = std::filesystem;
    fs::path output = fs::path(PELLTRIX_TEST_OUTPUT_DIR) / "regenerated_icons";
    fs::remove_all(output);
    fs::create_directories(output);
    std::string command = std::string("\"") + MAKE_ICONS_PATH + "\" \"" + output.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::vector<std::string> committed, drawn;
    for (const auto& entry : fs::directory_iterator(PELLTRIX_ICONS_DIR))
        committed.push_back(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(output))
        drawn.push_back(entry.path().filename().string());
    std::sort(committed.begin(), committed.end());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, committed);
    EXPECT_EQ(committed.size(), 2u + IDI_LOADLEVELS);
    for (const std::string& name : committed) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> expected = restest::ReadFileBytes(std::string(PELLTRIX_ICONS_DIR) + "/" + name);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(restest::ReadFileBytes((output / name).string()), expected);
    }
}

}  // namespace
