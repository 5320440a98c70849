// An X session of a test's own: Xvfb on a free display number, a window manager (openbox) and
// a system tray (tint2), child processes started in it, input through xdotool, and waits for
// conditions with real-time limits.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace e2e {

using namespace std::chrono_literals;

// Polls `condition` until it holds or `limit` of real time passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s);

// A child process; stopped (SIGTERM, then SIGKILL) when the object goes.
class Child {
public:
    Child() = default;
    // Starts argv[0] (searched in PATH) with the environment plus `extraEnvironment`
    // ("NAME=value"); stdout and stderr go to `outputPath`, or to /dev/null when empty.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
          const std::string& outputPath = "");
    ~Child();
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Takes charge of a process this test spawned by other means.
    static Child Adopt(pid_t pid);

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running();
    // The exit status (128 + signal for a killed process) once it has ended within `limit`.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit = 30s);
    void Stop();
    // Ends it at once (SIGKILL), as a crash would: it gets no chance to tidy up.
    void Kill();

private:
    bool Reap(bool block);
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct SessionOptions {
    bool windowManager = true;
    bool tray = true;
    int width = 640;
    int height = 480;
    int depth = 24;  // 16 gives a screen whose pixels the layer has to convert
};

class XSession {
public:
    explicit XSession(SessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // False (with the reason in Failure()) when Xvfb, the window manager or the tray did not come up.
    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }

    const std::string& DisplayName() const { return name_; }
    // The test's own connection, for reading what the server shows.
    Display* Connection() const { return display_; }
    // DISPLAY=... and what the children of the session share.
    std::vector<std::string> Environment() const;

    Child Start(const std::vector<std::string>& argv, const std::string& outputPath = "") const;

    // Ends the window manager (the session goes on without one).
    void StopWindowManager();

    // Ends the X server (the test's own connection is closed first): programs on it lose it.
    void StopServer();

    // The notification area: tint2's (the default) or trayer's.
    enum class Tray { Tint2, Trayer };
    bool StartTray(Tray which = Tray::Tint2);
    // Ends the tray, politely or (abruptly) with SIGKILL, and waits until it owns the
    // selection no longer.
    void StopTray(bool abruptly = false);
    bool TrayRunning() const;

    // Input as a person gives it, through the XTEST extension (xdotool).
    bool Click(int x, int y, int button = 1) const;
    bool Key(const std::string& keys) const;

    // Saves the whole screen as PNG under the artefact folder; returns the path.
    std::string SaveScreenshot(const std::string& name) const;

private:
    bool StartServer(const SessionOptions& options);
    bool StartWindowManager();
    std::string name_;
    std::string failure_;
    Display* display_ = nullptr;
    Child server_;
    Child windowManager_;
    Child tray_;
};

// Gives this process (and every child it starts from now on) a network namespace of its own,
// so that per-user named objects held in abstract sockets (the program's single-instance
// mutex) are private to the test, as if it ran on a machine of its own. False when the system
// allows neither a namespace as root nor one inside a user namespace.
bool IsolateNamedObjects(std::string* why);

// A competing load: one busy loop per processor, at normal priority, as children of the test
// (stopped when the objects go).
std::vector<Child> StartCompetingLoad();

// Where artefacts go: $W32_TEST_ARTIFACTS, else build/artifacts below the working directory.
std::string ArtifactDirectory();

}  // namespace e2e
