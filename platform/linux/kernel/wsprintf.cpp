// wsprintfW: the Win32 formatter for UTF-16 text: %d %i %u %x %X %c %s %%, the flags '-', '0'
// and '#', a width and a precision, and the size prefixes h, l (32 bits, as LONG), ll and I64.
// %s and %c take UTF-16 (%hs and %hc narrow UTF-8); at most 1024 characters are stored,
// terminator included. Not reproduced: %p, %S and the '*' width.
#include <cstdarg>
#include <string_view>

#include "../common/text.h"
#include "../include/w32/crt.h"

namespace {

constexpr size_t kMaxCharacters = 1024;  // including the terminator

enum class ArgumentSize { Default, Short, Long, LongLong };

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    bool alternate = false;  // '#': 0x before hexadecimal
    int width = 0;
    int precision = -1;      // -1: none
    ArgumentSize size = ArgumentSize::Default;
    bool narrow = false;     // 'h' with %s or %c
};

// Appends to the caller's buffer, stopping quietly at the limit.
struct Output {
    WCHAR* buffer;
    size_t count = 0;

    void Put(WCHAR c)
    {
        if (count < kMaxCharacters - 1)
            buffer[count++] = c;
    }
    void Repeat(WCHAR c, int times)
    {
        for (int i = 0; i < times; ++i)
            Put(c);
    }
    void Put(std::u16string_view text)
    {
        for (WCHAR c : text)
            Put(c);
    }
};

// Writes `body` in a field of the conversion's width: `prefix` (sign or 0x) first, then zero
// padding when asked for and the text is right-aligned, then the body.
void PutField(Output& out, const Conversion& conversion, std::u16string_view prefix, std::u16string_view body,
              bool numeric)
{
    const int length = static_cast<int>(prefix.size() + body.size());
    const int padding = conversion.width > length ? conversion.width - length : 0;
    if (conversion.leftAlign) {
        out.Put(prefix);
        out.Put(body);
        out.Repeat(u' ', padding);
    } else if (conversion.zeroPad && numeric) {
        out.Put(prefix);
        out.Repeat(u'0', padding);
        out.Put(body);
    } else {
        out.Repeat(u' ', padding);
        out.Put(prefix);
        out.Put(body);
    }
}

void PutNumber(Output& out, const Conversion& conversion, char type, va_list& arguments)
{
    const bool isSigned = type == 'd' || type == 'i';
    unsigned long long magnitude;
    bool negative = false;
    switch (conversion.size) {
    case ArgumentSize::LongLong:
        magnitude = va_arg(arguments, unsigned long long);
        break;
    case ArgumentSize::Short:
        magnitude = static_cast<unsigned short>(va_arg(arguments, int));
        if (isSigned)
            magnitude = static_cast<unsigned long long>(static_cast<long long>(static_cast<short>(magnitude)));
        break;
    default:  // int and LONG are both 32 bits
        magnitude = static_cast<unsigned int>(va_arg(arguments, int));
        if (isSigned)
            magnitude = static_cast<unsigned long long>(static_cast<long long>(static_cast<int>(magnitude)));
        break;
    }
    if (isSigned && static_cast<long long>(magnitude) < 0) {
        negative = true;
        magnitude = 0 - magnitude;
    }

    const unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
    const char* digits = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char16_t text[32];
    int length = 0;
    for (unsigned long long rest = magnitude; rest != 0; rest /= base)
        text[length++] = static_cast<char16_t>(digits[rest % base]);
    // A precision is the least number of digits; without one, zero still shows one digit.
    const int minimumDigits = conversion.precision >= 0 ? conversion.precision : 1;
    std::u16string body;
    for (int i = length; i < minimumDigits; ++i)
        body += u'0';
    for (int i = length - 1; i >= 0; --i)
        body += text[i];

    std::u16string_view prefix;
    if (negative)
        prefix = u"-";
    else if (conversion.alternate && base == 16 && magnitude != 0)
        prefix = type == 'X' ? u"0X" : u"0x";
    PutField(out, conversion, prefix, body, conversion.precision < 0);
}

void PutText(Output& out, const Conversion& conversion, char type, va_list& arguments)
{
    std::u16string text;
    if (type == 'c') {
        const int value = va_arg(arguments, int);
        text = conversion.narrow ? common::ToUtf16(std::string(1, static_cast<char>(value)))
                                 : std::u16string(1, static_cast<char16_t>(value));
    } else if (conversion.narrow) {
        const char* narrow = va_arg(arguments, const char*);
        text = narrow ? common::ToUtf16(narrow) : u"(null)";
    } else {
        const WCHAR* wide = va_arg(arguments, const WCHAR*);
        text = wide ? std::u16string(common::View(wide)) : u"(null)";
    }
    if (type == 's' && conversion.precision >= 0 && text.size() > static_cast<size_t>(conversion.precision))
        text.resize(static_cast<size_t>(conversion.precision));
    PutField(out, conversion, u"", text, false);
}

int ReadDecimal(const WCHAR*& cursor)
{
    int value = 0;
    while (*cursor >= u'0' && *cursor <= u'9') {
        if (value < 100000)  // wider than any buffer: stop growing
            value = value * 10 + (*cursor - u'0');
        ++cursor;
    }
    return value;
}

}  // namespace

extern "C" int wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    if (!buffer)
        return 0;
    Output out{buffer};
    va_list arguments;
    va_start(arguments, format);
    for (const WCHAR* cursor = format; cursor && *cursor;) {
        if (*cursor != u'%') {
            out.Put(*cursor++);
            continue;
        }
        ++cursor;
        Conversion conversion;
        for (;; ++cursor) {
            if (*cursor == u'-')
                conversion.leftAlign = true;
            else if (*cursor == u'0')
                conversion.zeroPad = true;
            else if (*cursor == u'#')
                conversion.alternate = true;
            else
                break;
        }
        conversion.width = ReadDecimal(cursor);
        if (*cursor == u'.') {
            ++cursor;
            conversion.precision = ReadDecimal(cursor);
        }
        if (cursor[0] == u'I' && cursor[1] == u'6' && cursor[2] == u'4') {
            conversion.size = ArgumentSize::LongLong;
            cursor += 3;
        } else if (cursor[0] == u'l' && cursor[1] == u'l') {
            conversion.size = ArgumentSize::LongLong;
            cursor += 2;
        } else if (*cursor == u'l' || *cursor == u'w') {
            conversion.size = ArgumentSize::Long;
            ++cursor;
        } else if (*cursor == u'h') {
            conversion.size = ArgumentSize::Short;
            conversion.narrow = true;
            ++cursor;
        }
        const WCHAR type = *cursor;
        if (!type)
            break;
        ++cursor;
        switch (type) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
            PutNumber(out, conversion, static_cast<char>(type), arguments);
            break;
        case u'c':
        case u's':
            PutText(out, conversion, static_cast<char>(type), arguments);
            break;
        default:  // '%%' and anything unknown: the character itself
            out.Put(type);
            break;
        }
    }
    va_end(arguments);
    buffer[out.count] = 0;
    return static_cast<int>(out.count);
}
