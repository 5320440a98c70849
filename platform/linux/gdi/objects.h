// Pens, brushes and fonts behind their handles: the object table, the stock objects and the
// bookkeeping that defers deleting an object while a device context has it selected.
#pragma once

#include <memory>

#include "../include/w32/base.h"
#include "../include/w32/gdi.h"

namespace gdi {

class Typeface;

enum class ObjectKind { Pen, Brush, Font };

struct GraphicsObject {
    ObjectKind kind = ObjectKind::Pen;
    bool permanent = false;  // stock objects and system-colour brushes: DeleteObject ignores them
    bool draws = true;       // false for the null pen and the hollow brush
    COLORREF color = 0;      // pens and brushes
    int penStyle = PS_SOLID;
    int penWidth = 1;
    LOGFONTW font{};  // fonts: what was asked for; font.cpp resolves it to a face
    std::shared_ptr<Typeface> typeface;  // fonts: that face, once resolved (font.cpp)

    // Device contexts that have this object selected; DeleteObject waits for them.
    int selections = 0;
    bool deletePending = false;
};

// The object behind a handle, or null for an unknown, deleted or pending-delete handle.
std::shared_ptr<GraphicsObject> FindObject(HGDIOBJ handle);

// Adds an object to the table and returns its handle.
HGDIOBJ AddObject(std::shared_ptr<GraphicsObject> object);

// A solid brush that is never deleted, as GetSysColorBrush hands out.
HBRUSH CreatePermanentBrush(COLORREF color);

// Selection bookkeeping for device contexts. Select returns the object, or null when the handle
// cannot be selected; Deselect completes a deletion that was waiting for the object.
std::shared_ptr<GraphicsObject> NoteSelected(HGDIOBJ handle);
void NoteDeselected(HGDIOBJ handle);

}  // namespace gdi
