// Modules over binary resource files (as windres -O res writes them) and the Win32 resource
// lookup on them: FindResourceW, LoadResource, LockResource, SizeofResource, GetModuleHandleW.
// Not done: language choice (the first entry of a type and name wins), EnumResource*, and
// case folding of non-ASCII letters in string names.
#include "module.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../common/text.h"
#include "../include/w32/kernel.h"
#include "../include/w32/resource.h"
#include "../system/simulated.h"

namespace resource {

namespace {

// A type or name of a resource: an ordinal, or a string (kept as written; compared ignoring
// ASCII case, as windres upper-cases string names anyway).
struct ResourceId {
    bool isOrdinal = true;
    WORD ordinal = 0;
    std::u16string name;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    WORD language = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct Module {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    std::vector<ResourceEntry> entries;  // never changed after the module is opened
};

constexpr size_t kFixedHeaderStart = 8;   // DataSize and HeaderSize
constexpr size_t kFixedHeaderTail = 16;   // DataVersion, MemoryFlags, LanguageId, Version, Characteristics

WORD ReadWord(const uint8_t* bytes)
{
    return static_cast<WORD>(bytes[0] | bytes[1] << 8);
}

DWORD ReadDword(const uint8_t* bytes)
{
    return ReadWord(bytes) | static_cast<DWORD>(ReadWord(bytes + 2)) << 16;
}

size_t AlignToDword(size_t offset)
{
    return (offset + 3) & ~static_cast<size_t>(3);
}

// Reads a type or name field in bytes[offset, end); returns the offset after it, or 0 when
// the field does not end before `end`.
size_t ReadId(const uint8_t* bytes, size_t offset, size_t end, ResourceId* id)
{
    if (end - offset < 2)
        return 0;
    if (ReadWord(bytes + offset) == 0xFFFF) {
        if (end - offset < 4)
            return 0;
        id->isOrdinal = true;
        id->ordinal = ReadWord(bytes + offset + 2);
        return offset + 4;
    }
    id->isOrdinal = false;
    for (; end - offset >= 2; offset += 2) {
        WORD unit = ReadWord(bytes + offset);
        if (unit == 0)
            return offset + 2;
        id->name.push_back(static_cast<char16_t>(unit));
    }
    return 0;
}

// Reads the header at `offset` into `entry`; returns the offset of the next header, or 0 when
// this one does not fit the file (which ends the walk: nothing after it can be located).
size_t ReadEntry(const uint8_t* bytes, size_t size, size_t offset, ResourceEntry* entry)
{
    if (size - offset < kFixedHeaderStart)
        return 0;
    DWORD dataSize = ReadDword(bytes + offset);
    DWORD headerSize = ReadDword(bytes + offset + 4);
    if (headerSize % 4 != 0 || headerSize < kFixedHeaderStart + 8 + kFixedHeaderTail)
        return 0;
    if (headerSize > size - offset)
        return 0;
    size_t headerEnd = offset + headerSize;
    size_t cursor = ReadId(bytes, offset + kFixedHeaderStart, headerEnd, &entry->type);
    if (cursor == 0)
        return 0;
    cursor = ReadId(bytes, cursor, headerEnd, &entry->name);
    if (cursor == 0)
        return 0;
    cursor = AlignToDword(cursor);
    if (cursor > headerEnd || headerEnd - cursor < kFixedHeaderTail)
        return 0;
    entry->language = ReadWord(bytes + cursor + 6);
    if (dataSize > size - headerEnd)
        return 0;
    entry->data = bytes + headerEnd;
    entry->size = dataSize;
    return AlignToDword(headerEnd + dataSize);
}

std::unique_ptr<Module> ParseResourceFile(const uint8_t* bytes, size_t size)
{
    auto module = std::make_unique<Module>();
    module->bytes = bytes;
    module->size = size;
    size_t offset = 0;
    bool first = true;
    while (bytes != nullptr && offset < size) {
        ResourceEntry entry;
        size_t next = ReadEntry(bytes, size, offset, &entry);
        if (next == 0)
            break;
        // The file opens with an empty entry of type 0 that only marks the format.
        bool marker = first && entry.size == 0 && entry.type.isOrdinal && entry.type.ordinal == 0;
        if (!marker)
            module->entries.push_back(std::move(entry));
        first = false;
        if (next <= offset)
            break;
        offset = next;
    }
    if (first)
        return nullptr;  // not even one header: not a resource file
    return module;
}

// Every open module: the executable's, and those opened over other bytes until closed.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<Module>> modules;
};

Registry& Modules()
{
    static Registry* registry = new Registry();  // outlives every static destructor
    return *registry;
}

HINSTANCE Register(std::unique_ptr<Module> module)
{
    Registry& registry = Modules();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.modules.push_back(std::move(module));
    return reinterpret_cast<HINSTANCE>(registry.modules.back().get());
}

const Module* FindModule(HMODULE handle)
{
    if (handle == nullptr)
        handle = ExecutableModule();
    Registry& registry = Modules();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const auto& module : registry.modules)
        if (reinterpret_cast<HMODULE>(module.get()) == handle)
            return module.get();
    return nullptr;
}

const ResourceEntry* FindEntry(HRSRC handle)
{
    auto* wanted = reinterpret_cast<const ResourceEntry*>(handle);
    Registry& registry = Modules();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const auto& module : registry.modules)
        for (const ResourceEntry& entry : module->entries)
            if (&entry == wanted)
                return &entry;
    return nullptr;
}

// A name or type as the caller gives it: MAKEINTRESOURCE, "#123", or a string.
ResourceId IdFromArgument(LPCWSTR argument)
{
    ResourceId id;
    if (IS_INTRESOURCE(argument)) {
        id.ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(argument));
        return id;
    }
    std::u16string_view text = common::View(argument);
    if (text.size() > 1 && text.size() <= 6 && text[0] == u'#') {
        unsigned value = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            digits = digits && c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        if (digits && value <= 0xFFFF) {
            id.ordinal = static_cast<WORD>(value);
            return id;
        }
    }
    id.isOrdinal = false;
    id.name = std::u16string(text);
    return id;
}

bool Matches(const ResourceId& stored, const ResourceId& wanted)
{
    if (stored.isOrdinal != wanted.isOrdinal)
        return false;
    if (stored.isOrdinal)
        return stored.ordinal == wanted.ordinal;
    return common::EqualsIgnoreCase(stored.name, wanted.name);
}

}  // namespace

const uint8_t* EmbeddedData()
{
    if (&w32_embedded_resources_size == nullptr)
        return nullptr;
    return w32_embedded_resources;
}

size_t EmbeddedSize()
{
    if (&w32_embedded_resources_size == nullptr)
        return 0;
    return w32_embedded_resources_size;
}

HINSTANCE ExecutableModule()
{
    // An executable without resources still gets a module, with no entries.
    static HINSTANCE executable = [] {
        std::unique_ptr<Module> module = ParseResourceFile(EmbeddedData(), EmbeddedSize());
        if (!module)
            module = std::make_unique<Module>();
        return Register(std::move(module));
    }();
    return executable;
}

HINSTANCE OpenModule(const uint8_t* data, size_t size)
{
    std::unique_ptr<Module> module = ParseResourceFile(data, size);
    if (!module)
        return nullptr;
    return Register(std::move(module));
}

bool CloseModule(HINSTANCE handle)
{
    if (handle == nullptr || handle == ExecutableModule())
        return false;
    Registry& registry = Modules();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (auto it = registry.modules.begin(); it != registry.modules.end(); ++it) {
        if (reinterpret_cast<HINSTANCE>(it->get()) == handle) {
            registry.modules.erase(it);
            return true;
        }
    }
    return false;
}

size_t BytesAvailableAt(const void* pointer)
{
    auto* wanted = static_cast<const uint8_t*>(pointer);
    if (wanted == nullptr)
        return 0;
    Registry& registry = Modules();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const auto& module : registry.modules)
        for (const ResourceEntry& entry : module->entries)
            if (wanted >= entry.data && wanted < entry.data + entry.size)
                return static_cast<size_t>(entry.data + entry.size - wanted);
    return 0;
}

bool ResourceBytesAt(const void* pointer, size_t* available)
{
    auto* wanted = static_cast<const uint8_t*>(pointer);
    if (wanted == nullptr)
        return false;
    Registry& registry = Modules();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const auto& module : registry.modules)
        for (const ResourceEntry& entry : module->entries)
            if (wanted >= entry.data && wanted <= entry.data + entry.size) {
                *available = static_cast<size_t>(entry.data + entry.size - wanted);
                return true;
            }
    return false;
}

}  // namespace resource

using resource::FindEntry;
using resource::FindModule;

extern "C" HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    const resource::Module* module = FindModule(hModule);
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (lpName == nullptr || lpType == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    resource::ResourceId name = resource::IdFromArgument(lpName);
    resource::ResourceId type = resource::IdFromArgument(lpType);
    if (name.isOrdinal && sys::ShouldFail("FindResourceW", name.ordinal)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    bool typeSeen = false;
    for (const resource::ResourceEntry& entry : module->entries) {
        if (!resource::Matches(entry.type, type))
            continue;
        typeSeen = true;
        if (resource::Matches(entry.name, name))
            return reinterpret_cast<HRSRC>(const_cast<resource::ResourceEntry*>(&entry));
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

extern "C" HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    const resource::ResourceEntry* entry = FindEntry(hResInfo);
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The handle is the data itself, as LockResource gives it back.
    return const_cast<uint8_t*>(entry->data);
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL hResData)
{
    return hResData;
}

extern "C" DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    const resource::ResourceEntry* entry = FindEntry(hResInfo);
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(entry->size);
}

extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName)
{
    // Only the executable itself is a module here.
    if (lpModuleName == nullptr)
        return resource::ExecutableModule();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
