// Pelltrix's tray icon with tint2's and trayer's trays, whatever the order and timing: the tray
// started before Pelltrix, three seconds after it, killed and started again while it runs, the
// tray dropping the icon, and the tray's late start and restart again while a competing load
// keeps every processor busy. Each case ends with a load picture in the tray, keeps a
// screenshot, and notes how long the icon took to show (tray_docking.txt in the artefacts).
#include <gtest/gtest.h>

#include <chrono>

#include "program_test_support.h"
#include "tray_scenarios.h"

namespace e2e {
namespace {

// Generous: a loaded machine may take long; how long it really takes is noted, not asserted.
constexpr auto kShowLimit = 60s;

// Whether the icon's place shows one of the program's load pictures (a dark-green square with
// a grid of black dots, filled with bright green from the bottom), scaled to the tray's size:
// nearly all of the largest square that fits is green or the dark of the dots, most of it
// green, and no row that is mostly dark green lies below one that is mostly bright green.
bool ShowsALoadPicture(const Screenshot& shot, const Geometry& place)
{
    int side = std::min(place.width, place.height);
    if (side < 8)
        return false;
    Geometry square{place.x + (place.width - side) / 2, place.y + (place.height - side) / 2, side, side};
    auto greenOrDark = [](uint32_t pixel) { return Red(pixel) < 64 && Blue(pixel) < 64; };
    auto green = [](uint32_t pixel) { return Red(pixel) < 64 && Blue(pixel) < 64 && Green(pixel) >= 64; };
    int area = side * side;
    if (shot.Count(square, greenOrDark) < area * 95 / 100 || shot.Count(square, green) < area / 2)
        return false;
    bool filledAbove = false;
    for (int y = square.y; y < square.y + side; ++y) {
        Geometry row{square.x, y, side, 1};
        int bright = shot.Count(row, [](uint32_t pixel) { return Green(pixel) >= 192; });
        int dark = shot.Count(row, [](uint32_t pixel) { return Green(pixel) >= 64 && Green(pixel) < 192; });
        if (bright > side / 2)
            filledAbove = true;
        else if (dark > side / 2 && filledAbove)
            return false;
    }
    return true;
}

const Scenario kScenarios[] = {
    {"tray_before", Order::TrayBefore, false},
    {"tray_three_seconds_after", Order::TrayThreeSecondsAfter, false},
    {"tray_killed_and_restarted", Order::TrayKilledAndRestarted, false},
    {"tray_drops_the_icon", Order::TrayDropsTheIcon, false},
    {"loaded_tray_three_seconds_after", Order::TrayThreeSecondsAfter, true},
    {"loaded_tray_killed_and_restarted", Order::TrayKilledAndRestarted, true},
};

class ProgramTrayTest : public ::testing::TestWithParam<TrayScenario> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.Ready()) << session.Failure();
        session.StopTray();
    }
    XSession::Tray Tray() const { return std::get<0>(GetParam()); }
    const Scenario& Case() const { return std::get<1>(GetParam()); }
    Display* X() const { return session.Connection(); }

    // The program's icon docked and showing a load picture; its place then.
    std::optional<Geometry> WaitForLoadPicture()
    {
        std::optional<Geometry> place;
        bool shown = WaitUntil([&] {
            Window icon = DockedIconOf(X(), program.Pid());
            place = icon ? AbsoluteGeometry(X(), icon) : std::nullopt;
            return place && ShowsALoadPicture(Capture(X()), *place);
        }, kShowLimit);
        return shown ? place : std::nullopt;
    }

    XSession session;
    Child program;
};

INSTANTIATE_TEST_SUITE_P(Scenarios, ProgramTrayTest, EveryTrayWith(kScenarios), TrayScenarioName);

TEST_P(ProgramTrayTest, EndsWithTheLoadPictureInTheTray)
{
    std::vector<Child> load;
    if (Case().underLoad)
        load = StartCompetingLoad();
    if (Case().order != Order::TrayThreeSecondsAfter) {
        ASSERT_TRUE(session.StartTray(Tray()));
    }
    const std::string name = std::string("program_tray_") + Case().name + "_" + TrayName(Tray());
    auto since = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point trayAsked;
    std::chrono::steady_clock::duration trayStart{};
    program = StartPelltrix(session, {}, name);
    ASSERT_TRUE(program.Started());
    ASSERT_NE(WaitForMainWindow(X(), program.Pid(), true), 0u) << "no main window";

    switch (Case().order) {
    case Order::TrayBefore:
        break;
    case Order::TrayThreeSecondsAfter:
        WaitUntil([] { return false; }, 3s);
        EXPECT_EQ(DockedIconOf(X(), program.Pid()), 0u);
        trayAsked = std::chrono::steady_clock::now();
        ASSERT_TRUE(session.StartTray(Tray()));
        since = std::chrono::steady_clock::now();
        trayStart = since - trayAsked;
        break;
    case Order::TrayKilledAndRestarted:
        ASSERT_TRUE(WaitForLoadPicture().has_value()) << "no icon before the tray was killed";
        session.StopTray(true);
        trayAsked = std::chrono::steady_clock::now();
        ASSERT_TRUE(session.StartTray(Tray()));
        since = std::chrono::steady_clock::now();
        trayStart = since - trayAsked;
        break;
    case Order::TrayDropsTheIcon: {
        ASSERT_TRUE(WaitForLoadPicture().has_value()) << "no icon before the tray dropped it";
        // What a tray does when it lets an icon go: unmap it and hand it back to the root.
        Window icon = DockedIconOf(X(), program.Pid());
        XUnmapWindow(X(), icon);
        XReparentWindow(X(), icon, DefaultRootWindow(X()), 0, 0);
        XSync(X(), False);
        since = std::chrono::steady_clock::now();
        break;
    }
    }
    std::optional<Geometry> place = WaitForLoadPicture();
    auto took = std::chrono::steady_clock::now() - since;
    session.SaveScreenshot(name);
    ASSERT_TRUE(place.has_value()) << "no load picture in the tray";
    EXPECT_GE(place->y, 450);  // in the panel along the bottom
    EXPECT_TRUE(program.Running()) << "the program ended";

    const char* from = Case().order == Order::TrayBefore         ? "the program's start"
                       : Case().order == Order::TrayDropsTheIcon ? "the drop"
                                                                 : "the tray took its selection";
    NoteDockingTime("program", Case(), Tray(), took, from, trayStart);
}

}  // namespace
}  // namespace e2e
