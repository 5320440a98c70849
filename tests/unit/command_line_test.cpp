// The Windows build's start-up hands WinMain what follows the program's name: "-m" must arrive
// exactly as typed, however the name was written.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/command_line.h"

namespace {

TEST(WindowsStartup, WinMainGetsWhatFollowsTheProgramsName)
{
    struct Case {
        const char16_t* whole;
        const char16_t* arguments;
    };
    const Case cases[] = {
        {u"pelltrix.exe -m", u"-m"},
        {u"pelltrix.exe", u""},
        {u"pelltrix.exe   -m  ", u"-m  "},
        {u"\"C:\\Program Files\\Pelltrix\\pelltrix.exe\" -m", u"-m"},
        {u"\"C:\\Program Files\\Pelltrix\\pelltrix.exe\"", u""},
        {u"\"C:\\Program Files\\Pelltrix\\pelltrix.exe\"-m", u""},
        {u"C:\\\"Program Files\"\\pelltrix.exe -m", u"-m"},
        {u"pelltrix.exe\t-m", u"-m"},
        {u"pelltrix.exe -m -x", u"-m -x"},
        {u"\"unclosed quote -m", u""},
        {u"", u""},
        {u"  -m", u"-m"},
    };
    for (const Case& c : cases) {
        std::u16string whole = c.whole;
        SCOPED_TRACE(std::string(whole.begin(), whole.end()));
        WCHAR* start = whole.data();
        EXPECT_EQ(std::u16string(SkipProgramName(start)), c.arguments);
    }
}

} // namespace
