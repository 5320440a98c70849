// Writes one picture of an .ico file as a PNG with its transparency, for the desktop's icon
// theme:
//   icon_png INPUT.ico SIZE OUTPUT.png
// The image of that size is taken as it is; without one, the closest image is scaled to it.
// The images are decoded by the platform layer's own icon reader, as the program shows them.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "gdi/icon.h"
#include "gdi/png.h"
#include "resource/icon_image.h"

namespace {

uint32_t ReadLittle(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<size_t>(i)];
    return value;
}

struct FileImage {
    resource::IconDirectoryEntry entry;
    uint32_t offset = 0;
};

// The file's directory: ICONDIR (reserved 0, type 1, count), then 16-byte entries whose last
// field is the image's offset in the file.
bool ReadDirectory(const std::vector<uint8_t>& file, std::vector<FileImage>* images)
{
    if (file.size() < 6 || ReadLittle(file, 0, 2) != 0 || ReadLittle(file, 2, 2) != 1)
        return false;
    size_t count = ReadLittle(file, 4, 2);
    if (file.size() < 6 + count * 16)
        return false;
    for (size_t i = 0; i < count; ++i) {
        size_t at = 6 + i * 16;
        FileImage image;
        image.entry.width = file[at] ? file[at] : 256;
        image.entry.height = file[at + 1] ? file[at + 1] : 256;
        image.entry.colourCount = file[at + 2];
        image.entry.bitCount = static_cast<int>(ReadLittle(file, at + 6, 2));
        image.entry.bytes = ReadLittle(file, at + 8, 4);
        image.offset = ReadLittle(file, at + 12, 4);
        if (image.offset > file.size() || image.entry.bytes > file.size() - image.offset)
            return false;
        images->push_back(image);
    }
    return !images->empty();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_png INPUT.ico SIZE OUTPUT.png\n");
        return 2;
    }
    int size = std::atoi(argv[2]);
    std::ifstream input(argv[1], std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    std::vector<FileImage> images;
    if (size <= 0 || !ReadDirectory(file, &images)) {
        std::fprintf(stderr, "icon_png: %s is no icon file, or the size %s is none\n", argv[1], argv[2]);
        return 1;
    }
    std::vector<resource::IconDirectoryEntry> entries;
    for (const FileImage& image : images)
        entries.push_back(image.entry);
    const FileImage& chosen = images[static_cast<size_t>(resource::ChooseIconImage(entries, size, size))];
    gdi::Icon icon;
    if (!resource::DecodeIconImage(file.data() + chosen.offset, chosen.entry.bytes, &icon)) {
        std::fprintf(stderr, "icon_png: the image of %s cannot be read\n", argv[1]);
        return 1;
    }
    if (icon.width != size || icon.height != size)
        icon = gdi::ScaleIcon(icon, size, size);
    if (!gdi::SavePngPixels(icon.pixels.data(), icon.width, icon.height, icon.width, argv[3], true)) {
        std::fprintf(stderr, "icon_png: %s cannot be written\n", argv[3]);
        return 1;
    }
    return 0;
}
