// The C string routines for UTF-16 text, and the per-thread last error.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "include/w32/crt.h"
#include "kernel_test_support.h"

namespace {

std::u16string Format(const char16_t* format, auto... arguments)
{
    WCHAR buffer[1100];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    const int written = wsprintfW(buffer, format, arguments...);
    std::u16string result(buffer);
    EXPECT_EQ(written, static_cast<int>(result.size())) << "the result counts the characters stored";
    return result;
}

}  // namespace

TEST(KernelCrt, WsprintfFormatsLikeWin32)
{
    struct Case {
        std::u16string got;
        std::u16string expected;
    };
    const Case cases[] = {
        {Format(u"plain text"), u"plain text"},
        {Format(u"%d", 0), u"0"},
        {Format(u"%d", -2), u"-2"},
        {Format(u"%i|%d", 2147483647, -2147483647 - 1), u"2147483647|-2147483648"},
        {Format(u"%u", -1), u"4294967295"},
        {Format(u"%x %X", 0xBEEFu, 0xBEEFu), u"beef BEEF"},
        {Format(u"%#x %#X %#x", 255u, 255u, 0u), u"0xff 0XFF 0"},
        {Format(u"%5d|%-5d|%05d", 42, 42, 42), u"   42|42   |00042"},
        {Format(u"%05d|%-05d", -42, -42), u"-0042|-42  "},
        {Format(u"%08X", 0xABCu), u"00000ABC"},
        {Format(u"%.3d|%5.3d", 7, 7), u"007|  007"},
        {Format(u"%hd|%hu", 70000, 70000), u"4464|4464"},
        {Format(u"%hd", 0xFFFF), u"-1"},
        {Format(u"%ld|%lu|%lx", -5, 0xFFFFFFFFu, 0xFFFFFFFFu), u"-5|4294967295|ffffffff"},
        {Format(u"%I64d|%I64u", -1234567890123ll, 18446744073709551615ull), u"-1234567890123|18446744073709551615"},
        {Format(u"%lld|%I64x", 9000000000ll, 0x123456789ABull), u"9000000000|123456789ab"},
        {Format(u"%c%c%c", u'a', u'\u00e9', u'\u65e5'), u"a\u00e9\u65e5"},
        {Format(u"%s!", u"UTF-16 \u65e5\u672c"), u"UTF-16 \u65e5\u672c!"},
        {Format(u"[%6s][%-6s][%.2s]", u"ab", u"ab", u"abcdef"), u"[    ab][ab    ][ab]"},
        {Format(u"%s", static_cast<const WCHAR*>(nullptr)), u"(null)"},
        {Format(u"%hs|%hc", "narrow", 'n'), u"narrow|n"},
        {Format(u"100%% done"), u"100% done"},
        {Format(u"Memory used %dKB", 8192 >> 10), u"Memory used 8KB"},
        {Format(u"CPU: %d%%", -2), u"CPU: -2%"},
        {Format(u"%y%d", 3), u"y3"},
        {Format(u"end%"), u"end"},
        {Format(u"%s and %d", u"", 0), u" and 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// At most 1024 characters are stored, the terminator included, whatever the arguments ask.
TEST(KernelCrt, WsprintfStopsAt1024Characters)
{
    const std::u16string longLiteral(2000, u'a');
    const std::u16string longArgument(3000, u'b');
    const std::u16string exactLiteral(1023, u'c');
    const std::u16string shortLiteral(1022, u'd');
    struct Case {
        const char* what;
        std::function<int(WCHAR*)> format;
        int expected;
    };
    const Case cases[] = {
        {"long literal", [&](WCHAR* out) { return wsprintfW(out, longLiteral.c_str()); }, 1023},
        {"long string argument", [&](WCHAR* out) { return wsprintfW(out, u"%s", longArgument.c_str()); }, 1023},
        {"wide field", [&](WCHAR* out) { return wsprintfW(out, u"x%2000d", 5); }, 1023},
        {"exactly 1023", [&](WCHAR* out) { return wsprintfW(out, exactLiteral.c_str()); }, 1023},
        {"one short", [&](WCHAR* out) { return wsprintfW(out, shortLiteral.c_str()); }, 1022},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<WCHAR> buffer(4000, u'#');
        EXPECT_EQ(c.format(buffer.data()), c.expected);
        EXPECT_EQ(buffer[c.expected], 0);
        EXPECT_EQ(buffer[c.expected + 1], u'#') << "wrote past the terminator";
    }
}

TEST(KernelCrt, WideStringRoutinesWorkOnSixteenBitUnits)
{
    struct Case {
        const WCHAR* a;
        const WCHAR* b;
        int sign;
    };
    const Case cases[] = {
        {u"-m", u"-m", 0},     {u"-m", u"-M", 1},  {u"-m", u"-m ", -1}, {u"", u"", 0},
        {u"", u"a", -1},       {u"b", u"a", 1},    {u"\uFFFF", u"a", 1}, {u"\u00e9", u"\u65e5", -1},
    };
    for (const Case& c : cases) {
        const int result = wcscmp(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        EXPECT_EQ(wcscmp(c.b, c.a) > 0, c.sign < 0);
    }
    EXPECT_EQ(wcslen(u""), 0u);
    EXPECT_EQ(wcslen(u"Pelltrix"), 8u);
    EXPECT_EQ(wcslen(u"\U0001F600x"), 3u);  // a surrogate pair is two units
}

TEST(KernelCrt, LastErrorBelongsToEachThread)
{
    SetLastError(1234);
    DWORD seenByOther = 0;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(5678);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
}
