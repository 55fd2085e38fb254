// The copying of the chosen groups onto the My Tab panel: the groups' ids collected from the
// chosen list, the pages' templates copied and walked (never past their resource), the controls
// placed in two columns and created, the messages of the panel handed to the pages' own
// procedures, and the window procedure of each copied control that brings a group reached by the
// keyboard into view.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_helpers.h"
#include "mytab/page_mytab.h"
#include "oemdev.h"
#include "docpages/page_basics.h"
#include "docpages/page_finishing.h"
#include "docpages/page_layout.h"
#include "docpages/page_other.h"
#include "docpages/page_stamp.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/gdi32.h"
#include "win/prsht.h"

namespace sc = sheet_context;
using namespace mytab;

namespace {

// The 0x80 to 0x85 values are the ordinals a dialog template itself uses for the predefined
// classes. The codes from 144 up stand for common controls, which a template names by string, so
// ClassCode has to look them up.
constexpr WORD kButtonClass = 0x80, kEditClass = 0x81, kStaticClass = 0x82, kListBoxClass = 0x83,
               kScrollBarClass = 0x84, kComboBoxClass = 0x85, kUpDownClass = 144, kTrackBarClass = 145,
               kProgressClass = 146, kStatusBarClass = 147, kHotKeyClass = 148;
// Tested only on combo boxes, where this style bit is CBS_OWNERDRAWVARIABLE; on another class the
// same bit means something else.
constexpr DWORD kOwnerDrawVariable = 0x20;

// The colour Quality page of the catalogue is not in this driver: its slot answers every message
// with 0.
INT_PTR CALLBACK AnswerNothing(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The record hangs in the sheet's work area and is looked up anew by each caller. The result is
// null without a context, so callers test it before use.
MyTabRecord* SheetRecord(const PageContext* context)
{
    return context ? Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord) : nullptr;
}

// ---- The template walk ----
// Reads within one template copy; every read past its end fails the walk.
struct Walk {
    const BYTE* bytes;
    DWORD size;
    DWORD at = 0;
    bool failed = false;

    WORD Word()
    {
        if (failed || at + 2 > size) {
            failed = true;
            return 0;
        }
        WORD value;
        std::memcpy(&value, bytes + at, 2);
        at += 2;
        return value;
    }
    DWORD Dword()
    {
        // The low word is read in a statement of its own because C++ does not fix the order in
        // which the two operands of | are evaluated.
        const WORD low = Word();
        return low | static_cast<DWORD>(Word()) << 16;
    }
    // Rounds the offset from the start of the copy up to a multiple of 4, so 30 becomes 32 and 32
    // stays. The result may lie past the end; the next Word() then fails the walk.
    void Align4() { at = (at + 3) & ~3u; }
    // A zero-ended UTF-16 string into `out` (cut), or skipped.
    void Text(std::u16string* out)
    {
        // Units beyond the 64 kept are still consumed, so the position ends behind the terminator
        // however long the string is.
        for (WORD unit = Word(); !failed && unit != 0; unit = Word())
            if (out && out->size() < 64) out->push_back(static_cast<char16_t>(unit));
    }
    // An ordinal (0xFFFF and a word) or a string; the ordinal, or 0 for a string.
    WORD NameOrOrdinal(std::u16string* name)
    {
        // A first word of 0 is an empty name and is used up by this one read. Any other word but
        // 0xFFFF is already the first character, so it is stored before Text reads the rest.
        const WORD first = Word();
        if (failed || first == 0) return 0;
        if (first == 0xFFFF) return Word();
        if (name) name->push_back(static_cast<char16_t>(first));
        Text(name);
        return 0;
    }
};

// Folds only the ASCII letters and needs both strings to end together: "MSCTLS_UpDown32" equals
// "msctls_updown32", while "msctls_updown" does not.
bool SameNoCase(const std::u16string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i], y = static_cast<unsigned char>(b[i]);
        if (x >= u'A' && x <= u'Z') x = x - u'A' + u'a';
        if (y >= u'A' && y <= u'Z') y = y - u'A' + u'a';
        if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
}

// Yields 0 for a class that is not to be copied: an ordinal outside 0x80 to 0x85, or a string that
// is not in the table. A predefined class spelled out as a string, such as "Button", gives 0 as
// well.
WORD ClassCode(WORD ordinal, const std::u16string& name)
{
    if (ordinal >= kButtonClass && ordinal <= kComboBoxClass) return ordinal;
    if (ordinal != 0) return 0;
    static constexpr struct {
        const char* name;
        WORD code;
    } kNamed[] = {{"msctls_updown32", kUpDownClass},
                  {"msctls_trackbar32", kTrackBarClass},
                  {"msctls_progress32", kProgressClass},
                  {"msctls_statusbar32", kStatusBarClass},
                  {"msctls_hotkey32", kHotKeyClass}};
    for (const auto& named : kNamed)
        if (SameNoCase(name, named.name)) return named.code;
    return 0;
}

// The null for the remaining codes, 0 among them, is what makes Ui_LayoutMyTabControls pass an
// entry over.
const char16_t* ClassName(WORD code)
{
    switch (code) {
    case kButtonClass: return u"Button";
    case kEditClass: return u"Edit";
    case kStaticClass: return u"Static";
    case kListBoxClass: return u"ListBox";
    case kScrollBarClass: return u"ScrollBar";
    case kComboBoxClass: return u"ComboBox";
    case kUpDownClass: return u"msctls_updown32";
    case kTrackBarClass: return u"msctls_trackbar32";
    case kProgressClass: return u"msctls_progress32";
    default: return nullptr;  // the status bar and hot key are not copied
    }
}

// With the chosen list 1036, -1, 1014, 0 the id 1036 gets the head bit alone, 1014 gets head and
// right, and an id not in the list gets only the right bit, because the walk passed the separator.
// The right bit therefore means something only together with the head bit. A list without an end
// gives 0.
WORD Placement(const MyTabRecord* record, LONG id)
{
    WORD placement = 0;
    const int end = Ui_MyTabListEnd(record);
    for (int i = 0; i < end; ++i) {
        if (record->chosen[i] == kSeparatorEntry) placement |= kPlacementRight;
        else if (record->chosen[i] == id) return placement | kPlacementHead;
    }
    return placement;
}

// Walks one template and fills the clone entries whose ids it meets. The reads must follow the
// template's layout field by field, even for values that are thrown away, since each field's
// position depends on the lengths of those before it.
void PrepareTemplate(MyTabRecord* record, const MyTabTemplateCopy& copy, MyTabCloneTable* clones)
{
    Walk walk{copy.bytes, copy.size};
    const DWORD style = walk.Dword();
    // An extended template starts with version 1 and signature 0xFFFF, which read as a style gives
    // 0xFFFF0001. Its fields lie in another order, so this walk would misread them.
    if ((style & 0xFFFF) == 1 && (style >> 16) == 0xFFFF) return;  // an extended template is left alone
    walk.Dword();                                                  // extended style
    const WORD count = walk.Word();
    for (int i = 0; i < 4; ++i) walk.Word();  // x, y, cx, cy
    walk.NameOrOrdinal(nullptr);              // menu
    walk.NameOrOrdinal(nullptr);              // class
    walk.Text(nullptr);                       // title
    // The point size and the face name are present only with this style bit; reading them without
    // it would shift every item that follows.
    if (style & DS_SETFONT) {
        walk.Word();
        walk.Text(nullptr);
    }
    for (WORD n = 0; n < count && !walk.failed; ++n) {
        // Each item starts on a 4-byte boundary, whatever length the strings and data before it
        // had.
        walk.Align4();
        MyTabClone item{};
        item.style = walk.Dword();
        item.exStyle = walk.Dword();
        item.x = static_cast<SHORT>(walk.Word());
        item.y = static_cast<SHORT>(walk.Word());
        item.cx = static_cast<SHORT>(walk.Word());
        item.cy = static_cast<SHORT>(walk.Word());
        const LONG id = walk.Word();
        std::u16string className;
        const WORD ordinal = walk.NameOrOrdinal(&className);
        walk.NameOrOrdinal(nullptr);  // title
        const WORD extra = walk.Word();
        if (extra > 0 && walk.at + extra > copy.size) walk.failed = true;
        walk.at += extra;
        if (walk.failed) break;  // an item that does not lie wholly in the resource is not copied
        item.classCode = ClassCode(ordinal, className);
        item.placement = Placement(record, id);
        // The first entry with this id takes the whole item. A second entry with the same id stays
        // unlinked and gets no control, and an id found again in a later template overwrites what
        // the earlier one gave.
        for (LONG e = 0; e < clones->count; ++e) {
            MyTabClone& entry = clones->entries[e];
            if (entry.id != id) continue;
            item.id = id;
            item.linked = TRUE;
            entry = item;
            break;
        }
    }
}

// ---- Placement constants (dialog units of the panel) ----
// A group's stop icon stands up to 15 units left of its head, as on its page: the right column
// starts 16 units right of the separator line, so that an icon a rule shows there stays off it.
constexpr LONG kColumnX[2] = {17, 152};
// Right edge of each column in dialog units; a wider copy is cut there, which keeps the left
// column off the separator at 136.
constexpr LONG kColumnRight[2] = {132, 264};
constexpr LONG kSeparatorX = 136;
// A marker in the dx field, not a distance: the layout replaces it with a shift computed from the
// width of the group's head.
constexpr LONG kRightAligned = 0x7FFF;

// A shift in dialog units, looked up by the head's id for a whole group or by a control's own id.
// With `firstOnly` the shift is dropped when the column already holds a group.
struct Offset {
    LONG id, dx, dy;
    bool firstOnly;
};
constexpr Offset kGroupOffsets[] = {
    {1036, 12, 0, false},
    {1014, 46, 5, false},
    {1018, 46, 5, false},
    {1298, 0, 5, true},
    {2213, 0, 5, true},
    {1009, 0, 5, true},
    {1167, 0, 5, true},
    {1310, 0, 5, true},
    {1168, 0, 5, true},
    {2256, 0, 5, true},
    {2257, 0, 5, true},
    {2258, 0, 5, true},
    {2259, 0, 5, true},
    {1295, kRightAligned, 0, false},
    {1834, kRightAligned, 0, false},
    {2355, kRightAligned, 0, false},
};
constexpr Offset kControlOffsets[] = {
    {2264, 5, 1, false}, {2262, 5, 1, false}, {2501, 5, 1, false}, {2528, 5, 1, false}, {2354, 0, 5, false},
};
// The position of a head in this array is its index into the record's `rightAligned` values.
constexpr LONG kRightAlignedHeads[3] = {1295, 1834, 2355};

const Offset* FindOffset(const Offset* table, size_t count, LONG id)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].id == id) return &table[i];
    return nullptr;
}

// The panel's own help pairs, then one per copied control.
constexpr DWORD kPanelHelp[] = {1135, kNoHelp, 812, kNoHelp, 1015, 202, 1016, 202, 813, 202, 814, 203};

// The tables are id and help number pairs ended by an id of 0, and a page may have none. Because
// the first match wins, the order of the tables decides for an id that several pages list; an id
// in none of them gives -1.
DWORD HelpIdOf(LONG id)
{
    // The help tables of the pages whose controls My Tab copies, the first that lists the id.
    const DWORD* tables[] = {basics::Descriptor().helpIds, layout::Descriptor().helpIds,
                             finishing::Descriptor().helpIds, stamp::Descriptor().helpIds, other::Descriptor().helpIds};
    for (const DWORD* table : tables)
        for (const DWORD* pair = table; pair && pair[0] != 0; pair += 2)
            if (static_cast<LONG>(pair[0]) == id) return pair[1];
    return DWORD(-1);
}

RECT DialogRect(HWND panel, LONG left, LONG top, LONG right, LONG bottom)
{
    RECT box{left, top, right, bottom};
    MapDialogRect(panel, &box);
    return box;
}

// Shown unless one of three things speaks against it: the work area's flag, a stored nonzero
// "MyTabInfo" value, or a page set that is open as "only" or has `edit` at 0. A page set that
// cannot be read does not hide it.
bool InfoPanelShown(HWND panel, PageContext* context, MyTabRecord* record)
{
    if (Ui_WorkAreaField<LONG>(context, sc::kWorkAreaMyTabOnly) != 0) return false;
    DWORD size = 0;
    if (BYTE* info = Ui_ReadMyTabValue(context, &size, 1)) {
        LONG value = 0;
        // The stored value may be shorter than a LONG; the bytes it lacks stay 0.
        std::memcpy(&value, info, std::min<DWORD>(size, sizeof value));
        GlobalFree(info);
        if (value != 0) return false;
    }
    if (Ui_GetMyTabPageSet(GetParent(panel)) && record->pageSet &&
        (record->pageSet->edit == 0 || record->pageSet->open == 2))
        return false;
    return true;
}

}  // namespace

namespace {
// Shared by every sheet in the process. While it is set it answers for all keys, including those
// the switch knows.
MyTabProcedureLookup g_lookup = nullptr;
}  // namespace

void Ui_SetMyTabProcedureLookup(MyTabProcedureLookup lookup) { g_lookup = lookup; }

DLGPROC Ui_MyTabSlotProcedure(const MyTabPageSlot* slot)
{
    if (!slot) return nullptr;
    if (g_lookup) return g_lookup(slot->key);
    switch (slot->key) {
    case 200: return Prc_DocPaper1Proc;
    case 101: return Prc_DocPaper2Proc;
    case 110: return Prc_DocFinishingProc_T2;
    case 105: return AnswerNothing;
    case 104: return Prc_DocWOProc;
    case 187: return Prc_DocOtherProc;
    default: return nullptr;
    }
}

// Turns the chosen list into controls: groups are found in the catalogue, flattened into clone
// entries, filled from the templates and then laid out. The window arrays and template blocks of
// an earlier run are overwritten here, not freed, so Ui_FreeMyTabPanelState has to come before a
// second run.
void Ui_RebuildMyTabControls(HWND panel, PageContext* context)
{
    MyTabRecord* record = SheetRecord(context);
    if (!record || !record->catalogue || !record->usedSlots || !record->templates) return;
    // The groups of the chosen list, by where each head stands in the filtered catalogue.
    struct Group {
        // Points into the record's catalogue, so the catalogue must not change while the groups
        // are in use.
        const LONG* first;
        LONG length;
    };
    std::vector<Group> groups;
    // The pages in the order the chosen list first needs them, each once and at most kMyTabSlots
    // of them. That order is also the order in which messages reach the pages.
    std::vector<LONG> usedKeys;
    LONG count = 0;
    const int end = Ui_MyTabListEnd(record);
    for (int i = 0; i < end; ++i) {
        const LONG head = record->chosen[i];
        if (head == kSeparatorEntry) continue;
        LONG key = 0;
        // The catalogue is one flat list: a page key, its groups each ended by -1, then -2, and 0
        // at the very end. In 200, 1036, 1037, -1, 1014, -1, -2, 0 the value 200 becomes the key,
        // and head 1014 is found under it with length 1. A `key` of 0 means that the next value is
        // a page key.
        for (const LONG* at = record->catalogue; *at != 0; ++at) {
            if (key == 0) {
                key = *at;
                continue;
            }
            if (*at == kPageEnd) {
                key = 0;
                continue;
            }
            if (*at != head) continue;
            // Counts the head too, so 1036, 1037, -1 gives 2. The count stops only at -1, so every
            // group in the catalogue must have that end.
            LONG length = 0;
            while (at[length] != kGroupEnd) ++length;
            groups.push_back({at, length});
            count += length;
            if (std::find(usedKeys.begin(), usedKeys.end(), key) == usedKeys.end() && usedKeys.size() < kMyTabSlots)
                usedKeys.push_back(key);
            break;
        }
    }
    const MyTabPageSlot* slots = Ui_MyTabPageSlots();
    for (size_t k = 0; k < usedKeys.size(); ++k) {
        const int slot = Ui_FindMyTabSlot(usedKeys[k]);
        // A key without a slot leaves null here; Ui_MyTabSlotProcedure answers null for it and the
        // dispatch skips the page.
        record->usedSlots[k] = slot >= 0 ? &slots[slot] : nullptr;
    }
    // A table that is large enough is reused. Its capacity is at least 1, and stale entries behind
    // `count` are never read because the loops stop at the count.
    if (!record->clones || record->clones->capacity < count) {
        if (record->clones) GlobalFree(record->clones);
        const size_t bytes = sizeof(MyTabCloneTable) + std::max<LONG>(count, 1) * sizeof(MyTabClone);
        record->clones = static_cast<MyTabCloneTable*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
        if (!record->clones) return;
        record->clones->capacity = std::max<LONG>(count, 1);
    }
    record->clones->count = count;
    record->clonedCount = count;
    record->usedPages = static_cast<LONG>(usedKeys.size());
    // Every entry is written afresh with only its id set, which clears `linked` in a reused table.
    // Groups stay contiguous with the head first; the layout and the focus handling both find a
    // group's extent by that order.
    LONG at = 0;
    for (const Group& group : groups)
        for (LONG i = 0; i < group.length; ++i) record->clones->entries[at++] = MyTabClone{group.first[i]};
    // The templates of the used pages, each copied into a block of its own.
    MyTabTemplateTable* templates = record->templates;
    templates->count = record->usedPages;
    HMODULE dialogs = Ui_DialogLibrary();
    for (LONG k = 0; k < record->usedPages; ++k) {
        // The page's key doubles as the resource id of its dialog. When the resource or the memory
        // is missing, the copy is left null with size 0, and that page's controls stay unlinked.
        MyTabTemplateCopy& copy = templates->pages[k];
        HRSRC found =
            dialogs ? FindResourceW(dialogs, MAKEINTRESOURCEW(static_cast<WORD>(usedKeys[k])), RT_DIALOG) : nullptr;
        const DWORD size = found ? SizeofResource(dialogs, found) : 0;
        HGLOBAL loaded = size ? LoadResource(dialogs, found) : nullptr;
        const void* data = loaded ? LockResource(loaded) : nullptr;
        copy.bytes = data ? static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, size)) : nullptr;
        copy.size = copy.bytes ? size : 0;
        if (copy.bytes) std::memcpy(copy.bytes, data, size);
    }
    Ui_PrepareMyTabTemplates(record, templates, record->clones);
    Ui_LayoutMyTabControls(panel, context, record->clones);
}

void Ui_PrepareMyTabTemplates(MyTabRecord* record, MyTabTemplateTable* templates, MyTabCloneTable* clones)
{
    if (!record || !templates || !clones) return;
    for (LONG k = 0; k < templates->count && k < kMyTabSlots; ++k)
        if (templates->pages[k].bytes) PrepareTemplate(record, templates->pages[k], clones);
}

// Places the entries in table order, keeping the lower edge of each column in dialog units and
// converting to pixels only for the finished rectangle. It relies on Ui_PrepareMyTabTemplates
// having set class, style and placement before.
void Ui_LayoutMyTabControls(HWND panel, PageContext* context, MyTabCloneTable* clones)
{
    MyTabRecord* record = SheetRecord(context);
    if (!record || !clones) return;
    const LONG count = clones->count;
    // Both arrays run parallel to the clone entries. An entry that is skipped or whose window
    // could not be created keeps a null in its place, so one index serves all three.
    record->controls =
        static_cast<HWND*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, std::max<LONG>(count, 1) * sizeof(HWND)));
    record->savedProcedures =
        static_cast<WNDPROC*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, std::max<LONG>(count, 1) * sizeof(WNDPROC)));
    if (!record->controls || !record->savedProcedures) return;

    // The information panel.
    const bool info = InfoPanelShown(panel, context, record);
    for (int id : {kInfoGroup, kHintIcon, kHintText, kMoreInfo, kDontShow})
        ShowWindow(GetDlgItem(panel, id), info ? SW_SHOW : SW_HIDE);
    record->infoFrame = RECT{};
    if (info) {
        WCHAR text[kMessageChars] = {};
        Ui_GetMessageText(MessageTable::Hint, 20, text, kMessageChars);
        // Turns each backslash and n of the message text into a space and a line feed. Two units
        // replace two units, so the text is changed in place.
        for (WCHAR* c = text; c[0] && c[1]; ++c)
            if (c[0] == u'\\' && c[1] == u'n') {
                c[0] = u' ';
                c[1] = u'\n';
            }
        SetDlgItemTextW(panel, kHintText, text);
        HWND group = GetDlgItem(panel, kInfoGroup);
        if (group) {
            GetWindowRect(group, &record->infoFrame);
            MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&record->infoFrame), 2);
            // Adding the scroll position makes the frame relative to the content, as `placed` is,
            // and no longer to what is visible now.
            record->infoFrame.top += record->scrollPosition;
            record->infoFrame.bottom += record->scrollPosition;
            ShowWindow(group, SW_HIDE);
        }
    }
    const LONG start = info ? 69 : 1;

    // The help pairs: the panel's own, then one per copied control.
    std::vector<DWORD> help(std::begin(kPanelHelp), std::end(kPanelHelp));

    // Lower edge of each column so far. The first head stands 4 units below it: at 73 under the
    // information panel, else at 5.
    LONG bottom[2] = {start, start};
    int groupsInColumn[2] = {0, 0};
    // Height freed by unsupported controls, by which the rest of the group moves up. If the column
    // ends at 15 and an unsupported control reaches to 34, this becomes 19; a control meant for 38
    // to 48 is then placed at 19 to 29.
    LONG collapse = 0;
    int column = 0, collapseColumn = 0;
    LONG originY = 0, refX = 0, refY = 0, headWidth = 0;
    const Offset* groupOffset = nullptr;
    LONG groupHead = 0;
    OEMDEV* settings = Mdl_GetOEMDev(context);
    std::vector<BYTE> kept(settings ? sizeof(OEMDEV) : 0);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (LONG e = 0; e < count; ++e) {
        const MyTabClone& item = clones->entries[e];
        const char16_t* className = item.linked ? ClassName(item.classCode) : nullptr;
        if (!className) continue;
        if (item.placement & kPlacementHead) {
            // Settles the previous group before the column may change: the lower edge was kept
            // without the shift, so 48 less 19 gives the true 29.
            if (collapse > 0) bottom[collapseColumn] -= collapse;
            collapse = 0;
            column = (item.placement & kPlacementRight) ? 1 : 0;
            collapseColumn = column;
            originY = bottom[column] + 4;
            // The head's place on its own page becomes the origin from which the other controls of
            // the group are measured.
            refX = item.x;
            refY = item.y;
            headWidth = item.cx;
            groupHead = item.id;
            groupOffset = FindOffset(kGroupOffsets, std::size(kGroupOffsets), item.id);
            if (groupOffset && groupOffset->firstOnly && groupsInColumn[column] > 0) groupOffset = nullptr;
            ++groupsInColumn[column];
        }
        const Offset* own = FindOffset(kControlOffsets, std::size(kControlOffsets), item.id);
        const LONG ownDx = own ? own->dx : 0, ownDy = own ? own->dy : 0;
        LONG groupDx = groupOffset ? groupOffset->dx : 0;
        const LONG groupDy = groupOffset ? groupOffset->dy : 0;
        if (groupDx == kRightAligned) {
            // Computed once per sheet, from the first control placed in such a group.
            const int which =
                static_cast<int>(std::find(std::begin(kRightAlignedHeads), std::end(kRightAlignedHeads), groupHead) -
                                 std::begin(kRightAlignedHeads));
            LONG& kept_dx = record->rightAligned[which < 3 ? which : 0];
            // One is added so that 0 can mean "not computed yet", and taken off again on use. A
            // head 50 units wide in the left column stores 132 - 17 - 50 + 1 = 66; the shift is
            // 65, the head starts at 17 + 65 = 82 and ends at 132.
            if (kept_dx == 0) kept_dx = kColumnRight[column] - ownDx - kColumnX[column] - headWidth + 1;
            groupDx = kept_dx - 1;
        }
        const LONG left = item.x - refX + ownDx + kColumnX[column] + groupDx;
        const LONG top = item.y - refY + ownDy + originY + groupDy;
        LONG right = left + item.cx;
        const LONG lower = top + item.cy;
        // A combo box's template height includes its dropped list. Only the closed part, 16 or 27
        // units, counts for the column, while the window still gets the full height: at top 20
        // with height 100 the column ends at 36, the window at 120.
        LONG visible = lower;
        if (item.classCode == kComboBoxClass)
            visible = top + ((item.id == 1053 || (item.style & kOwnerDrawVariable)) ? 27 : 16);
        if (!Ui_IsControlSupported(context, item.id)) collapse += std::max<LONG>(0, visible - bottom[column]);
        // From this control on, the rest of the group is no longer pulled up by what was hidden
        // above it.
        if (item.id == 3107) collapse = 0;
        bottom[column] = std::max(bottom[column], visible);
        right = std::min(right, kColumnRight[column]);
        const RECT box = DialogRect(panel, left, top - collapse, right, lower - collapse);

        DWORD style = item.style & ~WS_GROUP;
        DWORD exStyle = item.exStyle;
        if (item.classCode == kEditClass || item.classCode == kListBoxClass) {
            style &= ~WS_BORDER;
            exStyle |= WS_EX_CLIENTEDGE;
        }
        // Notices sent while the control is made change no setting.
        if (settings) std::memcpy(kept.data(), settings, kept.size());
        // The copy gets the id it has on its own page. As the page procedures are called with the
        // panel as their dialog, they find the copy under that id. The template's title is not
        // carried over.
        HWND control =
            CreateWindowExW(exStyle, className, u"", style | WS_CHILD | WS_VISIBLE, box.left,
                            box.top - record->scrollPosition, box.right - box.left, box.bottom - box.top, panel,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), Ui_DialogLibrary(), context);
        if (settings) std::memcpy(settings, kept.data(), kept.size());
        record->controls[e] = control;
        clones->entries[e].placed = box;
        if (!control) continue;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        help.push_back(static_cast<DWORD>(item.id));
        help.push_back(HelpIdOf(item.id));
        // Done only after creation, so the messages sent while the window is made do not pass
        // through Ui_MyTabCtrlProc.
        record->savedProcedures[e] = Ui_SubclassWindow(control, &Ui_MyTabCtrlProc);
    }
    // No head follows the last group, so its freed height is settled here.
    if (collapse > 0) bottom[collapseColumn] -= collapse;
    help.push_back(0);
    help.push_back(0);
    if (record->helpPairs) GlobalFree(record->helpPairs);
    record->helpPairs = static_cast<DWORD*>(GlobalAlloc(GMEM_FIXED, help.size() * sizeof(DWORD)));
    if (record->helpPairs) std::memcpy(record->helpPairs, help.data(), help.size() * sizeof(DWORD));

    const LONG lowest = std::max(bottom[0], bottom[1]);
    // In dialog units, unlike `placed` and the scroll position, which are in pixels.
    record->contentHeight = lowest + 4;
    // The separator between the columns: from 4 units below its top, as long as the columns.
    const LONG lineTop = info ? 68 : 0;
    const RECT line =
        DialogRect(panel, kSeparatorX, lineTop + 4, kSeparatorX + 1, lineTop + 4 + std::max<LONG>(lowest - lineTop, 0));
    SetWindowPos(GetDlgItem(panel, kSeparator), nullptr, line.left, line.top - record->scrollPosition,
                 line.right - line.left, line.bottom - line.top, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND page = GetParent(panel);
    // Puts the panel directly behind this line in the z-order, which is also the order the Tab key
    // follows.
    if (HWND above = GetDlgItem(page, kTopLine))
        SetWindowPos(panel, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Gives a copied control's rectangle in panel pixels at the current scroll position, from the
// stored layout and not from the window. On FALSE `out` is untouched; that includes an id whose
// control was not created.
BOOL Ui_MyTabControlPlace(HWND panel, LONG id, RECT* out)
{
    // Only the panel's own window data is read as a page context.
    if (!panel || !out || GetWindowLongPtrW(panel, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&Prc_DocMyTabChildProc))
        return FALSE;
    const auto* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(panel, DWLP_USER));
    const MyTabRecord* record = context ? SheetRecord(context) : nullptr;
    if (!record || record->tag == 0 || record->panel != panel || !record->clones || !record->controls) return FALSE;
    for (LONG e = 0; e < record->clones->count && e < record->clonedCount; ++e) {
        const MyTabClone& clone = record->clones->entries[e];
        if (clone.id != id || !record->controls[e]) continue;
        *out = clone.placed;
        out->top -= record->scrollPosition;
        out->bottom -= record->scrollPosition;
        return TRUE;
    }
    return FALSE;
}

// Offers a message to the procedure of each used page in turn, with the panel as the dialog.
// Unless a page stops the round, the result is that of the last page called.
LRESULT Ui_DispatchMyTabMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam, PageContext* context)
{
    if (!context) context = reinterpret_cast<PageContext*>(GetWindowLongPtrW(panel, DWLP_USER));
    MyTabRecord* record = SheetRecord(context);
    if (!record || !record->usedSlots) return 0;
    const LONG count = record->controls ? record->clonedCount : 0;
    const auto own = reinterpret_cast<LONG_PTR>(&Ui_MyTabCtrlProc);
    // The pages see their controls with the procedures they gave them, for the whole outermost
    // pass: a message a page sends to the panel meanwhile is handed on without touching them.
    // Only a control whose procedure My Tab took off gets it back afterwards: where another
    // procedure was put over My Tab's, My Tab's stays under it, and putting it on again would
    // make it its own previous procedure.
    const bool outermost = record->dispatchDepth++ == 0;
    // Left empty in a nested pass, which returns before the list would be read.
    std::vector<HWND> takenOff(outermost ? static_cast<size_t>(count) : 0);
    for (LONG i = 0; outermost && i < count; ++i) {
        HWND control = record->controls[i];
        if (!control || GetWindowLongPtrW(control, GWLP_WNDPROC) != own) continue;
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->savedProcedures[i]));
        takenOff[static_cast<size_t>(i)] = control;
    }
    LONG collected = 0;
    LRESULT result = 0;
    const UINT code = message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
    for (LONG k = 0; k < record->usedPages; ++k) {
        const DLGPROC procedure = Ui_MyTabSlotProcedure(record->usedSlots[k]);
        if (!procedure) continue;
        // Cleared before each page and gathered afterwards, so a later page cannot wipe out what
        // an earlier one reported.
        record->defaultChanged = 0;
        result = procedure(panel, message, wParam, lParam);
        // The page may have ended the sheet's My Tab state meanwhile.
        if (SheetRecord(context) != record) return result;
        // A command a page has handled goes no further, except the Default button, which every
        // page must see. A nonzero answer to PSN_KILLACTIVE also ends the round, so that a later
        // page's 0 does not replace it.
        if (result &&
            ((message == WM_COMMAND && LOWORD(wParam) != kDefault) || (message == WM_NOTIFY && code == PSN_KILLACTIVE)))
            break;
        collected |= record->defaultChanged;
    }
    record->defaultChanged = collected;
    if (--record->dispatchDepth != 0) return result;
    // My Tab's procedure goes back on top of whatever each control it took it from has now: a
    // procedure a page put on meanwhile stays in the chain, one it took off is not put back.
    for (LONG i = 0; i < count && i < record->clonedCount && record->controls; ++i) {
        HWND control = record->controls[i];
        if (!control || control != takenOff[static_cast<size_t>(i)] || !IsWindow(control)) continue;
        const LONG_PTR current = GetWindowLongPtrW(control, GWLP_WNDPROC);
        if (current == own) continue;
        record->savedProcedures[i] = reinterpret_cast<WNDPROC>(current);
        SetWindowLongPtrW(control, GWLP_WNDPROC, own);
    }
    return result;
}

// Stands in front of each copied control's own procedure, except during a dispatch, when it is
// taken off and messages go straight to the page's procedure.
LRESULT CALLBACK Ui_MyTabCtrlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND panel = GetParent(control);
    const auto* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(panel, DWLP_USER));
    MyTabRecord* record = SheetRecord(context);
    LONG index = -1;
    for (LONG i = 0; record && record->controls && i < record->clonedCount; ++i)
        if (record->controls[i] == control) index = i;
    // For a window not in the record no previous procedure is known, so there is nothing to pass
    // the message to.
    if (index < 0) return 0;
    const WNDPROC previous = record->savedProcedures[index];
    constexpr UINT kCaptureChanged = 0x0215;
    if (message == WM_SETFOCUS && !record->buttonDown && record->clones) {
        // The whole group of the control into view, with 4 pixels to spare.
        LONG first = index, last = index + 1;
        while (first > 0 && !(record->clones->entries[first].placement & kPlacementHead)) --first;
        while (last < record->clonedCount && !(record->clones->entries[last].placement & kPlacementHead)) ++last;
        RECT group{};
        bool any = false;
        for (LONG i = first; i < last; ++i) {
            RECT box;
            if (!record->controls[i] || !GetWindowRect(record->controls[i], &box)) continue;
            if (box.right <= box.left || box.bottom <= box.top) continue;  // an empty rectangle adds nothing
            if (!any) group = box;
            group.left = std::min(group.left, box.left);
            group.top = std::min(group.top, box.top);
            group.right = std::max(group.right, box.right);
            group.bottom = std::max(group.bottom, box.bottom);
            any = true;
        }
        RECT shown;
        GetClientRect(panel, &shown);
        // Converted to screen coordinates, in which GetWindowRect gave the group.
        MapWindowPoints(panel, nullptr, reinterpret_cast<POINT*>(&shown), 2);
        HWND page = GetParent(panel);
        LONG position = record->scrollPosition;
        // With the panel's bottom at 500 a group ending at 520 scrolls on by 24 and ends at 496;
        // with its top at 100 a group starting at 90 scrolls back by 14 and starts at 104. The
        // lower edge is tested first, so it decides when both edges overlap.
        if (any && group.bottom >= shown.bottom - 4) position += group.bottom - shown.bottom + 4;
        else if (any && group.top <= shown.top + 4) position -= shown.top - group.top + 4;
        if (position != record->scrollPosition)
            Ui_ScrollMyTabPanel(page, GetDlgItem(page, kScrollBar), record, position);
    } else if (message == WM_LBUTTONDOWN) {
        // Set before the message is passed on, since the control takes the focus while handling
        // it. A click thus does not scroll the control away from under the mouse.
        record->buttonDown = TRUE;
    } else if (message == WM_LBUTTONUP || message == kCaptureChanged) {
        // Losing the capture counts as a release too, because the button-up message may then never
        // arrive here.
        record->buttonDown = FALSE;
    }
    return previous ? CallWindowProcW(previous, control, message, wParam, lParam)
                    : DefWindowProcW(control, message, wParam, lParam);
}
