// The table of pens, brushes and fonts, the stock objects, and object creation and deletion.
// A selected object that is deleted stays alive until the last device context lets go of it.
#include "objects.h"

#include <mutex>

#include "../common/handle_table.h"
#include "../common/text.h"

namespace gdi {

namespace {

common::HandleTable<GraphicsObject>& Table()
{
    static common::HandleTable<GraphicsObject> table(0x40000004, 4);
    return table;
}

// Guards `selections` and `deletePending` of every object.
std::mutex& SelectionMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<GraphicsObject> MakePen(int style, int width, COLORREF color)
{
    auto pen = std::make_shared<GraphicsObject>();
    pen->kind = ObjectKind::Pen;
    pen->penStyle = style;
    pen->penWidth = width;
    pen->color = color & 0x00FFFFFF;
    pen->draws = style != PS_NULL;
    return pen;
}

std::shared_ptr<GraphicsObject> MakeBrush(COLORREF color, bool draws)
{
    auto brush = std::make_shared<GraphicsObject>();
    brush->kind = ObjectKind::Brush;
    brush->color = color & 0x00FFFFFF;
    brush->draws = draws;
    return brush;
}

std::shared_ptr<GraphicsObject> MakeFont(const char16_t* face, LONG height, LONG weight)
{
    auto font = std::make_shared<GraphicsObject>();
    font->kind = ObjectKind::Font;
    font->font.lfHeight = height;
    font->font.lfWeight = weight;
    font->font.lfCharSet = DEFAULT_CHARSET;
    common::CopyToBuffer(face, font->font.lfFaceName, LF_FACESIZE);
    return font;
}

HGDIOBJ AddPermanent(std::shared_ptr<GraphicsObject> object)
{
    object->permanent = true;
    return AddObject(std::move(object));
}

struct StockObjects {
    HGDIOBJ byIndex[DEFAULT_GUI_FONT + 1] = {};

    StockObjects()
    {
        byIndex[WHITE_BRUSH] = AddPermanent(MakeBrush(RGB(255, 255, 255), true));
        byIndex[LTGRAY_BRUSH] = AddPermanent(MakeBrush(RGB(192, 192, 192), true));
        byIndex[GRAY_BRUSH] = AddPermanent(MakeBrush(RGB(128, 128, 128), true));
        byIndex[DKGRAY_BRUSH] = AddPermanent(MakeBrush(RGB(64, 64, 64), true));
        byIndex[BLACK_BRUSH] = AddPermanent(MakeBrush(RGB(0, 0, 0), true));
        byIndex[NULL_BRUSH] = AddPermanent(MakeBrush(0, false));
        byIndex[WHITE_PEN] = AddPermanent(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
        byIndex[BLACK_PEN] = AddPermanent(MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
        byIndex[NULL_PEN] = AddPermanent(MakePen(PS_NULL, 1, 0));
        // The system font is the classic bold one, 16 pixels from top to bottom of a line; the
        // GUI font is what dialogs without a font of their own use: 8 points at 96 dpi.
        byIndex[SYSTEM_FONT] = AddPermanent(MakeFont(u"System", 16, FW_BOLD));
        byIndex[DEFAULT_GUI_FONT] = AddPermanent(MakeFont(u"MS Shell Dlg", -11, FW_NORMAL));
    }
};

const StockObjects& Stock()
{
    static StockObjects stock;
    return stock;
}

}  // namespace

std::shared_ptr<GraphicsObject> FindObject(HGDIOBJ handle)
{
    std::shared_ptr<GraphicsObject> object = Table().Find(reinterpret_cast<uintptr_t>(handle));
    if (!object)
        return nullptr;
    std::lock_guard<std::mutex> lock(SelectionMutex());
    return object->deletePending ? nullptr : object;
}

HGDIOBJ AddObject(std::shared_ptr<GraphicsObject> object)
{
    return reinterpret_cast<HGDIOBJ>(Table().Insert(std::move(object)));
}

HBRUSH CreatePermanentBrush(COLORREF color)
{
    return static_cast<HBRUSH>(AddPermanent(MakeBrush(color, true)));
}

std::shared_ptr<GraphicsObject> NoteSelected(HGDIOBJ handle)
{
    std::shared_ptr<GraphicsObject> object = Table().Find(reinterpret_cast<uintptr_t>(handle));
    if (!object)
        return nullptr;
    std::lock_guard<std::mutex> lock(SelectionMutex());
    if (object->deletePending)
        return nullptr;
    ++object->selections;
    return object;
}

void NoteDeselected(HGDIOBJ handle)
{
    std::shared_ptr<GraphicsObject> object = Table().Find(reinterpret_cast<uintptr_t>(handle));
    if (!object)
        return;
    bool remove = false;
    {
        std::lock_guard<std::mutex> lock(SelectionMutex());
        if (object->selections > 0)
            --object->selections;
        remove = object->selections == 0 && object->deletePending;
    }
    if (remove)
        Table().Remove(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace gdi

using namespace gdi;

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color)
{
    if (iStyle < PS_SOLID || iStyle > 6)  // PS_INSIDEFRAME is the last cosmetic style
        return nullptr;
    return static_cast<HPEN>(AddObject(MakePen(iStyle, cWidth, color)));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    return static_cast<HBRUSH>(AddObject(MakeBrush(color, true)));
}

HGDIOBJ WINAPI GetStockObject(int i)
{
    if (i < 0 || i > DEFAULT_GUI_FONT)
        return nullptr;
    return Stock().byIndex[i];
}

BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    Stock();  // the stock objects exist before any handle is judged
    uintptr_t value = reinterpret_cast<uintptr_t>(ho);
    std::shared_ptr<GraphicsObject> object = Table().Find(value);
    if (!object)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(SelectionMutex());
        if (object->permanent)
            return TRUE;
        if (object->deletePending)
            return FALSE;
        if (object->selections > 0) {
            // Still selected somewhere: it goes when the last device context deselects it.
            object->deletePending = true;
            return TRUE;
        }
    }
    Table().Remove(value);
    return TRUE;
}

namespace gdi {

HFONT SystemFont()
{
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

}  // namespace gdi
