// Measures desktop programs from outside, for bench/desktop.
//
//   desktop_probe start SETTLE_MS -- COMMAND [ARGUMENT...]
//     Starts COMMAND and watches the X server. Prints one line:
//       pid=P mapped_ms=M first_frame_ms=F cpu_to_frame_ms=C settled=yes|no samples=N
//     mapped_ms: from the start to the program's window becoming viewable (mapped, inside a
//       mapped window manager frame): the first top-level window that carries the program's
//       _NET_WM_PID and is no tray icon.
//     first_frame_ms: from the start to the first moment the window's pixels on the server are
//       the ones it shows once settled. The window is read back (GetImage) each time the
//       server reports drawing in it (DAMAGE); the settled image is the one SETTLE_MS after
//       the mapping; "settled=no" says the pixels still changed in the last 300 ms before it.
//       A read's time is when its reply arrived, so the figure never flatters.
//     cpu_to_frame_ms: the program's CPU time (threads outside SCHED_IDLE; children not
//       counted) by that first frame: what the start costs, whatever the machine's load.
//     DESKTOP_PROBE_VERBOSE=1 lists every read on stderr.
//     Then the program's process group gets SIGTERM (SIGKILL after 5 s) and is reaped.
//
//   desktop_probe usage PID
//     Prints what the process has used so far:
//       busy_ns=... idle_ns=... busy_ticks=... idle_threads=N rss_kb=... pss_kb=...
//     busy_ns: CPU time of the live threads outside the idle scheduling class (SCHED_IDLE,
//       read from each thread's policy field), from /proc/PID/task/TID/schedstat; idle_ns the
//       same for the SCHED_IDLE threads. busy_ticks: the process's whole user + system clock
//       ticks (ended threads included) less those of its live SCHED_IDLE threads.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSchedIdle = 5;
constexpr double kQuietMs = 300;
constexpr double kMapDeadlineMs = 30000;

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;  // windows come and go while they are watched
}

// The first item of a window's property: its type (None when the window has no such
// property) and, for 32-bit data, its value.
bool ReadFirstItem(Display* display, Window window, Atom property, Atom* type, unsigned long* value)
{
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    *type = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, type, &format, &count, &remaining,
                           &data) != Success)
        return false;
    bool ok = data && format == 32 && count == 1;
    if (ok)
        *value = reinterpret_cast<unsigned long*>(data)[0];
    if (data)
        XFree(data);
    return ok;
}

bool ReadWindowCardinal(Display* display, Window window, Atom property, unsigned long* value)
{
    Atom type = None;
    return ReadFirstItem(display, window, property, &type, value);
}

bool HasProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    unsigned long value = 0;
    ReadFirstItem(display, window, property, &type, &value);
    return type != None;
}

// The fields of a /proc stat line after the command name (which may hold spaces and
// parentheses): element 0 is field 3 (state).
std::vector<std::string> StatFields(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    std::vector<std::string> fields;
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    while (rest >> field)
        fields.push_back(field);
    return fields;
}

long long TicksOf(const std::vector<std::string>& fields)
{
    // Fields 14 and 15: user and system time in clock ticks.
    return fields.size() > 12 ? std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str()) : 0;
}

long long RunNanoseconds(const std::string& taskPath)
{
    // schedstat's first figure: time spent on a processor, in nanoseconds.
    std::ifstream file(taskPath + "/schedstat");
    long long ns = -1;
    if (!(file >> ns))
        return -1;
    return ns;
}

long KilobytesAfter(const std::string& path, const std::string& label)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.compare(0, label.size(), label) == 0)
            return std::atol(line.c_str() + label.size());
    return -1;
}

struct Usage {
    long long busyNs = 0;  // -1 when schedstat is missing
    long long idleNs = 0;
    long long busyTicks = 0;
    int idleThreads = 0;
};

// What the process has used so far; false when it is gone.
bool ReadUsage(const std::string& base, Usage* usage)
{
    std::vector<std::string> process = StatFields(base + "/stat");
    if (process.empty())
        return false;
    *usage = Usage{};
    long long idleTicks = 0;
    bool haveNs = true;
    if (DIR* tasks = opendir((base + "/task").c_str())) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            std::string taskPath = base + "/task/" + entry->d_name;
            std::vector<std::string> fields = StatFields(taskPath + "/stat");
            if (fields.size() <= 38)
                continue;  // ended meanwhile
            bool idle = std::atoi(fields[38].c_str()) == kSchedIdle;  // field 41: policy
            long long ns = RunNanoseconds(taskPath);
            if (ns < 0)
                haveNs = false;
            if (idle) {
                ++usage->idleThreads;
                usage->idleNs += ns;
                idleTicks += TicksOf(fields);
            } else {
                usage->busyNs += ns;
            }
        }
        closedir(tasks);
    }
    if (!haveNs)
        usage->busyNs = usage->idleNs = -1;
    usage->busyTicks = TicksOf(process) - idleTicks;
    return true;
}

struct Sample {
    double ms = 0;  // when the image's reply arrived
    uint64_t hash = 0;
    double busyMs = -1;  // the program's CPU time (outside SCHED_IDLE) by then
};

double BusyMs(pid_t pid)
{
    Usage usage;
    if (!ReadUsage("/proc/" + std::to_string(pid), &usage) || usage.busyNs < 0)
        return -1;
    return usage.busyNs / 1e6;
}

// The window's pixels as one hash (FNV-1a over the colour bits of each pixel), or false when
// the server could not read them (window unmapped, or not wholly on the screen).
bool ReadPixels(Display* display, Window window, uint64_t* hash)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    uint64_t value = 1469598103934665603ull;
    auto mix = [&value](uint64_t word) {
        value ^= word;
        value *= 1099511628211ull;
    };
    mix(static_cast<uint64_t>(image->width) << 32 | static_cast<uint32_t>(image->height));
    unsigned long colourBits = image->red_mask | image->green_mask | image->blue_mask;
    for (int y = 0; y < image->height; ++y) {
        if (image->bits_per_pixel == 32) {
            const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x)
                mix(row[x] & colourBits);
        } else {
            for (int x = 0; x < image->width; ++x)
                mix(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    *hash = value;
    return true;
}

void EndProcessGroup(pid_t pid)
{
    kill(-pid, SIGTERM);
    double deadline = NowMs() + 5000;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (NowMs() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    kill(-pid, SIGKILL);  // whatever the program left in its group (a terminal's shell)
}

int Start(double settleMs, char** command)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "desktop_probe: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "desktop_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    double started = NowMs();
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("desktop_probe: fork");
        return 1;
    }
    if (pid == 0) {
        setpgid(0, 0);
        execvp(command[0], command);
        std::fprintf(stderr, "desktop_probe: cannot run %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    setpgid(pid, pid);

    std::vector<Window> watched;  // top-level windows made since the start
    Window target = None;
    double mappedAt = 0;
    Damage damage = 0;
    std::vector<Sample> samples;
    bool drawn = false;  // drawing reported since the last read
    bool verbose = std::getenv("DESKTOP_PROBE_VERBOSE") != nullptr;

    auto consider = [&](Window window) {
        if (target != None)
            return;
        unsigned long owner = 0;
        XWindowAttributes attributes{};
        if (!ReadWindowCardinal(display, window, netWmPid, &owner) || owner != static_cast<unsigned long>(pid))
            return;
        if (HasProperty(display, window, xembedInfo))
            return;  // a tray icon
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            return;
        target = window;
        mappedAt = NowMs();
        damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        drawn = true;  // what it drew before the damage object existed
    };

    for (;;) {
        double now = NowMs();
        if (target == None && now - started > kMapDeadlineMs)
            break;
        if (target != None && now >= mappedAt + settleMs)
            break;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                Window window = event.xcreatewindow.window;
                XSelectInput(display, window, StructureNotifyMask);
                watched.push_back(window);
                consider(window);  // it may have been mapped before it was watched
            } else if (event.type == MapNotify) {
                // A window manager maps the program's window inside its frame, then the frame:
                // the window is viewable only once the frame is, so any mapping is a cue.
                for (Window window : watched)
                    consider(window);
            } else if (event.type == damageEvent + XDamageNotify) {
                auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
                if (notify->drawable == target) {
                    XDamageSubtract(display, damage, None, None);
                    drawn = true;
                }
            }
        }
        if (target != None && drawn) {
            drawn = false;
            uint64_t hash = 0;
            if (ReadPixels(display, target, &hash)) {
                samples.push_back(Sample{NowMs(), hash, BusyMs(pid)});
                if (verbose)
                    std::fprintf(stderr, "desktop_probe: %.1f ms: pixels %016llx\n", samples.back().ms - started,
                                 static_cast<unsigned long long>(hash));
            }
            continue;
        }
        double until = target == None ? started + kMapDeadlineMs : mappedAt + settleMs;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        int waitMs = static_cast<int>(until - NowMs()) + 1;
        poll(&connection, 1, waitMs > 0 ? waitMs : 0);
    }

    int result = 0;
    if (target == None) {
        std::printf("pid=%d mapped_ms=- first_frame_ms=- cpu_to_frame_ms=- settled=no samples=0\n", pid);
        result = 2;
    } else {
        uint64_t final = 0;
        bool haveFinal = ReadPixels(display, target, &final);
        if (haveFinal)
            samples.push_back(Sample{NowMs(), final, BusyMs(pid)});
        // The first read of the last run of reads that show the final pixels.
        size_t first = samples.size();
        while (first > 0 && samples[first - 1].hash == final)
            --first;
        double endMs = samples.empty() ? 0 : samples.back().ms;
        bool settled = haveFinal && first < samples.size() && endMs - samples[first].ms >= kQuietMs;
        if (haveFinal && first < samples.size())
            std::printf("pid=%d mapped_ms=%.1f first_frame_ms=%.1f cpu_to_frame_ms=%.1f settled=%s samples=%zu\n", pid,
                        mappedAt - started, samples[first].ms - started, samples[first].busyMs, settled ? "yes" : "no",
                        samples.size());
        else
            std::printf("pid=%d mapped_ms=%.1f first_frame_ms=- cpu_to_frame_ms=- settled=no samples=%zu\n", pid, mappedAt - started,
                        samples.size());
        XDamageDestroy(display, damage);
    }
    std::fflush(stdout);
    XCloseDisplay(display);
    EndProcessGroup(pid);
    return result;
}

int PrintUsage(const char* pidText)
{
    std::string base = std::string("/proc/") + pidText;
    Usage usage;
    if (!ReadUsage(base, &usage)) {
        std::fprintf(stderr, "desktop_probe: no process %s\n", pidText);
        return 1;
    }
    if (usage.busyNs >= 0)
        std::printf("busy_ns=%lld idle_ns=%lld", usage.busyNs, usage.idleNs);
    else
        std::printf("busy_ns=- idle_ns=-");
    std::printf(" busy_ticks=%lld idle_threads=%d rss_kb=%ld pss_kb=%ld\n", usage.busyTicks, usage.idleThreads,
                KilobytesAfter(base + "/status", "VmRSS:"), KilobytesAfter(base + "/smaps_rollup", "Pss:"));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "start") == 0 && std::strcmp(argv[3], "--") == 0)
        return Start(std::atof(argv[2]), argv + 4);
    if (argc == 3 && std::strcmp(argv[1], "usage") == 0)
        return PrintUsage(argv[2]);
    std::fprintf(stderr,
                 "usage: desktop_probe start SETTLE_MS -- COMMAND [ARGUMENT...]\n"
                 "       desktop_probe usage PID\n");
    return 64;
}
