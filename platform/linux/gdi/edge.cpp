// The one painter of 3D edges. Each layer (outer, then inner) is one pixel wide: its top and
// left sides in the light colour, its bottom and right sides in the dark one, which also
// takes the top-right and bottom-left corners. Not done: BF_DIAGONAL.
#include "edge.h"

#include "../include/w32/user.h"
#include "device_state.h"

namespace gdi {

namespace {

struct LayerColours {
    COLORREF topLeft;
    COLORREF bottomRight;
};

// Colours of the outer layer (BDR_*OUTER bits) or the inner layer (BDR_*INNER bits).
bool ColoursOfLayer(UINT edge, UINT flags, bool outer, LayerColours* colours)
{
    UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    if (!(edge & (raised | sunken)))
        return false;
    if (flags & BF_MONO) {
        COLORREF colour = GetSysColor(outer ? COLOR_WINDOWFRAME : COLOR_WINDOW);
        *colours = {colour, colour};
        return true;
    }
    if (flags & BF_FLAT) {
        COLORREF colour = GetSysColor(outer ? COLOR_BTNSHADOW : COLOR_BTNFACE);
        *colours = {colour, colour};
        return true;
    }
    bool soft = (flags & BF_SOFT) != 0;
    if (edge & raised) {
        if (outer)
            *colours = {GetSysColor(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)};
        else
            *colours = {GetSysColor(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)};
    } else {
        if (outer)
            *colours = {GetSysColor(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)};
        else
            *colours = {GetSysColor(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)};
    }
    return true;
}

void Fill(DeviceContextState& dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF colour)
{
    FillSurfaceRect(dc, ToSurface(dc, RECT{left, top, right, bottom}), PixelFromColor(colour));
}

// Paints one layer on the sides in `flags` and moves those sides of *rc inwards by one.
void PaintLayer(DeviceContextState& dc, RECT* rc, UINT flags, const LayerColours& colours)
{
    RECT r = *rc;
    LONG rightEnd = (flags & BF_RIGHT) ? r.right - 1 : r.right;
    LONG bottomEnd = (flags & BF_BOTTOM) ? r.bottom - 1 : r.bottom;
    if (flags & BF_TOP)
        Fill(dc, r.left, r.top, rightEnd, r.top + 1, colours.topLeft);
    if (flags & BF_LEFT)
        Fill(dc, r.left, r.top, r.left + 1, bottomEnd, colours.topLeft);
    if (flags & BF_BOTTOM)
        Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, colours.bottomRight);
    if (flags & BF_RIGHT)
        Fill(dc, r.right - 1, r.top, r.right, r.bottom, colours.bottomRight);
    if (flags & BF_LEFT)
        ++rc->left;
    if (flags & BF_TOP)
        ++rc->top;
    if (flags & BF_RIGHT)
        --rc->right;
    if (flags & BF_BOTTOM)
        --rc->bottom;
}

}  // namespace

bool PaintEdge(HDC hdc, RECT* rc, UINT edge, UINT flags)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc || !rc)
        return false;
    RECT inside = *rc;
    for (bool outer : {true, false}) {
        LayerColours colours{};
        if (ColoursOfLayer(edge, flags, outer, &colours))
            PaintLayer(*dc, &inside, flags, colours);
    }
    if ((flags & BF_MIDDLE) && inside.right > inside.left && inside.bottom > inside.top)
        Fill(*dc, inside.left, inside.top, inside.right, inside.bottom,
             GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rc = inside;
    return true;
}

}  // namespace gdi
