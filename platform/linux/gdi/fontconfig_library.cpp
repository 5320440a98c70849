// fontconfig loaded on demand (dlopen) and unloaded after a few seconds without a use.
#include "fontconfig_library.h"

#include <dlfcn.h>
#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace gdi {

namespace {

using Clock = std::chrono::steady_clock;

struct Library {
    std::mutex mutex;  // held by a use, and while loading or unloading
    std::condition_variable used;
    void* handle = nullptr;
    bool started = false;  // loaded, every call found, FcInit done
    FontconfigCalls calls{};
    Clock::time_point lastUse{};
    std::chrono::milliseconds keep{3000};
    bool releaserRunning = false;
};

Library& TheLibrary()
{
    static auto* library = new Library;  // never destroyed: the releaser may outlive main
    return *library;
}

template <typename Function>
bool Resolve(void* handle, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(dlsym(handle, name));
    return *function != nullptr;
}

bool Start(Library& library)
{
    if (library.started)
        return true;
    if (!library.handle)
        library.handle = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library.handle)
        return false;
    void* handle = library.handle;
    FontconfigCalls& calls = library.calls;
    bool found = Resolve(handle, "FcInit", &calls.init) && Resolve(handle, "FcFini", &calls.fini) &&
                 Resolve(handle, "FcPatternCreate", &calls.patternCreate) &&
                 Resolve(handle, "FcPatternDestroy", &calls.patternDestroy) &&
                 Resolve(handle, "FcPatternAddString", &calls.patternAddString) &&
                 Resolve(handle, "FcPatternAddInteger", &calls.patternAddInteger) &&
                 Resolve(handle, "FcPatternAddBool", &calls.patternAddBool) &&
                 Resolve(handle, "FcPatternAddCharSet", &calls.patternAddCharSet) &&
                 Resolve(handle, "FcPatternGetString", &calls.patternGetString) &&
                 Resolve(handle, "FcPatternGetInteger", &calls.patternGetInteger) &&
                 Resolve(handle, "FcPatternGetCharSet", &calls.patternGetCharSet) &&
                 Resolve(handle, "FcCharSetCreate", &calls.charSetCreate) &&
                 Resolve(handle, "FcCharSetDestroy", &calls.charSetDestroy) &&
                 Resolve(handle, "FcCharSetAddChar", &calls.charSetAddChar) &&
                 Resolve(handle, "FcCharSetHasChar", &calls.charSetHasChar) &&
                 Resolve(handle, "FcConfigSubstitute", &calls.configSubstitute) &&
                 Resolve(handle, "FcDefaultSubstitute", &calls.defaultSubstitute) &&
                 Resolve(handle, "FcFontMatch", &calls.fontMatch);
    library.started = found && calls.init();
    return library.started;
}

void Unload(Library& library)
{
    if (library.started)
        library.calls.fini();
    library.started = false;
#if !defined(__SANITIZE_ADDRESS__)
    // Sanitizer builds keep the library mapped: their leak checker names what fontconfig
    // keeps for good by the library it came from.
    if (library.handle)
        dlclose(library.handle);
    library.handle = nullptr;
#endif
    malloc_trim(0);  // what the configuration and font lists took goes back to the system
}

// Unloads fontconfig once it has gone unused for the keeping time, then ends.
void ReleaseWhenUnused()
{
    Library& library = TheLibrary();
    std::unique_lock<std::mutex> lock(library.mutex);
    for (;;) {
        Clock::time_point due = library.lastUse + library.keep;
        if (Clock::now() >= due)
            break;
        library.used.wait_until(lock, due);
    }
    Unload(library);
    library.releaserRunning = false;
}

}  // namespace

FontconfigUse::FontconfigUse()
{
    Library& library = TheLibrary();
    library.mutex.lock();
    calls_ = Start(library) ? &library.calls : nullptr;
}

FontconfigUse::~FontconfigUse()
{
    Library& library = TheLibrary();
    library.lastUse = Clock::now();
    if ((library.handle || library.started) && !library.releaserRunning) {
        try {
            std::thread(ReleaseWhenUnused).detach();
            library.releaserRunning = true;
        } catch (const std::system_error&) {
            // No thread: fontconfig stays loaded, which costs memory and nothing else.
        }
    }
    library.used.notify_all();
    library.mutex.unlock();
}

bool FontconfigLoaded()
{
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    return library.started;
}

void SetFontconfigKeepMilliseconds(int milliseconds)
{
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    library.keep = std::chrono::milliseconds(milliseconds);
    library.used.notify_all();
}

}  // namespace gdi
