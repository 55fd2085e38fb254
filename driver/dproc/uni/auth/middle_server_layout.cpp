// The middle-server dialog's template and layout: the in-memory DLGTEMPLATE with one group of
// controls per form item, and the placing of those controls in columns once the dialog exists,
// from the widths of the date labels in the dialog's font and the height of its frame. The
// dialog's procedure and what it stores are in middle_server_dialog.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "auth/middle_server_dialog.h"
#include "proc/proc_texts.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Bytes a template may take per control (header, class, a label of 65 characters, alignment)
// and for the dialog's own header with its title and font.
constexpr size_t kBytesPerControl = 210, kDialogHeaderBytes = 94;
// Controls besides the items': public user, group, Verify, line, OK, Cancel.
constexpr int kFixedControls = 6;

// Predefined class ordinals of a dialog template. Each follows a 0xFFFF word in place of a class
// name.
constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082, kComboClass = 0x0085;

// Gives the upper bound from which the template's size is reckoned, so it must grow together with
// AddItemControls. A date item makes 16: six field labels, five edits, two slashes, a colon, the
// zone combo and the group box. A text item whose edit style makes no controls is still counted as
// two.
int ControlsOfKind(const ItemNode& node)
{
    switch (node.kind) {
    case kFormItemText:
    case kFormItemNumber:
    case kFormItemFixedText:
    case kFormItemList:
    case kFormItemText9:
    case kFormItemText10: return 2;
    case kFormItemChoice: return 3;
    case kFormItemDateTime: return 16;
    default: return 0;
    }
}

// Writes the template into a block of the size reckoned from the items; refuses to write past it.
class TemplateWriter {
public:
    explicit TemplateWriter(size_t size) : bytes_(size, 0) {}
    // Once a write has been refused, ok_ stays false and this refuses everything after it, so a
    // later, shorter piece cannot land where the refused one belonged.
    bool Fits(size_t n) const { return ok_ && at_ + n <= bytes_.size(); }
    void Word(WORD value) { Raw(&value, sizeof value); }
    void Raw(const void* data, size_t n)
    {
        if (!Fits(n)) {
            ok_ = false;
            return;
        }
        std::memcpy(bytes_.data() + at_, data, n);
        at_ += n;
    }
    void Text(const std::u16string& text)
    {
        Raw(text.data(), text.size() * sizeof(char16_t));
        Word(0);
    }
    // Each DLGITEMTEMPLATE must start on a DWORD boundary. The dialog's header, title and font
    // take 58 bytes here, so the first control starts at byte 60.
    void AlignDword()
    {
        while (ok_ && at_ % 4) Raw("\0", 1);
    }
    void Control(DWORD style, int id, WORD atom, const std::u16string& text)
    {
        AlignDword();
        DLGITEMTEMPLATE item{};
        item.style = WS_CHILD | style;
        item.cx = 100;
        // Dialog units, and provisional like the width. A combo box gets more because its template
        // height includes the drop-down list.
        item.cy = atom == kComboClass ? 60 : 10;
        item.id = static_cast<WORD>(id);
        Raw(&item, sizeof item);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);  // no creation data
        ++count_;
    }
    WORD count() const { return count_; }
    bool ok() const { return ok_; }
    std::vector<BYTE>& bytes() { return bytes_; }

private:
    std::vector<BYTE> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
    WORD count_ = 0;
};

// The form's fields have a fixed width and may fill it without a terminator, so the search stops
// at the width. The zeroed buffer, with its last place held back from the conversion, keeps the
// result terminated.
std::u16string Utf8Text(const char* text, size_t width)
{
    std::string bytes(text, std::find(text, text + width, '\0'));
    WCHAR wide[300] = {};
    MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), -1, wide, 299);
    return wide;
}

std::u16string LabelOf(const ItemNode& node, bool marked)
{
    std::u16string label = Utf8Text(node.item->label, sizeof node.item->label);
    if (marked && node.item->inputMode == 3) label += u" *";
    return label;
}

// Takes a row from 1 to 8, one more than the index into both arrays. A missing or empty text in
// the table falls back to the built-in word. The pointer belongs to the table or to a literal, so
// the caller must not free it.
const WCHAR* DateRowText(int row)
{
    static const char* const kKeys[] = {"InterimDATCDateY", "InterimDATCDateM", "InterimDATCDateD",
                                        "InterimDATCTimeH", "InterimDATCTimeM", "InterimDATCTimeZone",
                                        "InterimDATCSlush", "InterimDATCColon"};
    static const char16_t* const kBuiltIn[] = {u"Year", u"Month", u"Day", u"Hour", u"Minute", u"Timezone", u"/", u":"};
    for (DlgDispStringRow* r = Ui_DlgTextTable("Dlg_InterimAuthenticSetting", 1); r && r->ids[0]; ++r)
        if (Xpd_NameEquals(r->key, kKeys[row - 1]) && r->text[0]) return r->text;
    return kBuiltIn[row - 1];
}

// Appends one item's controls and records their ids in the node, which is how the layout finds
// them later. Labels of all kinds share one counter, while nextControl holds a counter for each
// kind. Except for the fixed text, the controls lack WS_VISIBLE and stay hidden until Place shows
// them.
void AddItemControls(TemplateWriter& out, ItemNode& node, int& nextLabel, int nextControl[11])
{
    const MiddleServerItem& item = *node.item;
    const std::u16string label = LabelOf(node, node.kind != kFormItemFixedText);
    const auto addEdit = [&](BYTE editStyle, int first) {
        // Any other edit style makes no controls and leaves the ids at 0, which LayOutItem takes
        // as a sign to skip the item.
        if (editStyle != 1 && editStyle != 2) return;
        node.controlIds[0] = nextControl[first]++;
        node.controlIds[1] = nextLabel++;
        out.Control(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | (editStyle == 2 ? ES_PASSWORD : 0), node.controlIds[0],
                    kEditClass, u"");
        out.Control(SS_LEFT, node.controlIds[1], kStaticClass, label);
    };
    switch (node.kind) {
    case kFormItemText: addEdit(item.text.editStyle, kFormItemText); break;
    case kFormItemNumber: addEdit(item.number.editStyle, kFormItemNumber); break;
    case kFormItemText9: addEdit(1, kFormItemText9); break;
    case kFormItemText10: addEdit(1, kFormItemText10); break;
    case kFormItemChoice:
        // The two radio buttons take consecutive ids, and only the first is stored: one choice
        // item gets 2500 and 2501, the next 2502 and 2503. WS_GROUP on the first button alone ties
        // the pair together and separates it from the choice before it.
        node.controlIds[0] = nextControl[kFormItemChoice];
        nextControl[kFormItemChoice] += 2;
        node.controlIds[1] = node.controlIds[2] = nextLabel++;
        out.Control(BS_GROUPBOX, node.controlIds[2], kButtonClass, label);
        out.Control(BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, node.controlIds[0], kButtonClass,
                    Utf8Text(item.choice.first, sizeof item.choice.first));
        out.Control(BS_AUTORADIOBUTTON | WS_TABSTOP, node.controlIds[0] + 1, kButtonClass,
                    Utf8Text(item.choice.second, sizeof item.choice.second));
        break;
    case kFormItemDateTime: {
        // Takes ten label ids and six field ids in one run. If it comes first in the form, its
        // labels are 1000 to 1009, with the group box at 1009, and its fields 3000 to 3005; the
        // next date item starts at 1010 and 3006.
        const int c = nextLabel, d = nextControl[kFormItemDateTime];
        nextLabel += 10;
        nextControl[kFormItemDateTime] += kMsDateFields;
        node.controlIds[0] = d;
        node.controlIds[1] = c;
        node.controlIds[2] = c + kMsDateGroup;
        // Label c + i belongs to field d + i. LayOutDate relies on this pairing to show or hide
        // both with one index.
        for (int i = 0; i < 6; ++i) out.Control(SS_LEFT, c + i, kStaticClass, DateRowText(i + 1));
        for (int i = kMsYear; i <= kMsMinute; ++i)
            out.Control(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, d + i, kEditClass, u"");
        out.Control(SS_LEFT, c + kMsDateSlash1, kStaticClass, u"/");
        out.Control(SS_LEFT, c + kMsDateSlash2, kStaticClass, u"/");
        out.Control(SS_LEFT, c + kMsDateColon, kStaticClass, u":");
        out.Control(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, d + kMsZone, kComboClass, u"");
        out.Control(BS_GROUPBOX, c + kMsDateGroup, kButtonClass, label);
        break;
    }
    case kFormItemFixedText:
        // Only the label id is stored; the second static control is found as that id plus one.
        // controlIds[0] stays 0, so a zero there does not mean that a fixed text has no controls.
        node.controlIds[1] = nextLabel;
        nextLabel += 2;
        out.Control(SS_LEFT | WS_VISIBLE, node.controlIds[1], kStaticClass, label);
        out.Control(SS_LEFT | WS_VISIBLE, node.controlIds[1] + 1, kStaticClass, u"");
        break;
    case kFormItemList:
        node.controlIds[0] = nextControl[kFormItemList]++;
        node.controlIds[1] = nextLabel++;
        out.Control(SS_LEFT, node.controlIds[1], kStaticClass, label);
        out.Control(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, node.controlIds[0], kComboClass, u"");
        break;
    default: break;
    }
}

// ---- Layout ----

constexpr int kColumnTop = 57, kFirstColumnX = 18, kItemWidth = 480, kMaxBottom = 600;

// Moves a control and also shows and enables it, since most are created hidden. Running the layout
// again therefore undoes an earlier disabling of the controls it places. An id without a control
// is passed over.
void Place(HWND dialog, int id, int x, int y, int width, int height)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    MoveWindow(control, x, y, width, height, TRUE);
    ShowWindow(control, SW_SHOW);
    EnableWindow(control, TRUE);
}

void Hide(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    ShowWindow(control, SW_HIDE);
    EnableWindow(control, FALSE);
}

// Measures in pixels. The dialog's font has to be selected first, because a fresh device context
// carries the system font. Without a device context the result is 0, and the minimum widths in
// MeasureDate apply.
int TextWidth(HWND dialog, const WCHAR* text)
{
    HDC dc = GetDC(dialog);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return size.cx;
}

struct DateWidths {
    int field;  // F
    int zone;   // Z
};

// All date items share these widths, so their columns line up. The five edits are as wide as the
// widest of their labels, but at least 48 pixels, and the zone combo at least 96.
DateWidths MeasureDate(HWND dialog)
{
    int field = 48;
    for (int row = 1; row <= 5; ++row) field = std::max(field, TextWidth(dialog, DateRowText(row)));
    int zone = std::max(96, TextWidth(dialog, DateRowText(6)));
    // Caps the row for long translations. Labels of 100 and a zone of 200 would give 200 + 500 +
    // 144 = 844, so both become 109, which gives 109 + 545 + 144 = 798.
    if (zone + 5 * field + 144 > 800) field = zone = 109;
    return {field, zone};
}

// The date/time item at (x, y); its right edge into `edge`, its next y returned.
int LayOutDate(HWND dialog, const ItemNode& node, int x, int y, DateWidths widths, int* edge)
{
    bool visible[kMsDateFields];
    Auth_VisibleDateFields(node.item->date.dateKind, visible);
    const int c = node.controlIds[1], d = node.controlIds[0], F = widths.field;
    const int labelY = y + 20, fieldY = y + 40, h = 19;
    const auto field = [&](int which, int at, int width) {
        if (visible[which]) {
            Place(dialog, c + which, at, labelY, width, h);
            Place(dialog, d + which, at, fieldY, width, h);
        } else {
            Hide(dialog, c + which);
            Hide(dialog, d + which);
        }
    };
    const auto mark = [&](int label, bool shown, int at) {
        if (shown) Place(dialog, c + label, at, fieldY, 16, h);
        else Hide(dialog, c + label);
    };
    // p runs along the row as the position from which the next control is placed. It moves on only
    // past visible date fields, so a time-only item has its hour at x + 5, while a full date puts
    // it at x + 66 + 3F.
    int p = x + 5;
    field(kMsYear, x + 6, F);
    if (visible[kMsYear]) p = x + 6 + F;
    mark(kMsDateSlash1, visible[kMsMonth], p + 1);
    if (visible[kMsMonth]) {
        p += 17;
        field(kMsMonth, p + 1, F);
        p += F + 1;
    } else {
        field(kMsMonth, 0, F);
    }
    mark(kMsDateSlash2, visible[kMsDay], p + 1);
    if (visible[kMsDay]) {
        p += 17;
        field(kMsDay, p + 1, F);
        p += F + 25;
    } else {
        // The position is of no account here, as the field is hidden.
        field(kMsDay, 0, F);
    }
    field(kMsHour, p, F);
    mark(kMsDateColon, visible[kMsMinute], p + F + 1);
    field(kMsMinute, p + F + 18, F);
    field(kMsZone, p + 2 * F + 42, widths.zone);
    // The group box is at least as wide as other items and grows when the row needs more. With F
    // and Z both 109 a full row ends at x + 768; with the minimum widths it would end at x + 450,
    // so x + 480 is used.
    const int right = std::max(x + kItemWidth, p + 2 * F + widths.zone + 48);
    Place(dialog, node.controlIds[2], x, y, right - x, 72);
    *edge = right;
    return y + 72 + 5;
}

int ControlHeight(HWND dialog, int id)
{
    RECT place{};
    GetWindowRect(GetDlgItem(dialog, id), &place);
    return place.bottom - place.top;
}

// One item at (x, y): its next y, its right edge into `edge`; 0 for an item without controls.
int LayOutItem(HWND dialog, const ItemNode& node, int x, int y, DateWidths widths, int* edge)
{
    const int c = node.controlIds[1], d = node.controlIds[0];
    *edge = x + kItemWidth;
    switch (node.kind) {
    case kFormItemText:
    case kFormItemNumber:
    case kFormItemText9:
    case kFormItemText10:
        // No edit was made for this item, so it takes up no room.
        if (!d) return 0;
        Place(dialog, c, x, y, kItemWidth, 15);
        Place(dialog, d, x, y + 16, kItemWidth, 19);
        return y + 40;
    case kFormItemChoice:
        Place(dialog, node.controlIds[2], x, y, kItemWidth, 65);
        Place(dialog, d, x + 8, y + 18, 456, 17);
        Place(dialog, d + 1, x + 8, y + 37, 456, 17);
        return y + 70;
    case kFormItemDateTime: return LayOutDate(dialog, node, x, y, widths, edge);
    case kFormItemFixedText:
        Place(dialog, c, x, y, kItemWidth, 15);
        Place(dialog, c + 1, x + 8, y + 16, 464, 15);
        *edge = x + 472;
        return y + 36;
    case kFormItemList: {
        // A combo box takes its closed height from its font, so the height is read back instead of
        // being fixed. A height of 21 makes the item 42 pixels high.
        const int height = ControlHeight(dialog, d);
        Place(dialog, c, x, y, kItemWidth, 15);
        Place(dialog, d, x, y + 16, kItemWidth, height);
        return y + 16 + height + 5;
    }
    default: return 0;
    }
}

// The separator line. Its id may also be a label id of a form with many date items, so it is
// found as the last control with that id (it is made after the items).
HWND SeparatorLine(HWND dialog)
{
    // Goes through all children without stopping at the first match. The seventh date item of a
    // form made only of date items has its group box at 1000 + 69 = 1069, the same id as the line.
    HWND line = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == kMsLine) line = child;
    return line;
}

// Height of the dialog's frame above its client area (caption and border).
int FrameAbove(HWND dialog)
{
    RECT window{};
    GetWindowRect(dialog, &window);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    return origin.y - window.top;
}

}  // namespace

void Auth_VisibleDateFields(BYTE dateKind, bool visible[kMsDateFields])
{
    const bool date = dateKind != 3, time = dateKind != 2;
    visible[kMsYear] = visible[kMsMonth] = visible[kMsDay] = date;
    visible[kMsHour] = visible[kMsMinute] = time;
    visible[kMsZone] = dateKind != 1 && dateKind != 2 && dateKind != 3;
}

// Sizes the block first, then writes the controls in tab order: public user, items, Verify, OK,
// Cancel. The layout needs the same nodes afterwards, because their control ids are set here.
std::vector<BYTE> Auth_BuildMiddleServerTemplate(ItemNode* items)
{
    int controls = 0;
    for (const ItemNode* node = items; node; node = node->next) controls += ControlsOfKind(*node);
    TemplateWriter out((kFixedControls + controls) * kBytesPerControl + kDialogHeaderBytes);
    DLGTEMPLATE header{};
    header.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    header.cx = 300;
    header.cy = 200;
    out.Raw(&header, sizeof header);
    // The order is fixed by the template format: menu, class, title, then the point size and
    // typeface that DS_SETFONT calls for.
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(u"???");
    out.Word(9);
    out.Text(u"MS Shell Dlg");

    out.Control(BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE, kMsPublicUser, kButtonClass, u"Public user");
    out.Control(BS_GROUPBOX, kMsGroup, kButtonClass, u"");
    int nextLabel = kMsFirstLabel;
    int nextControl[11] = {};
    nextControl[kFormItemText] = kMsFirstText;
    nextControl[kFormItemNumber] = kMsFirstNumber;
    nextControl[kFormItemChoice] = kMsFirstChoice;
    nextControl[kFormItemDateTime] = kMsFirstDate;
    nextControl[kFormItemList] = kMsFirstList;
    nextControl[kFormItemText9] = kMsFirstText9;
    nextControl[kFormItemText10] = kMsFirstText10;
    for (ItemNode* node = items; node; node = node->next) {
        // Clears ids left by an earlier build, since 0 is what marks a control as not made.
        node->controlIds[0] = node->controlIds[1] = node->controlIds[2] = 0;
        AddItemControls(out, *node, nextLabel, nextControl);
    }
    out.Control(BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, kMsVerify, kButtonClass, u"Verify");
    out.Control(SS_ETCHEDHORZ | WS_GROUP | WS_VISIBLE, kMsLine, kStaticClass, u"");
    out.Control(BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, IDOK, kButtonClass, u"OK");
    out.Control(WS_GROUP | WS_TABSTOP, IDCANCEL, kButtonClass, u"CANCEL");
    // One refused write discards the whole template, so a cut-off one is never returned.
    if (!out.ok()) return {};
    const WORD count = out.count();
    // The number of controls is known only now, so it is written into the header that was copied
    // in at the start.
    std::memcpy(out.bytes().data() + offsetof(DLGTEMPLATE, cdit), &count, sizeof count);
    return std::move(out.bytes());
}

// Works in pixels and needs the created dialog, whose font and frame it measures. Items fill a
// column downwards and go on in a new one to the right; the group box, buttons and dialog size
// then follow from the furthest right and lowest edges reached.
void Auth_LayOutMiddleServerDlg(HWND dialog, const ItemNode* items)
{
    const int frame = FrameAbove(dialog);
    Place(dialog, kMsPublicUser, 10, 17, kItemWidth, 15);
    const DateWidths widths = MeasureDate(dialog);
    int x = kFirstColumnX, y = kColumnTop, right = 0, bottom = kColumnTop;
    for (const ItemNode* node = items; node; node = node->next) {
        int edge = 0;
        int next = LayOutItem(dialog, *node, x, y, widths, &edge);
        if (!next) continue;
        // The item is placed first and moved if it ends too low. With a frame of 31 the limit for
        // next is 533, so the seventh choice item, ending at 57 + 7 * 70 = 547, opens a new
        // column. An item already at the column's top stays there however tall it is, as a new
        // column would not help.
        if (next + frame + 36 > kMaxBottom && y != kColumnTop) {
            // The moved item's own edge counts too. After a plain column ending at 498 the next
            // starts at 518.
            x = std::max(right, edge) + 20;
            y = kColumnTop;
            next = LayOutItem(dialog, *node, x, y, widths, &edge);
        }
        right = std::max(right, edge);
        bottom = std::max(bottom, next);
        y = next;
    }
    // Sizes for a form without items. With items, one plain column gives a width of 525, and two
    // give a right edge of 998 and a width of 1021.
    int width = 498, base = 62;
    if (items) {
        base = bottom + 5;
        const int groupWidth = std::max(500, right - 2);
        width = groupWidth + 25;
        Place(dialog, kMsGroup, 10, 37, groupWidth, base - 37);
    } else {
        Hide(dialog, kMsGroup);
    }
    // Verify spans the same 170 pixels as OK and Cancel with the gap between them, so the two rows
    // align on both sides.
    Place(dialog, kMsVerify, width - 195, base + 10, 170, 19);
    if (HWND line = SeparatorLine(dialog)) {
        // Moved through its handle, not through Place, which looks up by id and could find a date
        // item's label instead.
        MoveWindow(line, 10, base + 39, width - 35, 1, TRUE);
        ShowWindow(line, SW_SHOW);
    }
    Place(dialog, IDOK, width - 195, base + 45, 80, 19);
    Place(dialog, IDCANCEL, width - 105, base + 45, 80, 19);
    // SetWindowPos takes the outer size, so the frame is added to the lower edge of the buttons at
    // base + 64, with 12 pixels to spare. Without items and with a frame of 31 this gives 169.
    const int height = base + 64 + frame + 12;
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    SetWindowPos(dialog, nullptr, desktop.left + (desktop.right - desktop.left - width) / 2,
                 desktop.top + (desktop.bottom - desktop.top - height) / 2, width, height, SWP_NOZORDER);
}
