// Image lists: numbered pictures of one size, each a copy of an icon scaled to the list's size,
// drawn with their alpha. List views take their row icons from them.
// Not done: bitmaps and masks given apart (ImageList_Add, ImageList_AddMasked), overlay
// images, drag images, background colours (every image keeps its own alpha), ILD_* styles
// other than normal and transparent (both blend), merging, and saving to streams.
#include <memory>
#include <mutex>
#include <vector>

#include "../common/handle_table.h"
#include "../gdi/icon.h"
#include "../include/w32/comctl.h"
#include "../include/w32/user.h"

namespace comctl {

namespace {

struct ImageList {
    std::mutex mutex;
    int width = 0;
    int height = 0;
    std::vector<HICON> images;  // owned copies at the list's size

    ~ImageList()
    {
        for (HICON image : images)
            gdi::DestroyIconHandle(image);
    }
};

common::HandleTable<ImageList>& Table()
{
    static auto* table = new common::HandleTable<ImageList>(0x58000004, 4);  // lives as long as the process
    return *table;
}

std::shared_ptr<ImageList> Find(HIMAGELIST himl)
{
    return Table().Find(reinterpret_cast<uintptr_t>(himl));
}

// A copy of the icon at the list's size, or null when the icon handle is no icon.
HICON CopyAtSize(HICON hicon, int width, int height)
{
    const gdi::Icon* icon = gdi::FindIcon(hicon);
    if (!icon)
        return nullptr;
    if (icon->width == width && icon->height == height)
        return gdi::CreateIcon(*icon);
    return gdi::CreateIcon(gdi::ScaleIcon(*icon, width, height));
}

}  // namespace

}  // namespace comctl

using comctl::ImageList;

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow)
{
    (void)flags;  // every image keeps its alpha, whatever colour depth or mask is asked for
    if (cx <= 0 || cy <= 0 || cInitial < 0 || cGrow < 0)
        return nullptr;
    auto list = std::make_shared<ImageList>();
    list->width = cx;
    list->height = cy;
    list->images.reserve(static_cast<size_t>(cInitial));
    return reinterpret_cast<HIMAGELIST>(comctl::Table().Insert(std::move(list)));
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST himl)
{
    return comctl::Table().Remove(reinterpret_cast<uintptr_t>(himl)) ? TRUE : FALSE;
}

int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon)
{
    std::shared_ptr<ImageList> list = comctl::Find(himl);
    if (!list)
        return -1;
    std::lock_guard<std::mutex> lock(list->mutex);
    int count = static_cast<int>(list->images.size());
    if (i < -1 || i >= count)
        return -1;
    HICON copy = comctl::CopyAtSize(hicon, list->width, list->height);
    if (!copy)
        return -1;
    if (i == -1) {
        list->images.push_back(copy);
        return count;
    }
    gdi::DestroyIconHandle(list->images[static_cast<size_t>(i)]);
    list->images[static_cast<size_t>(i)] = copy;
    return i;
}

BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i)
{
    std::shared_ptr<ImageList> list = comctl::Find(himl);
    if (!list)
        return FALSE;
    std::lock_guard<std::mutex> lock(list->mutex);
    if (i == -1) {
        for (HICON image : list->images)
            gdi::DestroyIconHandle(image);
        list->images.clear();
        return TRUE;
    }
    if (i < 0 || i >= static_cast<int>(list->images.size()))
        return FALSE;
    gdi::DestroyIconHandle(list->images[static_cast<size_t>(i)]);
    list->images.erase(list->images.begin() + i);
    return TRUE;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST himl)
{
    std::shared_ptr<ImageList> list = comctl::Find(himl);
    if (!list)
        return 0;
    std::lock_guard<std::mutex> lock(list->mutex);
    return static_cast<int>(list->images.size());
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    std::shared_ptr<ImageList> list = comctl::Find(himl);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->width;
    *cy = list->height;
    return TRUE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    (void)fStyle;  // normal and transparent drawing both blend the image by its alpha
    std::shared_ptr<ImageList> list = comctl::Find(himl);
    if (!list)
        return FALSE;
    std::lock_guard<std::mutex> lock(list->mutex);
    if (i < 0 || i >= static_cast<int>(list->images.size()))
        return FALSE;
    return DrawIconEx(hdcDst, x, y, list->images[static_cast<size_t>(i)], list->width, list->height, 0, nullptr,
                      DI_NORMAL);
}
