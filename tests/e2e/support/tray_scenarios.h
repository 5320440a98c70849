// What the layer's and the program's tray tests share: the scenarios of order and timing that
// each runs with each tray, their names, and the note of how long the icon took to show
// (tray_docking.txt in the artefacts, for the report on docking times).
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "session.h"

namespace e2e {

inline const char* TrayName(XSession::Tray tray)
{
    return tray == XSession::Tray::Tint2 ? "tint2" : "trayer";
}

enum class Order { TrayBefore, TrayThreeSecondsAfter, TrayKilledAndRestarted, TrayDropsTheIcon };

struct Scenario {
    const char* name;
    Order order;
    bool underLoad;  // while a competing load keeps every processor busy
};

inline void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

using TrayScenario = std::tuple<XSession::Tray, Scenario>;

// Each tray with each of `scenarios`, the parameters of a suite over TrayScenario.
template <size_t N>
auto EveryTrayWith(const Scenario (&scenarios)[N])
{
    return ::testing::Combine(::testing::Values(XSession::Tray::Tint2, XSession::Tray::Trayer),
                              ::testing::ValuesIn(scenarios));
}

// "<scenario>_<tray>", the name of a case of a suite over TrayScenario.
inline std::string TrayScenarioName(const ::testing::TestParamInfo<TrayScenario>& info)
{
    return std::string(std::get<1>(info.param).name) + "_" + TrayName(std::get<0>(info.param));
}

// Notes how long a scenario took to show its picture, counted from `since` (the add, the
// tray owning its selection, or the drop), and how long the tray itself took to start.
inline void NoteDockingTime(const char* level, const Scenario& scenario, XSession::Tray tray,
                            std::chrono::steady_clock::duration took, const char* since,
                            std::chrono::steady_clock::duration trayStart = {})
{
    auto ms = [](std::chrono::steady_clock::duration duration) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    };
    std::ofstream(ArtifactDirectory() + "/tray_docking.txt", std::ios::app)
        << level << " " << scenario.name << " " << TrayName(tray) << " " << ms(took) << " ms (the tray's own start "
        << ms(trayStart) << " ms)\n";
    std::printf("the picture showed %lld ms after %s; the tray took %lld ms to start\n", ms(took), since,
                ms(trayStart));
}

}  // namespace e2e
