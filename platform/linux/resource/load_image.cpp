// LoadImageW for icon resources: picks the group's best image for the size asked for,
// decodes it and scales it to that size.
// Not done: bitmaps and cursors, LR_LOADFROMFILE, and LR_SHARED (every call makes a new icon,
// which DestroyIcon frees; a shared icon would simply never be destroyed).
#include <utility>
#include <vector>

#include "../gdi/icon.h"
#include "../include/w32/kernel.h"
#include "../include/w32/resource.h"
#include "../include/w32/user.h"
#include "../system/simulated.h"
#include "icon_image.h"

namespace {

// Larger icons than this are refused rather than allocated.
constexpr int kLargestSide = 4096;

// The size to choose an image by, and the size to deliver (0: the chosen image's own size).
struct WantedSize {
    int chooseWidth;
    int chooseHeight;
    int width;
    int height;
};

WantedSize SizeAskedFor(int cx, int cy, UINT fuLoad)
{
    int systemWidth = GetSystemMetrics(SM_CXICON);
    int systemHeight = GetSystemMetrics(SM_CYICON);
    bool useSystem = (fuLoad & LR_DEFAULTSIZE) != 0;
    WantedSize size;
    size.width = cx != 0 ? cx : (useSystem ? systemWidth : 0);
    size.height = cy != 0 ? cy : (useSystem ? systemHeight : 0);
    // A missing dimension is chosen as the given one (icons are square), or without either as
    // the system's icon size; the chosen image then keeps its own size in that dimension.
    size.chooseWidth = size.width != 0 ? size.width : (size.height != 0 ? size.height : systemWidth);
    size.chooseHeight = size.height != 0 ? size.height : (size.width != 0 ? size.width : systemHeight);
    return size;
}

// The bytes of one resource of `module`, or an empty pair when it is missing.
std::pair<const uint8_t*, size_t> ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr)
        return {nullptr, 0};
    const void* data = LockResource(LoadResource(module, found));
    return {static_cast<const uint8_t*>(data), SizeofResource(module, found)};
}

HICON LoadIconResource(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT fuLoad)
{
    auto [group, groupSize] = ResourceBytes(module, name, RT_GROUP_ICON);
    if (group == nullptr)
        return nullptr;  // FindResourceW has said why
    std::vector<resource::IconDirectoryEntry> entries;
    if (!resource::ParseIconDirectory(group, groupSize, &entries) || entries.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    WantedSize size = SizeAskedFor(cx, cy, fuLoad);
    const resource::IconDirectoryEntry& entry =
        entries[resource::ChooseIconImage(entries, size.chooseWidth, size.chooseHeight)];

    auto [image, imageSize] = ResourceBytes(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
    if (image == nullptr)
        return nullptr;
    gdi::Icon icon;
    if (!resource::DecodeIconImage(image, imageSize, &icon)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    int width = size.width != 0 ? size.width : icon.width;
    int height = size.height != 0 ? size.height : icon.height;
    if (width != icon.width || height != icon.height)
        icon = gdi::ScaleIcon(icon, width, height);
    HICON handle = gdi::CreateIcon(std::move(icon));
    if (handle == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

}  // namespace

extern "C" HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (type != IMAGE_ICON) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (name == nullptr || cx < 0 || cy < 0 || cx > kLargestSide || cy > kLargestSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    long long id = IS_INTRESOURCE(name) ? static_cast<long long>(reinterpret_cast<ULONG_PTR>(name)) : -1;
    if (sys::ShouldFail("LoadImageW", id)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return LoadIconResource(hInst, name, cx, cy, fuLoad);
}
