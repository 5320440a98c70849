// Helpers for the resource and dialog template tests: reading the compiled resource file,
// and writing small binary resource files, templates and icon images of a test's own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/linux/resource/module.h"

namespace restest {

// The bytes of a file; empty when it cannot be read.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// Little-endian record writing, as every binary resource format here is.
struct ByteWriter {
    std::vector<uint8_t> bytes;

    ByteWriter& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    ByteWriter& Word(uint16_t value)
    {
        bytes.push_back(value & 0xFF);
        bytes.push_back(value >> 8);
        return *this;
    }
    ByteWriter& Dword(uint32_t value)
    {
        Word(value & 0xFFFF);
        return Word(value >> 16);
    }
    // A zero-terminated UTF-16 string.
    ByteWriter& String(const std::u16string& text)
    {
        for (char16_t unit : text)
            Word(unit);
        return Word(0);
    }
    ByteWriter& Ordinal(uint16_t value) { return Word(0xFFFF).Word(value); }
    ByteWriter& Raw(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteWriter& AlignToDword()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
};

// A resource type or name: an ordinal or a string.
using ResourceKey = std::variant<uint16_t, std::u16string>;

inline void WriteKey(ByteWriter& out, const ResourceKey& key)
{
    if (std::holds_alternative<uint16_t>(key))
        out.Ordinal(std::get<uint16_t>(key));
    else
        out.String(std::get<std::u16string>(key));
}

// One entry of a binary resource file: the header with its sizes, then the data, padded.
inline void WriteResourceEntry(ByteWriter& out, const ResourceKey& type, const ResourceKey& name,
                               const std::vector<uint8_t>& data)
{
    ByteWriter header;
    WriteKey(header, type);
    WriteKey(header, name);
    header.AlignToDword();
    header.Dword(0).Word(0x1030).Word(0x0409).Dword(0).Dword(0);
    out.Dword(static_cast<uint32_t>(data.size()));
    out.Dword(static_cast<uint32_t>(8 + header.bytes.size()));
    out.Raw(header.bytes);
    out.Raw(data);
    out.AlignToDword();
}

// A whole resource file: the empty entry that marks the format, then the given entries.
struct ResourceFileBuilder {
    ByteWriter out;

    ResourceFileBuilder() { WriteResourceEntry(out, uint16_t{0}, uint16_t{0}, {}); }
    ResourceFileBuilder& Add(const ResourceKey& type, const ResourceKey& name, const std::vector<uint8_t>& data)
    {
        WriteResourceEntry(out, type, name, data);
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return out.bytes; }
};

// A module over bytes of the test's own, closed again before those bytes go away.
struct OpenedModule {
    HINSTANCE handle;

    OpenedModule(const uint8_t* data, size_t size) : handle(resource::OpenModule(data, size)) {}
    ~OpenedModule()
    {
        if (handle)
            resource::CloseModule(handle);
    }
    OpenedModule(const OpenedModule&) = delete;
    OpenedModule& operator=(const OpenedModule&) = delete;
    operator HINSTANCE() const { return handle; }
};

// A copy of `bytes` in a heap block of exactly `length` bytes, so that the sanitizer sees any
// read past it.
struct ExactCopy {
    std::unique_ptr<uint8_t[]> block;
    size_t length;

    ExactCopy(const std::vector<uint8_t>& bytes, size_t length_) : block(new uint8_t[length_ ? length_ : 1]), length(length_)
    {
        for (size_t i = 0; i < length; ++i)
            block[i] = bytes[i];
    }
    const uint8_t* data() const { return block.get(); }
};

// An icon image as a DIB of `bitCount` bits per pixel: `argb` gives each pixel (top row
// first) and `transparent` each AND-mask bit. Palette images take their palette from the
// distinct colours in order of appearance.
inline std::vector<uint8_t> MakeDibImage(int width, int height, int bitCount, const std::vector<uint32_t>& argb,
                                         const std::vector<bool>& transparent, bool withMask = true)
{
    std::vector<uint32_t> palette;
    auto indexOf = [&](uint32_t colour) {
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i] == (colour & 0xFFFFFF))
                return static_cast<unsigned>(i);
        palette.push_back(colour & 0xFFFFFF);
        return static_cast<unsigned>(palette.size() - 1);
    };
    if (bitCount <= 8)
        for (uint32_t colour : argb)
            indexOf(colour);

    int colourStride = ((width * bitCount + 31) / 32) * 4;
    int maskStride = ((width + 31) / 32) * 4;
    ByteWriter out;
    out.Dword(40).Dword(width).Dword(height * 2).Word(1).Word(bitCount).Dword(0);
    out.Dword((colourStride + maskStride) * height).Dword(0).Dword(0);
    out.Dword(bitCount <= 8 ? static_cast<uint32_t>(palette.size()) : 0).Dword(0);
    for (uint32_t colour : palette)
        out.Byte(colour & 0xFF).Byte((colour >> 8) & 0xFF).Byte((colour >> 16) & 0xFF).Byte(0);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourStride, 0);
        for (int x = 0; x < width; ++x) {
            uint32_t colour = argb[y * width + x];
            if (bitCount <= 8) {
                unsigned index = indexOf(colour);
                int bit = x * bitCount;
                row[bit / 8] |= static_cast<uint8_t>(index << (8 - bitCount - bit % 8));
            } else {
                int bytesPer = bitCount / 8;
                row[x * bytesPer] = colour & 0xFF;
                row[x * bytesPer + 1] = (colour >> 8) & 0xFF;
                row[x * bytesPer + 2] = (colour >> 16) & 0xFF;
                if (bitCount == 32)
                    row[x * bytesPer + 3] = colour >> 24;
            }
        }
        out.Raw(row);
    }
    if (withMask) {
        for (int y = height - 1; y >= 0; --y) {
            std::vector<uint8_t> row(maskStride, 0);
            for (int x = 0; x < width; ++x)
                if (transparent[y * width + x])
                    row[x / 8] |= 0x80 >> (x % 8);
            out.Raw(row);
        }
    }
    return out.bytes;
}

// A group directory (RT_GROUP_ICON) over images already stored as RT_ICON resources.
struct GroupEntry {
    int width;
    int height;
    int bitCount;
    uint32_t bytes;
    uint16_t id;
};

inline std::vector<uint8_t> MakeGroupDirectory(const std::vector<GroupEntry>& entries)
{
    ByteWriter out;
    out.Word(0).Word(1).Word(static_cast<uint16_t>(entries.size()));
    for (const GroupEntry& entry : entries) {
        out.Byte(entry.width >= 256 ? 0 : entry.width).Byte(entry.height >= 256 ? 0 : entry.height);
        out.Byte(entry.bitCount <= 4 ? 1 << entry.bitCount : 0).Byte(0);
        out.Word(1).Word(entry.bitCount).Dword(entry.bytes).Word(entry.id);
    }
    return out.bytes;
}

}  // namespace restest
