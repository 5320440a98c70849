// The tray model: Shell_NotifyIconW adds, modifies and deletes icons keyed by window and id,
// keeps copies of their pictures, fails cleanly, and a tap posts the icon's callback.
#include <gtest/gtest.h>

#include "controls_test_support.h"
#include "gdi/icon.h"
#include "shell/tray.h"
#include "system/simulated.h"

namespace {

using controlstest::kTrayCallback;

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::ClearTrayIcons();
        host = run.OnUi([] { return controlstest::MakeHost(); });
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override { shell::ClearTrayIcons(); }

    HICON SolidIcon(uint32_t argb, int size = 16)
    {
        return run.OnUi([&] {
            gdi::Icon picture;
            picture.width = picture.height = size;
            picture.pixels.assign(static_cast<size_t>(size * size), argb);
            return gdi::CreateIcon(picture);
        });
    }

    NOTIFYICONDATAW Record(UINT id, UINT flags, HICON icon = nullptr)
    {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = host;
        data.uID = id;
        data.uFlags = flags;
        data.uCallbackMessage = kTrayCallback;
        data.hIcon = icon;
        return data;
    }

    BOOL Notify(DWORD message, NOTIFYICONDATAW data)
    {
        return run.OnUi([&] { return Shell_NotifyIconW(message, &data); });
    }

    w32test::ProgramRun run{u"", nullptr, controlstest::MessageLoopEntry};
    HWND host = nullptr;
};

TEST_F(TrayTest, AddModifyDeleteKeepTheIconAndACopyOfItsPicture)
{
    HICON green = SolidIcon(0xFF00C000);
    HICON red = SolidIcon(0xFFC00000, 32);
    ASSERT_TRUE(Notify(NIM_ADD, Record(1, NIF_MESSAGE | NIF_ICON, green)));
    std::vector<shell::TrayIcon> icons = shell::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, host);
    EXPECT_EQ(icons[0].id, 1u);
    EXPECT_EQ(icons[0].callbackMessage, kTrayCallback);
    ASSERT_TRUE(icons[0].hasPicture);
    EXPECT_EQ(icons[0].picture.width, 16);
    EXPECT_EQ(icons[0].picture.pixels[0], 0xFF00C000u);

    // A second icon of the same window is a different icon.
    ASSERT_TRUE(Notify(NIM_ADD, Record(2, NIF_ICON, red)));
    EXPECT_EQ(shell::TrayIcons().size(), 2u);

    // NIF_ICON replaces the picture; the copy outlives the program's handle.
    ASSERT_TRUE(Notify(NIM_MODIFY, Record(1, NIF_ICON, red)));
    run.OnUi([&] { DestroyIcon(red); });
    icons = shell::TrayIcons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].picture.width, 32);
    EXPECT_EQ(icons[0].picture.pixels[0], 0xFFC00000u);
    EXPECT_EQ(icons[1].picture.pixels[0], 0xFFC00000u);

    // A modify without NIF_ICON keeps the picture.
    NOTIFYICONDATAW tip = Record(1, NIF_TIP);
    std::u16string text = u"Load 75%";
    std::copy(text.begin(), text.end(), tip.szTip);
    ASSERT_TRUE(Notify(NIM_MODIFY, tip));
    icons = shell::TrayIcons();
    EXPECT_EQ(icons[0].tip, "Load 75%");
    EXPECT_EQ(icons[0].picture.pixels[0], 0xFFC00000u);

    ASSERT_TRUE(Notify(NIM_DELETE, Record(1, 0)));
    icons = shell::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, 2u);
}

TEST_F(TrayTest, CallsThatCannotSucceedFailAndChangeNothing)
{
    HICON icon = SolidIcon(0xFF0000C0);
    ASSERT_TRUE(Notify(NIM_ADD, Record(1, NIF_MESSAGE | NIF_ICON, icon)));
    HWND gone = run.OnUi([] {
        HWND window = CreateWindowExW(0, controlstest::kHostClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
        DestroyWindow(window);
        return window;
    });
    struct Case {
        const char* name;
        DWORD message;
        NOTIFYICONDATAW data;
    };
    NOTIFYICONDATAW unknownWindow = Record(1, NIF_ICON, icon);
    unknownWindow.hWnd = gone;
    NOTIFYICONDATAW noSize = Record(3, NIF_ICON, icon);
    noSize.cbSize = 0;
    const Case cases[] = {
        {"the same icon twice", NIM_ADD, Record(1, NIF_ICON, icon)},
        {"modify an icon never added", NIM_MODIFY, Record(9, NIF_ICON, icon)},
        {"delete an icon never added", NIM_DELETE, Record(9, 0)},
        {"add for a destroyed window", NIM_ADD, unknownWindow},
        {"a record without its size", NIM_ADD, noSize},
        {"an unknown request", 7, Record(1, NIF_ICON, icon)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Notify(c.message, c.data));
        std::vector<shell::TrayIcon> icons = shell::TrayIcons();
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].id, 1u);
        EXPECT_EQ(icons[0].picture.pixels[0], 0xFF0000C0u);
    }
    EXPECT_FALSE(run.OnUi([] { return Shell_NotifyIconW(NIM_ADD, nullptr); }));
}

// An add that the system refuses keeps nothing; one that succeeds needs no tray to exist
// (the desktop's tray shows the icon whenever one appears).
TEST_F(TrayTest, ARefusedAddKeepsNothing)
{
    HICON icon = SolidIcon(0xFF00C000);
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().FailWith("Shell_NotifyIconW", NIM_ADD, 1);
    }
    EXPECT_FALSE(Notify(NIM_ADD, Record(1, NIF_MESSAGE | NIF_ICON, icon)));
    EXPECT_TRUE(shell::TrayIcons().empty());
    EXPECT_FALSE(Notify(NIM_MODIFY, Record(1, NIF_ICON, icon)));
    EXPECT_TRUE(Notify(NIM_ADD, Record(1, NIF_MESSAGE | NIF_ICON, icon)));
    EXPECT_EQ(shell::TrayIcons().size(), 1u);
}

TEST_F(TrayTest, ATapPostsTheCallbackWithTheIdAndTheMouseMessage)
{
    HICON icon = SolidIcon(0xFF00C000);
    ASSERT_TRUE(Notify(NIM_ADD, Record(1, NIF_MESSAGE | NIF_ICON, icon)));
    ASSERT_TRUE(Notify(NIM_ADD, Record(2, NIF_ICON, icon)));  // no callback asked for
    struct Case {
        UINT id;
        UINT mouse;
        bool delivered;
    };
    const Case cases[] = {{1, WM_LBUTTONDOWN, true}, {1, WM_LBUTTONUP, true}, {2, WM_LBUTTONDOWN, false},
                          {5, WM_LBUTTONDOWN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "icon " << c.id << " message " << c.mouse);
        run.ClearMessages();
        EXPECT_EQ(shell::TrayMouseMessage(host, c.id, c.mouse), c.delivered);
        run.Settle();
        std::vector<w32test::LoggedMessage> callbacks =
            run.Messages([&](const w32test::LoggedMessage& m) { return m.message == kTrayCallback; });
        ASSERT_EQ(callbacks.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(callbacks[0].hwnd, host);
            EXPECT_EQ(callbacks[0].wParam, c.id);
            EXPECT_EQ(callbacks[0].lParam, static_cast<LPARAM>(c.mouse));
        }
    }
    // After the delete a tap reaches nobody.
    ASSERT_TRUE(Notify(NIM_DELETE, Record(1, 0)));
    EXPECT_FALSE(shell::TrayMouseMessage(host, 1, WM_LBUTTONDOWN));
}

TEST_F(TrayTest, ABackendSeesEveryChange)
{
    struct Seen {
        shell::TrayChange change;
        UINT id;
        uint32_t firstPixel;
    };
    std::vector<Seen> seen;
    shell::SetTrayBackend({[&](shell::TrayChange change, const shell::TrayIcon& icon) {
        seen.push_back({change, icon.id, icon.hasPicture ? icon.picture.pixels[0] : 0});
    }});
    HICON green = SolidIcon(0xFF00C000);
    HICON red = SolidIcon(0xFFC00000);
    EXPECT_TRUE(Notify(NIM_ADD, Record(1, NIF_ICON, green)));
    EXPECT_TRUE(Notify(NIM_MODIFY, Record(1, NIF_ICON, red)));
    EXPECT_TRUE(Notify(NIM_DELETE, Record(1, 0)));
    EXPECT_FALSE(Notify(NIM_MODIFY, Record(1, NIF_ICON, green)));  // gone: nothing to report
    shell::SetTrayBackend({});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].change, shell::TrayChange::Added);
    EXPECT_EQ(seen[0].firstPixel, 0xFF00C000u);
    EXPECT_EQ(seen[1].change, shell::TrayChange::Modified);
    EXPECT_EQ(seen[1].firstPixel, 0xFFC00000u);
    EXPECT_EQ(seen[2].change, shell::TrayChange::Removed);
    EXPECT_EQ(seen[2].id, 1u);
}

}  // namespace
