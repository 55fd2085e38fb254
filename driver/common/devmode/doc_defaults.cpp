// The defaults builder: the compiled-in OEMDEV completed from the default items of the
// description data. Every step reads one entry; a missing entry, default item or list item
// leaves the compiled-in value, so an incomplete data file still gives a usable record.
#include "devmode/doc_defaults.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "model.h"
#include "oemdev_checksum.h"
#include "oemdev_table.h"
#include "sibling.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Mdl_BuildDefaultOEMDev edits this one record in place, and a missing item leaves whatever it
// already holds. Values from an earlier build therefore stay until Mdl_ResetDefaultOEMDev puts the
// compiled-in record back.
OEMDEV g_default = Oem_BuiltInOEMDev();
// Kept as raw bytes and addressed by offset. ApplyFinishing fills a few fields of it and the reset
// zeroes it again.
BYTE g_defaultPerPage[1048];

// The default item of an entry: its record offset.
bool DefaultItemOffset(XpdFile* file, LPCSTR entry, DWORD* offset)
{
    XpdEntry found{};
    // An entry may exist without a default item. That shows as offset 0 and counts as failure, so
    // the caller keeps its value.
    if (!Xpd_OpenEntry(file, entry, &found) || found.items.defaultItem == 0) return false;
    *offset = found.items.defaultItem;
    return true;
}

// The id of the entry's default item: the i32 at byte 12 of every option and tray item.
bool DefaultId(XpdFile* file, LPCSTR entry, LONG* id)
{
    DWORD offset = 0;
    DWORD value = 0;
    // The id is read straight from the data file, with no built-in list involved; ListId below
    // takes the id from a built-in list instead. The output is written only after both reads
    // succeed, which lets callers reuse one variable for many entries.
    if (!DefaultItemOffset(file, entry, &offset) || !Xpd_ReadU32(file, offset + 12, &value)) return false;
    *id = static_cast<LONG>(value);
    return true;
}

// Reads the range triple that lies kXpdRangeOffset bytes into the entry and returns its third
// number, the default. Used for numeric settings such as copies and zoom, which have no list of
// items to choose from.
bool RangeDefault(XpdFile* file, LPCSTR entry, LONG* value)
{
    DWORD offset = Xpd_FindEntry(file, entry);
    LONG range[3] = {};
    if (offset == 0 || !Xpd_ReadRange(file, offset + kXpdRangeOffset, range)) return false;
    *value = range[2];
    return true;
}

// The first record of a built-in list whose key equals `key`, letter case ignored.
void* FindListRecordNoCase(void* list, const char* key)
{
    // A null list counts as empty, so ListId can pass on the result of a failed list lookup
    // without testing it. With duplicate keys the first record wins.
    const int count = list ? Mdl_ListCount(list) : 0;
    for (int i = 0; i < count; ++i) {
        void* record = Mdl_ListRecordAt(list, i);
        if (record && Xpd_NameEquals(Mdl_ListRecordKey(record), key)) return record;
    }
    return nullptr;
}

// The tray id of the entry's default key: the first tray of the compiled-in tray table whose key
// for this purpose equals it.
bool TrayId(XpdFile* file, LPCSTR entry, TrayPurpose purpose, LONG* id)
{
    char key[kOptionKeyChars] = {};
    *id = 0;
    // Unlike the other lookups, this one succeeds with id 0 when the entry exists but names no
    // default key. It fails only when the entry itself is absent, so a present entry always
    // overwrites the caller's tray field.
    if (!Xpd_GetDefaultItemKey(file, entry, key, sizeof(key))) return Xpd_FindEntry(file, entry) != 0;
    // A row with an empty key ends the table. Each row carries one key per purpose, so the same
    // tray can be named differently for a cover and for an inserter.
    for (const AllInTrayRow* row = Mdl_AllInTrayTable(); row->key[0]; ++row)
        if (Xpd_NameEquals(row->purposeKeys[static_cast<int>(purpose)], key)) {
            *id = row->id;
            return true;
        }
    // A default key that no tray carries also gives id 0 and success, so the caller stores 0 and
    // does not keep its compiled-in tray.
    return true;
}

// The id, in the built-in option list of the same name, of the entry's default key.
bool ListId(XpdFile* file, LPCSTR entry, LONG* id, void** record = nullptr)
{
    char key[kOptionKeyChars] = {};
    if (!Xpd_GetDefaultItemKey(file, entry, key, sizeof(key))) return false;
    // The entry name doubles as the list name. The feature lists are searched first and the
    // outside lists serve as fallback, so a name present in both resolves to the feature list.
    void* list = Mdl_FindFeatureList(entry);
    if (!list) list = Mdl_FindOutsideList(entry);
    void* found = FindListRecordNoCase(list, key);
    if (!found) return false;
    *id = Mdl_ListRecordId(found);
    // The optional record pointer refers into the built-in list itself, for callers that need more
    // than the id, such as the profile name or the stamp kind. It is not a copy and must not be
    // freed.
    if (record) *record = found;
    return true;
}

// The id of the entry's default key in a model table of option list items.
template <typename Item>
bool TableId(XpdFile* file, LPCSTR entry, Item* table, LONG* id)
{
    // Works like ListId, but the id comes from a table of the current model, so the same key may
    // give different ids on different models.
    char key[kOptionKeyChars] = {};
    if (!Xpd_GetDefaultItemKey(file, entry, key, sizeof(key))) return false;
    Item* item = Mdl_FindItemByKey(table, key);
    if (!item) return false;
    *id = item->id;
    return true;
}

void ApplyPaper(XpdFile* file, const ModelRecord* model, LPCSTR localePaperKey, OEMDEV& r)
{
    XpdPaperSizeItem paper{};
    LONG id = 0;
    // The paper is chosen by the caller's locale key, not by the default item of the paper entry.
    // When the key cannot be read, the compiled-in paper, size and margins all stay together.
    if (Xpd_ReadPaperSizeItem(file, model, localePaperKey, &id, &paper)) {
        r.nPaperSize = static_cast<SHORT>(paper.id);
        r.sizPaper.cx = static_cast<SHORT>(paper.width);
        r.sizPaper.cy = static_cast<SHORT>(paper.length);
        r.rcMargin.left = static_cast<SHORT>(paper.margins[0]);
        r.rcMargin.top = static_cast<SHORT>(paper.margins[1]);
        r.rcMargin.right = static_cast<SHORT>(paper.margins[2]);
        r.rcMargin.bottom = static_cast<SHORT>(paper.margins[3]);
    }
    DWORD offset = 0;
    XpdOutPaperSizeItem out{};
    if (DefaultItemOffset(file, "OutPaperSize", &offset) && Xpd_ReadOutPaperSizeItem(file, offset, &out)) {
        r.nOutPaperSize = static_cast<SHORT>(out.id);
        // "Same as paper" copies the size set just above, so the output paper has to be handled
        // after the document paper. Any other choice brings its own width and length from the data
        // file.
        if (out.id == kOutputSameAsPaper2) {
            r.sizOutPaper.cx = r.sizPaper.cx;
            r.sizOutPaper.cy = r.sizPaper.cy;
        } else {
            r.sizOutPaper.cx = static_cast<SHORT>(out.width);
            r.sizOutPaper.cy = static_cast<SHORT>(out.length);
        }
    }
}

// Step 10 and 54: the user and server paper sizes follow the default paper.
void ApplyUserPaperSizes(const ModelRecord* model, OEMDEV& r)
{
    // Reads the paper size that ApplyPaper settled, so it has to run after it. Input, output and
    // server sizes all start equal to the default paper.
    const SHORT cx = r.sizPaper.cx;
    const SHORT cy = r.sizPaper.cy;
    r.sizInUserDefPaperMM.cx = r.sizOutUserDefPaperMM.cx = cx;
    r.sizInUserDefPaperMM.cy = r.sizOutUserDefPaperMM.cy = cy;
    // The model decides the precision of the inch fields: thousandths when PaperSizeFigureMFP is
    // set, otherwise hundredths. A null model takes hundredths. Code that reads these fields has
    // to apply the same test.
    auto inch = model && model->PaperSizeFigureMFP ? Mdl_MmToInch1000 : Mdl_MmToInch100;
    r.sizInUserDefPaperIN.cx = r.sizOutUserDefPaperIN.cx = inch(cx);
    r.sizInUserDefPaperIN.cy = r.sizOutUserDefPaperIN.cy = inch(cy);
    r.sizServerPaper.cx = cx;
    r.sizServerPaper.cy = cy;
}

void ApplyMediaAndTrays(XpdFile* file, OEMDEV& r)
{
    LONG v = 0;
    // The media values also go into PTInfoAuto because Mdl_FillDefaultTrayMedia later copies them
    // to every tray slot it fills. This step must therefore come before that one.
    if (DefaultId(file, "MediaType", &v)) r.nMediaType = r.PTInfoAuto.nPaperType2 = static_cast<SHORT>(v);
    char key[kOptionKeyChars] = {};
    if (Xpd_GetDefaultItemKey(file, "MediaType_WeightUnitDoc", key, sizeof(key))) {
        // The stored value is the position of the key among the weight units. The comparison is
        // exact in letter case, unlike the Xpd_NameEquals lookups elsewhere, and an unknown key
        // leaves the unit unchanged.
        for (int unit = 0; unit < kWeightUnitCount; ++unit)
            if (std::strcmp(key, Mdl_WeightUnitKey(unit)) == 0) r.byWeightUnitDoc = static_cast<BYTE>(unit);
    }
    if (DefaultId(file, "MediaWeight", &v)) r.PTInfoAuto.nPaperWeight = static_cast<SHORT>(v);
    if (DefaultId(file, "MediaColor", &v)) r.PTInfoAuto.nPaperColor = static_cast<SHORT>(v);
    if (DefaultId(file, "MediaPrePunched", &v)) r.PTInfoAuto.nPaperPrePunched = static_cast<BYTE>(v);
    if (DefaultId(file, "InTray", &v)) r.nDefaultSource = static_cast<SHORT>(v);
    if (RangeDefault(file, "Copies", &v)) r.nCopies = static_cast<WORD>(v);
    if (DefaultId(file, "Collate", &v)) r.bCollate = static_cast<BYTE>(v);
    if (RangeDefault(file, "Zoom", &v)) r.nScale = static_cast<SHORT>(v);
    if (DefaultId(file, "PaperOption1", &v)) r.bPaperOption1 = static_cast<BYTE>(v);
    if (DefaultId(file, "PaperOption2", &v)) r.bPaperOption2 = static_cast<BYTE>(v);
}

void ApplyFinishing(XpdFile* file, OEMDEV& r)
{
    LONG v = 0;
    if (DefaultId(file, "Staple", &v)) r.nStapleMode = static_cast<BYTE>(v);
    if (DefaultId(file, "HolePunch", &v)) r.nPunchNum = static_cast<BYTE>(v);
    if (DefaultId(file, "Folding", &v)) r.nFoldingMode = static_cast<BYTE>(v);
    if (DefaultId(file, "Combination", &v)) r.nLayoutMode = static_cast<BYTE>(v);
    if (DefaultId(file, "OutputTray", &v)) r.nOutBin = static_cast<SHORT>(v);
    if (DefaultId(file, "OutputOrder", &v)) r.nOutputMode = static_cast<BYTE>(v);

    // The default page entry of per-page lists: print type at 66, source at 70, staple at 74,
    // inserted sheets at 784.
    auto put32 = [](size_t at, LONG value) { std::memcpy(g_defaultPerPage + at, &value, 4); };
    // The value is narrowed before the copy, so the two bytes written hold the low 16 bits
    // whatever the byte order. The copies go through memcpy because offsets such as 66 and 70 are
    // not aligned for a 32-bit store.
    auto put16 = [](size_t at, LONG value) {
        SHORT narrow = static_cast<SHORT>(value);
        std::memcpy(g_defaultPerPage + at, &narrow, 2);
    };
    if (DefaultId(file, "PerPageListStaple", &v)) put16(74, v);
    // TrayId also succeeds without a matching key, so a present entry with no usable default
    // writes source 0 here.
    if (TrayId(file, "PerPageListPaperSrc", TrayPurpose::PerPageSource, &v)) put32(70, v);
    if (DefaultId(file, "PerPageListPrintType", &v)) put32(66, v);
    if (RangeDefault(file, "PPSInsertPage", &v)) put16(784, v);

    if (RangeDefault(file, "BindShift_Front", &v)) {
        r.nBindingUp = static_cast<SHORT>(v);
        // The same shift is kept in tenths of a millimetre and in thousandths of an inch, and both
        // must change together. Adding 127, half of 254, rounds a positive value to the nearest:
        // 100 (10 mm) gives 100127 / 254 = 394, that is 0.394 inch.
        r.nBindingUp_Inch = static_cast<SHORT>((v * 10 * 100 + 127) / 254);
    }
    if (RangeDefault(file, "BindShift_Back", &v)) {
        r.nBindingDown = static_cast<SHORT>(v);
        r.nBindingDown_Inch = static_cast<SHORT>((v * 10 * 100 + 127) / 254);
    }
}

// Steps 15 and 16: image shifts in whole millimetres to tenths and thousandths of an inch.
void ApplyImageShift(XpdFile* file, const char* side, ImageShiftSide& shift)
{
    // The order of the suffixes must match the cases of the switch below, since the index picks
    // the field. The entry names become, for example, "ImgShiftMFP_FrontH" for the front side's
    // nX.
    static const char* const suffixes[] = {"H", "V", "I", "O"};
    for (int i = 0; i < 4; ++i) {
        char entry[48] = {};
        std::snprintf(entry, sizeof(entry), "ImgShiftMFP_%s%s", side, suffixes[i]);
        LONG v = 0;
        // Each shift stands alone: a missing entry skips only its own pair of fields, and the
        // remaining directions are still read.
        if (!RangeDefault(file, entry, &v)) continue;
        const SHORT tenths = static_cast<SHORT>(v * 10);
        // A shift of 5 mm becomes 50 tenths and (50000 + 127) / 254 = 197 thousandths of an inch.
        // The inch value is the first to reach the limit of a SHORT: it fits for shifts up to 832
        // mm.
        const SHORT inch = static_cast<SHORT>((tenths * 1000 + 127) / 254);
        switch (i) {
        case 0: shift.nX = tenths, shift.nX_Inch = inch; break;
        case 1: shift.nY = tenths, shift.nY_Inch = inch; break;
        case 2: shift.nInterval = tenths, shift.nInterval_Inch = inch; break;
        default: shift.nOffset = tenths, shift.nOffset_Inch = inch; break;
        }
    }
}

void ApplyCovers(XpdFile* file, const ModelRecord* model, OEMDEV& r)
{
    LONG v = 0;
    if (RangeDefault(file, "DivideFinish", &v)) r.nPageLoopNum = static_cast<SHORT>(v);
    if (DefaultId(file, "OHP_Interleave", &v)) r.nOHPMode = static_cast<BYTE>(v);
    // The five tray fields below go through TrayId, each with its own purpose key. An entry that
    // is present but matches no tray sets its field to 0, while an absent entry leaves the field
    // alone.
    if (TrayId(file, "FCoverTray", TrayPurpose::FrontCover, &v)) r.nFrontCoverTray = static_cast<SHORT>(v);
    if (TrayId(file, "BCoverTray", TrayPurpose::BackCover, &v)) r.nBackCoverTray = static_cast<SHORT>(v);
    if (TrayId(file, "PIFrontCover", TrayPurpose::InserterFront, &v)) r.CoverMFP.nPIFCoverTray = static_cast<SHORT>(v);
    if (TrayId(file, "PIBackCover", TrayPurpose::InserterBack, &v)) r.CoverMFP.nPIBCoverTray = static_cast<SHORT>(v);
    if (TrayId(file, "OHPIntTray", TrayPurpose::Interleave, &v)) r.nOHPTray = static_cast<SHORT>(v);
    if (RangeDefault(file, "PIFInsertPage", &v)) r.CoverMFP.nPIFCoverNum = static_cast<SHORT>(v);
    if (RangeDefault(file, "PIBInsertPage", &v)) r.CoverMFP.nPIBCoverNum = static_cast<SHORT>(v);
    if (model && TableId(file, "OvlForm_Location", model->OvlForm_LocationTable, &v))
        r.dwOvlSrcType = static_cast<DWORD>(v);
}

// Step 22: the watermark item whose key is the default key (80-byte records).
void ApplyWatermark(XpdFile* file, const ModelRecord* model, OEMDEV& r)
{
    char defaultKey[kOptionKeyChars] = {};
    XpdEntry entry{};
    if (!Xpd_GetDefaultItemKey(file, "Watermark", defaultKey, sizeof(defaultKey)) ||
        !Xpd_OpenEntry(file, "Watermark", &entry))
        return;
    // The loop goes on after a match, so if several items carry the default key the last one read
    // decides the fields.
    for (DWORD i = 0; i < entry.items.count; ++i) {
        DWORD offset = 0;
        BYTE item[80] = {};
        // An unreadable item is passed over but still counts in the index, so the list position
        // stored below remains the item's place in the data file.
        if (!Xpd_ItemOffset(file, &entry, i, &offset) || !Xpd_ReadRecord(file, offset, item, sizeof(item))) continue;
        auto u32 = [&](size_t at) {
            DWORD v;
            std::memcpy(&v, item + at, 4);
            return v;
        };
        auto i16 = [&](size_t at) {
            SHORT v;
            std::memcpy(&v, item + at, 2);
            return v;
        };
        char key[kOptionKeyChars] = {};
        if (!Xpd_ReadString(file, u32(0), key, sizeof(key)) || !Xpd_NameEquals(key, defaultKey)) continue;
        r.wWmkListPos = static_cast<WORD>(i);
        // "No watermark" records only its list position. The text, font and placement stay as they
        // were, so the record still holds usable values for them.
        if (Xpd_NameEquals(key, "WM_None")) continue;
        WCHAR text[kXpdStringCapacity] = {};
        // The item holds file offsets of its strings, not the strings. The three texts are read
        // separately, so one that cannot be read leaves just its own field unchanged.
        if (Xpd_ReadWString(file, u32(20), text, 32)) Mdl_SetWideField(r.WmkInfo.szWmkTitle, 32, text);
        text[0] = 0;
        if (Xpd_ReadWString(file, u32(32), text, 129)) Mdl_SetWideField(r.WmkInfo.szWmkStr, 129, text);
        text[0] = 0;
        if (Xpd_ReadWString(file, u32(44), text, 32)) Mdl_SetWideField(r.WmkInfo.szFontName, 32, text);
        r.WmkInfo.nStyle = i16(48);
        r.WmkInfo.wSize = static_cast<WORD>(i16(52));
        r.WmkInfo.crColor = model && model->ColorDevice ? u32(56) : 0x808080;
        r.WmkInfo.nAngle = i16(60);
        r.WmkInfo.ptWmkPos.x = static_cast<LONG>(u32(64));
        r.WmkInfo.ptWmkPos.y = static_cast<LONG>(u32(68));
        r.WmkInfo.wFrame = static_cast<WORD>(i16(72));
    }
}

// Step 23: the text density decides the grey, whatever the watermark item said.
void ApplyWatermarkDensity(XpdFile* file, OEMDEV& r)
{
    LONG density = 0;
    if (RangeDefault(file, "WM_TextDensity", &density)) {
        // The density is held to 0 to 255 and inverted, so 255 gives black and 0 gives white. A
        // density of 64 gives level 191 (0xBF) and the colour 0xBFBFBF. With all three bytes
        // equal, the order of the colour channels does not matter.
        const DWORD level = 255 - static_cast<DWORD>(density < 0 ? 0 : density > 255 ? 255 : density);
        r.WmkInfo.crColor = level | level << 8 | level << 16;
    } else {
        r.WmkInfo.crColor = 0x808080;
    }
}

void ApplyStamps(XpdFile* file, const ModelRecord* model, OEMDEV& r)
{
    LONG v = 0;
    if (RangeDefault(file, "NME_StartNumber", &v)) r.nNumberingStartNum = static_cast<SHORT>(v);
    if (RangeDefault(file, "CPE_CP_Density", &v)) r.nCPE_CP_Density = static_cast<SHORT>(v);
    if (RangeDefault(file, "CPE_SS_Density", &v)) r.nCPE_SS_Density = static_cast<SHORT>(v);
    // Derived from the model's dialog type, not from the data file. Dialog types other than 1
    // clear the flag, while a null model leaves the compiled-in value.
    if (model) r.DateTimePageNo.nPN_PrintCover = model->DateTimePage_DlgType == 1 ? 1 : 0;
    // The copy-protect string: a string registered in the device is a recorded stamp.
    void* record = nullptr;
    if (model && model->CopyProtect_DlgType == 3 && ListId(file, "CPE_StringTYPE3_op", &v, &record)) {
        SHORT registered = 0;
        // The SHORT at the start of the list record's extra data tells the two kinds of string
        // apart. It is copied out at the offset NupListItem gives, so the records of this list
        // must keep that layout.
        std::memcpy(&registered, static_cast<BYTE*>(record) + offsetof(NupListItem, extra), sizeof(registered));
        if (registered) {
            // The stamp type says which of the two ids counts. Only that id is written and the
            // other keeps its earlier value, so readers must look at nStampType first.
            r.nStampType = 1;
            r.nRecordStamp = static_cast<BYTE>(v);
        } else {
            r.nStampType = 0;
            r.nFixedStamp = static_cast<BYTE>(v);
        }
    }
    if (ListId(file, "CPE_CP_Pattern", &v)) r.nBackPattern = static_cast<BYTE>(v);
}

void ApplyObjectColor(XpdFile* file, const char* prefix, ObjectColorSetting& color)
{
    char entry[48] = {};
    LONG v = 0;
    // The prefix ("Text", "Img" or "Graph") completes the entry name, for example "Text_Halftone".
    // ListId uses that name for both the data file and the built-in list, so both must spell it
    // alike.
    std::snprintf(entry, sizeof(entry), "%s_RGBColorMatch", prefix);
    if (ListId(file, entry, &v)) color.nColorChg = static_cast<BYTE>(v);
    std::snprintf(entry, sizeof(entry), "%s_Halftone", prefix);
    if (ListId(file, entry, &v)) color.nScreen = static_cast<BYTE>(v);
    std::snprintf(entry, sizeof(entry), "%s_RGBGray", prefix);
    if (ListId(file, entry, &v)) color.nMkBlack = static_cast<BYTE>(v);
}

// Step 32: the first "Resolution" item whose key is the default key.
void ApplyResolution(XpdFile* file, OEMDEV& r)
{
    char defaultKey[kOptionKeyChars] = {};
    XpdEntry entry{};
    if (!Xpd_GetDefaultItemKey(file, "Resolution", defaultKey, sizeof(defaultKey)) ||
        !Xpd_OpenEntry(file, "Resolution", &entry))
        return;
    for (DWORD i = 0; i < entry.items.count; ++i) {
        DWORD offset = 0;
        BYTE item[36] = {};
        if (!Xpd_ItemOffset(file, &entry, i, &offset) || !Xpd_ReadRecord(file, offset, item, sizeof(item))) continue;
        DWORD keyOffset = 0;
        std::memcpy(&keyOffset, item, 4);
        char key[kOptionKeyChars] = {};
        if (!Xpd_ReadString(file, keyOffset, key, sizeof(key)) || !Xpd_NameEquals(key, defaultKey)) continue;
        auto i16 = [&](size_t at) {
            SHORT v;
            std::memcpy(&v, item + at, 2);
            return v;
        };
        // The setting is stored as the item's position in the data file, not as an id. Reordering
        // the "Resolution" items would therefore change what a stored value refers to.
        r.byResolution = static_cast<BYTE>(i);
        r.nResoH = i16(20);
        r.nResoV = i16(24);
        r.nResoHV = i16(28);
        const SHORT bits = i16(32);
        // Only 1 and 24 bits per pixel are accepted. Another depth, such as 8, becomes 24.
        r.nBitsPixel = bits == 1 || bits == 24 ? bits : 24;
        return;
    }
}

void ApplyProfile(XpdFile* file, LPCSTR entry, SHORT& id, ProfileRef& profile)
{
    LONG v = 0;
    void* record = nullptr;
    if (!ListId(file, entry, &v, &record)) return;
    // The id is stored before the name is looked at, so it is set even when the name cannot be
    // taken over.
    id = static_cast<SHORT>(v);
    // The name is read only from lists whose records are at least 144 bytes long. For shorter
    // records, and for an empty name, the profile keeps the name it had.
    if (Mdl_ListRecordSize(Mdl_FindFeatureList(entry)) < 144) return;
    WCHAR name[kOptionNameChars] = {};
    Mdl_GetListRecordName(record, name);
    if (name[0]) Mdl_SetWideField(profile.szProfileName, 41, name);
}

void ApplyColor(XpdFile* file, const ModelRecord* model, OEMDEV& r)
{
    LONG v = 0;
    if (ListId(file, "ColorSetting", &v)) r.nColorMatch = static_cast<BYTE>(v);
    ApplyObjectColor(file, "Text", r.ColorChar);
    ApplyObjectColor(file, "Img", r.ColorImage);
    char key[kOptionKeyChars] = {};
    // With a default key present, anything other than "Graph_MatchImage" clears the flag. Without
    // one the compiled-in value stays. "MatchPaperColor" further down works the same way.
    if (Xpd_GetDefaultItemKey(file, "Graphics", key, sizeof(key)))
        r.nColorGraphics = Xpd_NameEquals(key, "Graph_MatchImage") ? 1 : 0;
    ApplyObjectColor(file, "Graph", r.ColorGraphics);
    ApplyResolution(file, r);
    if (ListId(file, "RGBProf", &v)) r.nCommonRGBColor = static_cast<SHORT>(v);
    ApplyProfile(file, "Text_RGBProf", r.nCharRGBColor, r.CharRGBSc);
    ApplyProfile(file, "Img_RGBProf", r.nImageRGBColor, r.ImageRGBSc);
    ApplyProfile(file, "Graph_RGBProf", r.nGraphicsRGBColor, r.GraphRGBSc);
    if (model && TableId(file, "Prof_Location", model->Prof_LocationTable, &v)) {
        // One location entry serves all five profiles and the common field, so after this step
        // they agree on where profiles come from.
        for (ProfileRef* profile : {&r.SimProfile, &r.DestProfile, &r.CharRGBSc, &r.ImageRGBSc, &r.GraphRGBSc})
            profile->dwSrcType = static_cast<DWORD>(v);
        r.dwProfSrcType = static_cast<DWORD>(v);
    }
    if (ListId(file, "Text_Destination", &v)) r.nCharDestColor = static_cast<SHORT>(v);
    if (ListId(file, "Img_Destination", &v)) r.nImageDestColor = static_cast<SHORT>(v);
    if (ListId(file, "Graph_Destination", &v)) r.nGraphDestColor = static_cast<SHORT>(v);
    if (ListId(file, "SimulationProf", &v)) r.nSimProfileMode = static_cast<SHORT>(v);
    if (ListId(file, "DestinationProf", &v)) r.nDestProfileMode = static_cast<SHORT>(v);
    if (Xpd_GetDefaultItemKey(file, "MatchPaperColor", key, sizeof(key)))
        r.bMatchPaperColor = Xpd_NameEquals(key, "MatchPaperColorON") ? 1 : 0;
    if (ListId(file, "Simu_CMYKGray", &v)) r.nSimCMYKGray = static_cast<SHORT>(v);
}

void ApplyQuality(XpdFile* file, const ModelRecord* model, OEMDEV& r)
{
    LONG v = 0;
    // These four ids come from tables of the model, so they are skipped without one. The settings
    // below need just the data file and the built-in lists.
    if (model) {
        if (TableId(file, "NME_Density", model->NME_DensityTable, &v)) r.nNumberingDensity = static_cast<BYTE>(v);
        if (TableId(file, "Smoothing_op", model->Smoothing_opTable, &v)) r.nSmoothing = static_cast<BYTE>(v);
        if (TableId(file, "Thinning_op", model->Thinning_opTable, &v)) r.nThinning = static_cast<BYTE>(v);
        if (TableId(file, "ThinningArea", model->ThinningAreaTable, &v)) r.nThinningArea = static_cast<BYTE>(v);
    }
    // "EdgeType_op" and "EdgeType" are two separate settings: this one takes its id from a
    // built-in list into nEdgeType, the later one takes its id from the data file into bEdgeType.
    if (ListId(file, "EdgeType_op", &v)) r.nEdgeType = static_cast<BYTE>(v);
    // The adjustments are signed bytes. Taking the low byte and reading it as signed keeps values
    // from -128 to 127: -5 becomes 251 and then -5 again.
    if (RangeDefault(file, "Dnst_Density", &v)) r.nMonoDensity = static_cast<int8_t>(v & 0xFF);
    if (RangeDefault(file, "ColAdj_Brightness", &v)) r.nMonoBrightness = static_cast<int8_t>(v & 0xFF);
    if (RangeDefault(file, "ColAdj_Contrast", &v)) r.nMonoContrast = static_cast<int8_t>(v & 0xFF);
    if (DefaultId(file, "Img_Edge", &v)) r.byImageEdge = static_cast<BYTE>(v);
    if (DefaultId(file, "Text_Edge", &v)) r.byTextEdge = static_cast<BYTE>(v);
    if (DefaultId(file, "Graph_Edge", &v)) r.byGraphicsEdge = static_cast<BYTE>(v);
    if (DefaultId(file, "EdgeType", &v)) r.bEdgeType = static_cast<BYTE>(v);
    if (ListId(file, "PrintWithBlack_op", &v)) r.nPrintBlack = static_cast<BYTE>(v);
}

// Step 51: the binding position.
void ApplyBinding(XpdFile* file, const ModelRecord* model, OEMDEV& r)
{
    LONG v = 0;
    if (model && model->BindingEdge) {
        // These are the fallback ids for a model with its own binding edges. The binding is
        // replaced in this branch even when neither entry gives a default, and the record's
        // orientation decides which of the two is used.
        LONG portrait = 0;
        LONG landscape = 2;
        if (ListId(file, "BindingEdge_PRN_Portrait", &v)) portrait = v;
        if (ListId(file, "BindingEdge_PRN_Landscape", &v)) landscape = v;
        r.nBinding = static_cast<BYTE>(r.nOrientation == 1 ? portrait : landscape);
    } else {
        // The value already in the record is brought into range first, because it stays in force
        // when the data file gives no usable key.
        if (r.nBinding < kBindingAuto || r.nBinding > kBindingTop) r.nBinding = kBindingAuto;
        char key[kOptionKeyChars] = {};
        void* list = Mdl_FindOutsideList("BindingEdge_MFP");
        void* found = nullptr;
        if (Xpd_GetDefaultItemKey(file, "BindingEdge_MFP", key, sizeof(key)) &&
            (found = FindListRecordNoCase(list, key)) != nullptr)
            r.nBinding = static_cast<BYTE>(Mdl_ListRecordId(found));
    }
    // Derived from the two shifts that ApplyFinishing set, so the binding step has to come after
    // it. It compares the tenths of a millimetre, not the inch fields.
    r.bBindingSame = r.nBindingUp == r.nBindingDown ? 1 : 0;
}

}  // namespace

// Hands out the live record, not a copy, so a change made through the reference is seen by all
// later users. The checksum is stored at the end of a build; whoever edits the record afterwards
// has to store it again.
OEMDEV& Mdl_DefaultOEMDev() { return g_default; }

// Call this before building for another model or data file. Otherwise entries the new file lacks
// would keep the previous model's values.
void Mdl_ResetDefaultOEMDev()
{
    g_default = Oem_BuiltInOEMDev();
    std::memset(g_defaultPerPage, 0, sizeof(g_defaultPerPage));
}

// Points at the shared 1,048 bytes themselves. A build writes only the fields at offsets 66, 70,
// 74 and 784, and the reset clears the whole block.
BYTE* Mdl_DefaultPerPageEntry() { return g_defaultPerPage; }

void Mdl_SetBuiltInFontSubstitutes(OEMDEV& r)
{
    struct Pair {
        const char* face;  // code page 932 for the Japanese faces
        const char* device;
        BYTE index;
    };
    static const Pair pairs[] = {
        {"Arial", "Arial", 5},
        {"Courier New", "Courier", 11},
        {"Times New Roman", "Times New Roman", 23},
        {"Symbol", "Symbol", 20},
        {"Wingdings", "Wingdings", 26},
        {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "HGGothic-Bold", 29},
        {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "HGPGothic-Bold", 30},
        {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "HGMincho-Light", 31},
        {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "HGPMincho-Light", 32},
    };
    // All four arrays are cleared first so that unused slots are empty. It also keeps the names
    // terminated, since the copies below write at most 31 bytes of each 32-byte slot.
    std::memset(r.SubTTFontName, 0, sizeof(r.SubTTFontName));
    std::memset(r.bySubPrnFontIndex, 0, sizeof(r.bySubPrnFontIndex));
    std::memset(r.SubPrnFontName, 0, sizeof(r.SubPrnFontName));
    std::memset(r.SubTTFontNameNumber, 0, sizeof(r.SubTTFontNameNumber));
    int n = 0;
    for (const Pair& pair : pairs) {
        std::strncpy(r.SubTTFontName[n], pair.face, 31);
        std::strncpy(r.SubPrnFontName[n], pair.device, 31);
        r.bySubPrnFontIndex[n] = pair.index;
        ++n;
    }
    // The count follows from the table, so a new pair needs no change here. It does need a free
    // slot in each of the arrays above.
    r.SubFontEntryNum = static_cast<WORD>(n);
}

void Mdl_FillDefaultTrayMedia(const ModelRecord* model, OEMDEV& r)
{
    if (!model) return;
    int k = 0;
    for (int i = 0; model->InTrayTable && model->InTrayTable[i].key[0] && k < 10; ++i) {
        const InTrayItem& tray = model->InTrayTable[i];
        // The automatic tray is skipped without using up a slot, so the slots are filled without
        // gaps and up to ten real trays fit. Slots beyond the last tray keep what they held.
        if (tray.id == kAutoTrayId) continue;
        PTInfo& info = r.PTInfoEach[k++];
        std::memset(info.szKey, 0, sizeof(info.szKey));
        // The key's length is measured within its array, because a key that fills the array has no
        // terminator to stop at.
        wstr::CopyAscii(info.szKey, sizeof(info.szKey),
                        std::string_view(tray.key, strnlen(tray.key, sizeof(tray.key))));
        info.nValue = tray.id;
        // Every tray starts with the default media of the record, so the media defaults have to be
        // in place before this runs.
        info.nPaperType2 = r.nMediaType;
        info.nPaperWeight = r.PTInfoAuto.nPaperWeight;
        info.nPaperColor = r.PTInfoAuto.nPaperColor;
        info.nPaperPrePunched = r.PTInfoAuto.nPaperPrePunched;
    }
}

void Mdl_ApplyCoverPrintMode(const ModelRecord* model, OEMDEV& r)
{
    const bool frontByDriver = model && model->FCoverPrint == 1;
    const bool backByDriver = model && model->BCoverPrint == 1;
    r.nFrontCoverMode = frontByDriver ? 1 : 4;
    // Mode 1 goes with the driver's own cover list and mode 4 with the printer's list. The loop
    // below switches the lists to match, so the ids offered and the mode stay in step.
    r.nBackCoverMode = backByDriver ? 1 : 4;
    // The driver lists the index starts with are kept here, so that a row pointed at the printer
    // list can be pointed back and the driver list stays owned. A row that does not hold the
    // printer list holds the driver list (also a fresh one after the lists were freed and built
    // again), so it is taken anew each time.
    static void* frontDriverList = nullptr;
    static void* backDriverList = nullptr;
    bool frontSet = false;
    bool backSet = false;
    for (FeatureListRow* row = Mdl_FeatureListIndex(); row->name && !(frontSet && backSet); ++row) {
        if (!frontSet && Xpd_NameEquals(row->name, "FrontCover_op")) {
            void* printerList = Mdl_FindOutsideList("FrontCover");
            // Example: the row first holds driver list D and the printer list is P. A call for
            // printer covers saves D and sets the row to P. On a later call for driver covers the
            // row equals P, so the saved D is kept and put back.
            if (!frontDriverList || row->list != printerList) frontDriverList = row->list;
            // Without a printer list the row stays on the driver list, even though the mode was
            // set to 4 above.
            row->list = frontByDriver || !printerList ? frontDriverList : printerList;
            frontSet = true;
        } else if (!backSet && Xpd_NameEquals(row->name, "BackCover_op")) {
            void* printerList = Mdl_FindOutsideList("BackCover");
            if (!backDriverList || row->list != printerList) backDriverList = row->list;
            row->list = backByDriver || !printerList ? backDriverList : printerList;
            backSet = true;
        }
    }
}

void Mdl_BuildDefaultOEMDev(XpdFile* file, ModelRecord* model, int flag, LPCSTR localePaperKey,
                            HMODULE fontLibraryOwner)
{
    OEMDEV& r = g_default;
    // The order inside this block matters: the user sizes need the paper, and the density replaces
    // the watermark colour. Without a data file the whole block is skipped and the steps below
    // still complete the record.
    if (file) {
        ApplyPaper(file, model, localePaperKey, r);
        ApplyMediaAndTrays(file, r);
        ApplyUserPaperSizes(model, r);
        ApplyFinishing(file, r);
        ApplyImageShift(file, "Front", r.ImgShiftFronSide);
        ApplyImageShift(file, "Back", r.ImgShiftBackSide);
        ApplyCovers(file, model, r);
        ApplyWatermark(file, model, r);
        ApplyWatermarkDensity(file, r);
        ApplyStamps(file, model, r);
        ApplyColor(file, model, r);
        ApplyQuality(file, model, r);
    }
    // Written first as the fallback table. The font library step below replaces it when that
    // library can be loaded and started.
    Mdl_SetBuiltInFontSubstitutes(r);
    // The build also changes the model record, which is why it takes the model without const.
    if (model) model->DefaultExcelJobCtrl = 0;
    LONG v = 0;
    if (file && DefaultId(file, "RectOutMode", &v)) r.bRectOutMode = static_cast<BYTE>(v);
    if (file) ApplyBinding(file, model, r);
    r.nFontDownLoad = flag != 0 ? 1 : 0;
    if (file && fontLibraryOwner) Mdl_LoadXlFontSubstitutes(fontLibraryOwner, file, r);
    Mdl_FillDefaultTrayMedia(model, r);
    Mdl_ApplyCoverPrintMode(model, r);
    // Must stay last: the checksum covers the finished record, so a field written after it would
    // make the record fail its check.
    Oem_StoreChecksum(r);
}

void Mdl_LoadXlFontSubstitutes(HMODULE owner, XpdFile* file, OEMDEV& r)
{
    using InitFn = BOOL (*)(int);
    using TermFn = void (*)();
    using CountFn = short (*)();
    using DataFn = BOOL (*)(UINT, short*, void*, UINT, short*);
    HMODULE library = Drv_LoadSibling(owner, u"QELMAR_F.DLL");
    if (!library) return;
    auto init = reinterpret_cast<InitFn>(GetProcAddress(library, "InitXLFontData"));
    auto term = reinterpret_cast<TermFn>(GetProcAddress(library, "TermXLFontData"));
    auto count = reinterpret_cast<CountFn>(GetProcAddress(library, "GetXLFontCount"));
    auto data = reinterpret_cast<DataFn>(GetProcAddress(library, "GetXLFontData"));
    // When a function is missing or the start fails, the substitutes already in the record stay.
    // The library is released without calling its end function, because it was never started.
    if (!init || !term || !count || !data || !init(0)) {
        FreeLibrary(library);
        return;
    }
    const int fonts = count();
    // From here on the earlier table is gone. If the data file has no "XLFontSubList", or none of
    // its pairs matches a device font, the record ends up with zero substitutes.
    std::memset(r.SubTTFontName, 0, sizeof(r.SubTTFontName));
    std::memset(r.bySubPrnFontIndex, 0, sizeof(r.bySubPrnFontIndex));
    std::memset(r.SubPrnFontName, 0, sizeof(r.SubPrnFontName));
    std::memset(r.SubTTFontNameNumber, 0, sizeof(r.SubTTFontNameNumber));
    int kept = 0;
    XpdEntry entry{};
    XpdListDescriptor list{};
    if (Xpd_OpenEntry(file, "XLFontSubList", &entry) && Xpd_OpenPairList(file, &entry, &list)) {
        // The device fonts in list order, each name converted once for all the pairs.
        struct DeviceFont {
            short index;
            char name[32];
        };
        const size_t capacity = fonts > 0 ? static_cast<size_t>(fonts) : 0;
        // At least one element is requested even when the library reports no fonts. If the memory
        // cannot be had, the pointer is null, the fill loop does not run and no pair is matched.
        std::unique_ptr<DeviceFont[]> deviceFonts(new (std::nothrow) DeviceFont[capacity ? capacity : 1]);
        size_t deviceFontCount = 0;
        for (int j = 0; deviceFonts && j < fonts; ++j) {
            DeviceFont font{};
            short charset = 0;
            WCHAR wide[64] = {};
            // The buffer size is passed in bytes, not in characters. A font that cannot be read is
            // left out, so positions in this array may differ from the library's; the font's own
            // index is stored for that reason.
            if (!data(static_cast<UINT>(j), &font.index, wide, sizeof(wide), &charset)) continue;
            // The conversion below reads up to a terminator, so one is forced at the end of the
            // buffer.
            wide[63] = 0;
            WideCharToMultiByte(CP_ACP, 0, wide, -1, font.name, sizeof(font.name) - 1, nullptr, nullptr);
            deviceFonts[deviceFontCount++] = font;
        }
        // At most 27 pairs are kept. Pairs without a matching device font use no slot, so a long
        // list can still fill the table from its later entries.
        for (DWORD i = 0; i < list.count && kept < 27; ++i) {
            XpdPair pair{};
            if (!Xpd_ReadPair(file, &list, i, &pair)) continue;
            for (size_t f = 0; f < deviceFontCount; ++f) {
                const DeviceFont& font = deviceFonts[f];
                // Letter case is ignored and the first device font with the name wins. The record
                // then gets the library's spelling of the name, not the one in the list.
                if (lstrcmpiA(font.name, pair.value) != 0) continue;
                std::memcpy(r.SubTTFontName[kept], pair.key, 32);
                std::memcpy(r.SubPrnFontName[kept], font.name, 32);
                r.bySubPrnFontIndex[kept] = static_cast<BYTE>(font.index);
                ++kept;
                break;
            }
        }
    }
    r.SubFontEntryNum = static_cast<WORD>(kept);
    for (int i = 0; i < kept; ++i) {
        DWORD sum = 0;
        // All 32 bytes are added as unsigned values, so double-byte names do not subtract. "Arial"
        // followed by zeros gives 65 + 114 + 105 + 97 + 108 = 489. Bytes after the terminator
        // count too, so the rest of a slot has to be zero for equal names to give equal sums.
        for (int b = 0; b < 32; ++b) sum += static_cast<BYTE>(r.SubTTFontName[i][b]);
        r.SubTTFontNameNumber[i] = sum;
    }
    // The end function lives in the library, so it has to run before the library is released.
    term();
    FreeLibrary(library);
}
