// The binary dialog template (DLGTEMPLATE or DLGTEMPLATEEX with their items) read into plain
// records. A pure parser: it creates no window and never reads past the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../include/w32/base.h"

namespace user {

// One control of a template.
struct DialogItemTemplate {
    DWORD helpId = 0;  // extended form only
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;  // position and size in dialog units
    short y = 0;
    short cx = 0;
    short cy = 0;
    DWORD id = 0;  // a WORD in the classic form, so -1 there reads 0xFFFF
    // The window class. A standard ordinal (0x80 Button .. 0x85 ComboBox) is kept in
    // classOrdinal and also named in className; any other ordinal leaves className empty.
    std::u16string className;
    WORD classOrdinal = 0;
    // The initial text, or a resource id (an icon for SS_ICON statics) in titleOrdinal.
    std::u16string title;
    bool titleIsOrdinal = false;
    WORD titleOrdinal = 0;
    // Bytes handed to the control's WM_CREATE.
    std::vector<uint8_t> creationData;
};

// A whole template: the dialog's own fields, its font and its controls in template order.
struct DialogTemplate {
    bool extended = false;  // DLGTEMPLATEEX
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    // Menu and class: empty name and ordinal 0 when absent.
    std::u16string menuName;
    WORD menuOrdinal = 0;
    std::u16string className;
    WORD classOrdinal = 0;
    std::u16string title;
    // Present with DS_SETFONT.
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;  // extended form only
    bool italic = false;
    BYTE charset = 0;
    std::u16string faceName;
    std::vector<DialogItemTemplate> items;
};

// Reads the template at `data`, at most `size` bytes (SIZE_MAX when the caller cannot tell;
// a template loaded from resources can: resource::BytesAvailableAt). Returns false, and leaves
// `out` untouched, when the bytes end before the template does or a string is unterminated.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out);

// The name of a standard control class ordinal (0x80 "Button" .. 0x85 "ComboBox"), or empty.
std::u16string StandardClassName(WORD ordinal);

}  // namespace user
