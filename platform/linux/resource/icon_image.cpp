// Icon group directories, the choice of an image and the decoding of DIB and PNG images.
// Every read is checked against the resource's size; sizes past kLargestSide are refused so
// arithmetic on strides and row counts never overflows.
#include "icon_image.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace resource {

namespace {

constexpr size_t kDirectoryHeader = 6;
constexpr size_t kDirectoryEntry = 14;
constexpr int kLargestSide = 1024;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

WORD ReadWord(const uint8_t* bytes)
{
    return static_cast<WORD>(bytes[0] | bytes[1] << 8);
}

DWORD ReadDword(const uint8_t* bytes)
{
    return ReadWord(bytes) | static_cast<DWORD>(ReadWord(bytes + 2)) << 16;
}

// Bits per pixel an entry stands for, from its bit count or else its palette size.
int EffectiveBitCount(const IconDirectoryEntry& entry)
{
    if (entry.bitCount != 0)
        return entry.bitCount;
    if (entry.colourCount == 2)
        return 1;
    if (entry.colourCount == 16)
        return 4;
    return 8;
}

bool DecodePng(const uint8_t* data, size_t size, gdi::Icon* out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    if (image.width == 0 || image.height == 0 || image.width > kLargestSide || image.height > kLargestSide) {
        png_image_free(&image);
        return false;
    }
    // BGRA bytes in memory are 0xAARRGGBB words on this little-endian host.
    image.format = PNG_FORMAT_BGRA;
    gdi::Icon icon;
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    icon.pixels.resize(static_cast<size_t>(icon.width) * icon.height);
    if (!png_image_finish_read(&image, nullptr, icon.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *out = std::move(icon);
    return true;
}

// A DIB as icons hold it: BITMAPINFOHEADER with the height of both images, the palette, the
// colour rows and the AND-mask rows, each bottom-up and padded to 32 bits.
bool DecodeDib(const uint8_t* data, size_t size, gdi::Icon* out)
{
    if (size < 40)
        return false;
    DWORD headerSize = ReadDword(data);
    int32_t width = static_cast<int32_t>(ReadDword(data + 4));
    int32_t doubledHeight = static_cast<int32_t>(ReadDword(data + 8));
    WORD planes = ReadWord(data + 12);
    WORD bitCount = ReadWord(data + 14);
    DWORD compression = ReadDword(data + 16);
    DWORD coloursUsed = ReadDword(data + 32);
    if (headerSize < 40 || headerSize > size || planes != 1 || compression != 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    // Top-down DIBs (negative heights) do not occur in icons.
    if (width <= 0 || width > kLargestSide || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kLargestSide)
        return false;
    int height = doubledHeight / 2;

    size_t paletteEntries = 0;
    if (bitCount <= 8) {
        size_t most = size_t{1} << bitCount;
        paletteEntries = coloursUsed == 0 ? most : coloursUsed;
        if (paletteEntries > most)
            return false;
    }
    size_t colourStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t paletteOffset = headerSize;
    size_t colourOffset = paletteOffset + paletteEntries * 4;
    size_t maskOffset = colourOffset + colourStride * height;
    size_t end = maskOffset + maskStride * height;
    bool hasMask = end <= size;
    // Only a 32-bit image may go without its mask: its alpha says the same.
    if (!hasMask && !(bitCount == 32 && maskOffset <= size))
        return false;

    gdi::Icon icon;
    icon.width = width;
    icon.height = height;
    icon.pixels.resize(static_cast<size_t>(width) * height);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        const uint8_t* colours = data + colourOffset + colourStride * (height - 1 - row);
        uint32_t* pixels = &icon.pixels[static_cast<size_t>(row) * width];
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bitCount <= 8) {
                size_t bitOffset = static_cast<size_t>(x) * bitCount;
                unsigned shift = 8 - bitCount - bitOffset % 8;
                unsigned index = (colours[bitOffset / 8] >> shift) & ((1u << bitCount) - 1);
                if (index < paletteEntries) {
                    const uint8_t* quad = data + paletteOffset + index * 4;
                    argb = 0xFF000000u | quad[2] << 16 | quad[1] << 8 | quad[0];
                } else {
                    argb = 0xFF000000u;  // an index past the palette reads as black
                }
            } else if (bitCount == 24) {
                const uint8_t* bgr = colours + x * 3;
                argb = 0xFF000000u | bgr[2] << 16 | bgr[1] << 8 | bgr[0];
            } else {
                const uint8_t* bgra = colours + x * 4;
                argb = static_cast<uint32_t>(bgra[3]) << 24 | bgra[2] << 16 | bgra[1] << 8 | bgra[0];
                anyAlpha = anyAlpha || bgra[3] != 0;
            }
            pixels[x] = argb;
        }
    }
    // A 32-bit image whose alpha is all zero predates alpha: it is opaque but for its mask.
    if (bitCount == 32 && !anyAlpha) {
        for (uint32_t& pixel : icon.pixels)
            pixel |= 0xFF000000u;
    }
    bool maskDecides = hasMask && (bitCount < 32 || !anyAlpha);
    if (maskDecides) {
        for (int row = 0; row < height; ++row) {
            const uint8_t* mask = data + maskOffset + maskStride * (height - 1 - row);
            uint32_t* pixels = &icon.pixels[static_cast<size_t>(row) * width];
            for (int x = 0; x < width; ++x)
                if (mask[x / 8] & (0x80 >> (x % 8)))
                    pixels[x] = 0;  // the background shows through
        }
    }
    *out = std::move(icon);
    return true;
}

}  // namespace

bool ParseIconDirectory(const uint8_t* data, size_t size, std::vector<IconDirectoryEntry>* out)
{
    if (data == nullptr || size < kDirectoryHeader)
        return false;
    WORD reserved = ReadWord(data);
    WORD type = ReadWord(data + 2);
    WORD count = ReadWord(data + 4);
    if (reserved != 0 || type != 1)
        return false;
    if (count > (size - kDirectoryHeader) / kDirectoryEntry)
        return false;
    std::vector<IconDirectoryEntry> entries;
    entries.reserve(count);
    for (WORD index = 0; index < count; ++index) {
        const uint8_t* record = data + kDirectoryHeader + index * kDirectoryEntry;
        IconDirectoryEntry entry;
        entry.width = record[0] == 0 ? 256 : record[0];
        entry.height = record[1] == 0 ? 256 : record[1];
        entry.colourCount = record[2];
        entry.bitCount = ReadWord(record + 6);
        entry.bytes = ReadDword(record + 8);
        entry.id = ReadWord(record + 12);
        entries.push_back(entry);
    }
    *out = std::move(entries);
    return true;
}

int ChooseIconImage(const std::vector<IconDirectoryEntry>& entries, int width, int height)
{
    int best = -1;
    long bestDistance = 0;
    int bestBits = 0;
    for (size_t index = 0; index < entries.size(); ++index) {
        const IconDirectoryEntry& entry = entries[index];
        long distance = std::labs(static_cast<long>(entry.width) - width) +
                        std::labs(static_cast<long>(entry.height) - height);
        int bits = EffectiveBitCount(entry);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = static_cast<int>(index);
            bestDistance = distance;
            bestBits = bits;
        }
    }
    return best;
}

bool DecodeIconImage(const uint8_t* data, size_t size, gdi::Icon* out)
{
    if (data == nullptr)
        return false;
    if (size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0)
        return DecodePng(data, size, out);
    return DecodeDib(data, size, out);
}

}  // namespace resource
