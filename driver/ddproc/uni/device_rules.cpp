// The nine rule exports: staple and punch availability, the staple and punch change messages,
// the entry-paper and perfect-binding cover-tray stops, the per-page tray test, the highest cover
// tray and the device capabilities that follow from the installed options. They keep no state:
// each call reads the sheet's records and the model's tables and answers. Message ids are slots
// of QELMAR_U's message tables.
#include "device_rules.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "sheet_context.h"
#include "win/kernel32.h"
#include "first_use.h"

namespace {

// Capabilities answered here.
constexpr WORD DC_BINS = 6;
// The same numbers as the DC_ indexes of the Windows GDI header, so they must not be renumbered.
constexpr WORD DC_DUPLEX = 7;
constexpr WORD DC_BINNAMES = 12;
constexpr WORD DC_STAPLE = 30;

// ---- The sheet's records ----
DModeBlock* Block(const PROPSHEETPAGEW* context)
{
    // The result is null without a sheet, with a nonzero layout tag or when the sheet holds a null
    // block pointer. The exports that read the sheet answer 0 in that case. The pointer is copied
    // out bytewise because its offset in the sheet need not be aligned.
    if (!context || !context->lParam) return nullptr;
    const BYTE* sheet = reinterpret_cast<const BYTE*>(context->lParam);
    if (sheet[sheet_context::kLayoutTag] != 0) return nullptr;
    DModeBlock* block = nullptr;
    std::memcpy(&block, sheet + sheet_context::kDModeBlock, sizeof block);
    return block;
}

// ---- Paper keys and key lists ----
constexpr int kOutSameAsPaper = 357;
constexpr int kOutFitToPaper = 358;

// Brings ids to one unsigned 16-bit form before they are compared: a stored -32767 becomes 32769
// and can then match a table row with that id.
int Id16(int value) { return static_cast<uint16_t>(value); }

// Returns the key of the first row that matches, in table order; a row with id 0 ends the table. A
// missing table or no match gives an empty string, which In never finds in a list.
template <typename Item>
std::string FindKey(const Item* table, bool (*match)(LONG id, int a, int b), int a, int b)
{
    if (!table) return {};
    for (const Item* item = table; item->id != 0; ++item)
        if (match(item->id, a, b)) return std::string(item->key, strnlen(item->key, sizeof item->key));
    return {};
}
bool SameId(LONG id, int a, int) { return id == Id16(a); }
// Picks the paper that is really printed on. With document paper 9 and output 357 or 358, row 9
// matches; with output 8, row 8 does. Both arguments must already have passed through Id16.
bool EffectiveId(LONG id, int paper, int out)
{
    return (out == kOutSameAsPaper && id == paper) || id == out || (out == kOutFitToPaper && id == paper);
}

struct PaperKeys {
    std::string effective, document, output, previous, previousOutput;
};

// Translates the sheet's numeric ids into table keys once per call, so the rules can compare
// names. A previous id of 0 gives an empty key, because 0 ends the tables; callers without a
// previous value pass 0 for that reason.
PaperKeys KeysOf(const OEMDEV& oem, int previousPaper, int previousOut)
{
    PaperKeys keys;
    const ModelRecord* model = g_modelRecord;
    if (!model) return keys;
    const PaperSizeItem* papers = model->PaperSizeTable;
    const OutPaperSizeItem* outs = model->OutPaperSizeTable;
    const int paper = Id16(oem.nPaperSize);
    const int out = Id16(oem.nOutPaperSize);
    keys.effective = FindKey(papers, EffectiveId, paper, out);
    keys.document = FindKey(papers, SameId, paper, 0);
    keys.output = FindKey(outs, SameId, out, 0);
    keys.previous = FindKey(papers, SameId, previousPaper, 0);
    keys.previousOutput = FindKey(outs, SameId, previousOut, 0);
    return keys;
}

using KeyList = std::initializer_list<const char*>;
// The kS lists hold keys of the paper table, the kO lists keys of the output table with their
// "Out" prefix, so each list must be tested against a key of its own table. Lists overlap on
// purpose of the rules: "A5" is in kS2, kS8 and kS13 among others. Each array lives as long as its
// namespace-scope variable.
const KeyList kS1 = {"SRA3", "JpnPostcard", "A3W",    "A4W",    "A5W",      "B4W",         "B4W_ISO",
                     "B5W",  "B5W_ISO",     "11x17W", "12x18W", "8half11W", "5half8halfW", "UserPaper"};
const KeyList kS2 = {"5half8half", "A5", "8half11", "A4"};
const KeyList kS3 = {"12x18inch", "11x17inch", "8half14", "8x13",   "8half13", "8qtr13",
                     "8hq13qtr",  "SRA4",      "A3",      "B4_JIS", "B4_ISO",  "8K"};
const KeyList kS4 = {"8half11", "SRA4", "A4", "B5_JIS", "B5_ISO", "16K"};
const KeyList kS5 = {"A4Tab", "8half11TAB"};
const KeyList kS6 = {"A3",      "B4_JIS", "B4_ISO", "8K",       "12x18inch", "11x17inch", "8half14",
                     "8half13", "8x13",   "8qtr13", "8hq13qtr", "SRA4",      "SRA3"};
const KeyList kS7 = {"16K", "9x11inch"};
const KeyList kS8 = {"A5", "B5_ISO", "5half8half"};
const KeyList kS9 = {"16K", "9x11inch", "5half8half", "A5W", "B5W", "B5W_ISO", "5half8halfW"};
const KeyList kS10 = {"B5_JIS", "B5_ISO", "5half8half", "A5", "A4Tab", "8half11TAB"};
const KeyList kS11 = {"A5",  "B5_JIS",  "B5_ISO",      "5half8half", "A5W",
                      "B5W", "B5W_ISO", "5half8halfW", "A4Tab",      "8half11TAB"};
const KeyList kS12 = {"A4",  "B5_JIS", "B5_ISO",  "SRA4",     "16K",      "8half11",
                      "A4W", "B5W",    "B5W_ISO", "8half11W", "UserPaper"};
const KeyList kS13 = {"A5", "5half8half", "A5W", "5half8halfW"};
const KeyList kS14 = {"A3",      "B4_JIS", "B4_ISO", "12x18inch", "11x17inch", "SRA3",   "8K",
                      "8half14", "A3W",    "B4W",    "B4W_ISO",   "12x18W",    "11x17W", "UserPaper"};
const KeyList kS15 = {"8half13", "8x13", "8qtr13", "8hq13qtr", "SRA4"};
const KeyList kS16 = {"A5W", "B5W", "B5W_ISO", "5half8halfW"};
const KeyList kS17 = {"A4", "A5", "B5_JIS", "B5_ISO", "8half11", "A4W", "8half11W"};
const KeyList kO1 = {"OutA4", "OutA5", "OutB5_JIS", "OutB5_ISO", "Out8half11", "OutA4W", "Out8half11W"};
const KeyList kO2 = {"OutA3",  "OutB4_JIS", "OutSRA3",    "OutB4_ISO", "Out11x17inch", "Out8K",     "Out8half14",
                     "OutA3W", "OutB4W",    "OutB4W_ISO", "Out11x17W", "Out12x18inch", "Out12x18W", "OutUserPaper"};
const KeyList kO3 = {"OutA5", "Out5half8half", "OutA5W", "Out5half8halfW"};
const KeyList kO4 = {"Out16K", "Out9x11inch"};
const KeyList kO5 = {"OutA4",  "OutB5_JIS", "OutB5_ISO",  "Out16K",      "Out8half11",
                     "OutA4W", "OutB5W",    "OutB5W_ISO", "Out8half11W", "OutUserPaper"};

// An exact, case-sensitive comparison. The early test makes an unknown paper belong to no list, so
// a negated call such as !In(k.output, kO5) is true for it.
bool In(const std::string& key, const KeyList& list)
{
    if (key.empty()) return false;
    for (const char* entry : list)
        if (key == entry) return true;
    return false;
}

// Only the low byte of the orientation is kept: 0x0102 counts as orientation 2.
LayoutSituation SituationOf(const OEMDEV& oem)
{
    return LayoutSituation{oem.nOrientation & 0xFF, oem.bNup, oem.nNup, oem.nBinding, oem.bLayout};
}

// The range in which sets A to C are defined. Binding 14 lies outside it, so sets E and P, which
// require 14, never overlap with them.
bool InDomain(const LayoutSituation& s)
{
    const bool nupCount = s.nupCount >= 1 && s.nupCount <= 9 && s.nupCount != 6;
    return (s.orientation == 1 || s.orientation == 2) && (s.nup == 0 || s.nup == 1) && nupCount &&
           (s.binding >= 15 && s.binding <= 17) && (s.layout == 0 || s.layout == 1);
}

// An exclusive or of three conditions, so two that hold cancel out. Orientation 2 alone is turned;
// orientation 2 with layout 1 is not; orientation 1 with layout 0, nup 1 and a count of 3 is. The
// counts 1 and 3 matter only while nup is 1.
bool Turned(const LayoutSituation& s)
{
    return (s.orientation == 2) ^ (s.layout == 1) ^ (s.nup == 1 && (s.nupCount == 1 || s.nupCount == 3));
}

bool Is(const LayoutSituation& s, int o, int nup, int count, int binding, int layout)
{
    return s.orientation == o && s.nup == nup && s.nupCount == count && s.binding == binding && s.layout == layout;
}

// ---- Device options ----
const OptionListItem* SelectedValue(const DeviceOptionEntry& row, const LONG* selections)
{
    // row.id is used as an index into the selections, so it is checked against the number of slots
    // before the read.
    if (!row.values || !selections || row.id < 0 || row.id >= kDevOptionSlots) return nullptr;
    const LONG selection = selections[row.id];
    if (selection < 0) return nullptr;
    // The selection is a position in the value list, which ends at an empty key. Walking there
    // instead of indexing keeps an outdated selection inside the list: with three values,
    // selection 3 gives null.
    for (LONG i = 0; row.values[i].key[0] != '\0'; ++i)
        if (i == selection) return &row.values[i];
    return nullptr;
}

std::string KeyOf(const OptionListItem* item)
{
    return item ? std::string(item->key, strnlen(item->key, sizeof item->key)) : std::string();
}

// A selection that cannot be resolved gives an empty key and so equals none of the values asked
// for. The scan goes on after a row that differs, so one matching row is enough when a feature is
// listed twice.
bool OptionSetTo(const DeviceOptionEntry* table, const DevOption* devOption, const char* feature, const char* value)
{
    if (!table || !devOption) return false;
    for (const DeviceOptionEntry* row = table; row->key[0] != '\0'; ++row)
        if (std::strcmp(row->key, feature) == 0 && KeyOf(SelectedValue(*row, devOption->Option)) == value) return true;
    return false;
}

// Keys are ASCII: letter case is folded byte by byte.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Independent of the process locale, unlike the C library's case functions.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}
bool StartsIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}
std::string_view KeyView(const char* key, size_t capacity) { return std::string_view(key, strnlen(key, capacity)); }

// ---- Messages ----
constexpr int kVariants[11][4] = {
    {698, 714, 702, 656}, {704, 715, 725, 657}, {705, 716, 726, 658}, {706, 717, 727, 659},
    {707, 718, 728, 794}, {708, 719, 729, 795}, {709, 720, 730, 796}, {710, 721, 731, 797},
    {711, 722, 732, 798}, {712, 723, 733, 799}, {713, 724, 734, 800},
};

// Codes 1 to 8 index the list from zero, so code 3 gives 655; 14 is the code for no usable tray.
// Any other code gives 0, which Give does not write.
int CoverRuleMessage(int code)
{
    if (code >= 1 && code <= 8) {
        constexpr int kMessages[] = {608, 654, 655, 656, 657, 658, 659, 660};
        return kMessages[code - 1];
    }
    return code == 14 ? 645 : 0;
}

// Writes only a real message to a slot the caller asked for. Otherwise the caller's old value
// stays, so slots should be preset before the call.
void Give(int* out, int message)
{
    if (out && message > 0) *out = message;
}

}  // namespace

// Points into the sheet's own block, not to a copy, so changes to the sheet show through it and it
// must not outlive the block.
OEMDEV* Dev_GetOEMDev(const PROPSHEETPAGEW* context)
{
    DModeBlock* block = Block(context);
    return block ? &block->oem : nullptr;
}

DevOption* Dev_GetDevOption(const PROPSHEETPAGEW* context)
{
    DModeBlock* block = Block(context);
    return block ? &block->devDMode.devOption : nullptr;
}

// Sorts a layout into the named sets the rules are written in. One layout can be in several: B
// shares members with A, and Q lies inside P.
bool Dev_InSituationSet(SituationSet set, const LayoutSituation& s)
{
    switch (set) {
    case SituationSet::A:
        // Not turned needs binding 17, turned needs 15 or 16. Orientation 1, layout 0, nup 0 and
        // count 1 with binding 17 is therefore in A; with orientation 2 it is not.
        return InDomain(s) && ((!Turned(s) && s.binding == 17) || (Turned(s) && (s.binding == 15 || s.binding == 16)));
    case SituationSet::B:
        // With layout 0 this is A plus binding 16 when not turned.
        return InDomain(s) && s.layout == 0 &&
               (s.binding == 16 || (!Turned(s) && s.binding == 17) || (Turned(s) && s.binding == 15));
    // The rest of the domain, so a layout inside the domain is in exactly one of A and C.
    // DDProc_Chk_AvailablePunch relies on this split.
    case SituationSet::C: return InDomain(s) && !Dev_InSituationSet(SituationSet::A, s);
    case SituationSet::D:
        // D is A with exceptions. These three layouts are turned by layout 1 and have binding 17,
        // so A would leave them out; the next test drops four that A would take. Both must run
        // before the fallback to A.
        if (Is(s, 1, 0, 7, 17, 1) || Is(s, 1, 0, 8, 17, 1) || Is(s, 1, 0, 9, 17, 1)) return true;
        if (Is(s, 1, 1, 7, 17, 0) || Is(s, 1, 1, 8, 17, 0) || Is(s, 1, 1, 9, 17, 0) || Is(s, 2, 1, 3, 16, 1))
            return false;
        return Dev_InSituationSet(SituationSet::A, s);
    case SituationSet::E: {
        const bool count = s.nupCount >= 1 && s.nupCount <= 9 && s.nupCount != 6;
        // E works with binding 14 and layout 1 only. With nup 0 each allowed count qualifies; with
        // nup 1 the counts depend on orientation: 1 and 3 for orientation 1, and 2, 4 and 5 for
        // orientation 2. None of these reaches 7, so E and P cannot both hold.
        if (s.binding != 14 || s.layout != 1 || !count || (s.orientation != 1 && s.orientation != 2)) return false;
        if (s.nup == 0) return true;
        if (s.nup != 1) return false;
        if (s.orientation == 1) return s.nupCount == 1 || s.nupCount == 3;
        return s.nupCount == 2 || s.nupCount == 4 || s.nupCount == 5;
    }
    case SituationSet::P:
        return s.nup == 1 && s.nupCount >= 7 && s.nupCount <= 9 && s.binding == 14 &&
               (s.orientation == 1 || s.orientation == 2) && (s.layout == 0 || s.layout == 1);
    case SituationSet::Q: return Dev_InSituationSet(SituationSet::P, s) && s.layout == 1;
    }
    return false;
}

// Maps a message id to its version for a weight unit: the base picks the column of kVariants, the
// unit its row. Base 702 with unit 3 gives 727. Row 0 repeats the bases, so unit 0 changes
// nothing, and neither does an unlisted base or a unit outside 0 to 10.
int Dev_WeightUnitVariant(int baseId, int unit)
{
    if (unit < 0 || unit > 10) return baseId;
    // Must stay in the column order of kVariants, whose first row is this same list.
    constexpr int kBases[] = {698, 714, 702, 656};
    for (size_t column = 0; column < std::size(kBases); ++column)
        if (kBases[column] == baseId) return kVariants[unit][column];
    return baseId;
}

// Answers 1 when stapling is available and 0 when not, or when there is no sheet. The rules run in
// order and the first return wins, so moving one can change the answer.
DLLEXPORT int DDProc_Chk_AvailableStaple(const PROPSHEETPAGEW* context, int changedControl, int, int previousOut)
{
    Ddd_EnsureDialogTables();
    const OEMDEV* oem = Dev_GetOEMDev(context);
    if (!oem) return 0;
    // Only the low 16 bits of the control id count: 0x00010410 is taken as 1040.
    const int c = static_cast<int16_t>(changedControl);
    const PaperKeys k = KeysOf(*oem, 0, previousOut);
    const LayoutSituation s = SituationOf(*oem);
    const int out = Id16(oem->nOutPaperSize);
    const bool staple = oem->bStaple != 0;
    const bool layout = oem->bLayout != 0;
    using enum SituationSet;
    if (Dev_InSituationSet(P, s) && staple) return 0;
    if (staple && layout && oem->nLayoutMode >= 2 && oem->nLayoutMode <= 5) return 0;
    if (Dev_InSituationSet(B, s) && In(k.effective, kS5)) return 0;
    // For staple mode 4 with binding 14. The lists kS9 and kS10 refuse only if the previous output
    // was a kO2 size or 358; kS7 refuses whatever came before, as long as the output is now 358.
    if (Dev_InSituationSet(E, s) && oem->nStapleMode == 4) {
        if (In(k.previousOutput, kO2) || previousOut == kOutFitToPaper) {
            if (In(k.effective, kS9)) return 0;
            if (In(k.effective, kS10)) return 0;
        }
        if (out == kOutFitToPaper && In(k.effective, kS7)) return 0;
    }
    int r = k.effective == "JpnPostcard" ? 0 : 1;
    // These three returns apply when control 1040 has just moved the output away from a kO1 size.
    // They must precede the last rule: from OutA4 to 358 on A4Tab paper with layout on, this line
    // answers 1, where the last rule would give 0.
    if (In(k.previousOutput, kO1) && c == 1040 && In(k.effective, kS11) && layout) return 1;
    if (In(k.previousOutput, kO1) && In(k.document, kS5) && c == 1040 && out == kOutFitToPaper) return 1;
    if (In(k.previousOutput, kO1) && layout && c == 1040 && In(k.output, kO4)) return 1;
    if (In(k.effective, kS5) && out == kOutFitToPaper && layout) r = 0;
    return r;
}

// Answers 1 when punching is available. User-defined sizes and the kS1 papers are refused first,
// before the installed options and the layout are looked at.
DLLEXPORT int DDProc_Chk_AvailablePunch(const PROPSHEETPAGEW* context, int, int, int, int changedControl,
                                        const DeviceOptionEntry* table)
{
    Ddd_EnsureDialogTables();
    const OEMDEV* oem = Dev_GetOEMDev(context);
    if (!oem) return 0;
    const int c = static_cast<int16_t>(changedControl);
    const int paper = Id16(oem->nPaperSize);
    const int out = Id16(oem->nOutPaperSize);
    // Tested by number because it must hold for both the document paper and the output; the
    // "UserPaper" key in kS1 covers only the effective paper.
    const auto userDefined = [](int id) { return (id >= 512 && id <= 541) || id >= 4097; };
    if (userDefined(paper) || userDefined(out)) return 0;
    const PaperKeys k = KeysOf(*oem, 0, 0);
    if (In(k.effective, kS1)) return 0;
    const LayoutSituation s = SituationOf(*oem);
    using enum SituationSet;
    const DevOption* devOption = Dev_GetDevOption(context);
    // Applies when the punch kit is absent and the stream punch is set to its first value; both
    // rows have to say so. Without a table or option record neither test holds and the general
    // rules below decide.
    if (OptionSetTo(table, devOption, "OpPunchKit", "DisOpPunchKit") &&
        OptionSetTo(table, devOption, "OpStreamPunch", "OpStreamPunch1")) {
        // Inside set A this is final. Outside it, the refusals depend on which control changed,
        // and a case they do not catch falls through to the general rules.
        if (Dev_InSituationSet(A, s)) return In(k.effective, kS2) ? 0 : 1;
        if (In(k.effective, kS3) && (c == 1000 || c == 1040)) return 0;
        if (In(k.effective, kS4) && c == 1000) return 0;
        if (In(k.effective, kS2) && c == 1296) return 0;
    }
    if (Dev_InSituationSet(B, s) && In(k.effective, kS5)) return 0;
    // Settles all of C. Past this line the layout is either in A or outside the domain, which is
    // what the remaining rules count on.
    if (Dev_InSituationSet(C, s)) return In(k.effective, kS6) ? 0 : 1;
    int r = 1;
    if (Dev_InSituationSet(A, s) && out != kOutFitToPaper && In(k.effective, kS7)) r = 0;
    // While stapling is on, only the kS8 papers refuse punching here. It is skipped once r is 0,
    // so it cannot undo the refusal above.
    if (r == 1 && Dev_InSituationSet(D, s) && out != kOutFitToPaper && oem->bStaple)
        return In(k.effective, kS8) ? 0 : 1;
    if (In(k.effective, kS5) && out == kOutFitToPaper && oem->bLayout) r = 0;
    return r;
}

// Compares the sheet after a change with the paper and output before it. A matching rule answers
// at once, and 1 is left when none does. Rules for control 1000 look at the previous paper; rules
// for 1040 look at the previous output, some with the unchanged document paper.
DLLEXPORT int DDProc_Chk_ChangeMessage_Staple(const PROPSHEETPAGEW* context, int changedControl, int previousPaper,
                                              int previousOut, int)
{
    Ddd_EnsureDialogTables();
    const OEMDEV* oem = Dev_GetOEMDev(context);
    if (!oem) return 0;
    const int c = static_cast<int16_t>(changedControl);
    const PaperKeys k = KeysOf(*oem, previousPaper, previousOut);
    const std::string& K = k.effective;
    const int out = Id16(oem->nOutPaperSize);
    const bool layout = oem->bLayout != 0;
    using enum SituationSet;
    if (Dev_InSituationSet(P, SituationOf(*oem)) && oem->bStaple) return 0;
    if (oem->bMusenToji) return 0;
    // Control 1296 is judged on the present state alone. Staple mode 4 is left out here, while the
    // punch counterpart has no such condition.
    if ((out == kOutSameAsPaper || out == kOutFitToPaper) && In(K, kS12) && oem->nStapleMode != 4 && c == 1296)
        return 0;
    if (out == kOutFitToPaper && In(k.previous, kS13) && c == 1000 && In(K, kS14)) return 0;
    // The output was 358 before the change. Example: document A5, control 1040, new output SRA4;
    // the document key is in kS13 and the effective key in kS15, so the answer is 0.
    if (Id16(previousOut) == kOutFitToPaper) {
        if (In(k.previous, kS13) && c == 1000 && In(K, kS15)) return 0;
        if (In(k.document, kS13) && c == 1040 && In(K, kS15)) return 0;
        if (In(k.document, kS12) && c == 1040 && In(K, kS10)) return 0;
        if (In(k.document, kS12) && c == 1040 && (In(K, kS16) || In(K, kS7))) return 0;
    }
    if (In(k.previousOutput, kO1) && In(k.document, kS14) && c == 1040 && out == kOutFitToPaper) return 0;
    // With the output now 358 the effective paper is the document paper itself, so no second list
    // is needed; for another output the new size must be in kS15 too.
    if (In(k.previousOutput, kO1) && In(k.document, kS15) && c == 1040) {
        if (out == kOutFitToPaper) return 0;
        if (In(K, kS15)) return 0;
    }
    if (In(k.previousOutput, kO2) && layout && c == 1040 && (In(K, kS11) || In(K, kS7))) return 0;
    if (In(k.previousOutput, kO3) && layout && c == 1040 && In(K, kS7)) return 1;
    if (In(k.previousOutput, kO1) && layout && c == 1040 && In(K, kS15)) return 0;
    if (In(k.previous, kS12) && out == kOutFitToPaper && c == 1000 && In(K, kS7)) return 0;
    if (In(k.previous, kS13) && out == kOutFitToPaper && c == 1000 && In(K, kS15)) return 0;
    return 1;
}

// Built like the staple version and sharing many of its rules, but it also looks at the layout
// sets. A change to a shared rule has to be weighed for both functions.
DLLEXPORT int DDProc_Chk_ChangeMessage_Punch(const PROPSHEETPAGEW* context, int changedControl, int previousPaper,
                                             int previousOut)
{
    Ddd_EnsureDialogTables();
    const OEMDEV* oem = Dev_GetOEMDev(context);
    if (!oem) return 0;
    const int c = static_cast<int16_t>(changedControl);
    const PaperKeys k = KeysOf(*oem, previousPaper, previousOut);
    const std::string& K = k.effective;
    const int out = Id16(oem->nOutPaperSize);
    const bool layout = oem->bLayout != 0;
    const LayoutSituation s = SituationOf(*oem);
    using enum SituationSet;
    // Any nonzero layout mode ends the test while layout is on; the staple version has no such
    // rule.
    if ((layout && oem->nLayoutMode != 0) || oem->bMusenToji) return 0;
    if ((out == kOutSameAsPaper || out == kOutFitToPaper) && In(K, kS12) && c == 1296) return 0;
    if (out == kOutFitToPaper && In(k.previous, kS13) && c == 1000 && In(K, kS14)) return 0;
    if (Id16(previousOut) == kOutFitToPaper) {
        if (In(k.previous, kS13) && c == 1000 && In(K, kS15)) return 0;
        if (In(k.document, kS13) && c == 1040 && In(K, kS15)) return 0;
        if (In(k.document, kS12) && c == 1040 && In(K, kS10)) return 0;
    }
    // An output id without a row in the output table has an empty key, so it counts as not being
    // in kO5 and this rule can apply.
    if (Dev_InSituationSet(C, s) && In(K, kS12) && !In(k.output, kO5)) return 0;
    if (Dev_InSituationSet(P, s) && In(K, kS13)) return 0;
    // Q is P with layout 1, so kS13 papers have already been answered by the line above. What is
    // left is split by whether the output is 358.
    if (Dev_InSituationSet(Q, s)) {
        if (In(K, kS14)) return 0;
        if (In(K, kS17) && out != kOutFitToPaper) return 0;
        if (In(K, kS12) && out == kOutFitToPaper) return 0;
    }
    if (In(k.previousOutput, kO1) && In(k.document, kS14) && c == 1040 && out == kOutFitToPaper) return 0;
    if (In(k.previousOutput, kO1) && In(k.document, kS15) && c == 1040) {
        if (out == kOutFitToPaper) return 0;
        if (In(K, kS15)) return 0;
    }
    if (In(k.previousOutput, kO1) && layout && c == 1040 && In(K, kS15)) return 0;
    if (In(k.previousOutput, kO2) && layout && c == 1040 && (In(K, kS11) || In(K, kS7))) return 0;
    if (Id16(previousOut) == kOutFitToPaper && In(k.document, kS12) && c == 1040 && In(K, kS7)) return 0;
    if (In(k.previous, kS12) && out == kOutFitToPaper && c == 1000 && In(K, kS7)) return 0;
    if (In(k.previous, kS13) && out == kOutFitToPaper && c == 1000 && In(K, kS15)) return 0;
    return 1;
}

// An answer from the arguments alone (no table of this library), asked for every paper row the
// printing preferences show.
DLLEXPORT int DDProc_CheckStopEntryPaper(int weightId, int trayId, int control, int kind, int* message,
                                         BYTE perfectBinding, BYTE weightUnit)
{
    // Weight and tray are cut to signed 16 bits, while the control is compared whole.
    const int w = static_cast<int16_t>(weightId);
    const int t = static_cast<int16_t>(trayId);
    const int c = control;
    const int u = weightUnit;
    const bool tested = c == 1610 || c == 3014 || c == 3017 || c == 3020 || c == 3023;
    // Only five controls are judged, and weight 0 passes for all of them.
    if (!tested || w == 0) return 0;
    const bool perPageTray = t >= 1001 && t <= 1005;
    const bool sideTray = t == 259 || t == 261 || t == 262 || t == 264;
    // A tray from 1001 to 1005 is refused at once for every tested control but 3017. This skips
    // the perfect-binding and weight rules below and goes straight to the message.
    bool refuse = c != 3017 && perPageTray;
    // With perfect binding these two controls accept weights 260 and 261 only. The branch always
    // returns, so the tray and weight rules below do not see such a call.
    if (!refuse && perfectBinding && (c == 3014 || c == 1610)) {
        if (w == 260 || w == 261) return 0;
        if (message) {
            if (kind == 1) Give(message, Dev_WeightUnitVariant(702, u));
            else if (kind == 3) Give(message, 643);
            else if (kind == 4) Give(message, 640);
        }
        return 1;
    }
    if (!refuse) {
        // Control 3017 works the other way round from the rest: it refuses unless the tray is 9 to
        // 14 or the weight 261 to 264.
        if (c == 3017) {
            if ((t >= 9 && t <= 14) || (w >= 261 && w <= 264)) return 0;
            refuse = true;
        } else if (t == 7 || t == 260 || t == 263) {
            return 0;
        } else if (sideTray) {
            // These trays refuse weight 267 alone; the remaining trays refuse 266 as well.
            refuse = w == 267;
        } else {
            refuse = w == 266 || w == 267;
        }
        if (!refuse) return 0;
    }
    if (!message) return 1;
    // Stays 0 where a kind has no text, and Give then leaves *message as it was although the
    // answer is still 1. Example with text: tray 259, weight 267, control 3020, kind 1 and unit 2
    // start from 656 and give 658.
    int id = 0;
    if (kind == 1) {
        if (c == 1610 && perPageTray) id = 699;
        else if (c == 3017) id = Dev_WeightUnitVariant(698, u);
        else if (sideTray) id = Dev_WeightUnitVariant(656, u);
        else id = Dev_WeightUnitVariant(714, u);
    } else if (kind == 2) {
        id = 640;
    } else if (kind == 3) {
        id = c == 1610 ? 643 : 0;
    }
    Give(message, id);
    return 1;
}

// An answer from the tray alone, as DDProc_CheckStopEntryPaper.
DLLEXPORT int DDProc_CheckPPSSettingChangeCBTray(int trayId)
{
    // Reads the low 16 bits only: 0x000103E9 is tray 1001 and answers 1.
    const int t = static_cast<int16_t>(trayId);
    return t >= 1001 && t <= 1005 ? 1 : 0;
}

// Turns the installed tray unit into 3, 6 or 9. Without a table, without that row or with a
// selection that names no known value, the answer is 0.
DLLEXPORT int DDProc_lGetMaxCheckValue(const DeviceOptionEntry* table, const LONG* selections)
{
    Ddd_EnsureDialogTables();
    if (!table) return 0;
    for (const DeviceOptionEntry* row = table; row->key[0] != '\0'; ++row) {
        if (!EqualsIgnoringCase(KeyView(row->key, sizeof row->key), "OpInTrayUnit")) continue;
        const std::string value = KeyOf(SelectedValue(*row, selections));
        if (EqualsIgnoringCase(value, "DisOpInTrayUnit")) return 3;
        if (EqualsIgnoringCase(value, "OpInTrayUnit1") || EqualsIgnoringCase(value, "OpInTrayUnit2")) return 6;
        if (EqualsIgnoringCase(value, "OpInTrayUnit3") || EqualsIgnoringCase(value, "OpInTrayUnit4")) return 9;
    }
    return 0;
}

namespace {

constexpr int kCoverTrays = 8;
// A page with this source takes the document's default source, which ProblemsOf puts in its place
// before comparing.
constexpr LONG kPageUsesDocumentSource = 0x7FFF;

// The three reasons a tray cannot supply the cover, kept apart because each has its own message
// slot.
struct TrayProblems {
    bool weight = false;
    bool prePunched = false;
    bool perPage = false;
    bool Any() const { return weight || prePunched || perPage; }
};

// Examines one cover tray. The tray number must be 1 to 8, since it indexes PTInfoEach without a
// check here; both calls keep to that range.
TrayProblems ProblemsOf(const OEMDEV& oem, const InterSheetList* list, int tray)
{
    TrayProblems problems;
    const PTInfo& set = oem.PTInfoEach[tray - 1];
    const int weight = set.nPaperWeight;
    // Accepted weights are 257 and 261 to 264.
    problems.weight = !(weight == 257 || (weight >= 261 && weight <= 264));
    problems.prePunched = set.nPaperPrePunched != 0;
    if (oem.CoverMFP.bUsePerPageSet && list) {
        LONG count = 0;
        ISPerPage* pages = nullptr;
        // The list and its pages are read bytewise because their fields need not be aligned.
        std::memcpy(&count, &list->pageCount, sizeof count);
        std::memcpy(&pages, &list->pages, sizeof pages);
        for (LONG i = 0; pages && i < count && !problems.perPage; ++i) {
            LONG source = 0;
            std::memcpy(&source, reinterpret_cast<const BYTE*>(&pages[i]) + offsetof(ISPerPage, nPaperSource),
                        sizeof source);
            if (source == kPageUsesDocumentSource) source = oem.nDefaultSource;
            // Tray 3 is source 259. The loop stops at the first page that draws from the tray,
            // since one is enough to make it unusable for the cover.
            problems.perPage = source == 256 + tray;
        }
    }
    return problems;
}

}  // namespace

// Answers 1 when the cover tray has to be stopped and fills the message slots for it. On 0 no slot
// and no rule code is written.
DLLEXPORT int DDProc_CheckStopPBCoverTray(const PROPSHEETPAGEW* context, const InterSheetList* list, BYTE trayNumber,
                                          int kind, int testedControl, int* trayWeight, int* trayPrePunched,
                                          int* trayPerPage, int* anyWeight, int* anyPrePunched, int* anyPerPage,
                                          int trayLimit, int* ruleCode)
{
    Ddd_EnsureDialogTables();
    const OEMDEV* oem = Dev_GetOEMDev(context);
    if (!oem || !oem->bPerfectBinding) return 0;
    const int n = trayNumber;
    const int c = static_cast<int16_t>(testedControl);
    TrayProblems own;
    if (c == 1086 || c == 1094) {
        if (n < 1 || n > kCoverTrays) return 0;
        own = ProblemsOf(*oem, list, n);
        if (!own.Any()) return 0;
    } else if (c == 2311) {
        // Control 2311 does not stand for one tray, so all three problems are assumed and its
        // answer depends on the search below.
        own = TrayProblems{true, true, true};
    } else {
        return 0;
    }
    // Becomes the number of the first tray without problems and stays 14 when there is none. If
    // tray 1 has a problem and tray 2 has none, the code is 2, whose message is 654.
    int code = 14;
    TrayProblems any;
    // trayLimit is exclusive: 6 searches trays 1 to 5. With a limit of 1 or less nothing is
    // searched, so the code stays 14 with no collected problems.
    for (int i = 1; i < trayLimit && i <= kCoverTrays; ++i) {
        const TrayProblems tray = ProblemsOf(*oem, list, i);
        if (!tray.Any()) {
            code = i;
            break;
        }
        any.weight |= tray.weight;
        any.prePunched |= tray.prePunched;
        any.perPage |= tray.perPage;
    }
    // Problems of the trays passed on the way matter only when every searched tray failed; once a
    // usable one is found they are dropped.
    if (code != 14) any = TrayProblems{};
    if (c == 2311) {
        // For kinds 1 and 6 control 2311 stops only if no tray is usable. For other kinds it stops
        // only without a valid tray number and with a cover mode other than 1.
        if (kind == 1 || kind == 6) {
            if (code != 14) return 0;
        } else if ((n >= 1 && n <= kCoverTrays) || oem->nCoverMode == 1) {
            return 0;
        }
    }
    // Given for every kind, also for those that have no messages below.
    if (ruleCode) *ruleCode = code;
    const int u = oem->byWeightUnitDoc;
    const int codeMessage = CoverRuleMessage(code);
    // Kind 1 names the problem itself, with the weight text in the document's unit. Kind 2 uses
    // the text that belongs to the rule code.
    if (kind == 1) {
        if (own.weight) Give(trayWeight, Dev_WeightUnitVariant(698, u));
        if (own.prePunched) Give(trayPrePunched, 737);
        if (own.perPage) Give(trayPerPage, 791);
        if (any.weight) Give(anyWeight, Dev_WeightUnitVariant(698, u));
        if (any.prePunched) Give(anyPrePunched, 737);
        if (any.perPage) Give(anyPerPage, 791);
    } else if (kind == 2) {
        if (own.weight) Give(trayWeight, codeMessage);
        if (own.prePunched) Give(trayPrePunched, codeMessage);
        if (own.perPage) Give(trayPerPage, codeMessage);
        // In cover mode 1 the message is 0, so Give leaves the three shared slots untouched.
        const int anyMessage = oem->nCoverMode == 1 ? 0 : 661;
        if (any.weight) Give(anyWeight, anyMessage);
        if (any.prePunched) Give(anyPrePunched, anyMessage);
        if (any.perPage) Give(anyPerPage, anyMessage);
    }
    return 1;
}

// Returns 1 when the capability was answered here, with the result in *value, and 0 when it was
// not. Model, table and option record may each be null.
DLLEXPORT int DDProc_DeviceCapabilities(const ModelRecord* model, const DeviceOptionEntry* table, const void*,
                                        const DevOption* devOption, WORD capability, void* output, DWORD* value)
{
    Ddd_EnsureDialogTables();
    if (!value) return 0;
    const LONG* selections = devOption ? devOption->Option : nullptr;
    switch (capability) {
    case DC_BINS:
    case DC_BINNAMES: {
        DWORD count = 0;
        const InTrayItem* trays = model ? model->InTrayTable : nullptr;
        for (const InTrayItem* tray = trays; tray && tray->key[0] != '\0'; ++tray) {
            // The option row for a tray carries the tray's key with "Op" in front, so a tray
            // "InTray3" is looked up as "OpInTray3".
            const std::string option = "Op" + std::string(tray->key, strnlen(tray->key, sizeof tray->key));
            const DeviceOptionEntry* row = table;
            while (row && row->key[0] != '\0' && !EqualsIgnoringCase(KeyView(row->key, sizeof row->key), option)) ++row;
            // A tray without an option row is always counted. One with a row is counted only if
            // its selected value starts with "EnaOpInTray", so without an option record it is left
            // out.
            if (row && row->key[0] != '\0' &&
                !StartsIgnoringCase(KeyOf(SelectedValue(*row, selections)), "EnaOpInTray"))
                continue;
            // Entries are packed by count, not by table position, so skipped trays leave no gaps.
            // The buffer's size is not known here: it must hold 2 bytes per counted tray for ids
            // and 48 for names. A call with a null output gives the count to size it by.
            if (output && capability == DC_BINS) {
                const WORD id = static_cast<WORD>(tray->id);
                std::memcpy(static_cast<BYTE*>(output) + count * sizeof(WORD), &id, sizeof id);
            } else if (output) {
                constexpr size_t kNameChars = 24;
                WCHAR name[kNameChars] = {};
                // Copies at most 23 characters; the zeroed array supplies the terminator and the
                // padding, so a longer name is cut.
                for (size_t i = 0; i + 1 < kNameChars && i < std::size(tray->name) && tray->name[i]; ++i)
                    name[i] = tray->name[i];
                std::memcpy(static_cast<BYTE*>(output) + count * sizeof name, name, sizeof name);
            }
            ++count;
        }
        *value = count;
        return 1;
    }
    case DC_DUPLEX: *value = 1; return 1;
    case DC_STAPLE:
        for (const DeviceOptionEntry* row = table; row && row->key[0] != '\0'; ++row) {
            // The first "OpStaplerUnit" row decides and ends the loop, overriding the 0 set by
            // rows before it. Only the value "DisOpStaplerUnit" gives 0 there.
            if (!EqualsIgnoringCase(KeyView(row->key, sizeof row->key), "OpStaplerUnit")) {
                *value = 0;
                continue;
            }
            *value = EqualsIgnoringCase(KeyOf(SelectedValue(*row, selections)), "DisOpStaplerUnit") ? 0 : 1;
            break;
        }
        return 1;
    // *value is left alone, so a caller must look at the return value before using it.
    default: return 0;
    }
}
