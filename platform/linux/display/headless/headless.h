// The headless display: screens and framebuffers in memory only. A handheld's screen of
// 240 x 320 with a task bar at the bottom, or the simulated system's scripted screen.
#pragma once

#include <string>

#include "../../include/w32/base.h"

namespace display::headless {

RECT ScreenRect();
bool WorkArea(RECT* rc);
void Present(HWND hwnd);
bool SaveScreenPng(const std::string& path);

}  // namespace display::headless
