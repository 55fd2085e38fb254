// The "OEMDEV" section of settings files and Easy Set bodies: one key per field of the private
// settings record, written from a record and read back into one.
#pragma once

#include <span>
#include <string>

#include "oemdev.h"
#include "settings_file/settings_text.h"
#include "win/types.h"

struct FixSettingList;
struct ModelRecord;

// One key of the section: where its field lies in OEMDEV and how its value is written.
struct OemSectionKey {
    enum Kind : BYTE { Unsigned, Signed, Ansi, Wide };
    WORD row;          // the key's row in the section's key list (indexed rows share one)
    const char* name;  // "nOrientation", "PTInfoEach[3].szKey", ...
    WORD offset;       // byte offset in OEMDEV
    WORD size;         // bytes; a Wide field holds size / 2 characters with its terminator
    Kind kind;
};

// The 598 keys in the order in which they are written and read.
std::span<const OemSectionKey> Es_OEMDevSectionKeys();

// A value of a section that a read did not take: its key, the number of the document's line that
// holds it (from 1) and its text as the line gives it; for a value the field takes that does not
// go with another line's (the resolution fields), that line in `with`.
struct OemSectionLine {
    std::u16string key;
    int line = 0;
    std::u16string value;
};
struct OemSectionRefusal : OemSectionLine {
    OemSectionLine with;
};

// What a message adds after the refused "KEY=VALUE" for a value that does not go with another
// line's: " with KEY=VALUE of line N"; empty for a value refused alone.
std::u16string Es_RefusalPartner(const OemSectionRefusal& refused);

// write != 0: stores every key of the record into the section "OEMDEV" of the document (the
// section is added at the end when missing); write == 0: reads the keys present in the document
// into the record. Password fields are never written and never read. "nOutputMethod" takes part
// only with withOutputMethod. When reading, restoreFlags[0] clear keeps the paper size,
// orientation and margins, [1] the copies and [2] the media set of every input tray; a fixed
// "SelectColor" in `fixed` keeps the colour mode. The "ColorAdjustMFP.EachEtcType2." keys take
// part only for a model whose "Dlg_ColorAdjust" is enabled as type 2 (`model` NULL: none).
// A read takes only what the field takes, as the print command's "-o" does: a decimal number that
// fits the key's width (blanks around it allowed) within the field's domain for `model`
// (Mdl_FieldTakes), a text that fits its field and closes the quote it opens, and resolution
// fields that name one resolution of the model, a stored -1 being a value like any other. A value it does not take leaves its field (the four resolution fields together) as
// it was and fails with ERROR_INVALID_DATA; the first one is told in `refused` (when given). A
// missing number reads as 0 where the field takes 0 and leaves the field otherwise.
// TRUE when every key succeeded; otherwise FALSE with the last error of the last failing key,
// after all the other keys were done.
BOOL Es_SerializeOEMDev(int write, SettingsText* document, int withOutputMethod, OEMDEV* record,
                        const BYTE restoreFlags[8], const FixSettingList* fixed, const ModelRecord* model = nullptr,
                        OemSectionRefusal* refused = nullptr);
