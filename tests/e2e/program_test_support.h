// What the program tests read off the screen about Pelltrix's main window: where its caption,
// caption buttons, tab labels and page are (found in the pixels, as a person finds them),
// which page is on view, and the buttons a page shows; plus starting the executable.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session.h"
#include "x_view.h"

namespace e2e {

struct MainWindowView {
    Geometry window;
    Geometry caption;
    Geometry closeButton;
    Geometry helpButton;
    std::vector<Geometry> tabLabels;  // left to right
    Geometry page;                    // below the tab row, inside the frame
};

// Reads the main window's parts from a screenshot; nothing when the caption or the tab
// labels are not where a caption and a tab row would be.
std::optional<MainWindowView> ReadMainWindow(const Screenshot& shot, const Geometry& window);

enum class Page { Cpu, Process, Task, Unknown };
const char* PageName(Page page);
// The CPU page is mostly the graph's black with a green grid; the list pages are mostly
// white, the Process page with one button under its list and the Task page with two.
Page PageOnView(const Screenshot& shot, const MainWindowView& view);

struct ButtonEdge {
    Geometry top;   // the white line along the button's top
    bool whole;     // the line ends in the button's dark corner (nothing cut off at the right)
};
// Raised buttons in an area: each shows a white top edge over the grey face around it.
std::vector<ButtonEdge> ButtonsIn(const Screenshot& shot, const Geometry& area);

// Starts the executable in the session with its output in the artefact folder.
Child StartPelltrix(const XSession& session, const std::vector<std::string>& arguments, const std::string& logName);

// The main window ("Pelltrix", class "Dialog") of process `pid`, once it exists (and, when
// asked, is shown); 0 when it does not come.
Window WaitForMainWindow(Display* display, pid_t pid, bool viewable);

// A message box of process `pid` (titled "Pelltrix", other than the main window), once it is
// shown; 0 when none comes.
Window WaitForMessageBox(Display* display, pid_t pid, Window main);

}  // namespace e2e
