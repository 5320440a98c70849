// The resource module: lookup by ordinal and string names and types, the executable's own
// embedded resources, and resource files that are truncated or corrupt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/resource/module.h"
#include "platform/linux/user/dialog_template.h"
#include "resource.h"
#include "resource_test_files.h"
#include "w32/kernel.h"
#include "w32/resource.h"

namespace {

using restest::ResourceFileBuilder;

constexpr uint16_t kCustomType = 300;

std::vector<uint8_t> Payload(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    return bytes;
}

// The data of a found resource, through the Win32 calls.
std::vector<uint8_t> Load(HINSTANCE module, HRSRC found)
{
    auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    if (data == nullptr)
        return {};
    return std::vector<uint8_t>(data, data + SizeofResource(module, found));
}

class ResourceLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = ResourceFileBuilder()
                    .Add(uint16_t{5}, uint16_t{101}, Payload(10, 1))
                    .Add(uint16_t{5}, std::u16string(u"NAMED"), Payload(7, 2))
                    .Add(std::u16string(u"MYTYPE"), uint16_t{101}, Payload(3, 3))
                    .Add(std::u16string(u"MYTYPE"), std::u16string(u"Thing"), Payload(0, 4))
                    .Add(uint16_t{kCustomType}, uint16_t{1}, Payload(1, 5))
                    .Bytes();
        module_ = resource::OpenModule(file_.data(), file_.size());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { resource::CloseModule(module_); }

    std::vector<uint8_t> file_;
    HINSTANCE module_ = nullptr;
};

TEST_F(ResourceLookup, FindsByOrdinalAndStringIgnoringCase)
{
    struct Case {
        const char* what;
        LPCWSTR name;
        LPCWSTR type;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"ordinal name and type", MAKEINTRESOURCEW(101), RT_DIALOG, Payload(10, 1)},
        {"string name", u"NAMED", RT_DIALOG, Payload(7, 2)},
        {"string name in other case", u"named", RT_DIALOG, Payload(7, 2)},
        {"string type", MAKEINTRESOURCEW(101), u"mytype", Payload(3, 3)},
        {"both strings, empty data", u"THING", u"MyType", Payload(0, 4)},
        {"ordinal written as #number", u"#101", RT_DIALOG, Payload(10, 1)},
        {"type written as #number", u"#1", u"#300", Payload(1, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HRSRC found = FindResourceW(module_, c.name, c.type);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Load(module_, found), c.expected);
    }
}

TEST_F(ResourceLookup, MissingNamesAndTypesSayWhich)
{
    struct Case {
        const char* what;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } cases[] = {
        {"name missing", MAKEINTRESOURCEW(102), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"wrong type", MAKEINTRESOURCEW(101), RT_GROUP_ICON, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"ordinal is not a string", u"101", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"string is not an ordinal", MAKEINTRESOURCEW(1), u"MYTYPE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"the format marker is no resource", u"#0", u"#0", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"no name", nullptr, RT_DIALOG, ERROR_INVALID_PARAMETER},
        {"prefix of a name", u"NAME", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(FindResourceW(module_, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(ResourceLookup, BadHandlesFailWithoutData)
{
    HINSTANCE unknown = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x1234));
    SetLastError(0);
    EXPECT_EQ(FindResourceW(unknown, MAKEINTRESOURCEW(101), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HRSRC bogus = reinterpret_cast<HRSRC>(file_.data());
    EXPECT_EQ(LoadResource(module_, bogus), nullptr);
    EXPECT_EQ(SizeofResource(module_, bogus), 0u);
    EXPECT_EQ(LoadResource(module_, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST_F(ResourceLookup, BytesAvailableCountToTheEndOfTheResource)
{
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(101), RT_DIALOG);
    auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module_, found)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(resource::BytesAvailableAt(data), 10u);
    EXPECT_EQ(resource::BytesAvailableAt(data + 9), 1u);
    EXPECT_EQ(resource::BytesAvailableAt(data + 10), 0u);  // past its end, inside the padding
    int local = 0;
    EXPECT_EQ(resource::BytesAvailableAt(&local), 0u);
    EXPECT_EQ(resource::BytesAvailableAt(nullptr), 0u);
}

TEST_F(ResourceLookup, ClosedModulesServeNothing)
{
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(101), RT_DIALOG);
    const void* data = LockResource(LoadResource(module_, found));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(resource::CloseModule(module_));
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(101), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LoadResource(module_, found), nullptr);
    EXPECT_EQ(SizeofResource(module_, found), 0u);
    EXPECT_EQ(resource::BytesAvailableAt(data), 0u);
    EXPECT_FALSE(resource::CloseModule(module_));
    EXPECT_FALSE(resource::CloseModule(resource::ExecutableModule()));
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_MAIN), RT_DIALOG), nullptr);
    module_ = nullptr;
}

TEST(ExecutableModule, ServesTheEmbeddedCompiledResources)
{
    HINSTANCE executable = resource::ExecutableModule();
    ASSERT_NE(executable, nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), executable);
    EXPECT_EQ(resource::ExecutableModule(), executable);
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    std::vector<uint8_t> file = restest::ReadFileBytes(PELLTRIX_RES_FILE);
    ASSERT_EQ(std::vector<uint8_t>(resource::EmbeddedData(), resource::EmbeddedData() + resource::EmbeddedSize()),
              file);
    restest::OpenedModule fromFile(file.data(), file.size());
    for (int id : {IDD_MAIN, IDD_PROCESS, IDD_CPU, IDD_TASK, IDD_ABOUT}) {
        SCOPED_TRACE(id);
        // A null module is the executable, as on Windows.
        HRSRC embedded = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
        HRSRC read = FindResourceW(fromFile, MAKEINTRESOURCEW(id), RT_DIALOG);
        ASSERT_NE(embedded, nullptr);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Load(nullptr, embedded), Load(fromFile, read));
        // The bytes a template parser may read are exactly those of the resource.
        const void* data = LockResource(LoadResource(nullptr, embedded));
        EXPECT_EQ(resource::BytesAvailableAt(data), SizeofResource(nullptr, embedded));
    }
    for (int id : {IDI_APP, IDI_TASKDEFAULT, IDI_LOAD0, IDI_LOAD0 + IDI_LOADLEVELS - 1})
        EXPECT_NE(FindResourceW(executable, MAKEINTRESOURCEW(id), RT_GROUP_ICON), nullptr) << id;
    EXPECT_EQ(FindResourceW(executable, MAKEINTRESOURCEW(IDI_LOAD0 + IDI_LOADLEVELS), RT_GROUP_ICON), nullptr);
}

// A resource file cut at every length: OpenModule refuses what is not a resource file, and
// serves only entries that lie wholly inside what is left.
TEST(CorruptResourceFiles, EveryCutKeepsOnlyWholeEntries)
{
    std::vector<uint8_t> file = ResourceFileBuilder()
                                    .Add(uint16_t{5}, uint16_t{1}, Payload(13, 1))
                                    .Add(std::u16string(u"LONGTYPENAME"), std::u16string(u"LONGNAME"), Payload(6, 2))
                                    .Bytes();
    restest::OpenedModule whole(file.data(), file.size());
    ASSERT_NE(whole.handle, nullptr);
    for (size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        restest::ExactCopy cut(file, length);
        restest::OpenedModule module(cut.data(), length);
        if (length < 32) {
            EXPECT_EQ(module, nullptr);  // not even the first header
            continue;
        }
        ASSERT_NE(module, nullptr);
        struct Wanted {
            LPCWSTR name;
            LPCWSTR type;
            size_t size;
        } wanted[] = {{MAKEINTRESOURCEW(1), RT_DIALOG, 13}, {u"LONGNAME", u"LONGTYPENAME", 6}};
        for (const Wanted& w : wanted) {
            HRSRC found = FindResourceW(module, w.name, w.type);
            if (found == nullptr)
                continue;
            const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
            EXPECT_EQ(SizeofResource(module, found), w.size);
            EXPECT_LE(data + w.size, cut.data() + length);
        }
    }
}

// A file whose dialog resource holds only part of a real template: the resource is found
// with that size, and the parser, bounded by it, refuses it.
TEST(CorruptResourceFiles, TruncatedDialogResourceIsFoundButRefused)
{
    std::vector<uint8_t> real = restest::ReadFileBytes(PELLTRIX_RES_FILE);
    restest::OpenedModule realModule(real.data(), real.size());
    HRSRC found = FindResourceW(realModule, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    auto* about = static_cast<const uint8_t*>(LockResource(LoadResource(realModule, found)));
    std::vector<uint8_t> whole(about, about + SizeofResource(realModule, found));

    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> file =
            ResourceFileBuilder()
                .Add(uint16_t{5}, uint16_t{IDD_ABOUT}, std::vector<uint8_t>(whole.begin(), whole.begin() + length))
                .Bytes();
        restest::ExactCopy exact(file, file.size());
        restest::OpenedModule module(exact.data(), file.size());
        ASSERT_NE(module, nullptr);
        HRSRC truncated = FindResourceW(module, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
        ASSERT_NE(truncated, nullptr);
        ASSERT_EQ(SizeofResource(module, truncated), length);
        const void* data = LockResource(LoadResource(module, truncated));
        size_t available = resource::BytesAvailableAt(data);
        EXPECT_EQ(available, length);
        user::DialogTemplate parsed;
        EXPECT_FALSE(user::ParseDialogTemplate(data, available, &parsed));
    }
}

// Headers whose sizes or fields do not fit: the entries before them stay, nothing after them
// is trusted, and nothing is read outside the file.
TEST(CorruptResourceFiles, BadHeadersEndTheWalkCleanly)
{
    std::vector<uint8_t> good = ResourceFileBuilder().Add(uint16_t{5}, uint16_t{1}, Payload(4, 9)).Bytes();
    auto withTail = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> file = good;
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    };
    auto header = [](uint32_t dataSize, uint32_t headerSize, std::vector<uint8_t> rest) {
        restest::ByteWriter out;
        out.Dword(dataSize).Dword(headerSize).Raw(rest);
        return out.bytes;
    };
    restest::ByteWriter ids;
    ids.Ordinal(5).Ordinal(2).Dword(0).Word(0).Word(0).Dword(0).Dword(0);
    restest::ByteWriter unterminated;
    for (int i = 0; i < 12; ++i)
        unterminated.Word(u'A');
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"data size past the end", withTail(header(1000, 32, ids.bytes))},
        {"data size near 4 GiB", withTail(header(0xFFFFFFF0u, 32, ids.bytes))},
        {"header size past the end", withTail(header(0, 4096, ids.bytes))},
        {"header size near 4 GiB", withTail(header(0, 0xFFFFFFFCu, ids.bytes))},
        {"odd header size", withTail(header(0, 33, ids.bytes))},
        {"header too small for its fields", withTail(header(0, 8, ids.bytes))},
        {"type name without its terminator", withTail(header(0, 32, unterminated.bytes))},
        {"a few stray bytes", withTail({1, 2, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restest::ExactCopy exact(c.file, c.file.size());
        restest::OpenedModule module(exact.data(), c.file.size());
        ASSERT_NE(module, nullptr);
        HRSRC first = FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Load(module, first), Payload(4, 9));
        EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(2), RT_DIALOG), nullptr);
    }
    EXPECT_EQ(resource::OpenModule(nullptr, 100), nullptr);
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(resource::OpenModule(text.data(), text.size()), nullptr);
}

}  // namespace
