// The Task page beside a window whose program has stopped answering: the window gets its row
// with the default icon, and neither the page nor the program waits for it.
#include "task_test_support.h"

namespace apptest {
namespace {

// Lets the window answer again when the test ends, however it ends, so the program can close.
struct AnswersAgainAtEnd {
    uint64_t key;
    ~AnswersAgainAtEnd()
    {
        Script([&](sys::SimulatedSystem& system) {
            if (sys::SimulatedWindow* window = system.FindWindowByKey(key))
                window->answers = true;
        });
    }
};

class HungWindow : public TaskPageTest {};

TEST_F(HungWindow, GetsTheDefaultIconAndKeepsItsRowWhileThePageGoesOnRefreshing)
{
    OpenWindows({{61, u"Alpha", kRed}, {62, u"Not answering", kBlue}});
    ChangeWindow(62, [](sys::SimulatedWindow& window) { window.answers = false; });
    AnswersAgainAtEnd answersAgain{62};

    // The first fill asks both windows for their icons.
    StartOnTaskPage();
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, u"Alpha");
    EXPECT_EQ(rows[0].image, 1);
    EXPECT_EQ(rows[1].text, u"Not answering");
    EXPECT_EQ(rows[1].image, 0) << "the default image";

    // Later ticks go on: new windows get their rows and icons, the hung one keeps its row.
    OpenWindows({{63, u"Charlie", kGreen}});
    Tick();
    Tick();
    rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].window, HandleOf(62));
    EXPECT_EQ(rows[1].image, 0);
    EXPECT_EQ(rows[3].text, u"Charlie");
    EXPECT_EQ(rows[3].image, 2);
    EXPECT_EQ(RowIconColour(3), ColourOf(kGreen));
}

} // namespace
} // namespace apptest
