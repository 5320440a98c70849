// The Process page's arithmetic and texts: its layout, the KB figure of a heap sum, the id and
// thread-count columns and the memory line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pages/process/process_ids.h"
#include "pages/process/process_layout.h"
#include "pages/process/process_text.h"

namespace {

void ExpectPlace(const PLACE& place, const PLACE& expected)
{
    EXPECT_EQ(place.x, expected.x);
    EXPECT_EQ(place.y, expected.y);
    EXPECT_EQ(place.cx, expected.cx);
    EXPECT_EQ(place.cy, expected.cy);
}

std::u16string Text(const WCHAR* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

TEST(ProcessPageLayout, ListAboveTextAndButton)
{
    struct Case {
        const char* name;
        int cxPage;
        int cyPage;
        int cxButton;
        int cyButton;
        PLACE list;
        PLACE button;
        PLACE text;
    };
    const Case cases[] = {
        {"240 x 250 with a 60 x 20 button", 240, 250, 60, 20, {5, 5, 230, 220}, {175, 230, 60, 20}, {5, 230, 165, 20}},
        {"the button keeps its own size", 226, 233, 68, 23, {5, 5, 216, 200}, {153, 210, 68, 23}, {5, 210, 143, 23}},
        {"exactly room for the bottom row", 75, 30, 60, 20, {5, 5, 65, 0}, {10, 10, 60, 20}, {5, 10, 0, 20}},
        {"too small a page gives negative sizes as computed", 50, 25, 60, 20, {5, 5, 40, -5}, {-15, 5, 60, 20},
         {5, 5, -25, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLACE list = {-7, -7, -7, -7};
        PLACE button = {-7, -7, -7, -7};
        PLACE text = {-7, -7, -7, -7};
        ComputeProcessPageLayout(c.cxPage, c.cyPage, c.cxButton, c.cyButton, &list, &button, &text);
        ExpectPlace(list, c.list);
        ExpectPlace(button, c.button);
        ExpectPlace(text, c.text);
    }
}

TEST(ProcessMemoryText, WholeUnitsRoundedDown)
{
    struct Case {
        SIZE_T bytes;
        int unit;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, MEMORY_UNIT_KB, u"Memory used 0KB"},
        {1023, MEMORY_UNIT_KB, u"Memory used 0KB"},
        {1024, MEMORY_UNIT_KB, u"Memory used 1KB"},
        {2047, MEMORY_UNIT_KB, u"Memory used 1KB"},
        {8192, MEMORY_UNIT_KB, u"Memory used 8KB"},
        {4294967295u, MEMORY_UNIT_KB, u"Memory used 4194303KB"},
        {(SIZE_T(1) << 20) - 1, MEMORY_UNIT_MB, u"Memory used 0MB"},
        {SIZE_T(1) << 20, MEMORY_UNIT_MB, u"Memory used 1MB"},
        {4294967295u, MEMORY_UNIT_MB, u"Memory used 4095MB"},
        {4294967295u, MEMORY_UNIT_GB, u"Memory used 3GB"},
#if SIZE_MAX > 0xFFFFFFFFu
        // Past 4 GiB the figure keeps counting instead of wrapping.
        {SIZE_T(5) << 30, MEMORY_UNIT_KB, u"Memory used 5242880KB"},
        {(SIZE_T(4) << 30) + 3072, MEMORY_UNIT_KB, u"Memory used 4194307KB"},
        {SIZE_T(5) << 30, MEMORY_UNIT_MB, u"Memory used 5120MB"},
        {(SIZE_T(5) << 30) - 1, MEMORY_UNIT_GB, u"Memory used 4GB"},
        {SIZE_T(3000) << 30, MEMORY_UNIT_GB, u"Memory used 3000GB"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " in unit " << c.unit);
        WCHAR text[PROCESS_MEMORY_TEXT_LENGTH];
        FormatProcessMemoryText(text, c.bytes, c.unit);
        EXPECT_EQ(Text(text), c.text);
    }
}

TEST(ProcessRowText, IdAsEightUpperCaseHexDigitsAndThreadsAsDecimal)
{
    struct Case {
        DWORD value;
        const char16_t* id;
        const char16_t* threads;
    };
    const Case cases[] = {
        {0xABC, u"00000ABC", u"2748"},
        {1, u"00000001", u"1"},
        {0x7FFFFFFF, u"7FFFFFFF", u"2147483647"},
        {0xFFFFFFFF, u"FFFFFFFF", u"-1"},
        {0xDEADBEEF, u"DEADBEEF", u"-559038737"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WCHAR text[PROCESS_ROW_TEXT_LENGTH];
        FormatProcessId(text, c.value);
        EXPECT_EQ(Text(text), c.id);
        FormatThreadCount(text, c.value);
        EXPECT_EQ(Text(text), c.threads);
    }
}

// However they come (in order, in reverse, mixed, more than the first block holds), the ids
// end up in ascending order and each is found; no other value is.
TEST(ProcessIds, GrowSortAndFindEveryIdAdded)
{
    struct Case {
        const char* name;
        std::vector<DWORD> ids;
    };
    std::vector<DWORD> many;
    for (DWORD id = 0; id < 1000; ++id)
        many.push_back(id * 7919 % 1000 * 2 + 1);  // every odd number below 2000, mixed
    std::vector<DWORD> manyDescending(many);
    std::sort(manyDescending.rbegin(), manyDescending.rend());
    const Case cases[] = {
        {"none", {}},
        {"one", {5}},
        {"ascending", {1, 3, 5, 9}},
        {"descending", {9, 5, 3, 1}},
        {"mixed", {5, 1, 9, 3}},
        {"twice the same", {3, 3, 1}},
        {"the largest id", {0xFFFFFFFF, 1}},
        {"id 0", {0, 3}},
        {"1000 mixed", many},
        {"1000 descending", manyDescending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PROCESSIDS set = {};
        for (DWORD id : c.ids)
            ASSERT_TRUE(AddProcessId(&set, id));
        SortProcessIds(&set);
        std::vector<DWORD> sorted(c.ids);
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(std::vector<DWORD>(set.pIds, set.pIds + set.nCount), sorted);
        for (DWORD id : c.ids)
            EXPECT_TRUE(IsProcessIdAmong((LPARAM)id, set.pIds, set.nCount)) << id;
        for (DWORD absent : {2u, 4u, 2000u, 0xFFFFFFFEu}) {
            if (std::find(c.ids.begin(), c.ids.end(), absent) == c.ids.end()) {
                EXPECT_FALSE(IsProcessIdAmong((LPARAM)absent, set.pIds, set.nCount)) << absent;
            }
        }
        EXPECT_FALSE(IsProcessIdAmong(-1, set.pIds, set.nCount));
#if SIZE_MAX > 0xFFFFFFFFu
        // Item data past 32 bits is no id, even where its low half is one.
        EXPECT_FALSE(IsProcessIdAmong((LPARAM)(((unsigned long long)1 << 32) | 5), set.pIds, set.nCount));
#endif
        FreeProcessIds(&set);
        EXPECT_EQ(set.pIds, nullptr);
        EXPECT_EQ(set.nCount, 0);
    }
}

}  // namespace
