// The Task page's arithmetic: its layout, the slots of the enumerated windows, and the image
// indices of the rows when a deleted row's image leaves the image list.
#include <gtest/gtest.h>

#include <vector>

#include "pages/task/task_layout.h"
#include "pages/task/task_rows_math.h"

namespace {

void ExpectPlace(const PLACE& place, const PLACE& expected)
{
    EXPECT_EQ(place.x, expected.x);
    EXPECT_EQ(place.y, expected.y);
    EXPECT_EQ(place.cx, expected.cx);
    EXPECT_EQ(place.cy, expected.cy);
}

TEST(TaskPageLayout, ListAboveSwitchAndCloseAtTheRight)
{
    struct Case {
        const char* name;
        int cxPage, cyPage, cxSwitch, cySwitch, cxClose;
        PLACE list, switchButton, closeButton;
    };
    const Case cases[] = {
        {"240 x 250, Switch 50 x 20, Close 45 x 18: Close takes Switch's height", 240, 250, 50, 20, 45,
         {5, 5, 230, 220}, {185, 230, 50, 20}, {135, 230, 45, 20}},
        {"Close as wide as Switch", 226, 181, 53, 23, 53, {5, 5, 216, 148}, {168, 158, 53, 23},
         {110, 158, 53, 23}},
        {"too small a page gives negative sizes as computed", 60, 20, 50, 25, 45, {5, 5, 50, -15}, {5, -5, 50, 25},
         {-45, -5, 45, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLACE list = {-7, -7, -7, -7};
        PLACE switchButton = list;
        PLACE closeButton = list;
        ComputeTaskPageLayout(c.cxPage, c.cyPage, c.cxSwitch, c.cySwitch, c.cxClose, &list, &switchButton,
                              &closeButton);
        ExpectPlace(list, c.list);
        ExpectPlace(switchButton, c.switchButton);
        ExpectPlace(closeButton, c.closeButton);
    }
}

HWND Window(uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

TEST(TaskWindowSlots, AWindowIsSeenOnlyBeforeTheFirstEmptySlot)
{
    // Handles above 4 GiB: a slot of 32 bits would lose them.
    const uintptr_t high = uintptr_t(1) << 40;
    std::vector<HWND> slots(TASK_WINDOW_SLOTS, nullptr);
    slots[0] = Window(high + 0x10);
    slots[1] = Window(0x20);
    slots[3] = Window(0x40); // behind the first empty slot: not recorded

    struct Case {
        const char* name;
        HWND window;
        BOOL seen;
    };
    const Case cases[] = {
        {"slot 0", Window(high + 0x10), TRUE},
        {"a later slot", Window(0x20), TRUE},
        {"same low 32 bits as slot 0", Window(0x10), FALSE},
        {"behind an empty slot", Window(0x40), FALSE},
        {"never recorded", Window(0x50), FALSE},
        {"null is never seen", nullptr, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsTaskWindowSeen(slots.data(), c.window), c.seen);
    }
}

TEST(TaskWindowSlots, AllSlotsTakenAreReadToTheLastWithoutATerminator)
{
    // One more entry than the slots, so a reader that ran past the last slot would find it.
    std::vector<HWND> slots(TASK_WINDOW_SLOTS + 1, nullptr);
    for (int slot = 0; slot <= TASK_WINDOW_SLOTS; ++slot)
        slots[slot] = Window(0x1000 + 0x10 * slot);
    EXPECT_TRUE(IsTaskWindowSeen(slots.data(), Window(0x1000)));
    EXPECT_TRUE(IsTaskWindowSeen(slots.data(), Window(0x1000 + 0x10 * (TASK_WINDOW_SLOTS - 1))));
    EXPECT_FALSE(IsTaskWindowSeen(slots.data(), Window(0x1000 + 0x10 * TASK_WINDOW_SLOTS)));
}

TEST(TaskImages, OnlyARowsOwnImageLeavesWithIt)
{
    struct Case {
        const char* name;
        int image;
        int defaultImage;
        BOOL own;
    };
    const Case cases[] = {
        {"an image of its own", 3, 0, TRUE},
        {"the shared default image stays", 0, 0, FALSE},
        {"no default image: index 0 is a window's own", 0, -1, TRUE},
        {"a row without any image", -1, -1, FALSE},
        {"a negative index names no image", -1, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsOwnTaskImage(c.image, c.defaultImage), c.own);
    }
}

TEST(TaskImages, IndicesAtOrAboveTheRemovedImageMoveDownByOne)
{
    struct Case {
        int image;
        int removed;
        int after;
    };
    const Case cases[] = {{3, 2, 2}, {2, 2, 1}, {1, 2, 1}, {0, 2, 0}, {-1, 1, -1}, {300, 1, 299}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.image << " after removing " << c.removed);
        EXPECT_EQ(ImageIndexAfterRemoval(c.image, c.removed), c.after);
    }
}

// The prune's bookkeeping on a model: rows in order, each with an image index; the image list
// as the names of its pictures. A row goes; its own picture goes; the rows above move down.
struct ModelRow {
    char window;
    int image;
};
void DeleteModelRow(std::vector<ModelRow>& rows, std::vector<char>& images, char window, int defaultImage)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].window != window)
            continue;
        int removed = rows[i].image;
        rows.erase(rows.begin() + static_cast<long>(i));
        if (!IsOwnTaskImage(removed, defaultImage))
            return;
        images.erase(images.begin() + removed);
        for (ModelRow& row : rows)
            row.image = ImageIndexAfterRemoval(row.image, removed);
        return;
    }
}

TEST(TaskImages, ThePruneExampleKeepsEveryRowOnItsOwnPicture)
{
    // Rows A, B, C, D with images 1, 0, 2, 3 (B the default) over [default, A, C, D].
    std::vector<ModelRow> rows = {{'A', 1}, {'B', 0}, {'C', 2}, {'D', 3}};
    std::vector<char> images = {'*', 'A', 'C', 'D'};
    DeleteModelRow(rows, images, 'B', 0);
    DeleteModelRow(rows, images, 'C', 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].window, 'A');
    EXPECT_EQ(rows[0].image, 1);
    EXPECT_EQ(rows[1].window, 'D');
    EXPECT_EQ(rows[1].image, 2);
    EXPECT_EQ(images, (std::vector<char>{'*', 'A', 'D'}));
    for (const ModelRow& row : rows)
        EXPECT_EQ(images[static_cast<size_t>(row.image)], row.window);
}

} // namespace
