// The value formatters of the template variables that need a table lookup, a unit conversion or
// several fields: paper and custom papers, media of trays, binding, covers, offsets and the
// copy-protection pattern. Every formatter accepts only the plain form of a reference.
#include <cstdio>
#include <cstring>

#include "pjl.h"
#include "place/render_geometry.h"
#include "win/kernel32.h"
#include "custom_paper_units.h"

namespace {

const OEMDEV& Oem(const PjlRequest& r) { return *r.oem; }

// The custom paper entry k - 1 of the RenderPdev's list, for k from 1 to 29.
const CustomPaperEntry* ListEntry(const PjlRequest& r, int k)
{
    // A k of 0 or above 29 gives null. The unit, width and height formatters then take 0 to mean
    // the paper of the job itself.
    if (k < 1 || k > kCustomPaperEntries) return nullptr;
    return &reinterpret_cast<const CustomPaperList*>(r.pdev->customPaperData)->entries[k - 1];
}

bool IsBooklet(const PjlRequest& r)
{
    // The geometry is filled in and dropped; the return value alone tells whether the job is a
    // booklet.
    BookletPageGeometry geometry{};
    return Mdl_GetBookletPageGeometry(nullptr, r.oem, nullptr, nullptr, &geometry) != FALSE;
}

// The largest custom width of the model: in 0.001 mm, or in 1/100,000 inch.
LONG LimitCustomWidth(LONG value, bool inch)
{
    const ModelRecord* model = Rnd_Model();
    LONG widest = model->UserPaper_WidthMax;
    // The printable width replaces the maximum just for models of type 2, and just when it is
    // positive and no larger, so it can narrow the limit but not widen it.
    if (model->CustomPaperType == 2 && model->PrintableWidth > 0 && model->PrintableWidth <= model->UserPaper_WidthMax)
        widest = model->PrintableWidth;
    // The model's widths count in 0.1 mm: a widest of 3200 (320 mm) gives 320000 in 0.001 mm, or
    // 1259843 in 1/100,000 inch, rounded to nearest. The product is formed in 64 bits because 32
    // would overflow from a widest of 21475 on. The value must already be in the unit that inch
    // selects, as it is compared without conversion.
    const LONG limit = inch ? static_cast<LONG>((static_cast<long long>(widest) * 100000 + 127) / 254) : widest * 100;
    return value < limit ? value : limit;
}

// A size in 0.001 mm in 1/1000 inch within bounds given in 0.001 mm.
long InchWithin(LONG value, LONG lower, LONG upper)
{
    // The bounds round inward and a value between them rounds to nearest. A lower bound of 90000
    // (90 mm, 3543.3) gives 3544, an upper bound of 320000 (12598.4) gives 12598, and 210000 in
    // between gives 8268.
    if (value <= lower) return (10L * lower + 253) / 254;
    if (value < upper) return (10L * value + 127) / 254;
    return (10L * upper) / 254;
}

unsigned long InchBounded(LONG tenths, SHORT minimum, SHORT maximum)
{
    // Value and bounds are converted from 0.1 mm with the same rounding and compared in 1/1000
    // inch: 2100 gives 8268. A minimum of 900 becomes 3543 here, while InchWithin rounds the same
    // 90 mm up to 3544.
    auto inch = [](long v) { return static_cast<unsigned long>((v * 1000 + 127) / 254); };
    unsigned long value = inch(tenths), lower = inch(minimum), upper = inch(maximum);
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

template <typename Item>
const char* TableText(const Item* table, LONG id, const char* missing)
{
    // The table ends at its first empty key, and the first entry with the id wins. A model without
    // the table is answered like an id that is not in it.
    if (table == nullptr) return missing;
    for (; table->key[0] != '\0'; ++table)
        if (table->id == id) return table->deviceValue;
    return missing;
}

const CustomPaperList* JobCustomPapers(const PjlRequest& r)
{
    return reinterpret_cast<const CustomPaperList*>(r.pdev->customPaperData);
}

// The user size of the paper printed on: the input paper's when the output paper is the document
// paper, else the output paper's. A found size that is not that user size counts in 0.1 mm.
void UserSizePaper(const OEMDEV& oem, SHORT output, CustomPaperSize* found)
{
    const bool input = output >= 356 && output <= 358;
    const SizeI16& millimetre = input ? oem.sizInUserDefPaperMM : oem.sizOutUserDefPaperMM;
    // The size must match in both directions; otherwise the unit stays 0 and the caller's size in
    // 0.1 mm is kept.
    if (found->size[0] != millimetre.cx || found->size[1] != millimetre.cy) return;
    found->inch = input ? oem.byUnitInUserDefPaper : oem.byUnitOutUserDefPaper;
    // A unit of 0 means millimetres, so the size that has just matched is already the right one;
    // other units take the separately stored inch size instead of converting.
    if (found->inch == 0) return;
    const SizeI32& inch = input ? oem.sizInUserDefPaperIN : oem.sizOutUserDefPaperIN;
    found->size[0] = inch.cx;
    found->size[1] = inch.cy;
}

// A paper of the custom list (512 to 541): its number, and its size in 1/1000 inch when it is
// measured in inches.
void ListedPaper(const ModelRecord* model, const CustomPaperList* list, LONG id, bool booklet, CustomPaperSize* found)
{
    // The number is set before the early returns below, so it holds even when the size stays as
    // the caller found it. Id 512 is paper 1 and id 521 is paper 10.
    found->number = id - 511;
    LONG index = id - 512;
    // On these models the device papers, from id 521 on, directly follow the document's papers in
    // the list. With 4 document papers, id 523 is entry 4 + 523 - 521 = 6, although its number is
    // 12.
    if (model->SetCustomPaper_Device && id > 520) index = list->documentCount + id - 521;
    // Id 541 without device papers gives index 29, one past the last entry. Here and for booklets
    // the size remains the page geometry in 0.1 mm.
    if (booklet || index < 0 || index >= kCustomPaperEntries) return;
    const CustomPaperEntry& entry = list->entries[index];
    if (entry.inchFlag == 0) return;
    found->inch = entry.inchFlag;
    // The entry counts in 0.001 mm and the model's limits in 0.1 mm, hence the factor of 100.
    found->size[0] = InchWithin(entry.width, model->UserPaper_WidthMin * 100, model->UserPaper_WidthMax * 100);
    found->size[1] = InchWithin(entry.length, model->UserPaper_LengthMin * 100, model->UserPaper_LengthMax * 100);
}

// The custom paper number of the job's paper when it is a device custom paper (10 to 29), else 0.
LONG DeviceCustomPaperNumber(const PjlRequest& r)
{
    CustomPaperSize found{};
    // Numbers 1 to 9 belong to the document's papers, and 0 to a user size or server form; they
    // yield 0 just as a paper that is not custom does.
    if (!Rnd_GetCustomPaperPjlSize(Rnd_Model(), r.oem, JobCustomPapers(r), &found)) return 0;
    return found.number >= 10 && found.number <= 29 ? found.number : 0;
}

// The media set of a tray: the automatic set or the first per-tray entry of the tray.
const PTInfo* TrayInfo(SHORT tray, const OEMDEV* oem)
{
    // The default source is resolved first because it may itself be the automatic tray, which the
    // next test must catch.
    if (tray == 0x7FFF) tray = oem->nDefaultSource;
    if (tray == Rnd_AutomaticTrayId()) return &oem->PTInfoAuto;
    // The entries are searched by their tray id, not by position; a tray without an entry gives
    // null, which the callers must handle.
    for (const PTInfo& info : oem->PTInfoEach)
        if (info.nValue == tray) return &info;
    return nullptr;
}

}  // namespace

// Tells whether the job's paper is a custom one and gives its number, size and unit. The result is
// cleared first, so on a return of 0 it holds zeros. The page geometry supplies a size in 0.1 mm,
// which the two helpers may then replace with one in 1/1000 inch and a nonzero unit. A server form
// keeps number 0 and its geometry.
int Rnd_GetCustomPaperPjlSize(const ModelRecord* model, const OEMDEV* oem, const CustomPaperList* list,
                              CustomPaperSize* out)
{
    *out = {};
    BookletPageGeometry booklet{};
    const bool isBooklet = Mdl_GetBookletPageGeometry(nullptr, oem, nullptr, nullptr, &booklet) != FALSE;
    LONG id = 0;
    BookletPageGeometry geometry{};
    if (!Rnd_GetPaperPjlName(model, oem, nullptr, &id, &geometry, nullptr)) return 0;
    const bool user = id == kCustomPaperId, listed = id >= kFirstUserPaperId && id <= kLastUserPaperId;
    if (!user && !listed && (id & kServerFormBit) == 0) return 0;
    out->size[0] = geometry.pageWidth;
    out->size[1] = geometry.pageLength;
    // For a booklet the page geometry must stand, so the user size is not looked up.
    if (user && !isBooklet) UserSizePaper(*oem, oem->nOutPaperSize, out);
    if (listed) ListedPaper(model, list, id, isBooklet, out);
    return 1;
}

int Rnd_FormatText(const PjlRequest& r, const char* text) { return Rnd_CopyValueText(text, r.utf8, r.out, r.size); }
int Rnd_FormatOutsideText(const PjlRequest& r, const char* text)
{
    return Rnd_CopyText(text, r.utf8, r.out, r.size, false);
}

int Rnd_FormatNumber(const PjlRequest& r, long value)
{
    // Room for a 64-bit value too: sign, 19 digits and terminator need 21 characters.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    return Rnd_FormatText(r, text);
}

int Rnd_WideValueToText(const WCHAR* text, size_t limit, const PjlRequest& r)
{
    // The count stops at the limit, so a field that fills its whole length needs no terminator.
    size_t count = 0;
    while (count < limit && text[count] != 0) ++count;
    if (r.utf8) return Rnd_WideToUtf8Text(text, static_cast<unsigned>(count), r.out, static_cast<int>(r.size));
    return Rnd_WideToAnsiText(text, static_cast<unsigned>(count), r.out, static_cast<int>(r.size), GetACP());
}

const char* Rnd_MediaTypeText(const ModelRecord* model, LONG id)
{
    return TableText(model->MediaTypeTable, id, "NOSET");
}
const char* Rnd_MediaWeightText(const ModelRecord* model, LONG id)
{
    return TableText(model->MediaWeightTable, id, "NOSET");
}
const char* Rnd_MediaColorText(const ModelRecord* model, LONG id)
{
    return TableText(model->MediaColorTable, id, "NOSET");
}

// This getter and the two below return 0 for a tray without a media set, which a caller cannot
// tell from a stored 0.
SHORT Rnd_GetTrayMediaWeight(SHORT tray, const OEMDEV* oem)
{
    const PTInfo* info = TrayInfo(tray, oem);
    return info ? info->nPaperWeight : 0;
}
SHORT Rnd_GetTrayMediaColor(SHORT tray, const OEMDEV* oem)
{
    const PTInfo* info = TrayInfo(tray, oem);
    return info ? info->nPaperColor : 0;
}
BYTE Rnd_GetTrayPrePunched(SHORT tray, const OEMDEV* oem)
{
    const PTInfo* info = TrayInfo(tray, oem);
    return info ? info->nPaperPrePunched : 0;
}

int Rnd_FormatOutPaperSize(const PjlRequest& r)
{
    if (r.api) return 0;
    CustomPaperSize custom{};
    // Custom papers are tried first and are named by number: id 523 gives CUSTOMPAPER12, while a
    // user size or server form gives CUSTOMPAPER0. Other papers take the PJL name from the model.
    if (Rnd_GetCustomPaperPjlSize(Rnd_Model(), r.oem, JobCustomPapers(r), &custom)) {
        char text[24];
        std::snprintf(text, sizeof text, "CUSTOMPAPER%ld", static_cast<long>(custom.number));
        return Rnd_FormatText(r, text);
    }
    char name[kDeviceValueChars + 1] = {};
    if (!Rnd_GetPaperPjlName(Rnd_Model(), r.oem, nullptr, nullptr, nullptr, name)) return 0;
    return Rnd_FormatText(r, name);
}

int Rnd_FormatCustomWidthInch(const PjlRequest& r)
{
    if (r.api) return 0;
    // The margins are fetched along with the size but not used; the first size is the width and
    // the second the length, both in 0.1 mm.
    LONG size[2] = {}, margins[4] = {};
    Rnd_GetPaperSizeAndMargins(Rnd_Model(), r.oem, size, margins);
    return Rnd_FormatNumber(
        r, static_cast<long>(InchBounded(size[0], Rnd_Model()->UserPaper_WidthMin, Rnd_Model()->UserPaper_WidthMax)));
}

int Rnd_FormatCustomLengthInch(const PjlRequest& r)
{
    if (r.api) return 0;
    LONG size[2] = {}, margins[4] = {};
    Rnd_GetPaperSizeAndMargins(Rnd_Model(), r.oem, size, margins);
    return Rnd_FormatNumber(
        r, static_cast<long>(InchBounded(size[1], Rnd_Model()->UserPaper_LengthMin, Rnd_Model()->UserPaper_LengthMax)));
}

int Rnd_FormatCustomPaperNo(const PjlRequest& r)
{
    if (r.api) return 0;
    const int k = r.pdev->currentCustomPaper;
    const CustomPaperEntry* entry = ListEntry(r, k);
    // The position k in the list differs from the paper number for device papers. With 4 document
    // papers the first device paper stands at k = 5, but its id 521 prints as 10. Other entries,
    // and a k without an entry, print k itself.
    if (entry != nullptr && entry->paperId >= 521) return Rnd_FormatNumber(r, entry->paperId - 511);
    return Rnd_FormatNumber(r, k);
}

int Rnd_FormatCustomPaperUnit(const PjlRequest& r)
{
    if (r.api) return 0;
    const int k = r.pdev->currentCustomPaper;
    bool inch = false;
    // Booklets report millimetres even for an entry measured in inches, in step with the width and
    // height formatters, which give booklet sizes in 0.1 mm. For k = 0 the unit is that of the
    // job's custom paper, or else of the input user paper. A k beyond the list gives M.
    if (const CustomPaperEntry* entry = ListEntry(r, k)) inch = !IsBooklet(r) && entry->inchFlag != 0;
    else if (k == 0) {
        CustomPaperSize custom{};
        if (Rnd_GetCustomPaperPjlSize(Rnd_Model(), r.oem, JobCustomPapers(r), &custom)) inch = custom.inch != 0;
        else inch = Oem(r).byUnitInUserDefPaper != 0;
    }
    return Rnd_FormatText(r, inch ? "I" : "M");
}

int Rnd_FormatCustomPaperWidth(const PjlRequest& r)
{
    if (r.api) return 0;
    const ModelRecord* model = Rnd_Model();
    const int k = r.pdev->currentCustomPaper;
    long value = 0;
    if (const CustomPaperEntry* entry = ListEntry(r, k)) {
        // A booklet page is half the sheet, so its width comes from half the entry's length. In
        // the inch case the huge argument makes LimitCustomWidth return the limit itself, which
        // InchWithin needs as its upper bound.
        if (IsBooklet(r)) value = CustomPaperTenths(entry->length) / 2;
        else if (entry->inchFlag == 0) value = CustomPaperTenths(LimitCustomWidth(entry->width, false));
        else value = InchWithin(entry->width, model->UserPaper_WidthMin * 100, LimitCustomWidth(0x7FFFFFFF, false));
    } else if (CustomPaperSize custom{};
               k == 0 && Rnd_GetCustomPaperPjlSize(model, r.oem, JobCustomPapers(r), &custom)) {
        // The size counts in 0.1 mm or 1/1000 inch; the factor of 100 brings it to the unit
        // LimitCustomWidth compares in, and the division brings it back. With a widest of 3200,
        // 13000 (13 inches) becomes 1300000, is cut to 1259843 and prints as 12598.
        value = LimitCustomWidth(custom.size[0] * 100, custom.inch != 0) / 100;
    } else if (k == 0) {
        // When the job's paper is not custom, the input user paper is reported in its own unit,
        // under the same limit.
        value = Oem(r).byUnitInUserDefPaper == 0 ? LimitCustomWidth(Oem(r).sizInUserDefPaperMM.cx * 100, false) / 100
                                                 : LimitCustomWidth(Oem(r).sizInUserDefPaperIN.cx * 100, true) / 100;
    } else {
        return 0;
    }
    return Rnd_FormatNumber(r, value);
}

int Rnd_FormatCustomPaperHeight(const PjlRequest& r)
{
    if (r.api) return 0;
    const ModelRecord* model = Rnd_Model();
    const int k = r.pdev->currentCustomPaper;
    long value = 0;
    if (const CustomPaperEntry* entry = ListEntry(r, k)) {
        // Counterpart of the width: a booklet's height is the entry's width, so the width limit
        // applies to it. Otherwise the length is used, and it is bounded by the model's length
        // range just for entries in inches.
        if (IsBooklet(r)) value = CustomPaperTenths(LimitCustomWidth(entry->width, false));
        else if (entry->inchFlag == 0) value = CustomPaperTenths(entry->length);
        else value = InchWithin(entry->length, model->UserPaper_LengthMin * 100, model->UserPaper_LengthMax * 100);
    } else if (CustomPaperSize custom{};
               k == 0 && Rnd_GetCustomPaperPjlSize(model, r.oem, JobCustomPapers(r), &custom)) {
        // Passing false is right because a booklet's size is not converted to inches by
        // Rnd_GetCustomPaperPjlSize.
        value = IsBooklet(r) ? LimitCustomWidth(custom.size[1] * 100, false) / 100 : custom.size[1];
    } else if (k == 0) {
        value = Oem(r).byUnitInUserDefPaper == 0 ? Oem(r).sizInUserDefPaperMM.cy : Oem(r).sizInUserDefPaperIN.cy;
    } else {
        return 0;
    }
    return Rnd_FormatNumber(r, value);
}

int Rnd_FormatCustomPaperName(const PjlRequest& r)
{
    if (r.api) return 0;
    const LONG number = DeviceCustomPaperNumber(r);
    if (number == 0) return 0;
    const CustomPaperList* list = JobCustomPapers(r);
    // Device papers start at number 10 and follow the document's papers: with 4 of those, number
    // 12 is entry 6, the one ListedPaper finds for id 523.
    const LONG index = list->documentCount + number - 10;
    // The document count shifts the index, so a valid number can still point past the list: 10
    // document papers and number 29 give 29.
    if (index < 0 || index >= kCustomPaperEntries) return 0;
    // The list is packed: the name is copied out to be read as aligned UTF-16.
    WCHAR name[sizeof list->entries[0].name / sizeof(WCHAR) + 1] = {};
    // The array has one zeroed unit more than the field, which ends a name that fills it; the
    // limit passed below leaves that unit out.
    std::memcpy(name, list->entries[index].name, sizeof list->entries[0].name);
    return Rnd_WideValueToText(name, sizeof name / sizeof name[0] - 1, r);
}

int Rnd_FormatMediaWeight(const PjlRequest& r)
{
    if (r.api || !Rnd_Model()->MediaTypeDetail) return 0;
    const PTInfo* info = TrayInfo(Oem(r).nDefaultSource, r.oem);
    if (info == nullptr) return 0;
    // An id missing from the table gives an empty text here, not the NOSET of Rnd_MediaWeightText.
    // The colour formatter below does the same.
    return Rnd_FormatText(r, TableText(Rnd_Model()->MediaWeightTable, info->nPaperWeight, ""));
}

int Rnd_FormatMediaColor(const PjlRequest& r)
{
    if (r.api || !Rnd_Model()->MediaTypeDetail) return 0;
    const PTInfo* info = TrayInfo(Oem(r).nDefaultSource, r.oem);
    if (info == nullptr) return 0;
    return Rnd_FormatText(r, TableText(Rnd_Model()->MediaColorTable, info->nPaperColor, ""));
}

int Rnd_FormatBindingSide(const PjlRequest& r)
{
    if (r.api) return 0;
    // Positions 1, 5 and 16 bind on the right and 2, 6 and 17 at the top; the rest, including 0,
    // fall to LEFT.
    const BYTE position = Rnd_GetBindingPosition(Rnd_Model(), Oem(r).nOrientation, r.oem);
    const char* side = "LEFT";
    if (position == 1 || position == 5 || position == 16) side = "RIGHT";
    else if (position == 2 || position == 6 || position == 17) side = "TOP";
    return Rnd_FormatText(r, side);
}

int Rnd_FormatCoverTray(const PjlRequest& r)
{
    if (r.api) return 0;
    const ModelRecord* model = Rnd_Model();
    const BYTE tray = Oem(r).nCoverTray;
    char trayText[16] = "PBTRAY";
    const char* type = "NOSET";
    const char* weight = "NOSET";
    const char* color = "NOSET";
    // Trays 1 to 8 carry their media texts, taken from the per-tray entry by position. Values 9 to
    // 13 become PITRAY1 to PITRAY5 without media, so 10 gives PITRAY2,NOSET,NOSET,NOSET. Other
    // values, 0 among them, keep PBTRAY.
    if (tray >= 1 && tray <= 8) {
        std::snprintf(trayText, sizeof trayText, "TRAY%d", tray);
        const PTInfo& info = Oem(r).PTInfoEach[tray - 1];
        type = Rnd_MediaTypeText(model, info.nPaperType2);
        weight = Rnd_MediaWeightText(model, info.nPaperWeight);
        color = Rnd_MediaColorText(model, info.nPaperColor);
    } else if (tray >= 9 && tray <= 13) {
        std::snprintf(trayText, sizeof trayText, "PITRAY%d", tray - 8);
    }
    // Four PJL texts of up to 127 characters each: the record is built at full size and sent only
    // when it fits the value whole.
    char record[4 * kDeviceValueChars + 8];
    const int length = std::snprintf(record, sizeof record, "%s,%s,%s,%s", trayText, type, weight, color);
    if (length < 0 || static_cast<unsigned>(length) > r.size) return 0;
    return Rnd_FormatText(r, record);
}

int Rnd_FormatCopiesOffset(const PjlRequest& r)
{
    if (r.api) return 0;
    // In this mode the offset comes after each copy, so 1 is printed whatever count is stored.
    if (Oem(r).bOffset_SortOn == 2 && Oem(r).bOffset_SortOnSheetsCopies == 1) return Rnd_FormatText(r, "1");
    return Rnd_FormatNumber(r, static_cast<WORD>(Oem(r).Offset_SortOnCopies));
}

int Rnd_FormatSheetsOffset(const PjlRequest& r)
{
    if (r.api) return 0;
    WORD value = 0;
    // Collated jobs take the copies count in mode 1 and the sheets count otherwise. Uncollated
    // jobs take their own sheets count, or the number of copies when the relay flag is set: 5
    // copies then give 5.
    if (Oem(r).bCollate != 0)
        value = Oem(r).bOffset_SortOn == 1 ? Oem(r).Offset_SortOnCopies : Oem(r).Offset_SortOnSheets;
    else value = Oem(r).bOffset_SortOffCopiesRelay == 0 ? Oem(r).Offset_SortOffSheets : Oem(r).nCopies;
    return Rnd_FormatNumber(r, value);
}

int Rnd_FormatStampPattern(const PjlRequest& r, bool second)
{
    if (r.api) return 0;
    const OEMDEV& oem = Oem(r);
    // The value has eight places and unused ones read OFF. At most six are filled, by the second
    // pattern, so the index stays inside the array.
    const char* slots[8] = {"OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"};
    int i = 0;
    // An enabled stamp takes the first place even if it stays OFF because copy protection is off.
    // Without a stamp the next item moves up to that place. A fixed stamp with date, time and
    // serial number gives FIXED,DATE,TIME,SERIALNUMBER and four times OFF.
    if (oem.bStamp != 0) {
        if (oem.nStampType == 1) slots[0] = "ARBITRARY";
        else if (oem.bCopyProtect != 0) slots[0] = "FIXED";
        i = 1;
    }
    if (oem.bTimeDate != 0) {
        slots[i++] = "DATE";
        // The two patterns keep separate time formats; a format of 0 leaves the time out and its
        // place goes to the next item.
        if (second ? oem.CP_DateTime.bTimeFormat != 0 : oem.nTimeFormat != 0) slots[i++] = "TIME";
    }
    if (oem.bSerialNo != 0) {
        slots[i] = "SERIALNUMBER";
        // The index moves on just for the second pattern, since the first has nothing after the
        // serial number.
        if (second) ++i;
    }
    if (second && oem.bDistributionNumber != 0) slots[i++] = "NUMBERING";
    if (second && oem.bJobNumber != 0) slots[i] = "JOBID";
    // The longest possible text is 56 characters, so it is not cut.
    char text[96];
    std::snprintf(text, sizeof text, "%s,%s,%s,%s,%s,%s,%s,%s", slots[0], slots[1], slots[2], slots[3], slots[4],
                  slots[5], slots[6], slots[7]);
    return Rnd_FormatText(r, text);
}

int Rnd_FormatStampPatternIndex(const PjlRequest& r)
{
    if (r.api) return 0;
    const OEMDEV& oem = Oem(r);
    int pattern = 0;
    if (oem.bCopyProtect != 0 && oem.bStamp != 0) {
        // An arbitrary stamp prints its recorded number. Fixed stamps are renumbered: 1 becomes 4,
        // 3 becomes 2, 8 becomes 3 and the others 1, so fixed stamp 3 gives 2,0,0,0,0,0,0,0.
        // Without both flags the pattern is 0.
        if (oem.nStampType == 1) pattern = oem.nRecordStamp;
        else pattern = oem.nFixedStamp == 1 ? 4 : oem.nFixedStamp == 3 ? 2 : oem.nFixedStamp == 8 ? 3 : 1;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%d,0,0,0,0,0,0,0", pattern);
    return Rnd_FormatText(r, text);
}
