// Draws Pelltrix's icons and writes them as standard .ico files into a folder:
//   make_icons OUTPUT_FOLDER
// Every picture uses the 16-colour palette and is written as a 4-bit DIB with its AND mask,
// so the output is the same, byte for byte, on every run and every machine.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The standard 16-colour palette, as 0xRRGGBB.
enum Colour {
    Black, Maroon, Green, Olive, Navy, Purple, Teal, Silver,
    Gray, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White,
    Transparent = -1
};
const uint32_t kPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A picture of palette indices; Transparent where the AND mask lets the background through.
struct Picture {
    int width;
    int height;
    std::vector<int> pixels;

    Picture(int w, int h, int fill = Transparent) : width(w), height(h), pixels(w * h, fill) {}

    void Set(int x, int y, int colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[y * width + x] = colour;
    }
    int At(int x, int y) const { return pixels[y * width + x]; }

    // Inclusive corners, as one draws on a pixel grid.
    void Fill(int left, int top, int right, int bottom, int colour)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                Set(x, y, colour);
    }
    void Frame(int left, int top, int right, int bottom, int colour)
    {
        Line(left, top, right, top, colour);
        Line(left, bottom, right, bottom, colour);
        Line(left, top, left, bottom, colour);
        Line(right, top, right, bottom, colour);
    }
    // Both end points included.
    void Line(int x0, int y0, int x1, int y1, int colour)
    {
        int dx = x1 > x0 ? x1 - x0 : x0 - x1;
        int dy = y1 > y0 ? y0 - y1 : y1 - y0;
        int stepX = x0 < x1 ? 1 : -1;
        int stepY = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            Set(x0, y0, colour);
            if (x0 == x1 && y0 == y1)
                break;
            int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += stepX;
            }
            if (twice <= dx) {
                error += dx;
                y0 += stepY;
            }
        }
    }
};

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void PutDword(std::vector<uint8_t>& out, uint32_t value)
{
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

// One image of an icon: BITMAPINFOHEADER (height doubled for the mask), the palette, the
// 4-bit colour rows and the 1-bit AND mask rows, both bottom-up and padded to 32 bits.
std::vector<uint8_t> EncodeImage(const Picture& picture)
{
    std::vector<uint8_t> out;
    int colourStride = ((picture.width * 4 + 31) / 32) * 4;
    int maskStride = ((picture.width + 31) / 32) * 4;
    PutDword(out, 40);                       // biSize
    PutDword(out, picture.width);            // biWidth
    PutDword(out, picture.height * 2);       // biHeight: colour rows and mask rows
    PutWord(out, 1);                         // biPlanes
    PutWord(out, 4);                         // biBitCount
    PutDword(out, 0);                        // biCompression: BI_RGB
    PutDword(out, (colourStride + maskStride) * picture.height);  // biSizeImage
    PutDword(out, 0);                        // biXPelsPerMeter
    PutDword(out, 0);                        // biYPelsPerMeter
    PutDword(out, 0);                        // biClrUsed: all 16
    PutDword(out, 0);                        // biClrImportant
    for (uint32_t rgb : kPalette) {          // RGBQUAD: blue, green, red, reserved
        out.push_back(rgb & 0xFF);
        out.push_back((rgb >> 8) & 0xFF);
        out.push_back((rgb >> 16) & 0xFF);
        out.push_back(0);
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourStride, 0);
        for (int x = 0; x < picture.width; ++x) {
            int colour = picture.At(x, y);
            uint8_t index = static_cast<uint8_t>(colour == Transparent ? int(Black) : colour);
            row[x / 2] |= x % 2 == 0 ? index << 4 : index;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y) == Transparent)
                row[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// ICONDIR, one ICONDIRENTRY per image, then the images in the same order.
std::vector<uint8_t> EncodeIcon(const std::vector<Picture>& pictures)
{
    std::vector<std::vector<uint8_t>> images;
    for (const Picture& picture : pictures)
        images.push_back(EncodeImage(picture));

    std::vector<uint8_t> out;
    PutWord(out, 0);  // reserved
    PutWord(out, 1);  // type: icon
    PutWord(out, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<uint8_t>(pictures[i].width));
        out.push_back(static_cast<uint8_t>(pictures[i].height));
        out.push_back(16);  // colours in the palette
        out.push_back(0);   // reserved
        PutWord(out, 1);    // planes
        PutWord(out, 4);    // bits per pixel
        PutDword(out, static_cast<uint32_t>(images[i].size()));
        PutDword(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

// Tray icon of load level 0..11: a dark-green square with a grid of black dots, filled with
// bright green from the bottom; level 0 is empty and level 11 entirely filled.
Picture DrawLoadLevel(int level)
{
    const int size = 16;
    const int levels = 12;
    Picture picture(size, size, Green);
    int filledRows = (level * size * 2 + (levels - 1)) / (2 * (levels - 1));  // rounded
    for (int y = 1; y < size; y += 3)
        for (int x = 1; x < size; x += 3)
            picture.Set(x, y, Black);
    picture.Fill(0, size - filledRows, size - 1, size - 1, Lime);
    return picture;
}

// Default task icon: a white window with a blue title bar and a black frame.
Picture DrawTaskDefault()
{
    Picture picture(16, 16);
    picture.Frame(0, 1, 15, 14, Black);
    picture.Fill(1, 2, 14, 4, Navy);
    picture.Fill(1, 5, 14, 13, White);
    picture.Fill(12, 3, 13, 3, White);  // a close box in the title bar
    return picture;
}

// Application icon, 32 x 32: a clipboard holding a bar chart, with a pen lying across it.
Picture DrawApp32()
{
    Picture picture(32, 32);
    // The board, the paper and the clip at the top.
    picture.Fill(3, 4, 25, 30, Olive);
    picture.Frame(3, 4, 25, 30, Black);
    picture.Fill(6, 8, 22, 27, White);
    picture.Frame(6, 8, 22, 27, Gray);
    picture.Fill(10, 1, 18, 6, Silver);
    picture.Frame(10, 1, 18, 6, Black);
    picture.Fill(13, 3, 15, 3, Black);
    // The chart: axes and three bars.
    picture.Line(9, 11, 9, 24, Black);
    picture.Line(9, 24, 20, 24, Black);
    picture.Fill(11, 18, 12, 23, Red);
    picture.Fill(14, 14, 15, 23, Blue);
    picture.Fill(17, 11, 18, 23, Green);
    // The pen, from its cap at the upper right down to its tip at the lower left.
    for (int offset = 0; offset < 3; ++offset)
        picture.Line(30 + offset - 1, 12, 21 + offset - 1, 26, offset == 1 ? Blue : Navy);
    picture.Line(29, 11, 31, 11, Navy);
    picture.Line(20, 27, 21, 27, Yellow);
    picture.Set(19, 28, Black);
    return picture;
}

// Application icon, 16 x 16: the same clipboard, chart and pen with fewer pixels.
Picture DrawApp16()
{
    Picture picture(16, 16);
    picture.Fill(1, 2, 12, 15, Olive);
    picture.Frame(1, 2, 12, 15, Black);
    picture.Fill(3, 4, 10, 13, White);
    picture.Fill(4, 0, 9, 2, Silver);
    picture.Frame(4, 0, 9, 2, Black);
    picture.Fill(4, 10, 4, 12, Red);
    picture.Fill(6, 8, 6, 12, Blue);
    picture.Fill(8, 6, 8, 12, Green);
    picture.Line(15, 6, 11, 13, Blue);
    picture.Line(14, 6, 10, 13, Navy);
    picture.Set(10, 14, Black);
    return picture;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    bool ok = WriteFile(folder + "/app.ico", EncodeIcon({DrawApp32(), DrawApp16()}));
    ok = WriteFile(folder + "/taskdefault.ico", EncodeIcon({DrawTaskDefault()})) && ok;
    for (int level = 0; level < 12; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "/load%02d.ico", level);
        ok = WriteFile(folder + name, EncodeIcon({DrawLoadLevel(level)})) && ok;
    }
    return ok ? 0 : 1;
}
