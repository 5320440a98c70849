// Finding Pelltrix's main window and its parts in screenshots, for the program tests.
#include "program_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

// Every test process is a machine of its own for the program's single-instance mutex, so
// tests that start Pelltrix run side by side.
class IsolatedEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A failure here ends the process: GoogleTest would count its tests as skipped.
        std::string why;
        if (!IsolateNamedObjects(&why)) {
            std::fprintf(stderr, "e2e: no namespace of our own for the program: %s\n", why.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new IsolatedEnvironment);

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0xC0C0C0;

bool IsBlack(uint32_t pixel)
{
    return pixel == 0x000000;
}

bool IsGridGreen(uint32_t pixel)
{
    return Green(pixel) >= 80 && Red(pixel) < 80 && Blue(pixel) < 80;
}

// Runs of columns (or rows) for which `take` holds, merged across gaps of up to `gap`.
std::vector<std::pair<int, int>> Runs(int from, int to, int gap, const std::function<bool(int)>& take)
{
    std::vector<std::pair<int, int>> runs;
    for (int i = from; i < to; ++i) {
        if (!take(i))
            continue;
        if (!runs.empty() && i - runs.back().second <= gap + 1)
            runs.back().second = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

}  // namespace

std::optional<MainWindowView> ReadMainWindow(const Screenshot& shot, const Geometry& window)
{
    MainWindowView view;
    view.window = window;
    // The caption: the band of one colour (active or inactive) under the frame, probed just
    // inside the frame, left of the title.
    int probeX = window.x + 4;
    int captionTop = -1;
    for (int y = window.y; y < window.y + 12 && captionTop < 0; ++y)
        if (shot.At(probeX, y) != kGrey && shot.At(probeX, y) == shot.At(probeX + 1, y) && !IsLight(shot.At(probeX, y)) &&
            shot.At(probeX, y + 1) == shot.At(probeX, y))
            captionTop = y;
    if (captionTop < 0)
        return std::nullopt;
    uint32_t captionColour = shot.At(probeX, captionTop);
    int captionBottom = captionTop;
    while (captionBottom + 1 < window.y + window.height && shot.At(probeX, captionBottom + 1) == captionColour)
        ++captionBottom;
    view.caption = {window.x + 4, captionTop, window.width - 8, captionBottom - captionTop + 1};

    // Caption buttons: squares of other colours on the caption, from the right.
    int middle = captionTop + view.caption.height / 2;
    auto faces = Runs(window.x + window.width / 2, window.x + window.width - 4, 0,
                      [&](int x) { return shot.At(x, middle) != captionColour; });
    faces.erase(std::remove_if(faces.begin(), faces.end(), [](auto run) { return run.second - run.first < 8; }), faces.end());
    if (faces.size() >= 1)
        view.closeButton = {faces.back().first, captionTop + 2, faces.back().second - faces.back().first + 1,
                            view.caption.height - 4};
    if (faces.size() >= 2) {
        auto help = faces[faces.size() - 2];
        view.helpButton = {help.first, captionTop + 2, help.second - help.first + 1, view.caption.height - 4};
    }

    // Tab labels: in the row of tabs under the caption, columns with some dark pixels (text)
    // but not dark all the way down (the tabs' own edges).
    int bandTop = captionBottom + 1;
    int bandHeight = 24;
    std::vector<int> darkCount(static_cast<size_t>(window.width), 0);
    for (int x = 0; x < window.width; ++x)
        for (int y = bandTop; y < bandTop + bandHeight; ++y)
            if (IsDark(shot.At(window.x + x, y)))
                ++darkCount[static_cast<size_t>(x)];
    auto labels = Runs(4, window.width - 4, 3, [&](int x) {
        int count = darkCount[static_cast<size_t>(x)];
        return count > 0 && count <= bandHeight / 2;
    });
    for (auto [first, last] : labels) {
        int top = bandTop + bandHeight;
        int bottom = bandTop;
        for (int x = first; x <= last; ++x)
            for (int y = bandTop; y < bandTop + bandHeight; ++y)
                if (IsDark(shot.At(window.x + x, y))) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (last - first >= 8)  // a word, not a stray corner
            view.tabLabels.push_back({window.x + first, top, last - first + 1, bottom - top + 1});
    }
    if (view.tabLabels.empty())
        return std::nullopt;
    int pageTop = bandTop + bandHeight + 2;
    view.page = {window.x + 6, pageTop, window.width - 12, window.y + window.height - 6 - pageTop};
    return view;
}

const char* PageName(Page page)
{
    switch (page) {
    case Page::Cpu:
        return "CPU";
    case Page::Process:
        return "Process";
    case Page::Task:
        return "Task";
    case Page::Unknown:
        break;
    }
    return "unknown";
}

Page PageOnView(const Screenshot& shot, const MainWindowView& view)
{
    int area = view.page.width * view.page.height;
    if (area <= 0)
        return Page::Unknown;
    int black = shot.Count(view.page, IsBlack);
    int green = shot.Count(view.page, IsGridGreen);
    int white = shot.Count(view.page, [](uint32_t pixel) { return pixel == kWhite; });
    if (black > area / 4 && green > 100)
        return Page::Cpu;
    if (white > area / 4) {
        // Under the list: the bottom row of the page.
        Geometry bottom{view.page.x, view.page.y + view.page.height - 34, view.page.width, 34};
        size_t buttons = ButtonsIn(shot, bottom).size();
        if (buttons == 1)
            return Page::Process;
        if (buttons == 2)
            return Page::Task;
    }
    return Page::Unknown;
}

std::vector<ButtonEdge> ButtonsIn(const Screenshot& shot, const Geometry& area)
{
    std::vector<ButtonEdge> edges;
    for (int y = area.y + 1; y < area.y + area.height; ++y) {
        auto runs = Runs(area.x, area.x + area.width, 0, [&](int x) {
            return shot.At(x, y) == kWhite && shot.At(x, y - 1) == kGrey;
        });
        for (auto [first, last] : runs) {
            if (last - first + 1 < 16)
                continue;
            bool whole = IsDark(shot.At(last + 1, y)) || IsDark(shot.At(last + 2, y));
            edges.push_back({{first, y, last - first + 1, 1}, whole});
        }
    }
    return edges;
}

Child StartPelltrix(const XSession& session, const std::vector<std::string>& arguments, const std::string& logName)
{
    std::vector<std::string> argv = {PELLTRIX_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return session.Start(argv, ArtifactDirectory() + "/" + logName + ".log");
}

Window WaitForMainWindow(Display* display, pid_t pid, bool viewable)
{
    Window found = 0;
    WaitUntil([&] {
        for (Window window : WindowsTitled(display, pid, "Pelltrix"))
            if (ClassName(display, window) == "Dialog" && (!viewable || Viewable(display, window))) {
                found = window;
                return true;
            }
        return false;
    });
    return found;
}

Window WaitForMessageBox(Display* display, pid_t pid, Window main)
{
    Window box = 0;
    WaitUntil([&] {
        for (Window window : WindowsTitled(display, pid, "Pelltrix"))
            if (window != main && Viewable(display, window))
                box = window;
        return box != 0;
    });
    return box;
}

}  // namespace e2e
