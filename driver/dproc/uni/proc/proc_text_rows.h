// The records the text tables are made of, for the texts and for the loaders that fill them.
#pragma once

#include <cstddef>

#include "win/types.h"

// One row of a control-text table. Its layout is an interface: QELMAR_D passes tables of its own.
struct DlgDispStringRow {
    LONG ids[15];    // controls that show the text, ended by 0; -1: the text is used elsewhere
    WCHAR text[48];  // at most 47 characters; empty leaves the control's text alone
    char key[32];    // item key of the data-file entry that supplies the text
};
static_assert(offsetof(DlgDispStringRow, text) == 60 && offsetof(DlgDispStringRow, key) == 156);
static_assert(sizeof(DlgDispStringRow) == 188);

constexpr LONG kTextOnlyRow = -1;

// ASCII text into a field of `capacity` bytes, cut to capacity - 1 and terminated.
inline void CopyAscii(char* field, size_t capacity, const char* text)
{
    size_t length = 0;
    while (text && text[length] && length + 1 < capacity) ++length;
    for (size_t i = 0; i < length; ++i) field[i] = text[i];
    if (capacity) field[length] = 0;
}
constexpr int kDisplayTextChars = 48;

// The column-title tables.
enum class ColumnTable { TabPaperView, OverlayForms, ProfileKinds, ProfileFiles, MediaList };
