// fontconfig, loaded while faces are being looked up and unloaded again once nothing has
// asked for a while: its configuration, font lists and code take about 0.9 MB that a program
// which has found its faces no longer needs. A later look-up (a character the open faces
// lack) loads it again.
#pragma once

#include <fontconfig/fontconfig.h>

namespace gdi {

// The fontconfig calls the layer makes.
struct FontconfigCalls {
    decltype(&FcInit) init;
    decltype(&FcFini) fini;
    decltype(&FcPatternCreate) patternCreate;
    decltype(&FcPatternDestroy) patternDestroy;
    decltype(&FcPatternAddString) patternAddString;
    decltype(&FcPatternAddInteger) patternAddInteger;
    decltype(&FcPatternAddBool) patternAddBool;
    decltype(&FcPatternAddCharSet) patternAddCharSet;
    decltype(&FcPatternGetString) patternGetString;
    decltype(&FcPatternGetInteger) patternGetInteger;
    decltype(&FcPatternGetCharSet) patternGetCharSet;
    decltype(&FcCharSetCreate) charSetCreate;
    decltype(&FcCharSetDestroy) charSetDestroy;
    decltype(&FcCharSetAddChar) charSetAddChar;
    decltype(&FcCharSetHasChar) charSetHasChar;
    decltype(&FcConfigSubstitute) configSubstitute;
    decltype(&FcDefaultSubstitute) defaultSubstitute;
    decltype(&FcFontMatch) fontMatch;
};

// Holds fontconfig loaded and started (FcInit) for as long as it lives; one use at a time.
// When it ends, the unloading is put off until a few seconds pass without another use.
class FontconfigUse {
public:
    FontconfigUse();
    ~FontconfigUse();
    FontconfigUse(const FontconfigUse&) = delete;
    FontconfigUse& operator=(const FontconfigUse&) = delete;

    // Null when fontconfig cannot be loaded or started: no face can be found then.
    const FontconfigCalls* Calls() const { return calls_; }

private:
    const FontconfigCalls* calls_ = nullptr;
};

// Whether fontconfig is loaded at this moment (for tests).
bool FontconfigLoaded();

// How long fontconfig stays loaded after its last use, in milliseconds (tests shorten it).
void SetFontconfigKeepMilliseconds(int milliseconds);

}  // namespace gdi
