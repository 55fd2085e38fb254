// The version dialog of the Other page and the version page: the driver's name, its version, the
// versions of the core, the sub-module and the description data, and the three notice lines, laid
// out under the device library's logo.
#include <string>

#include "dialog_helpers.h"
#include "docpages/page_other.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "ui/ui_tab_tips.h"
#include "win/prsht.h"
#include "win/user32_paint.h"
#include "win/wstr.h"
#include "xpd/xpd_version.h"

namespace version {
namespace {

// The number and the signature below belong together: DrawLogo casts the pointer it gets for this
// slot without a check, so a change to one without the other would call the library with the wrong
// arguments.
constexpr int kSlotDrawLogoVersionTab = 11;
using DrawLogoVersionTabProc = BOOL (*)(HDC, HWND, int centreX, int centreY);

// Both limits count characters without the terminating null. They are applied with substr, so a
// longer text is cut at the end and not refused.
constexpr int kDriverLineChars = 259;
constexpr int kVersionBoxChars = 289;

// The version of the core and of the sub-module, fixed in this build.
constexpr char16_t kCoreVersion[] = u"2.03.79-0.18b-0.02";
constexpr char16_t kSubVersion[] = u"1.0.0";

// clang-format off
const DWORD kDialogHelpIds[] = {
    1224, kNoHelp, 1225, kNoHelp, 1226, kNoHelp, 1170, kNoHelp, 1171, kNoHelp, 1172, kNoHelp, 1174, kNoHelp,
    2265, 9110, 0, 0,
};
// clang-format on
// clang-format off
const DWORD kPageHelpIds[] = {
    1224, kNoHelp, 1225, kNoHelp, 1226, kNoHelp, 1170, kNoHelp, 1171, kNoHelp, 1172, kNoHelp, 1174, kNoHelp, 0, 0,
};
// clang-format on

// Centres the control horizontally in the client area, keeping its top and size.
void CentreControl(HWND window, int id, LONG clientWidth)
{
    // A template without the control is accepted, so the same list of ids serves both the dialog
    // and the page.
    HWND control = GetDlgItem(window, id);
    if (!control) return;
    RECT r;
    GetWindowRect(control, &r);
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child relative to its
    // parent's client area, so both corners are mapped first.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    const LONG width = r.right - r.left;
    // With a client width of 400 and a control 120 wide, the left edge becomes (400 - 120) / 2 =
    // 140. FALSE keeps the move from asking for a repaint, since this runs while WM_PAINT is
    // handled.
    MoveWindow(control, (clientWidth - width) / 2, r.top, width, r.bottom - r.top, FALSE);
}

// The device library's logo centred above the driver's name.
void DrawLogo(HWND window, HDC dc)
{
    // A device library without this slot gives null, and the window then stays without a logo.
    auto draw = reinterpret_cast<DrawLogoVersionTabProc>(Mdl_DeviceSlot(kSlotDrawLogoVersionTab));
    if (!draw) return;
    // The name's rectangle starts as zeros, so without the control its top counts as 0 and the
    // logo is centred on the upper edge.
    RECT client, name{};
    GetClientRect(window, &client);
    if (HWND control = GetDlgItem(window, kDriverName)) {
        GetWindowRect(control, &name);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&name), 2);
    }
    // The library gets the centre point and not a corner. A client width of 400 and a name
    // starting at 80 give (200, 40), halfway between the upper edge and the name.
    draw(dc, window, (client.right - client.left) / 2, name.top / 2);
}

// Draws the logo between BeginPaint and EndPaint, then centres the text controls. Repeating this
// at each paint is harmless: a centred control gets the same place again, and as its top is kept,
// the logo's height does not shift either.
LRESULT Paint(HWND window)
{
    ShowWindow(GetDlgItem(window, kLogo), SW_HIDE);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    DrawLogo(window, dc);
    EndPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    for (int id : {kDriverName, kDriverVersion, kVersionBox, kNotice1, kNotice2, kNotice3})
        CentreControl(window, id, client.right - client.left);
    return TRUE;
}

// A picture of the window taken into another context shows the logo as well.
LRESULT PrintClient(HWND window, HDC dc)
{
    DrawLogo(window, dc);
    return 0;
}

}  // namespace

// Builds one "label, tab, colon, value" line for each row whose label the table has, and reports
// the length of the longest label so that the caller can place the tab stop behind it.
// longestLabel may be null.
std::u16string VersionBoxText(const char* table, int* longestLabel)
{
    // The five parts are joined with dots, so parts 1, 2, 3, 4 and 5 read 1.2.3.4.5.
    const DriverVersionTexts* v = Mdl_VersionTexts();
    const std::u16string xpd =
        std::u16string(v->basic) + u"." + v->uiSetup + u"." + v->localize + u"." + v->command + u"." + v->constraint;
    const struct {
        const char* key;
        std::u16string value;
    } lines[] = {{"Version_Core", kCoreVersion}, {"Version_Sub", kSubVersion}, {"Version_XPD", xpd}};
    std::u16string text;
    int longest = 0;
    for (const auto& line : lines) {
        const WCHAR* label = Page_RowText(table, line.key);
        // A row without a label is left out whole, value included, and does not count towards the
        // longest label.
        if (!label) continue;
        const std::u16string name(label);
        if (static_cast<int>(name.size()) > longest) longest = static_cast<int>(name.size());
        // The break goes before each line but the first, so skipped rows leave no blank line and
        // the text has no trailing break.
        if (!text.empty()) text += u"\r\n";
        text += name + u"\t: " + line.value;
    }
    if (longestLabel) *longestLabel = longest;
    return text.substr(0, kVersionBoxChars);
}

// Writes the texts shared by the dialog and the page. Only the labels of the version box come from
// the given table; the label of the driver's version is read from "Dlg_VersionInfo" in both cases.
void FillTexts(HWND dialog, PageContext* context, const char* table)
{
    WCHAR driverName[260] = {};
    Mdl_GetPrinterDriverName(Mdl_GetPrinterHandle(context), driverName, nullptr);
    SetDlgItemTextW(dialog, kDriverName, driverName);

    const WCHAR* labelRow = Page_RowText("Dlg_VersionInfo", "Version_Driver");
    std::u16string line = labelRow && labelRow[0] ? std::u16string(labelRow) : std::u16string(u"Version");
    // The label is cut first, then the space and the version share what is left: a label of 14
    // characters leaves 244 for the version, one of 259 leaves none.
    line = line.substr(0, kDriverLineChars);
    if (static_cast<int>(line.size()) < kDriverLineChars) line += u' ';
    line = (line + Mdl_VersionTexts()->driver).substr(0, kDriverLineChars);
    SetDlgItemTextW(dialog, kDriverVersion, line.c_str());

    int longest = 0;
    const std::u16string box = VersionBoxText(table, &longest);
    // EM_SETTABSTOPS measures in dialog units, where an average character is 4 wide. A longest
    // label of 10 characters gives 10 * 4 + 4 = 44, one character beyond it. The stop is set
    // before the text, so the text is laid out with it from the start.
    const INT tabStop = longest * 4 + 4;
    SendDlgItemMessageW(dialog, kVersionBox, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
    SetDlgItemTextW(dialog, kVersionBox, box.c_str());

    const UiTextSettings& texts = Ui_TextSettings();
    const int notices[] = {kNotice1, kNotice2, kNotice3};
    for (int i = 0; i < 3; ++i) SetDlgItemTextW(dialog, notices[i], texts.noticeLines[i]);
}

}  // namespace version

INT_PTR CALLBACK Page_VersionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The device library sees each message first and can answer it in place of the code below,
    // WM_INITDIALOG included.
    if (Page_DeviceDialogHook(version::kVersionDialogNumber, dialog, message, wParam, lParam, &result)) return result;
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (DlgDispStringRow* table = Ui_DlgTextTable("Dlg_VersionInfo")) ReplaceDlgDispString(dialog, table);
        // Runs after the table's strings are in place, so the texts written here are the ones that
        // remain.
        version::FillTexts(dialog, context, "Dlg_VersionInfo");
        return TRUE;
    }
    case WM_PAINT: return version::Paint(dialog);
    case WM_PRINTCLIENT: return version::PrintClient(dialog, reinterpret_cast<HDC>(wParam));
    case WM_HELP:
        // The help table is passed without a length; its closing 0, 0 pair marks the end.
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                         reinterpret_cast<ULONG_PTR>(version::kDialogHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU,
                     reinterpret_cast<ULONG_PTR>(version::kDialogHelpIds));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case version::kClose: EndDialog(dialog, IDOK); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

INT_PTR CALLBACK Prc_DocVersionProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    Ui_EnsureAttachComplete();
    // Done before the device hook, so the tab tips are set up even when the hook answers
    // WM_INITDIALOG itself. The init checks further down run only when it does not.
    if (message == WM_INITDIALOG) Ui_InitSheetTabTips(page);
    LRESULT result = 0;
    if (Page_DeviceDialogHook(version::kVersionPageNumber, page, message, wParam, lParam, &result)) return result;
    if (message == WM_INITDIALOG) Prn_RunPageInitChecks(page, reinterpret_cast<PageContext*>(lParam));
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        if (DlgDispStringRow* table = Ui_DlgTextTable("Prop_Version")) ReplaceDlgDispString(page, table);
        version::FillTexts(page, context, "Prop_Version");
        return 0;
    }
    case WM_PAINT: return version::Paint(page);
    case WM_PRINTCLIENT: return version::PrintClient(page, reinterpret_cast<HDC>(wParam));
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header) return 0;
        if (header->code == PSN_HELP) Mdl_ShowHelp(page, HELP_CONTEXT, 9000);
        if (header->code == PSN_SETACTIVE) Page_FocusTabControl(page);
        return 0;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                         reinterpret_cast<ULONG_PTR>(version::kPageHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU,
                     reinterpret_cast<ULONG_PTR>(version::kPageHelpIds));
        return TRUE;
    default: return 0;
    }
}
