// Icon resources: the group directory (RT_GROUP_ICON), the choice of one image for a size,
// and the decoding of one image (RT_ICON: a DIB with its AND mask, or a PNG) into pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../gdi/icon.h"
#include "../include/w32/base.h"

namespace resource {

// One image of a group as its directory describes it.
struct IconDirectoryEntry {
    int width = 0;   // a 0 in the directory means 256
    int height = 0;
    int colourCount = 0;
    int bitCount = 0;
    DWORD bytes = 0;
    WORD id = 0;     // the RT_ICON resource that holds the image
};

// Reads a group directory (GRPICONDIR and its 14-byte entries). False when the bytes are
// too few for the count they announce, or the directory is not an icon group.
bool ParseIconDirectory(const uint8_t* data, size_t size, std::vector<IconDirectoryEntry>* out);

// The index of the image to use for width x height: the closest size, then the most colours,
// then the first. -1 for an empty directory.
int ChooseIconImage(const std::vector<IconDirectoryEntry>& entries, int width, int height);

// Decodes one image: a DIB of 1, 4, 8, 24 or 32 bits per pixel with its AND mask, or a PNG.
// False, with `out` untouched, for data that is truncated, of an unknown kind or too large.
bool DecodeIconImage(const uint8_t* data, size_t size, gdi::Icon* out);

}  // namespace resource
