// Internal to the window manager: the one reader of dialog templates, classic (DLGTEMPLATE) and
// extended (DLGTEMPLATEEX), used by dialogs and property sheets alike. It reads into plain
// records and checks every field against the size of the template, so that creating the windows
// (a second step) never touches the stored bytes again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win/user32.h"

namespace platform::ui {

// A menu, class or title field: an ordinal (0xFFFF followed by a number) or a text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;
    bool empty() const { return !isOrdinal && text.empty(); }
};

struct DialogItemRecord {
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal windowClass;  // ordinals 0x80 to 0x85 name the standard controls
    NameOrOrdinal title;        // an ordinal names a resource (an icon of a static)
    std::vector<BYTE> creationData;
};

struct DialogTemplateRecord {
    bool extended = false;
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string face;
    std::vector<DialogItemRecord> items;
};

// Reads a template of `size` bytes. On failure returns false with `error` naming the place (the
// header or "item N", counted from 0) and what ran past the end or was malformed.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplateRecord& out, std::string& error);

// The class name a standard-control ordinal stands for ("Button" for 0x80 ...), or nullptr.
const char16_t* StandardControlClass(WORD ordinal);

}  // namespace platform::ui
