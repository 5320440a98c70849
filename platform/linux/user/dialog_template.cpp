// Parser of binary dialog templates, classic and extended, as windres and rc write them.
// Every read is checked against the size given; offsets for the DWORD alignment of items are
// counted from the template's first byte, whatever the address of that byte.
#include "dialog_template.h"

#include <algorithm>

namespace user {

namespace {

constexpr DWORD kSetFont = 0x40;  // DS_SETFONT
constexpr WORD kOrdinalMark = 0xFFFF;
constexpr WORD kExtendedSignature = 0xFFFF;
constexpr size_t kClassicItemHeader = 18;
constexpr size_t kExtendedItemHeader = 24;

// Little-endian reads over a bounded byte range; the first read past the end makes every
// later one fail too, so a parse can check once at the end of a step.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    bool Ok() const { return ok_; }
    size_t Offset() const { return offset_; }
    size_t Remaining() const { return ok_ ? size_ - offset_ : 0; }

    bool Has(size_t count) const { return ok_ && count <= size_ - offset_; }

    uint8_t Byte()
    {
        if (!Has(1))
            return Fail();
        return bytes_[offset_++];
    }
    WORD Word()
    {
        if (!Has(2))
            return Fail();
        WORD value = static_cast<WORD>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        offset_ += 2;
        return value;
    }
    DWORD Dword()
    {
        DWORD low = Word();
        DWORD high = Word();
        return low | high << 16;
    }
    short Short() { return static_cast<short>(Word()); }

    // A zero-terminated UTF-16 string; fails when no terminator comes before the end.
    std::u16string String()
    {
        std::u16string text;
        for (;;) {
            WORD unit = Word();
            if (!ok_ || unit == 0)
                return text;
            text.push_back(static_cast<char16_t>(unit));
        }
    }

    // A name field: 0x0000 (none), 0xFFFF and an ordinal, or a zero-terminated string.
    // Returns true when the field held an ordinal.
    bool NameOrOrdinal(std::u16string* name, WORD* ordinal)
    {
        if (!Has(2)) {
            Fail();
            return false;
        }
        WORD first = static_cast<WORD>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        if (first == kOrdinalMark) {
            offset_ += 2;
            *ordinal = Word();
            return ok_;
        }
        *name = String();
        return false;
    }

    void Bytes(size_t count, std::vector<uint8_t>* out)
    {
        if (!Has(count)) {
            Fail();
            return;
        }
        out->assign(bytes_ + offset_, bytes_ + offset_ + count);
        offset_ += count;
    }

    // Moves to the next multiple of four from the template's start.
    void AlignToDword()
    {
        size_t padding = (4 - offset_ % 4) % 4;
        if (padding == 0)
            return;
        if (!Has(padding)) {
            Fail();
            return;
        }
        offset_ += padding;
    }

private:
    uint8_t Fail()
    {
        ok_ = false;
        return 0;
    }

    const uint8_t* bytes_;
    size_t size_;
    size_t offset_ = 0;
    bool ok_ = true;
};

bool IsExtended(const uint8_t* bytes, size_t size)
{
    Reader probe(bytes, size);
    WORD version = probe.Word();
    WORD signature = probe.Word();
    return probe.Ok() && version == 1 && signature == kExtendedSignature;
}

void ReadItem(Reader& reader, bool extended, DialogItemTemplate* item)
{
    reader.AlignToDword();
    if (extended) {
        item->helpId = reader.Dword();
        item->exStyle = reader.Dword();
        item->style = reader.Dword();
    } else {
        item->style = reader.Dword();
        item->exStyle = reader.Dword();
    }
    item->x = reader.Short();
    item->y = reader.Short();
    item->cx = reader.Short();
    item->cy = reader.Short();
    item->id = extended ? reader.Dword() : reader.Word();

    if (reader.NameOrOrdinal(&item->className, &item->classOrdinal))
        item->className = StandardClassName(item->classOrdinal);
    item->titleIsOrdinal = reader.NameOrOrdinal(&item->title, &item->titleOrdinal);

    // The count of creation bytes that follow the count itself.
    WORD creationBytes = reader.Word();
    if (creationBytes > 0)
        reader.Bytes(creationBytes, &item->creationData);
}

}  // namespace

std::u16string StandardClassName(WORD ordinal)
{
    switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return u"";
    }
}

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out)
{
    if (data == nullptr || out == nullptr)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    Reader reader(bytes, size);
    DialogTemplate result;
    result.extended = IsExtended(bytes, size);

    WORD itemCount = 0;
    if (result.extended) {
        reader.Dword();  // version and signature
        result.helpId = reader.Dword();
        result.exStyle = reader.Dword();
        result.style = reader.Dword();
    } else {
        result.style = reader.Dword();
        result.exStyle = reader.Dword();
    }
    itemCount = reader.Word();
    result.x = reader.Short();
    result.y = reader.Short();
    result.cx = reader.Short();
    result.cy = reader.Short();

    reader.NameOrOrdinal(&result.menuName, &result.menuOrdinal);
    reader.NameOrOrdinal(&result.className, &result.classOrdinal);
    result.title = reader.String();

    if (result.style & kSetFont) {
        result.hasFont = true;
        result.pointSize = reader.Word();
        if (result.extended) {
            result.weight = reader.Word();
            result.italic = reader.Byte() != 0;
            result.charset = reader.Byte();
        }
        result.faceName = reader.String();
    }
    if (!reader.Ok())
        return false;

    // Never trust the count for the allocation: each item needs at least its fixed header.
    size_t smallestItem = result.extended ? kExtendedItemHeader : kClassicItemHeader;
    result.items.reserve(std::min<size_t>(itemCount, reader.Remaining() / smallestItem));
    for (WORD index = 0; index < itemCount; ++index) {
        DialogItemTemplate item;
        ReadItem(reader, result.extended, &item);
        if (!reader.Ok())
            return false;
        result.items.push_back(std::move(item));
    }
    *out = std::move(result);
    return true;
}

}  // namespace user
