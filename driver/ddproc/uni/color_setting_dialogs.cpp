// The thirteen Color Setting dialogs: one procedure shape over a table of members. A member names
// the setting controls its template carries, how its Graphics object is set and what Default
// restores; each setting control has one row that says which list it shows, which private-settings
// field it edits and how a value is stored and shown. Every change goes straight into the sheet's
// working record, is checked by QELMAR_U's constraint engine and taken back when refused; Cancel
// puts back the whole record as it was when the dialog opened.
#include <cstring>
#include <iterator>
#include <vector>

#include "device_dialogs.h"
#include "device_rules.h"
#include "device_tables.h"
#include "dialog_helpers.h"
#include "first_use.h"
#include "sheet_context.h"
#include "text_format.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace {

// WM_USER is 1024, so this is message 1124, the one the refill field of Member refers to.
// MemberProc answers it by rebuilding the lists and showing the settings again.
constexpr UINT kRefillMessage = WM_USER + 100;
constexpr int kDownloadManager = 1393, kManageProfiles = 1528, kDefault = 1032, kHelp = 9;
// The first two are the radio buttons that make Graphics follow Image or Text; the third is a
// check box with a row of its own in kControls.
constexpr int kSameAsImage = 1477, kSameAsText = 1475, kMatchPaperColor = 1526;
constexpr int kSimulation = 1524, kDestination = 1525;
constexpr int kSeparator = 1069, kTextRgbLabel = 1507;
// Offset of the first of three adjacent bytes: 4710 for image, 4711 for text, 4712 for graphics.
// They are reached by offset from the start of OEMDEV, so a change in the layout of that record
// must be followed here.
constexpr size_t kEdgeBytes = 4710;  // image, text and graphics edge bytes of the record

// ---- The setting controls ----
enum class Kind {
    Value,        // a list value stored as its id; a stored value not listed shows no selection
    FirstStored,  // as Value, but a stored value not listed selects and stores the first value
    RgbSource,    // FirstStored, with the object's profile record in members that keep it
    Destination,  // the per-object destination: a mode and a profile record
    Simulation,   // 1524
    ProfileDest,  // 1525
    Check,        // a check box of a byte field
};

// Names a setting independently of the control that shows it. GetField, SetField and RecordOf each
// switch over these values, so a new slot needs a case in the first two, or it reads as 0 and its
// writes are dropped; a slot with a profile record needs one in RecordOf as well.
enum class Slot {
    CommonRgb,
    ImageRgb,
    TextRgb,
    GraphRgb,
    ImageMatch,
    TextMatch,
    GraphMatch,
    ImageGray,
    TextGray,
    GraphGray,
    ImageScreen,
    TextScreen,
    GraphScreen,
    ImageDest,
    TextDest,
    GraphDest,
    Simulation,
    Destination,
    CmykGray,
    MatchPaper,
    ImageEdge,
    TextEdge,
    GraphEdge,
};

// Ties one control to its setting. Slot and kind have to agree: StoreRow uses the pointer from
// RecordOf without a test for the RgbSource, ProfileDest and Destination kinds, so a row of those
// kinds must name a slot that has a record.
struct ControlRow {
    int id;
    Slot slot;
    Kind kind;
    const char* entry;  // the list (the RGB sources: the object's entry)
};

// One table serves all members; which rows a dialog uses is decided by its controls list. Ids must
// stay unique, because RowOf returns the first match.
constexpr ControlRow kControls[] = {
    {1634, Slot::CommonRgb, Kind::FirstStored, "RGBProf"},
    {1504, Slot::ImageRgb, Kind::RgbSource, "Img_RGBProf"},
    {1509, Slot::TextRgb, Kind::RgbSource, "Text_RGBProf"},
    {1513, Slot::GraphRgb, Kind::RgbSource, "Graph_RGBProf"},
    {1354, Slot::ImageMatch, Kind::Value, "Img_RGBColorMatch"},
    {1353, Slot::TextMatch, Kind::Value, "Text_RGBColorMatch"},
    {1516, Slot::GraphMatch, Kind::Value, "Graph_RGBColorMatch"},
    {1335, Slot::ImageGray, Kind::Value, "Img_RGBGray"},
    {1334, Slot::TextGray, Kind::Value, "Text_RGBGray"},
    {1519, Slot::GraphGray, Kind::Value, "Graph_RGBGray"},
    {1332, Slot::ImageScreen, Kind::Value, "Img_Halftone"},
    {1330, Slot::TextScreen, Kind::Value, "Text_Halftone"},
    {1522, Slot::GraphScreen, Kind::Value, "Graph_Halftone"},
    {1599, Slot::ImageDest, Kind::Destination, "Img_Destination"},
    {1592, Slot::TextDest, Kind::Destination, "Text_Destination"},
    {1584, Slot::GraphDest, Kind::Destination, "Graph_Destination"},
    {kSimulation, Slot::Simulation, Kind::Simulation, "SimulationProf"},
    {kDestination, Slot::Destination, Kind::ProfileDest, "DestinationProf"},
    {1627, Slot::CmykGray, Kind::FirstStored, "Simu_CMYKGray"},
    {kMatchPaperColor, Slot::MatchPaper, Kind::Check, nullptr},
    {2509, Slot::ImageEdge, Kind::Check, nullptr},
    {2510, Slot::TextEdge, Kind::Check, nullptr},
    {2511, Slot::GraphEdge, Kind::Check, nullptr},
};

// Null for an id without a row. Callers that loop over a member's controls skip such ids, while
// the Halftones branch of MemberProc dereferences the result and so relies on 1332 and 1330
// staying in the table.
const ControlRow* RowOf(int id)
{
    for (const ControlRow& row : kControls)
        if (row.id == id) return &row;
    return nullptr;
}

// The numeric field of a slot (the mode of the profile pairs).
LONG GetField(const OEMDEV& r, Slot slot)
{
    // The edge settings are read through this byte view at kEdgeBytes; the other slots are named
    // fields of the record.
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&r);
    switch (slot) {
    case Slot::CommonRgb: return r.nCommonRGBColor;
    case Slot::ImageRgb: return r.nImageRGBColor;
    case Slot::TextRgb: return r.nCharRGBColor;
    case Slot::GraphRgb: return r.nGraphicsRGBColor;
    case Slot::ImageMatch: return r.ColorImage.nColorChg;
    case Slot::TextMatch: return r.ColorChar.nColorChg;
    case Slot::GraphMatch: return r.ColorGraphics.nColorChg;
    case Slot::ImageGray: return r.ColorImage.nMkBlack;
    case Slot::TextGray: return r.ColorChar.nMkBlack;
    case Slot::GraphGray: return r.ColorGraphics.nMkBlack;
    case Slot::ImageScreen: return r.ColorImage.nScreen;
    case Slot::TextScreen: return r.ColorChar.nScreen;
    case Slot::GraphScreen: return r.ColorGraphics.nScreen;
    case Slot::ImageDest: return r.nImageDestColor;
    case Slot::TextDest: return r.nCharDestColor;
    case Slot::GraphDest: return r.nGraphDestColor;
    case Slot::Simulation: return r.nSimProfileMode;
    case Slot::Destination: return r.nDestProfileMode;
    case Slot::CmykGray: return r.nSimCMYKGray;
    case Slot::MatchPaper: return r.bMatchPaperColor;
    case Slot::ImageEdge: return bytes[kEdgeBytes];
    case Slot::TextEdge: return bytes[kEdgeBytes + 1];
    case Slot::GraphEdge: return bytes[kEdgeBytes + 2];
    }
    return 0;
}

// The counterpart of GetField. The value is narrowed to the width of the field, so ids must fit
// it: a resident RGB source such as 256 + 11 = 267 fits the 16-bit fields, whereas 256 put into a
// byte field would become 0.
void SetField(OEMDEV& r, Slot slot, LONG v)
{
    BYTE* bytes = reinterpret_cast<BYTE*>(&r);
    const auto s = static_cast<SHORT>(v);
    const auto b = static_cast<BYTE>(v);
    switch (slot) {
    case Slot::CommonRgb: r.nCommonRGBColor = s; break;
    case Slot::ImageRgb: r.nImageRGBColor = s; break;
    case Slot::TextRgb: r.nCharRGBColor = s; break;
    case Slot::GraphRgb: r.nGraphicsRGBColor = s; break;
    case Slot::ImageMatch: r.ColorImage.nColorChg = b; break;
    case Slot::TextMatch: r.ColorChar.nColorChg = b; break;
    case Slot::GraphMatch: r.ColorGraphics.nColorChg = b; break;
    case Slot::ImageGray: r.ColorImage.nMkBlack = b; break;
    case Slot::TextGray: r.ColorChar.nMkBlack = b; break;
    case Slot::GraphGray: r.ColorGraphics.nMkBlack = b; break;
    case Slot::ImageScreen: r.ColorImage.nScreen = b; break;
    case Slot::TextScreen: r.ColorChar.nScreen = b; break;
    case Slot::GraphScreen: r.ColorGraphics.nScreen = b; break;
    case Slot::ImageDest: r.nImageDestColor = s; break;
    case Slot::TextDest: r.nCharDestColor = s; break;
    case Slot::GraphDest: r.nGraphDestColor = s; break;
    case Slot::Simulation: r.nSimProfileMode = s; break;
    case Slot::Destination: r.nDestProfileMode = s; break;
    case Slot::CmykGray: r.nSimCMYKGray = s; break;
    case Slot::MatchPaper: r.bMatchPaperColor = b; break;
    case Slot::ImageEdge: bytes[kEdgeBytes] = b; break;
    case Slot::TextEdge: bytes[kEdgeBytes + 1] = b; break;
    case Slot::GraphEdge: bytes[kEdgeBytes + 2] = b; break;
    }
}

// The profile record that goes with a slot, null for the others.
ProfileRef* RecordOf(OEMDEV& r, Slot slot)
{
    // Slots listed here are pairs of a number and a ProfileRef that have to be written together,
    // since the number alone does not always tell which profile was chosen.
    switch (slot) {
    case Slot::ImageRgb: return &r.ImageRGBSc;
    case Slot::TextRgb: return &r.CharRGBSc;
    case Slot::GraphRgb: return &r.GraphRGBSc;
    case Slot::ImageDest: return &r.ImageDestSc;
    case Slot::TextDest: return &r.CharDestSc;
    case Slot::GraphDest: return &r.GraphDestSc;
    case Slot::Simulation: return &r.SimProfile;
    case Slot::Destination: return &r.DestProfile;
    default: return nullptr;
    }
}

// ---- What Default restores ----
enum class Restore {
    CommonRgb,
    ImageRgb,
    TextRgb,
    GraphRgb,  // an RGB source with its record
    ImageColor,
    TextColor,
    GraphColor,  // the object's four colour bytes
    // The choice between Image and Text behind the radio buttons (nColorGraphics), not to be
    // confused with GraphColor, which restores the colour bytes of the Graphics object itself.
    ColorGraphics,
    Simulation,
    MatchPaper,
    CmykGray,
    Destination,
    ImageDest,
    TextDest,
    GraphDest,  // a destination mode with its record
    // The three bytes at kEdgeBytes, copied in one go.
    Edges,
    // The record without its mode field. Member 2506 uses it, which has no destination controls.
    GraphDestRecord,
    // The destination records of all three objects, again without their modes.
    DestRecords,
    // The RGB-source records of the three objects without their numbers, for member 2590, whose
    // source combo edits the common RGB field instead.
    RgbRecords,
};

// ---- The members ----
enum class Graphics { RadiosWithRecord, Radios, RadiosNoRgb, Own };
// What WM_ACTIVATE does to the controls. None ignores the message, Show selects the stored values
// again, Refill rebuilds the lists before that, and Halftones shows just 1332 and 1330 again.
enum class Activate { None, Show, Refill, Halftones };

// Describes one dialog completely enough for the shared MemberProc to run it. A new dialog
// normally means a new entry in Members() and, for controls not yet known, new rows in kControls.
struct Member {
    int id;
    // Number handed to the hint calls. Several members share one: 2505 and 2589 use 128, as member
    // 128 does.
    int hint;
    // Ids in the order in which they are filled, shown and stored. A control missing here is
    // ignored by the command handling even when kControls has a row for it.
    std::vector<int> controls;
    // Own means that there are no radio buttons and CopyToGraphics is not used. The other three
    // have them and differ in what is copied: RadiosWithRecord takes the RGB source with its
    // profile record, Radios the number without the record, RadiosNoRgb neither.
    Graphics graphics;
    bool profiles;  // the RGB-source combos also store their records
    Activate activate;
    bool refill;  // answers message 1124
    // Topic opened by the Help button. Apart from their ids, members 2529 and 2530 differ in this
    // value alone.
    int help;
    std::vector<Restore> defaults;  // what Default restores
};

// The controls for simulation, paper-colour matching and CMYK gray, which appear together in each
// member that has them.
const std::vector<int> kPs = {kSimulation, kMatchPaperColor, 1627};

// Appends the parts in the order given, without removing duplicates, so a control must not be
// listed in two parts.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<Member>& Members()
{
    // Built on the first call and kept, so the references handed out stay valid for later
    // messages. Entries are found by id, not by position.
    static const std::vector<Member> members = {
        {122,
         122,
         Join({{1504, 1354, 1335, 1332, 1509, 1353, 1334, 1330}, kPs, {kDestination}}),
         Graphics::RadiosWithRecord,
         true,
         Activate::Refill,
         true,
         6633,
         {Restore::ImageRgb, Restore::TextRgb, Restore::ImageColor, Restore::TextColor, Restore::ColorGraphics,
          Restore::Simulation, Restore::MatchPaper, Restore::CmykGray, Restore::Destination}},
        {123,
         123,
         {1504, 1354, 1335, 1332, 1509, 1353, 1334, 1330},
         Graphics::Radios,
         false,
         Activate::Show,
         false,
         6632,
         {Restore::ImageRgb, Restore::TextRgb, Restore::ImageColor, Restore::TextColor, Restore::ColorGraphics}},
        {124,
         124,
         Join({{1504, 1354, 1332, 1509, 1353, 1334, 1330}, kPs}),
         Graphics::RadiosWithRecord,
         true,
         Activate::Refill,
         true,
         6633,
         {Restore::ImageRgb, Restore::TextRgb, Restore::ImageColor, Restore::TextColor, Restore::ColorGraphics,
          Restore::Simulation, Restore::MatchPaper, Restore::CmykGray}},
        {125,
         125,
         {1634, 1354, 1332, 1353, 1334, 1330},
         Graphics::RadiosNoRgb,
         false,
         Activate::Show,
         false,
         6632,
         {Restore::CommonRgb, Restore::ImageColor, Restore::TextColor, Restore::ColorGraphics}},
        {128,
         128,
         Join({{1504, 1354, 1335, 1599, 1332, 1509, 1353, 1334, 1592, 1330, 1513, 1516, 1519, 1584, 1522}, kPs}),
         Graphics::Own,
         true,
         Activate::Refill,
         true,
         6633,
         {Restore::ImageRgb, Restore::TextRgb, Restore::GraphRgb, Restore::ImageColor, Restore::TextColor,
          Restore::GraphColor, Restore::ImageDest, Restore::TextDest, Restore::GraphDest, Restore::Simulation,
          Restore::MatchPaper, Restore::CmykGray}},
        {2505,
         128,
         Join({{1504, 1354, 1335, 1599, 1332, 1509, 1353, 1334, 1592, 1330, 1513, 1516, 1519, 1584, 1522, 2509, 2510,
                2511},
               kPs}),
         Graphics::Own,
         true,
         Activate::None,
         true,
         6633,
         {Restore::ImageRgb, Restore::TextRgb, Restore::GraphRgb, Restore::ImageColor, Restore::TextColor,
          Restore::GraphColor, Restore::ImageDest, Restore::TextDest, Restore::GraphDest, Restore::Simulation,
          Restore::MatchPaper, Restore::CmykGray, Restore::Edges}},
        {2506,
         123,
         {1504, 1354, 1335, 1332, 2509, 1509, 1353, 1334, 1330, 2510, 1513, 1516, 1519, 1522, 2511},
         Graphics::Own,
         false,
         Activate::None,
         false,
         6632,
         {Restore::ImageRgb, Restore::TextRgb, Restore::GraphRgb, Restore::ImageColor, Restore::TextColor,
          Restore::GraphColor, Restore::Edges, Restore::GraphDestRecord}},
        {2507,
         124,
         Join({{1504, 1354, 1335, 1332, 1509, 1353, 1334, 1330}, kPs}),
         Graphics::RadiosWithRecord,
         true,
         Activate::Refill,
         true,
         6633,
         {Restore::ImageRgb, Restore::TextRgb, Restore::ImageColor, Restore::TextColor, Restore::ColorGraphics,
          Restore::Simulation, Restore::MatchPaper, Restore::CmykGray}},
        {2508,
         125,
         {1634, 1354, 1335, 1332, 1353, 1334, 1330},
         Graphics::RadiosNoRgb,
         false,
         Activate::Show,
         false,
         6632,
         {Restore::CommonRgb, Restore::ImageColor, Restore::TextColor, Restore::ColorGraphics}},
        {2529,
         125,
         {1332, 1330, 1522},
         Graphics::Own,
         false,
         Activate::Halftones,
         false,
         6633,
         {Restore::ImageColor, Restore::TextColor, Restore::GraphColor}},
        {2530,
         125,
         {1332, 1330, 1522},
         Graphics::Own,
         false,
         Activate::Halftones,
         false,
         6632,
         {Restore::ImageColor, Restore::TextColor, Restore::GraphColor}},
        {2589,
         128,
         Join({{1504, 1354, 1335, 1332, 1509, 1353, 1334, 1330, 1513, 1516, 1519, 1522}, kPs}),
         Graphics::Own,
         true,
         Activate::None,
         true,
         6633,
         {Restore::ImageRgb, Restore::TextRgb, Restore::GraphRgb, Restore::ImageColor, Restore::TextColor,
          Restore::GraphColor, Restore::DestRecords, Restore::Simulation, Restore::MatchPaper, Restore::CmykGray}},
        {2590,
         123,
         {1634, 1354, 1335, 1332, 1353, 1334, 1330, 1516, 1519, 1522},
         Graphics::Own,
         false,
         Activate::None,
         false,
         6632,
         {Restore::CommonRgb, Restore::RgbRecords, Restore::ImageColor, Restore::TextColor, Restore::GraphColor}},
    };
    return members;
}

// Derived from the graphics field rather than from the controls list, because the two radio
// buttons have no rows in kControls.
bool HasRadios(const Member& m) { return m.graphics != Graphics::Own; }
bool HasControl(const Member& m, int id)
{
    for (int c : m.controls)
        if (c == id) return true;
    return false;
}
// The button has no row either; a member counts as having it when it has the simulation combo.
bool HasDownloadManager(const Member& m) { return HasControl(m, kSimulation); }

// Gives 0 when no model record is set, so callers can compare the result without testing the
// pointer first.
LONG ColorSettingKind() { return g_modelRecord ? g_modelRecord->Dlg_ColorSetting : 0; }

// The context is kept in the dialog's user data. It is null until that has been set, which is why
// the WM_ACTIVATE branch tests it before doing anything.
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }
OEMDEV* Working(HWND dialog) { return Dev_GetOEMDev(ContextOf(dialog)); }

// Finds a whole settings record inside the sheet, such as the backup or the defaults. The offsets
// are valid for the layout whose tag byte is 0; for any other layout the result is null, and the
// callers then skip the backup, the restoring on Cancel and the work of Default.
OEMDEV* SheetRecord(const PageContext* context, size_t offset)
{
    if (!context || !context->lParam) return nullptr;
    BYTE* sheet = reinterpret_cast<BYTE*>(context->lParam);
    return sheet[sheet_context::kLayoutTag] == 0 ? reinterpret_cast<OEMDEV*>(sheet + offset) : nullptr;
}

const OptionListItem* ListOf(const ControlRow& row, const PageContext* context)
{
    // The lists of the three per-object RGB sources depend on the sheet's context and have their
    // own getters. The rest, including the common RGB source, are looked up by entry name.
    // Filling, drawing and naming all go through here, so an id means the same in each.
    switch (row.slot) {
    case Slot::ImageRgb: return Ddd_GetImageRgbSourceList(context);
    case Slot::TextRgb: return Ddd_GetTextRgbSourceList(context);
    case Slot::GraphRgb: return Ddd_GetGraphicsRgbSourceList(context);
    default: return Ddd_ColorList(row.entry);
    }
}

ResidentKind ResidentOf(const ControlRow& row)
{
    // The kinds without resident profiles also fall through to Destination, so the answer is
    // meaningful for Simulation, RgbSource, Destination and ProfileDest rows alone.
    if (row.kind == Kind::Simulation) return ResidentKind::Simulation;
    if (row.kind == Kind::RgbSource) return ResidentKind::RgbSource;
    return ResidentKind::Destination;
}

// A resident profile of the sheet by index, checked against the list's count.
const ProfileRef* Resident(const PageContext* context, ResidentKind kind, LONG index)
{
    // Callers subtract the base of their item data first: simulation data 130 gives index 130 -
    // 128 = 2. The limit of 12 is the same as in the loops that add the items, so an index from a
    // combo can be looked up again here.
    int count = 0;
    const ProfileRef* list = Ddd_SheetResidentProfiles(context, kind, &count);
    if (!list || index < 0 || index >= count || index >= 12) return nullptr;
    return &list[index];
}

void AddItem(HWND combo, const WCHAR* text, LONG data)
{
    // The zeroed copy cuts a long name and keeps its terminator, and a null text becomes an empty
    // item.
    WCHAR copy[kOptionNameChars * 3] = {};
    for (size_t i = 0; text && text[i] && i + 1 < std::size(copy); ++i) copy[i] = text[i];
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy));
    // The data goes to the index CB_ADDSTRING returned, because a sorted combo may insert the text
    // elsewhere than at the end. A negative result means that the item was not added, and nothing
    // is attached.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

void FillCombo(HWND dialog, const ControlRow& row)
{
    HWND combo = GetDlgItem(dialog, row.id);
    if (!combo || row.kind == Kind::Check) return;
    const PageContext* context = ContextOf(dialog);
    // Emptying the combo also drops its selection, so ShowRow has to follow each refill; otherwise
    // a later StoreRow would find no choice.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // The lists have no count; an item with an empty key ends them.
    for (const OptionListItem* item = ListOf(row, context); item && item->key[0]; ++item)
        AddItem(combo, item->name, item->id);
    if (row.kind == Kind::RgbSource) Ddd_AppendSheetRgbProfiles(dialog, row.id);
    // Resident profiles follow the listed values and carry 128 + index as data, the first being
    // 128 and the twelfth 139. Listed ids have to stay below 128 here, or the two could not be
    // told apart.
    if (row.kind == Kind::Simulation || row.kind == Kind::ProfileDest || row.kind == Kind::Destination) {
        int count = 0;
        const ProfileRef* list = Ddd_SheetResidentProfiles(context, ResidentOf(row), &count);
        for (int i = 0; list && i < count && i < 12; ++i) {
            WCHAR text[kOptionNameChars] = {};
            Dlg_FormatResidentProfileName(&list[i], text, kOptionNameChars);
            AddItem(combo, text, 128 + i);
        }
    }
}

// Selections are found by item data and not by position, since positions change with the list. The
// first match wins; -1 means that there is none, also for an empty combo.
int FindData(HWND combo, LONG data)
{
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) return static_cast<int>(i);
    return -1;
}

// The index of the resident profile whose download name equals `name` (letter case ignored).
int FindResident(const PageContext* context, ResidentKind kind, const WCHAR* name)
{
    int count = 0;
    const ProfileRef* list = Ddd_SheetResidentProfiles(context, kind, &count);
    for (int i = 0; list && i < count && i < 12; ++i) {
        // Both names are copied into zeroed buffers of 42 characters, so a field that is full but
        // shorter than that still ends in a terminator for lstrcmpiW.
        WCHAR a[42] = {}, b[42] = {};
        std::memcpy(a, list[i].szDownloadName, sizeof list[i].szDownloadName);
        std::memcpy(b, name, sizeof list[i].szDownloadName);
        // Empty names are never a match. Without the first test a cleared profile record would be
        // taken for a resident profile that has no download name.
        if (a[0] && lstrcmpiW(a, b) == 0) return i;
    }
    return -1;
}

// Declared ahead because ShowRow calls it when it falls back to the first value.
void StoreRow(HWND dialog, const Member& member, const ControlRow& row);

// Shows a control from the settings, by the show rule of its kind.
void ShowRow(HWND dialog, const Member& member, const ControlRow& row)
{
    // Showing can also write: for kinds other than Value and Check, a stored value that the list
    // lacks is replaced in the working record. Callers that need the old record must save it
    // before the first call.
    OEMDEV* record = Working(dialog);
    HWND control = GetDlgItem(dialog, row.id);
    if (!record || !control) return;
    const LONG value = GetField(*record, row.slot);
    if (row.kind == Kind::Check) {
        SendMessageW(control, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
        return;
    }
    int at = -1;
    switch (row.kind) {
    case Kind::Value: at = FindData(control, value); break;
    case Kind::FirstStored:
    case Kind::RgbSource: at = FindData(control, value); break;
    case Kind::Simulation: {
        // The simulation mode holds the index as well, so 130 is normally found directly. When the
        // list no longer has that number, the profile is looked for by its download name and may
        // turn up at another index.
        at = FindData(control, value);
        if (at < 0) {
            const int resident =
                FindResident(ContextOf(dialog), ResidentKind::Simulation, record->SimProfile.szDownloadName);
            if (resident >= 0) at = FindData(control, 128 + resident);
        }
        break;
    }
    case Kind::ProfileDest:
    case Kind::Destination: {
        // Mode 0 stands for the list's own value, which is expected at position 0. Any other mode
        // says just that a resident profile is meant, and its name decides which. If the stored
        // name is found at index 2, the item with data 130 is selected.
        if (value == 0) {
            at = 0;
        } else if (const ProfileRef* profile = RecordOf(*record, row.slot)) {
            const int resident = FindResident(ContextOf(dialog), ResidentKind::Destination, profile->szDownloadName);
            if (resident >= 0) at = FindData(control, 128 + resident);
        }
        break;
    }
    case Kind::Check: break;
    }
    // Value rows are left out on purpose: they fall through with -1, which clears the selection,
    // and StoreRow then leaves the unlisted value alone. An empty combo also falls through, so a
    // missing list does not overwrite the setting.
    if (at < 0 && row.kind != Kind::Value && SendMessageW(control, CB_GETCOUNT, 0, 0) > 0) {
        // A stored value the list does not hold: the first value is shown and stored.
        SendMessageW(control, CB_SETCURSEL, 0, 0);
        // Goes through StoreRow so that the profile record is renewed together with the number.
        StoreRow(dialog, member, row);
        return;
    }
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Copies the name of the listed value with id `id` into a profile record, after clearing it.
void NameRecord(ProfileRef* record, const OptionListItem* list, LONG id)
{
    // Cleared first, so nothing of a former resident profile remains. An id that is not in the
    // list leaves the record all zero.
    std::memset(record, 0, sizeof *record);
    for (const OptionListItem* item = list; item && item->key[0]; ++item) {
        if (item->id != id) continue;
        // Copies a fixed 40 characters whatever the length of the name; the next line ends the
        // text at index 40.
        std::memcpy(record->szProfileName, item->name, 40 * sizeof(WCHAR));
        record->szProfileName[40] = 0;
        return;
    }
}

// Stores the control's choice into its field (and record); nothing without a choice.
void StoreRow(HWND dialog, const Member& member, const ControlRow& row)
{
    OEMDEV* record = Working(dialog);
    HWND control = GetDlgItem(dialog, row.id);
    if (!record || !control) return;
    if (row.kind == Kind::Check) {
        SetField(*record, row.slot, SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
        return;
    }
    const LRESULT at = SendMessageW(control, CB_GETCURSEL, 0, 0);
    // No selection means no change. This keeps an unlisted Value setting intact when OK stores
    // every control again.
    if (at == CB_ERR) return;
    const LONG data = static_cast<LONG>(SendMessageW(control, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    const PageContext* context = ContextOf(dialog);
    switch (row.kind) {
    case Kind::RgbSource:
        SetField(*record, row.slot, data);
        // Members without this flag keep just the number and leave the profile record untouched.
        if (member.profiles) {
            ProfileRef* profile = RecordOf(*record, row.slot);
            // Numbers from 256 up are resident profiles: 258 copies the record at index 2. Lower
            // ones are listed values, for which the record receives the name alone.
            if (data >= 256) {
                if (const ProfileRef* resident = Resident(context, ResidentKind::RgbSource, data - 256))
                    *profile = *resident;
            } else {
                NameRecord(profile, ListOf(row, context), data);
            }
        }
        break;
    // Shared with Ddd_StoreSimulationProfile, which reads the same combo, 1524, from the dialog.
    case Kind::Simulation: Ddd_StoreSimulationProfile(dialog); break;
    case Kind::ProfileDest:
    case Kind::Destination: {
        ProfileRef* profile = RecordOf(*record, row.slot);
        // A listed value gives null here, as does an index that the sheet does not hold.
        const ProfileRef* resident = data >= 128 ? Resident(context, ResidentKind::Destination, data - 128) : nullptr;
        if (resident) {
            // The index is not kept: data 130 is stored as mode 128 with a copy of the profile,
            // and ShowRow finds the item again by name. Without the copy the choice would be lost.
            SetField(*record, row.slot, 128);
            *profile = *resident;
        } else {
            // Every other choice becomes mode 0 with an empty record, whatever the id of the
            // listed item.
            SetField(*record, row.slot, 0);
            std::memset(profile, 0, sizeof *profile);
        }
        break;
    }
    default: SetField(*record, row.slot, data); break;
    }
}

// Needs ShowAll afterwards, as the refilled combos have no selection.
void FillAll(HWND dialog, const Member& member)
{
    for (int id : member.controls)
        if (const ControlRow* row = RowOf(id)) FillCombo(dialog, *row);
}

void ShowAll(HWND dialog, const Member& member)
{
    for (int id : member.controls)
        if (const ControlRow* row = RowOf(id)) ShowRow(dialog, member, *row);
    if (HasRadios(member)) {
        const OEMDEV* record = Working(dialog);
        // The value 1 means Image; any other value, or no record at all, checks Text.
        const bool image = record && record->nColorGraphics == 1;
        CheckDlgButton(dialog, kSameAsImage, image ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kSameAsText, image ? BST_UNCHECKED : BST_CHECKED);
    }
}

// Answers 0 both for a missing combo and for one without a selection, so callers cannot tell these
// from an item whose data is 0.
LONG ChosenData(HWND dialog, int id)
{
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT at = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    return at == CB_ERR ? 0 : static_cast<LONG>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// The Graphics object takes the settings of Image or Text, as the radio buttons say.
void CopyToGraphics(HWND dialog, const Member& member)
{
    // Reads what the combos show rather than the record, so FillAll and ShowAll must have run and
    // the radio buttons must already be set. It runs on a radio click, after a refill message and
    // on OK, not on each change of an Image or Text control.
    OEMDEV* record = Working(dialog);
    if (!record) return;
    const bool image = IsDlgButtonChecked(dialog, kSameAsImage) == BST_CHECKED;
    record->nColorGraphics = image ? 1 : 0;
    const int rgb = image ? 1504 : 1509, match = image ? 1354 : 1353, gray = image ? 1335 : 1334,
              screen = image ? 1332 : 1330;
    // A control the member does not carry counts as 0. Member 124 has no 1335, so with Image
    // checked the gray byte of Graphics becomes 0; with Text checked it comes from 1334.
    auto read = [&](int id) { return HasControl(member, id) ? ChosenData(dialog, id) : 0; };
    // RadiosNoRgb members edit one common RGB source, so the separate Graphics number is left
    // alone.
    if (member.graphics != Graphics::RadiosNoRgb) record->nGraphicsRGBColor = static_cast<SHORT>(read(rgb));
    record->ColorGraphics.nColorChg = static_cast<BYTE>(read(match));
    record->ColorGraphics.nMkBlack = static_cast<BYTE>(read(gray));
    record->ColorGraphics.nScreen = static_cast<BYTE>(read(screen));
    if (member.graphics == Graphics::RadiosWithRecord) {
        const LONG value = read(rgb);
        // The same split at 256 as in StoreRow. When no resident profile is found, the record is
        // rebuilt from the Graphics list, and a value that is not in that list leaves it empty.
        const ProfileRef* resident =
            value >= 256 ? Resident(ContextOf(dialog), ResidentKind::RgbSource, value - 256) : nullptr;
        if (resident) record->GraphRGBSc = *resident;
        else NameRecord(&record->GraphRGBSc, Ddd_GetGraphicsRgbSourceList(ContextOf(dialog)), value);
    }
}

void DisableForUser(HWND dialog, const Member& member)
{
    // For users who may change settings nothing is touched. Otherwise the direct children of the
    // dialog are walked and disabled one by one, with the exceptions below.
    if (Dev_CanChangeSettings(ContextOf(dialog))) return;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        // The user can still close the dialog and open its help.
        if (id == IDOK || id == IDCANCEL || id == kHelp || id == kSeparator) continue;
        // Member 122 leaves the label of the text RGB source as it is.
        if (member.id == 122 && id == kTextRgbLabel) continue;
        WCHAR className[16] = {};
        GetClassNameW(child, className, 16);
        const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
        // The stop-icon buttons stay usable.
        if (lstrcmpiW(className, u"Button") == 0 && (style & 0xF) == BS_OWNERDRAW) continue;
        // In this combination the rule is reversed: just the setting controls, the two radio
        // buttons and Default are disabled, and other children keep their state.
        if (member.id == 123 && ColorSettingKind() == 3) {
            const bool listed = HasControl(member, id) || id == kSameAsImage || id == kSameAsText || id == kDefault;
            if (!listed) continue;
        }
        EnableWindow(child, FALSE);
    }
}

}  // namespace

namespace {

// One owner-drawn value: the listed row with the item's data, else (`residentBase` > 0) the
// sheet's resident profile of that kind, else nothing.
void DrawListItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list, ResidentKind kind, LONG residentBase)
{
    // An item index of -1 comes from an empty combo that has the focus. There is no item data to
    // look up, so the focus mark is all that is drawn.
    if (static_cast<int>(item->itemID) == -1) {
        Ui_DrawItemFocus(item);
        return;
    }
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        // The item data decides the text, with the listed values searched first. A resident
        // profile is reached only for data that no listed value uses.
        const LONG data = static_cast<LONG>(item->itemData);
        const OptionListItem* row = nullptr;
        for (const OptionListItem* value = list; value && value->key[0]; ++value)
            if (value->id == data) {
                row = value;
                break;
            }
        if (row) {
            WCHAR name[kOptionNameChars];
            std::memcpy(name, row->name, sizeof name);
            name[kOptionNameChars - 1] = 0;
            // A row that is not flagged passes 0 as its icon.
            Mdl_DrawIconTextItem(item, row->flagged ? row->icon : 0, name);
        } else if (residentBase > 0 && data >= residentBase) {
            if (const ProfileRef* profile = Resident(ContextOf(dialog), kind, data - residentBase)) {
                WCHAR text[kOptionNameChars * 3] = {};
                Dlg_FormatResidentProfileName(profile, text, static_cast<int>(std::size(text)));
                Mdl_DrawIconTextItem(item, 0, text);
            }
        }
    }
    // Filling the background covers the focus mark, so it is drawn again for a focused item, and
    // also when the focus change is the sole reason for the message.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
}

}  // namespace

// Base 256 matches the data Ddd_AppendSheetRgbProfiles gives its items; the two must change
// together.
void Ddd_DrawRgbSourceItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list)
{
    DrawListItem(dialog, item, list, ResidentKind::RgbSource, 256);
}
// Base 0 turns the resident lookup off, so the profile kind passed along has no effect.
void Ddd_DrawOptionItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list)
{
    DrawListItem(dialog, item, list, ResidentKind::RgbSource, 0);
}
// Base 128 matches the data FillCombo gives to resident simulation profiles.
void Ddd_DrawSimulationItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list)
{
    DrawListItem(dialog, item, list, ResidentKind::Simulation, 128);
}
// Serves the per-object destinations and the common one alike, as both list the same kind of
// resident profile.
void Ddd_DrawDestinationItem(HWND dialog, DRAWITEMSTRUCT* item, const OptionListItem* list)
{
    DrawListItem(dialog, item, list, ResidentKind::Destination, 128);
}

// Adds to what the combo already holds, so it has to run after the listed values are in; FillCombo
// calls it in that order. Items carry 256 + index, which StoreRow, CopyToGraphics and the drawing
// code undo.
void Ddd_AppendSheetRgbProfiles(HWND dialog, int comboId)
{
    const PageContext* context = ContextOf(dialog);
    // A sheet of this driver's own layout shows no resident RGB profiles.
    if (!context || !context->lParam || reinterpret_cast<const BYTE*>(context->lParam)[0] == 0) return;
    int count = 0;
    const ProfileRef* list = Ddd_SheetResidentProfiles(context, ResidentKind::RgbSource, &count);
    for (int i = 0; list && i < count && i < 12; ++i) {
        WCHAR text[kOptionNameChars * 3] = {};
        Dlg_FormatResidentProfileName(&list[i], text, static_cast<int>(std::size(text)));
        AddItem(GetDlgItem(dialog, comboId), text, 256 + i);
    }
}

namespace {

// The change of one setting control: stored at once, taken back when the engine refuses it.
LRESULT ChangeSetting(HWND dialog, const Member& member, const ControlRow& row, int* handled)
{
    OEMDEV* record = Working(dialog);
    *handled = 1;
    if (!record) return 1;
    // Has to be read before StoreRow overwrites the field. The new value is stored before the
    // question is put because Ddd_ChangeRefused receives just the dialog and the control id, not
    // the value.
    const LONG previous = GetField(*record, row.slot);
    StoreRow(dialog, member, row);
    if (Ddd_ChangeRefused(dialog, row.id)) {
        // Only the value (the mode of a profile pair) goes back.
        SetField(*record, row.slot, previous);
        ShowRow(dialog, member, row);
    }
    // Runs after an accepted and a refused change alike, so the hint fits the final state.
    Ddd_RefreshHint(dialog, ContextOf(dialog), member.hint);
    // The profile combos and the paper-colour check box answer 0, the others 1. The message is
    // marked as handled in both cases, so the caller must go by *handled and not by the result.
    const bool answersZero = row.kind == Kind::Simulation || row.kind == Kind::ProfileDest ||
                             row.kind == Kind::Destination || row.id == kMatchPaperColor;
    return answersZero ? 0 : 1;
}

LRESULT ChangeRadio(HWND dialog, const Member& member, int* handled)
{
    OEMDEV* record = Working(dialog);
    *handled = 1;
    if (!record) return 1;
    const BYTE previous = record->nColorGraphics;
    // Takes the new choice from the buttons, which the command handling has already set, and fills
    // the Graphics fields from the matching combos.
    CopyToGraphics(dialog, member);
    // The control to ask about is worked out from the stored choice: 1477 for Image, 1475 for
    // Text.
    const int clicked = record->nColorGraphics == 1 ? kSameAsImage : kSameAsText;
    if (Ddd_ChangeRefused(dialog, clicked)) {
        record->nColorGraphics = previous;
        // Puts the radio buttons back to the restored choice along with the other controls.
        ShowAll(dialog, member);
    }
    Ddd_RefreshHint(dialog, ContextOf(dialog), member.hint);
    return 1;
}

// The fields Default restores: those of the member's controls with their records, and the
// Graphics choice of the members with radio buttons.
void RestoreDefaults(HWND dialog, const Member& member)
{
    // Changes the working record alone. The caller evaluates the result and shows the controls
    // afterwards, and the backup is untouched, so Cancel still undoes a Default.
    OEMDEV* r = Working(dialog);
    const OEMDEV* d = SheetRecord(ContextOf(dialog), sheet_context::kDefaultRecord);
    // Without a default record, as in a sheet of another layout, the settings stay as they are.
    if (!r || !d) return;
    for (Restore what : member.defaults) {
        // Each value names a group of fields, and the member's list must cover what its controls
        // edit. A number that has a profile record is copied together with it, so the two keep
        // describing the same profile.
        switch (what) {
        case Restore::CommonRgb: r->nCommonRGBColor = d->nCommonRGBColor; break;
        case Restore::ImageRgb: r->nImageRGBColor = d->nImageRGBColor, r->ImageRGBSc = d->ImageRGBSc; break;
        case Restore::TextRgb: r->nCharRGBColor = d->nCharRGBColor, r->CharRGBSc = d->CharRGBSc; break;
        case Restore::GraphRgb: r->nGraphicsRGBColor = d->nGraphicsRGBColor, r->GraphRGBSc = d->GraphRGBSc; break;
        case Restore::ImageColor: r->ColorImage = d->ColorImage; break;
        case Restore::TextColor: r->ColorChar = d->ColorChar; break;
        case Restore::GraphColor: r->ColorGraphics = d->ColorGraphics; break;
        case Restore::ColorGraphics: r->nColorGraphics = d->nColorGraphics; break;
        case Restore::Simulation: r->nSimProfileMode = d->nSimProfileMode, r->SimProfile = d->SimProfile; break;
        case Restore::MatchPaper: r->bMatchPaperColor = d->bMatchPaperColor; break;
        case Restore::CmykGray: r->nSimCMYKGray = d->nSimCMYKGray; break;
        case Restore::Destination: r->nDestProfileMode = d->nDestProfileMode, r->DestProfile = d->DestProfile; break;
        case Restore::ImageDest: r->nImageDestColor = d->nImageDestColor, r->ImageDestSc = d->ImageDestSc; break;
        case Restore::TextDest: r->nCharDestColor = d->nCharDestColor, r->CharDestSc = d->CharDestSc; break;
        case Restore::GraphDest: r->nGraphDestColor = d->nGraphDestColor, r->GraphDestSc = d->GraphDestSc; break;
        case Restore::Edges:
            std::memcpy(reinterpret_cast<BYTE*>(r) + kEdgeBytes, reinterpret_cast<const BYTE*>(d) + kEdgeBytes, 3);
            break;
        case Restore::GraphDestRecord: r->GraphDestSc = d->GraphDestSc; break;
        case Restore::DestRecords:
            r->ImageDestSc = d->ImageDestSc, r->CharDestSc = d->CharDestSc, r->GraphDestSc = d->GraphDestSc;
            break;
        case Restore::RgbRecords:
            r->ImageRGBSc = d->ImageRGBSc, r->CharRGBSc = d->CharRGBSc, r->GraphRGBSc = d->GraphRGBSc;
            break;
        }
    }
}

const DWORD* HelpTable()
{
    // Pairs of control id and help topic, closed by a pair of zeros as WinHelp expects. One table
    // is shared by all members, so it also has ids that a given dialog does not contain. It is
    // static because its address is passed on as the help data.
    static const DWORD table[] = {
        1032, 9510,
        1330, 6720,
        1467, 6720,
        1332, 6675,
        1471, 6675,
        1334, 6710,
        1466, 6710,
        1335, 6670,
        1469, 6670,
        1353, 6700,
        1465, 6700,
        1354, 6660,
        1468, 6660,
        1393, 6840,
        1398, 6810,
        1524, 6810,
        1408, 6820,
        1525, 6820,
        1473, 6730,
        1475, 6790,
        1477, 6780,
        1501, 6640,
        1502, 6650,
        1504, 6650,
        1506, 6680,
        1507, 6690,
        1509, 6690,
        1511, 6740,
        1513, 6740,
        1514, 6750,
        1516, 6750,
        1517, 6760,
        1519, 6760,
        1520, 6770,
        1522, 6770,
        1526, 6830,
        1528, 6850,
        1582, 6870,
        1584, 6870,
        1589, 6865,
        1592, 6865,
        1597, 6860,
        1599, 6860,
        1625, 6855,
        1627, 6855,
        1632, 6634,
        1634, 6634,
        1636, 6634,
        2509, 6677,
        2510, 6721,
        2511, 6771,
        1069, static_cast<DWORD>(-1),
        1523, static_cast<DWORD>(-1),
        1630, static_cast<DWORD>(-1),
        0,    0,
    };
    return table;
}

void DrawComboItem(HWND dialog, const ControlRow& row, DRAWITEMSTRUCT* item)
{
    // The list is fetched again for each item instead of being cached, so the text drawn follows
    // the current context.
    const OptionListItem* list = ListOf(row, ContextOf(dialog));
    switch (row.kind) {
    case Kind::RgbSource: Ddd_DrawRgbSourceItem(dialog, item, list); break;
    case Kind::Simulation: Ddd_DrawSimulationItem(dialog, item, list); break;
    case Kind::Destination:
    case Kind::ProfileDest: Ddd_DrawDestinationItem(dialog, item, list); break;
    default: Ddd_DrawOptionItem(dialog, item, list); break;
    }
}

LRESULT MemberProc(const Member& member, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int* handled)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        // Comes first because the steps below work on the dialog's context and on the tables for
        // its lists.
        Ddd_BindUiLibrary(dialog, context, member.hint, Ddd_ColorTextTable());
        OEMDEV* record = Dev_GetOEMDev(context);
        // The backup is taken before ShowAll, which may already store first values for settings
        // the lists lack. Cancel therefore takes those back too.
        if (OEMDEV* backup = SheetRecord(context, sheet_context::kBackup); record && backup)
            std::memcpy(backup, record, sizeof(OEMDEV));
        FillAll(dialog, member);
        ShowAll(dialog, member);
        // The button is disabled when the library has the function and it answers no. If the entry
        // cannot be found, the button stays enabled.
        if (HasDownloadManager(member))
            if (auto installed = reinterpret_cast<BOOL (*)()>(Ddd_UiEntry("IsInstalledDLManager"));
                installed && !installed())
                EnableWindow(GetDlgItem(dialog, kDownloadManager), FALSE);
        // Placed after the controls are filled and set, as its result depends on the member and on
        // the user's rights, not on the values.
        DisableForUser(dialog, member);
        *handled = 1;
        return 0;
    }
    case WM_MEASUREITEM:
        // A fixed height that needs no context, which matters because owner-drawn combos ask for
        // it before WM_INITDIALOG arrives.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 16;
        *handled = 1;
        return 1;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        const ControlRow* row = RowOf(static_cast<int>(item->CtlID));
        // Combos are drawn here if they belong to this member; anything else goes on to the button
        // test or is left unhandled.
        if (item->CtlType == ODT_COMBOBOX && row && HasControl(member, row->id)) {
            DrawComboItem(dialog, *row, item);
            *handled = 1;
            return 1;
        }
        if (item->CtlType == ODT_BUTTON) {
            using StopIconFn = int (*)(HWND, int, const DRAWITEMSTRUCT*);
            // Owner-drawn buttons show the stop icon, drawn by the UI library. When the entry is
            // missing, the message is reported as not handled.
            if (auto draw = reinterpret_cast<StopIconFn>(Ddd_UiEntry("ReqDrawStopInfoIconExp"))) {
                draw(dialog, static_cast<int>(item->CtlID), item);
                *handled = 1;
                return 1;
            }
        }
        return 0;
    }
    case WM_HELP:
        Mdl_ShowHelp(static_cast<HWND>(reinterpret_cast<const HELPINFO*>(lParam)->hItemHandle), HELP_WM_HELP,
                     reinterpret_cast<ULONG_PTR>(HelpTable()));
        *handled = 1;
        return 0;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(HelpTable()));
        *handled = 1;
        return 0;
    case WM_ACTIVATE:
        // A low word of 0 is WA_INACTIVE, so the work is done when the dialog becomes active, for
        // example on return from another window.
        if (member.activate == Activate::None || LOWORD(wParam) == 0 || !ContextOf(dialog)) return 0;
        // Evaluated before the controls are shown, so that they display the settings as the
        // evaluation leaves them.
        Ddd_EvaluateDialog(dialog);
        Ddd_RefreshHint(dialog, ContextOf(dialog), member.hint);
        // Must stay ahead of ShowAll, which selects the items again.
        if (member.activate == Activate::Refill) FillAll(dialog, member);
        if (member.activate == Activate::Halftones) {
            ShowRow(dialog, member, *RowOf(1332));
            ShowRow(dialog, member, *RowOf(1330));
        } else {
            ShowAll(dialog, member);
        }
        *handled = 1;
        return 0;
    case kRefillMessage:
        if (!member.refill) return 0;
        FillAll(dialog, member);
        ShowAll(dialog, member);
        // Refilling may have moved an Image or Text combo to its first value, so the Graphics
        // settings that follow them are copied again.
        if (HasRadios(member)) CopyToGraphics(dialog, member);
        *handled = 1;
        return 1;
    case WM_DESTROY:
        // The counterpart of the binding in WM_INITDIALOG; one release for each dialog that was
        // opened.
        Ddd_ReleaseUiLibrary();
        *handled = 1;
        return 0;
    case WM_COMMAND: break;
    default: return 0;
    }
    // Commands: the whole WPARAM is compared, so other notifications pass.
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Changes are already in the record by now. Storing all controls once more makes the record
    // agree with what is shown, without asking the constraint engine again.
    if (wParam == IDOK) {
        for (int c : member.controls)
            if (const ControlRow* row = RowOf(c)) StoreRow(dialog, member, *row);
        // Needed here because a change to an Image or Text control does not reach Graphics by
        // itself. After the loop, the combos and the fields agree.
        if (HasRadios(member)) CopyToGraphics(dialog, member);
        *handled = 1;
        EndDialog(dialog, IDOK);
        return 1;
    }
    if (wParam == IDCANCEL) {
        const PageContext* context = ContextOf(dialog);
        OEMDEV* record = Dev_GetOEMDev(context);
        // The whole record is copied back, so this also undoes effects on fields that none of the
        // dialog's controls show. Without a backup the record stays as changed.
        if (const OEMDEV* backup = SheetRecord(context, sheet_context::kBackup); record && backup)
            std::memcpy(record, backup, sizeof(OEMDEV));
        *handled = 1;
        EndDialog(dialog, IDCANCEL);
        return 1;
    }
    if (wParam == kHelp) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, static_cast<ULONG_PTR>(member.help));
        *handled = 1;
        return 0;
    }
    if (wParam == kDefault) {
        Mdl_FocusDlgItem(dialog, kDefault);
        // The order matters: restore the fields, let the engine evaluate them, renew the hint,
        // then show the result.
        RestoreDefaults(dialog, member);
        Ddd_EvaluateDialog(dialog);
        Ddd_RefreshHint(dialog, ContextOf(dialog), member.hint);
        ShowAll(dialog, member);
        *handled = 1;
        return 0;
    }
    if (wParam == kDownloadManager || wParam == kManageProfiles) return 1;
    if (HasRadios(member) && code == BN_CLICKED && (id == kSameAsImage || id == kSameAsText)) {
        // Both buttons are set explicitly, since CopyToGraphics reads their state to learn the new
        // choice.
        CheckDlgButton(dialog, kSameAsImage, id == kSameAsImage ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kSameAsText, id == kSameAsText ? BST_CHECKED : BST_UNCHECKED);
        return ChangeRadio(dialog, member, handled);
    }
    // An id known to kControls but not part of this member is left to the caller.
    if (!HasControl(member, id)) return 0;
    const ControlRow* row = RowOf(id);
    if (!row) return 0;
    // CBN_SELENDOK arrives when the user settles on an item, not while browsing or after
    // cancelling the list. Setting a selection from code sends no such message, so ShowRow cannot
    // start another change.
    if ((row->kind == Kind::Check && code == BN_CLICKED) || (row->kind != Kind::Check && code == CBN_SELENDOK))
        return ChangeSetting(dialog, member, *row, handled);
    return 0;
}

}  // namespace

// Entry point for all members: picks the description by dialog id and hands the message to the
// shared procedure. For an unknown id it returns 0 and leaves *handled as it was.
LRESULT Ddd_ColorSettingProc(int dialogId, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int* handled)
{
    for (const Member& member : Members()) {
        if (member.id != dialogId) continue;
        // Done ahead of each message, because the lists the procedure uses for filling and drawing
        // come from these tables.
        Ddd_EnsureDialogTables();
        return MemberProc(member, dialog, message, wParam, lParam, handled);
    }
    return 0;
}

void Ddd_StoreSimulationProfile(HWND dialog)
{
    OEMDEV* record = Working(dialog);
    HWND combo = GetDlgItem(dialog, kSimulation);
    const LRESULT at = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (!record || at == CB_ERR) return;
    const LONG mode = static_cast<LONG>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    // Unlike the destinations, the mode keeps the index: the second resident profile is stored as
    // 129, and its record is the one at index 129 - 128 = 1.
    record->nSimProfileMode = static_cast<SHORT>(mode);
    if (mode >= 128) {
        // Only an index the sheet's list holds is taken.
        if (const ProfileRef* resident = Resident(ContextOf(dialog), ResidentKind::Simulation, mode - 128))
            record->SimProfile = *resident;
        // Ends here even when the index is not held, so the former record is kept and not replaced
        // by an empty one.
        return;
    }
    NameRecord(&record->SimProfile, Ddd_ColorList("SimulationProf"), mode);
}

void Dlg_FormatResidentProfileName(const ProfileRef* profile, WCHAR* out, int capacity)
{
    // Nothing is written without room for at least the terminator; a null profile gives an empty
    // text.
    if (!out || capacity <= 0) return;
    out[0] = 0;
    if (!profile) return;
    // The copies are cut at index 40, so a field without a terminator cannot run on into the next
    // one. Note that description holds the download name, which comes first in the text.
    WCHAR name[41], description[41];
    std::memcpy(name, profile->szProfileName, sizeof name);
    std::memcpy(description, profile->szDownloadName, sizeof description);
    name[40] = description[40] = 0;
    const WCHAR* storage = u"";
    // Turns the profile's source type into the name of its storage place. With no table or no
    // matching id the place stays empty.
    if (g_modelRecord && g_modelRecord->Prof_LocationTable)
        for (const OptionValueItemWide* item = g_modelRecord->Prof_LocationTable; item->key[0]; ++item)
            if (static_cast<DWORD>(item->id) == profile->dwSrcType) {
                storage = item->name;
                break;
            }
    // With download name A, profile name B and place C the text is "A (B) C"; without a profile
    // name it is "A C", which avoids a pair of empty brackets.
    if (name[0])
        Txt_Format(out, static_cast<size_t>(capacity), u"%s (%s) %s",
                   {TextFormatArg::Text(description), TextFormatArg::Text(name), TextFormatArg::Text(storage)});
    else
        Txt_Format(out, static_cast<size_t>(capacity), u"%s %s",
                   {TextFormatArg::Text(description), TextFormatArg::Text(storage)});
}
