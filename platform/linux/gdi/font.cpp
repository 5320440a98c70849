// Font objects: CreateFontIndirectW, the fonts of dialog templates, and the metrics and
// dialog base units that dialogs are laid out with.
#include "font.h"

#include <mutex>
#include <numeric>

#include "../common/text.h"
#include "objects.h"
#include "typeface.h"

namespace gdi {

namespace {

const std::u16string_view kBaseUnitLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Guards the typeface a font object keeps once it is resolved.
std::mutex& FontTypefaceMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::shared_ptr<Typeface> TypefaceOfObject(GraphicsObject& object)
{
    // Measuring asks for the face of the same font again and again (a list view, for each
    // row): the object keeps the face it resolved to.
    {
        std::lock_guard<std::mutex> lock(FontTypefaceMutex());
        if (object.typeface)
            return object.typeface;
    }
    std::shared_ptr<Typeface> typeface = ResolveTypeface(object.font);
    std::lock_guard<std::mutex> lock(FontTypefaceMutex());
    object.typeface = typeface;
    return typeface;
}

std::shared_ptr<Typeface> TypefaceOfFont(HFONT font)
{
    std::shared_ptr<GraphicsObject> object = FindObject(font ? static_cast<HGDIOBJ>(font) : SystemFont());
    if (!object || object->kind != ObjectKind::Font)
        return nullptr;
    return TypefaceOfObject(*object);
}

HFONT CreateDialogFont(const std::u16string& face, int pointSize, int weight, bool italic)
{
    LOGFONTW font{};
    // Points at 96 dots per inch, rounded as MulDiv rounds; negative: the em height.
    int magnitude = pointSize < 0 ? -pointSize : pointSize;
    font.lfHeight = -((magnitude * 96 + 36) / 72);
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    common::CopyToBuffer(face, font.lfFaceName, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

bool GetFontMetrics(HFONT font, FontMetrics* metrics)
{
    std::shared_ptr<Typeface> typeface = TypefaceOfFont(font);
    if (!typeface || !metrics)
        return false;
    const TypefaceMetrics& m = typeface->Metrics();
    metrics->height = m.height;
    metrics->ascent = m.ascent;
    metrics->descent = m.descent;
    metrics->averageWidth = m.averageWidth;
    return true;
}

bool GetDialogBaseUnits(HFONT font, int* baseX, int* baseY)
{
    std::shared_ptr<Typeface> typeface = TypefaceOfFont(font);
    if (!typeface || !baseX || !baseY)
        return false;
    std::vector<int> advances = AdvancesOf(*typeface, kBaseUnitLetters);
    int width = std::accumulate(advances.begin(), advances.end(), 0);
    // The average of the 52 letters, rounded to the nearest pixel the way Windows does it.
    *baseX = (width / 26 + 1) / 2;
    *baseY = typeface->Metrics().height;
    return true;
}

}  // namespace gdi

using namespace gdi;

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf)
{
    if (!lplf)
        return nullptr;
    auto object = std::make_shared<GraphicsObject>();
    object->kind = ObjectKind::Font;
    object->font = *lplf;
    object->font.lfFaceName[LF_FACESIZE - 1] = 0;
    object->typeface = ResolveTypeface(object->font);  // found now, so drawing finds it at once
    return static_cast<HFONT>(AddObject(std::move(object)));
}
