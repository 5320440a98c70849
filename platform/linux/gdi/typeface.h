// A font resolved to an installed face at a pixel size: metrics in Windows terms and rendered
// glyphs (grey-level coverage), with characters the face lacks taken from a face that has them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../include/w32/base.h"
#include "../include/w32/gdi.h"

struct FT_FaceRec_;

namespace gdi {

struct Glyph {
    int advance = 0;  // pixels to the next character's origin
    int left = 0;     // bitmap's left edge from the origin
    int top = 0;      // bitmap's top edge above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;  // width * rows, 0..255
};

struct TypefaceMetrics {
    int emPixels = 0;
    int height = 0;  // ascent + descent: one line
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool fixedPitch = false;
    BYTE charSet = 0;
    int underlinePosition = 1;  // rows below the baseline
    int underlineThickness = 1;
    int strikeOutPosition = 0;  // rows above the baseline
};

class Typeface {
public:
    Typeface(const LOGFONTW& font);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    const TypefaceMetrics& Metrics() const { return metrics_; }
    // The rendered glyph of one character (a Unicode code point); stays valid as long as the
    // typeface does.
    const Glyph& GlyphOf(char32_t character);
    // The file of the main face, or empty when none could be loaded.
    const std::string& FilePath() const { return path_; }

private:
    struct Face {
        std::string path;
        FT_FaceRec_* face = nullptr;
    };
    Glyph Render(FT_FaceRec_* face, char32_t character);
    FT_FaceRec_* FaceFor(char32_t character);

    std::string path_;
    FT_FaceRec_* face_ = nullptr;
    bool embolden_ = false;
    bool oblique_ = false;
    TypefaceMetrics metrics_;
    std::vector<Face> fallbacks_;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The typeface for a logical font; the same request gives the same shared typeface. Never
// null: an unknown face goes to fontconfig's best match, and if no face loads at all the
// typeface draws nothing but still has sensible metrics.
std::shared_ptr<Typeface> ResolveTypeface(const LOGFONTW& font);

// Starts fontconfig (its configuration and the lists of installed faces: the costliest step
// of a program's start) on a thread of its own, so that it runs while the program does other
// work; the first face looked up waits for it. Calling it is optional.
void PrepareTypefaces();

// The installed family that a face name of a dialog template or LOGFONT maps to.
std::string MappedFamily(std::u16string_view face);

// Advances of each UTF-16 unit of `text`: a surrogate pair's advance goes to its first unit.
std::vector<int> AdvancesOf(Typeface& typeface, std::u16string_view text);

}  // namespace gdi
