// Faces through fontconfig and FreeType: template face names mapped to installed families,
// Windows metrics (line height from the face's Windows ascent and descent), grey-level glyphs
// with synthetic bold and italic where the face has none, and per-character fallback faces.
#include "typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "../common/text.h"
#include "fontconfig_library.h"

namespace gdi {

namespace {

// FreeType and fontconfig are used from one thread at a time.
std::recursive_mutex& EngineMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0)
            return static_cast<FT_Library>(nullptr);
        return created;
    }();
    return library;
}

struct FaceMatch {
    std::string path;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// Asks fontconfig for the best face of a family, or for one that has `character` when it is
// not zero. Returns false when fontconfig has nothing that fits.
bool MatchFace(const std::string& family, bool bold, bool italic, char32_t character, FaceMatch* match)
{
    FontconfigUse fontconfig;
    const FontconfigCalls* fc = fontconfig.Calls();
    if (!fc)
        return false;
    FcPattern* pattern = fc->patternCreate();
    if (!pattern)
        return false;
    fc->patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc->patternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc->patternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc->patternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcCharSet* wanted = nullptr;
    if (character) {
        wanted = fc->charSetCreate();
        fc->charSetAddChar(wanted, character);
        fc->patternAddCharSet(pattern, FC_CHARSET, wanted);
    }
    fc->configSubstitute(nullptr, pattern, FcMatchPattern);
    fc->defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = fc->fontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (found) {
        FcChar8* file = nullptr;
        FcCharSet* has = nullptr;
        bool covers = !character || (fc->patternGetCharSet(found, FC_CHARSET, 0, &has) == FcResultMatch &&
                                     fc->charSetHasChar(has, character));
        if (covers && fc->patternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
            match->path = reinterpret_cast<const char*>(file);
            fc->patternGetInteger(found, FC_INDEX, 0, &match->index);
            fc->patternGetInteger(found, FC_WEIGHT, 0, &match->weight);
            fc->patternGetInteger(found, FC_SLANT, 0, &match->slant);
            ok = true;
        }
        fc->patternDestroy(found);
    }
    if (wanted)
        fc->charSetDestroy(wanted);
    fc->patternDestroy(pattern);
    return ok;
}

// Font files are read, not mapped: FreeType keeps the few tables it needs (character map,
// metrics, glyph offsets) in its own memory and reads each glyph's outline when it first
// draws it, so a face costs what it uses rather than the pages of the file it touched.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0)
        return offset > stream->size ? 1 : 0;  // a seek: non-zero is an error
    int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        ssize_t got = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

void CloseFontFile(FT_Stream stream)
{
    close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

// The stream FreeType reads a font file through; null when the file cannot be opened.
FT_Stream OpenFontFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size <= 0) {
        close(fd);
        return nullptr;
    }
    auto* stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->descriptor.value = fd;
    stream->read = ReadFontFile;
    stream->close = CloseFontFile;
    return stream;
}

FT_Face OpenFace(const std::string& path, int index, int emPixels)
{
    FT_Library library = Library();
    FT_Face face = nullptr;
    FT_Stream stream = library ? OpenFontFile(path) : nullptr;
    if (!stream)
        return nullptr;
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = stream;
    // The face closes the stream when it is done, and so does a failed open.
    if (FT_Open_Face(library, &arguments, index, &face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(emPixels, 1))) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

bool IsSystemFace(std::u16string_view face)
{
    return common::EqualsIgnoreCase(face, u"System");
}

}  // namespace

void PrepareTypefaces()
{
    try {
        std::thread([] { FontconfigUse loadAndStart; }).detach();
    } catch (const std::system_error&) {
        // No thread: the first face starts fontconfig itself.
    }
}

std::string MappedFamily(std::u16string_view face)
{
    struct Mapping {
        std::u16string_view face;
        const char* family;
    };
    static const Mapping mappings[] = {
        {u"System", "DejaVu Sans Condensed"},  // bold and narrow, as a handheld's system font
        {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", "IPAPGothic"},  // the full-width MS PGothic
        {u"MS PGothic", "IPAPGothic"},
        {u"MS UI Gothic", "IPAPGothic"},
        {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", "IPAGothic"},  // the full-width MS Gothic
        {u"MS Gothic", "IPAGothic"},
        {u"MS Shell Dlg", "DejaVu Sans"},
        {u"MS Shell Dlg 2", "DejaVu Sans"},
        {u"Tahoma", "DejaVu Sans"},
        {u"MS Sans Serif", "DejaVu Sans"},
        {u"", "DejaVu Sans"},
    };
    for (const Mapping& mapping : mappings)
        if (common::EqualsIgnoreCase(face, mapping.face))
            return mapping.family;
    return common::ToUtf8(face);
}

Typeface::Typeface(const LOGFONTW& font)
{
    std::u16string_view faceName = common::View(font.lfFaceName);
    faceName = faceName.substr(0, std::min<size_t>(faceName.size(), LF_FACESIZE));
    int weight = font.lfWeight == 0 ? FW_NORMAL : static_cast<int>(font.lfWeight);
    if (IsSystemFace(faceName))
        weight = std::max(weight, FW_BOLD);  // the classic system font is bold
    bool bold = weight >= 600;
    metrics_.weight = weight;
    metrics_.italic = font.lfItalic != 0;
    metrics_.underline = font.lfUnderline != 0;
    metrics_.strikeOut = font.lfStrikeOut != 0;

    std::string family = MappedFamily(faceName);
    FaceMatch match;
    bool found = MatchFace(family, bold, metrics_.italic, 0, &match) ||
                 MatchFace("sans-serif", bold, metrics_.italic, 0, &match);
    metrics_.charSet = family.rfind("IPA", 0) == 0 ? SHIFTJIS_CHARSET : 0;

    // Open once at a nominal size to read the design metrics, then size it.
    FT_Face face = found ? OpenFace(match.path, match.index, 100) : nullptr;
    double ascentUnits = 0.8, descentUnits = 0.2, unitsPerEm = 1.0;
    if (face) {
        unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        } else {
            ascentUnits = face->ascender;
            descentUnits = -face->descender;
        }
        if (ascentUnits + descentUnits <= 0) {
            ascentUnits = 0.8 * unitsPerEm;
            descentUnits = 0.2 * unitsPerEm;
        }
    } else {
        ascentUnits *= unitsPerEm;
        descentUnits *= unitsPerEm;
    }
    // Negative heights ask for the em size, positive ones for the whole cell, 0 for a default.
    LONG requested = font.lfHeight == 0 ? 16 : font.lfHeight;
    int cell = requested > 0 ? static_cast<int>(requested) : 0;
    int em = requested < 0 ? static_cast<int>(-requested)
                           : std::max(1, Round(cell * unitsPerEm / (ascentUnits + descentUnits)));
    double scale = em / unitsPerEm;
    metrics_.emPixels = em;
    metrics_.ascent = Round(ascentUnits * scale);
    metrics_.descent = cell > 0 ? std::max(0, cell - metrics_.ascent) : Round(descentUnits * scale);
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internalLeading = std::max(0, metrics_.height - em);
    metrics_.averageWidth = std::max(1, em / 2);
    metrics_.maxWidth = em;
    metrics_.strikeOutPosition = metrics_.ascent / 3;
    if (face) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
        path_ = match.path;
        face_ = face;
        embolden_ = bold && match.weight < FC_WEIGHT_DEMIBOLD;
        oblique_ = metrics_.italic && match.slant == FC_SLANT_ROMAN;
        metrics_.fixedPitch = FT_IS_FIXED_WIDTH(face);
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
            metrics_.averageWidth = std::max(1, Round(os2->xAvgCharWidth * scale));
        else
            metrics_.averageWidth = std::max(1, GlyphOf(U'x').advance);
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutPosition > 0)
            metrics_.strikeOutPosition = Round(os2->yStrikeoutPosition * scale);
        metrics_.maxWidth = std::max(1, Round((face->bbox.xMax - face->bbox.xMin) * scale));
        metrics_.underlinePosition = std::max(1, Round(-face->underline_position * scale));
        metrics_.underlineThickness = std::max(1, Round(face->underline_thickness * scale));
    }
}

Typeface::~Typeface()
{
    std::lock_guard<std::recursive_mutex> lock(EngineMutex());
    for (Face& fallback : fallbacks_)
        if (fallback.face)
            FT_Done_Face(fallback.face);
    if (face_)
        FT_Done_Face(face_);
}

FT_Face Typeface::FaceFor(char32_t character)
{
    if (!face_ || character < 0x20 || FT_Get_Char_Index(face_, character) != 0)
        return face_;
    for (const Face& fallback : fallbacks_)
        if (fallback.face && FT_Get_Char_Index(fallback.face, character) != 0)
            return fallback.face;
    FaceMatch match;
    if (!MatchFace("sans-serif", metrics_.weight >= 600, metrics_.italic, character, &match))
        return face_;
    for (const Face& fallback : fallbacks_)
        if (fallback.path == match.path)
            return face_;  // already open and it lacks the character after all
    FT_Face face = OpenFace(match.path, match.index, metrics_.emPixels);
    fallbacks_.push_back(Face{match.path, face});
    return face && FT_Get_Char_Index(face, character) != 0 ? face : face_;
}

Glyph Typeface::Render(FT_Face face, char32_t character)
{
    Glyph glyph;
    if (!face || FT_Load_Char(face, character, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    if (embolden_)
        FT_GlyphSlot_Embolden(slot);
    if (oblique_)
        FT_GlyphSlot_Oblique(slot);
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows));
    for (int y = 0; y < glyph.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255 : row[x];
            glyph.coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.width) + static_cast<size_t>(x)] = value;
        }
    }
    return glyph;
}

const Glyph& Typeface::GlyphOf(char32_t character)
{
    std::lock_guard<std::recursive_mutex> lock(EngineMutex());
    auto it = glyphs_.find(character);
    if (it != glyphs_.end())
        return it->second;
    return glyphs_.emplace(character, Render(FaceFor(character), character)).first->second;
}

std::shared_ptr<Typeface> ResolveTypeface(const LOGFONTW& font)
{
    std::lock_guard<std::recursive_mutex> lock(EngineMutex());
    static std::map<std::string, std::shared_ptr<Typeface>> cache;
    std::u16string_view face = common::View(font.lfFaceName);
    face = face.substr(0, std::min<size_t>(face.size(), LF_FACESIZE));
    std::string key = common::ToUtf8(face);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    key += "|" + std::to_string(font.lfHeight) + "|" + std::to_string(font.lfWeight) + "|" +
           std::to_string(font.lfItalic) + std::to_string(font.lfUnderline) + std::to_string(font.lfStrikeOut);
    std::shared_ptr<Typeface>& entry = cache[key];
    if (!entry)
        entry = std::make_shared<Typeface>(font);
    return entry;
}

std::vector<int> AdvancesOf(Typeface& typeface, std::u16string_view text)
{
    std::vector<int> advances(text.size(), 0);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (character >= 0xD800 && character <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            character = 0x10000 + ((character - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            advances[i] = typeface.GlyphOf(character).advance;
            ++i;
            continue;
        }
        advances[i] = typeface.GlyphOf(character).advance;
    }
    return advances;
}

}  // namespace gdi

// Fontconfig leaks a little while it parses its configuration, once per process and out of
// our reach; the leak checker of sanitizer builds is told to ignore it. Unused otherwise.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// ... and not to list the suppression when it was used, so a clean run says nothing on stderr.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
