// The dialog template parser: the program's compiled templates read back field by field,
// every truncation of them refused without reading past the end, and hand-made templates
// for the extended form, ordinals, creation data and corrupt counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/linux/common/text.h"
#include "platform/linux/resource/module.h"
#include "platform/linux/user/dialog_template.h"
#include "resource.h"
#include "resource_test_files.h"
#include "w32/resource.h"

namespace {

using restest::ByteWriter;
using user::DialogItemTemplate;
using user::DialogTemplate;
using user::ParseDialogTemplate;

// The compiled resource file of the program, opened as a module of its own.
class CompiledTemplates : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fileBytes_ = new std::vector<uint8_t>(restest::ReadFileBytes(PELLTRIX_RES_FILE));
        module_ = resource::OpenModule(fileBytes_->data(), fileBytes_->size());
    }

    // The bytes of dialog resource `id`.
    static std::vector<uint8_t> TemplateBytes(int id)
    {
        HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), RT_DIALOG);
        if (!found)
            return {};
        auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module_, found)));
        return std::vector<uint8_t>(data, data + SizeofResource(module_, found));
    }

    static inline std::vector<uint8_t>* fileBytes_ = nullptr;
    static inline HINSTANCE module_ = nullptr;
};

struct ExpectedItem {
    DWORD id;
    const char* className;  // compared ignoring case
    const char* title;      // UTF-8; null when the title is an ordinal
    WORD titleOrdinal;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

struct ExpectedTemplate {
    int resourceId;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char* caption;
    const char* face;
    std::vector<ExpectedItem> items;
};

const char kPageFace[] = "ＭＳ Ｐゴシック";
constexpr DWORD kNoId = 0xFFFF;  // IDC_STATIC in a classic template's WORD

std::vector<ExpectedTemplate> ProgramTemplates()
{
    return {
        {IDD_MAIN, 0x80C800C0, 0x400, 0, 0, 143, 103, "Pelltrix", "System",
         {{IDC_TAB, "SysTabControl32", "Tab1", 0, 0x50000000, 0, 0, 0, 100, 60}}},
        {IDD_PROCESS, 0x40000040, 0, 0, 0, 400, 300, "", kPageFace,
         {{IDC_PROCESSLIST, "SysListView32", "List1", 0, 0x5081800D, 0, 0, 0, 150, 90},
          {IDC_TERMINATE, "Button", "Terminate", 0, 0x50010000, 0, 100, 95, 45, 15},
          {IDC_PROCMEM, "Static", "", 0, 0x50020000, 0, 5, 95, 85, 15}}},
        {IDD_CPU, 0x40000040, 0, 0, 0, 400, 300, "", kPageFace,
         {{IDC_GRAPH, "Button", "", 0, 0x5800000B, 0x20000, 5, 5, 115, 80},
          {IDC_CPUTEXT, "Static", "CPU time\t%d%%\r\nMemory\t%dKB/%dKB", 0, 0x5002000C, 0, 10, 95, 105, 20}}},
        {IDD_TASK, 0x40000040, 0, 0, 0, 400, 300, "", kPageFace,
         {{IDC_TASKLIST, "SysListView32", "List1", 0, 0x5081800D, 0, 0, 0, 150, 90},
          {IDC_SWITCH, "Button", "Switch", 0, 0x50010000, 0, 110, 95, 35, 15},
          {IDC_CLOSETASK, "Button", "Close", 0, 0x50010000, 0, 70, 95, 35, 15}}},
        {IDD_ABOUT, 0x80C808C0, 0, 0, 0, 135, 75, "About Pelltrix...", "System",
         {{kNoId, "Static", nullptr, IDI_APP, 0x50000003, 0, 5, 5, 20, 20},
          {kNoId, "Static", nullptr, 0, 0x50020000, 0, 30, 5, 100, 19},
          {kNoId, "Static", nullptr, 0, 0x50020000, 0, 5, 60, 123, 10},
          {kNoId, "Static", nullptr, 0, 0x50020000, 0, 5, 28, 122, 27}}},
    };
}

TEST_F(CompiledTemplates, EveryTemplateHasTheNumbersOfTheProgram)
{
    ASSERT_NE(module_, nullptr) << PELLTRIX_RES_FILE;
    for (const ExpectedTemplate& expected : ProgramTemplates()) {
        SCOPED_TRACE(expected.resourceId);
        std::vector<uint8_t> bytes = TemplateBytes(expected.resourceId);
        ASSERT_FALSE(bytes.empty());
        DialogTemplate parsed;
        ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), &parsed));
        EXPECT_FALSE(parsed.extended);
        EXPECT_EQ(parsed.style, expected.style);
        EXPECT_EQ(parsed.exStyle, expected.exStyle);
        EXPECT_EQ(parsed.x, expected.x);
        EXPECT_EQ(parsed.y, expected.y);
        EXPECT_EQ(parsed.cx, expected.cx);
        EXPECT_EQ(parsed.cy, expected.cy);
        EXPECT_EQ(common::ToUtf8(parsed.title), expected.caption);
        EXPECT_TRUE(parsed.menuName.empty() && parsed.menuOrdinal == 0);
        EXPECT_TRUE(parsed.className.empty() && parsed.classOrdinal == 0);
        EXPECT_TRUE(parsed.hasFont);
        EXPECT_EQ(parsed.pointSize, 9);
        EXPECT_EQ(common::ToUtf8(parsed.faceName), expected.face);
        ASSERT_EQ(parsed.items.size(), expected.items.size());
        for (size_t i = 0; i < expected.items.size(); ++i) {
            SCOPED_TRACE(i);
            const ExpectedItem& want = expected.items[i];
            const DialogItemTemplate& item = parsed.items[i];
            EXPECT_EQ(item.id, want.id);
            EXPECT_TRUE(common::EqualsIgnoreCase(item.className, common::ToUtf16(want.className)))
                << common::ToUtf8(item.className);
            EXPECT_EQ(item.style, want.style);
            EXPECT_EQ(item.exStyle, want.exStyle);
            EXPECT_EQ(item.x, want.x);
            EXPECT_EQ(item.y, want.y);
            EXPECT_EQ(item.cx, want.cx);
            EXPECT_EQ(item.cy, want.cy);
            if (want.title) {
                EXPECT_EQ(common::ToUtf8(item.title), want.title);
            }
            EXPECT_EQ(item.titleIsOrdinal, want.titleOrdinal != 0);
            EXPECT_EQ(item.titleOrdinal, want.titleOrdinal);
            EXPECT_TRUE(item.creationData.empty());
        }
    }
}

TEST_F(CompiledTemplates, AboutBoxTextsSayVersionAddressAndHiddenStart)
{
    DialogTemplate about;
    std::vector<uint8_t> bytes = TemplateBytes(IDD_ABOUT);
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), &about));
    ASSERT_EQ(about.items.size(), 4u);
    std::string version = common::ToUtf8(about.items[1].title);
    EXPECT_EQ(version.rfind("Pelltrix Version 1.01\r\n", 0), 0u) << version;
    EXPECT_GT(version.size(), std::string("Pelltrix Version 1.01\r\n").size());  // the maker follows
    EXPECT_NE(common::ToUtf8(about.items[2].title).find(".example"), std::string::npos);
    EXPECT_NE(common::ToUtf8(about.items[3].title).find("\"-m\""), std::string::npos);
}

// Every prefix of a real template is refused, read from a block of exactly that size so that
// the sanitizer build catches any read past it; the template at an odd address reads the same.
TEST_F(CompiledTemplates, EveryTruncationFailsCleanly)
{
    for (int id : {IDD_MAIN, IDD_PROCESS, IDD_CPU, IDD_TASK, IDD_ABOUT}) {
        SCOPED_TRACE(id);
        std::vector<uint8_t> bytes = TemplateBytes(id);
        ASSERT_FALSE(bytes.empty());
        DialogTemplate whole;
        ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), &whole));
        for (size_t length = 0; length < bytes.size(); ++length) {
            restest::ExactCopy prefix(bytes, length);
            DialogTemplate parsed;
            parsed.title = u"untouched";
            EXPECT_FALSE(ParseDialogTemplate(prefix.data(), length, &parsed)) << "length " << length;
            EXPECT_EQ(parsed.title, u"untouched");
        }
        std::vector<uint8_t> shifted(bytes.size() + 1);
        std::copy(bytes.begin(), bytes.end(), shifted.begin() + 1);
        DialogTemplate atOddAddress;
        ASSERT_TRUE(ParseDialogTemplate(shifted.data() + 1, bytes.size(), &atOddAddress));
        EXPECT_EQ(atOddAddress.items.size(), whole.items.size());
        EXPECT_EQ(atOddAddress.items.back().id, whole.items.back().id);
        // Unknown size: the parser trusts the template and reads the same.
        DialogTemplate unbounded;
        ASSERT_TRUE(ParseDialogTemplate(bytes.data(), SIZE_MAX, &unbounded));
        EXPECT_EQ(unbounded.items.size(), whole.items.size());
    }
}

// Hand-made templates.

struct ItemSpec {
    std::variant<uint16_t, std::u16string> cls;
    std::variant<uint16_t, std::u16string> title;
    std::vector<uint8_t> creation;
    uint32_t id = 7;
};

void WriteNameOrOrdinal(ByteWriter& out, const std::variant<uint16_t, std::u16string>& value)
{
    if (std::holds_alternative<uint16_t>(value))
        out.Ordinal(std::get<uint16_t>(value));
    else
        out.String(std::get<std::u16string>(value));
}

// A classic template with DS_SETFONT, a menu and class by name, and the given items.
std::vector<uint8_t> ClassicTemplate(const std::vector<ItemSpec>& items, uint16_t count)
{
    ByteWriter out;
    out.Dword(0x80C80040).Dword(0x400).Word(count).Word(1).Word(2).Word(30).Word(40);
    out.String(u"MENU1").String(u"MyClass").String(u"Title");
    out.Word(8).String(u"Face");
    for (const ItemSpec& item : items) {
        out.AlignToDword();
        out.Dword(0x50000000).Dword(0x200).Word(3).Word(4).Word(50).Word(14).Word(static_cast<uint16_t>(item.id));
        WriteNameOrOrdinal(out, item.cls);
        WriteNameOrOrdinal(out, item.title);
        out.Word(static_cast<uint16_t>(item.creation.size())).Raw(item.creation);
    }
    return out.bytes;
}

// The extended form of a similar template.
std::vector<uint8_t> ExtendedTemplate(const std::vector<ItemSpec>& items)
{
    ByteWriter out;
    out.Word(1).Word(0xFFFF).Dword(99).Dword(0x20000).Dword(0x80C80040);
    out.Word(static_cast<uint16_t>(items.size())).Word(5).Word(6).Word(70).Word(80);
    out.Ordinal(12).Word(0).String(u"Extended");
    out.Word(10).Word(700).Byte(1).Byte(128).String(u"Face");
    for (const ItemSpec& item : items) {
        out.AlignToDword();
        out.Dword(55).Dword(0x20000).Dword(0x50010000).Word(1).Word(2).Word(3).Word(4).Dword(item.id);
        WriteNameOrOrdinal(out, item.cls);
        WriteNameOrOrdinal(out, item.title);
        out.Word(static_cast<uint16_t>(item.creation.size())).Raw(item.creation);
    }
    return out.bytes;
}

TEST(DialogTemplateParser, ClassicFieldsOrdinalsAndCreationData)
{
    std::vector<ItemSpec> items = {
        {uint16_t{0x80}, std::u16string(u"OK"), {}},
        {uint16_t{0x85}, std::u16string(u"odd"), {}},  // odd title length: the next item is padded
        {std::u16string(u"SysListView32"), uint16_t{110}, {1, 2, 3}},
        {uint16_t{0x99}, std::u16string(u""), {}},
    };
    std::vector<uint8_t> bytes = ClassicTemplate(items, static_cast<uint16_t>(items.size()));
    DialogTemplate parsed;
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), &parsed));
    EXPECT_FALSE(parsed.extended);
    EXPECT_EQ(parsed.style, 0x80C80040u);
    EXPECT_EQ(parsed.menuName, u"MENU1");
    EXPECT_EQ(parsed.className, u"MyClass");
    EXPECT_EQ(parsed.title, u"Title");
    EXPECT_EQ(parsed.pointSize, 8);
    EXPECT_EQ(parsed.faceName, u"Face");
    EXPECT_EQ(parsed.cy, 40);
    ASSERT_EQ(parsed.items.size(), 4u);

    struct Case {
        std::u16string className;
        WORD classOrdinal;
        std::u16string title;
        bool titleIsOrdinal;
        WORD titleOrdinal;
        std::vector<uint8_t> creation;
    } cases[] = {
        {u"Button", 0x80, u"OK", false, 0, {}},
        {u"ComboBox", 0x85, u"odd", false, 0, {}},
        {u"SysListView32", 0, u"", true, 110, {1, 2, 3}},
        {u"", 0x99, u"", false, 0, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const DialogItemTemplate& item = parsed.items[i];
        EXPECT_EQ(item.className, cases[i].className);
        EXPECT_EQ(item.classOrdinal, cases[i].classOrdinal);
        EXPECT_EQ(item.title, cases[i].title);
        EXPECT_EQ(item.titleIsOrdinal, cases[i].titleIsOrdinal);
        EXPECT_EQ(item.titleOrdinal, cases[i].titleOrdinal);
        EXPECT_EQ(item.creationData, cases[i].creation);
        EXPECT_EQ(item.exStyle, 0x200u);
        EXPECT_EQ(item.cx, 50);
    }
}

TEST(DialogTemplateParser, ExtendedFormWithFontWeightAndDwordIds)
{
    std::vector<ItemSpec> items = {
        {uint16_t{0x82}, uint16_t{106}, {}, 0x12345},
        {std::u16string(u"Edit"), std::u16string(u"text"), {9, 8}, 3},
    };
    std::vector<uint8_t> bytes = ExtendedTemplate(items);
    DialogTemplate parsed;
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), &parsed));
    EXPECT_TRUE(parsed.extended);
    EXPECT_EQ(parsed.helpId, 99u);
    EXPECT_EQ(parsed.exStyle, 0x20000u);
    EXPECT_EQ(parsed.style, 0x80C80040u);
    EXPECT_EQ(parsed.x, 5);
    EXPECT_EQ(parsed.cy, 80);
    EXPECT_EQ(parsed.menuOrdinal, 12);
    EXPECT_EQ(parsed.title, u"Extended");
    EXPECT_EQ(parsed.pointSize, 10);
    EXPECT_EQ(parsed.weight, 700);
    EXPECT_TRUE(parsed.italic);
    EXPECT_EQ(parsed.charset, 128);
    EXPECT_EQ(parsed.faceName, u"Face");
    ASSERT_EQ(parsed.items.size(), 2u);
    EXPECT_EQ(parsed.items[0].id, 0x12345u);
    EXPECT_EQ(parsed.items[0].helpId, 55u);
    EXPECT_EQ(parsed.items[0].style, 0x50010000u);
    EXPECT_EQ(parsed.items[0].exStyle, 0x20000u);
    EXPECT_EQ(parsed.items[0].className, u"Static");
    EXPECT_TRUE(parsed.items[0].titleIsOrdinal);
    EXPECT_EQ(parsed.items[0].titleOrdinal, 106);
    EXPECT_EQ(parsed.items[1].className, u"Edit");
    EXPECT_EQ(parsed.items[1].creationData, (std::vector<uint8_t>{9, 8}));

    for (size_t length = 0; length < bytes.size(); ++length) {
        restest::ExactCopy prefix(bytes, length);
        DialogTemplate cut;
        EXPECT_FALSE(ParseDialogTemplate(prefix.data(), length, &cut)) << "length " << length;
    }
}

TEST(DialogTemplateParser, CorruptTemplatesAreRefused)
{
    std::vector<ItemSpec> one = {{uint16_t{0x80}, std::u16string(u"OK"), {}}};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> unterminated = ClassicTemplate({}, 0);
    unterminated.resize(unterminated.size() - 2);  // drop the face's terminator
    std::vector<uint8_t> creationPastEnd = ClassicTemplate(one, 1);
    creationPastEnd[creationPastEnd.size() - 2] = 0x40;  // claims 64 bytes of creation data
    Case cases[] = {
        {"more items than bytes", ClassicTemplate(one, 2)},
        {"the largest item count", ClassicTemplate(one, 0xFFFF)},
        {"an unterminated face name", unterminated},
        {"creation data past the end", creationPastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restest::ExactCopy exact(c.bytes, c.bytes.size());
        DialogTemplate parsed;
        EXPECT_FALSE(ParseDialogTemplate(exact.data(), c.bytes.size(), &parsed));
        EXPECT_TRUE(parsed.items.empty());
    }
    DialogTemplate parsed;
    EXPECT_FALSE(ParseDialogTemplate(nullptr, 100, &parsed));
    std::vector<uint8_t> fine = ClassicTemplate(one, 1);
    EXPECT_FALSE(ParseDialogTemplate(fine.data(), fine.size(), nullptr));
}

}  // namespace
