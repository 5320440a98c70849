// Fonts through fontconfig and FreeType. A font is a face at a pixel height; the layer maps
// the face names of dialog templates to the closest installed face.
#pragma once

#include <memory>
#include <string>

#include "../include/w32/base.h"
#include "../include/w32/gdi.h"

namespace gdi {

struct GraphicsObject;

// Creates a font for a dialog template's font: point size at 96 dots per inch.
HFONT CreateDialogFont(const std::u16string& face, int pointSize, int weight, bool italic);

// The font a fresh device context has (the system font), and the one dialogs get when the
// template names none.
HFONT SystemFont();

// Metrics of a font: the height of a line and the average character width, the dialog base
// units of that font (horizontal: average width of the 52 Latin letters; vertical: height).
struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int averageWidth = 0;
};
bool GetFontMetrics(HFONT font, FontMetrics* metrics);
bool GetDialogBaseUnits(HFONT font, int* baseX, int* baseY);

// The face and size a font object resolves to; a null font is the system font. Null for a
// handle that is no font.
class Typeface;
std::shared_ptr<Typeface> TypefaceOfFont(HFONT font);
// The face of a font object, resolved on first use and kept by the object.
std::shared_ptr<Typeface> TypefaceOfObject(GraphicsObject& object);

}  // namespace gdi
