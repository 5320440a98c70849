// The executable's module: its instance handle and the resources embedded in it at build time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../include/w32/base.h"

namespace resource {

// The instance handle of the executable, which WinMain receives.
HINSTANCE ExecutableModule();

// The embedded resource file (the standard binary format that windres writes), or an empty
// span when the executable embeds none.
const uint8_t* EmbeddedData();
size_t EmbeddedSize();

// Opens another resource file held in memory (tests, tools) as a module of its own; the bytes
// must outlive the module. Returns null when the data is not a resource file.
HINSTANCE OpenModule(const uint8_t* data, size_t size);

// Forgets a module that OpenModule opened, before its bytes go away and while no other thread
// uses it; its handles and those of its resources stop working. The executable's module
// stays. False for an unknown handle.
bool CloseModule(HINSTANCE module);

// For a pointer into a loaded resource, the bytes from there to the end of that resource; 0
// when the pointer lies in no known resource. Parsers use it to never read past a resource.
size_t BytesAvailableAt(const void* pointer);
// The same, telling apart a pointer into (or just past the end of) a loaded resource, whose
// bytes may be 0, from one into no resource at all.
bool ResourceBytesAt(const void* pointer, size_t* available);

}  // namespace resource

// Defined by the generated source of an executable that embeds resources; weak here, so a
// program without resources links as well.
extern "C" const unsigned char w32_embedded_resources[] __attribute__((weak));
extern "C" const unsigned long w32_embedded_resources_size __attribute__((weak));
