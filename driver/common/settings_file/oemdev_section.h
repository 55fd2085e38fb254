// The "OEMDEV" section of settings files and Easy Set bodies: one key per field of the private
// settings record, written from a record and read back into one.
#pragma once

#include <span>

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

// write != 0: stores every key of the record into the section "OEMDEV" of the document (the
// section is added at the end when missing); write == 0: reads the keys present in the document
// into the record. Password fields are never written and never read. "nOutputMethod" takes part
// only with withOutputMethod. When reading, restoreFlags[0] clear keeps the paper size,
// orientation and margins, [1] the copies and [2] the media set of every input tray; a fixed
// "SelectColor" in `fixed` keeps the colour mode. The "ColorAdjustMFP.EachEtcType2." keys take
// part only for a model whose "Dlg_ColorAdjust" is enabled as type 2 (`model` NULL: none).
// TRUE when every key succeeded; otherwise FALSE with the last error of the last failing key,
// after all the other keys were done.
BOOL Es_SerializeOEMDev(int write, SettingsText* document, int withOutputMethod, OEMDEV* record,
                        const BYTE restoreFlags[8], const FixSettingList* fixed, const ModelRecord* model = nullptr);
