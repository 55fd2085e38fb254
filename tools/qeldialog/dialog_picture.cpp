// Draws a dialog's controls by class from their public state: buttons of each kind, statics,
// edits, combo and list boxes, scroll bars and the common controls, each clipped to its own
// rectangle on the dialog's face.
#include "dialog_picture.h"

#include <algorithm>
#include <string>

#include "win/commctrl.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace qeldialog {
namespace {

std::u16string ClassOf(HWND window)
{
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::u16string TextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The item's text in a combo or list box: the selection, or the window text.
std::u16string SelectedText(HWND window, UINT getSelection, UINT getLength, UINT getText)
{
    const LRESULT selection = SendMessageW(window, getSelection, 0, 0);
    if (selection < 0) return TextOf(window);
    const LRESULT length = SendMessageW(window, getLength, static_cast<WPARAM>(selection), 0);
    if (length <= 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(window, getText, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wstr::Length(text.data()));
    return text;
}

void Sunken(HDC dc, RECT& r, int fill)
{
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &r, GetSysColorBrush(fill));
}

void Label(HDC dc, RECT r, const std::u16string& text, UINT format, bool enabled)
{
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), -1, &r, format);
}

void DrawButton(HDC dc, HWND window, RECT r, DWORD style, bool enabled)
{
    const DWORD kind = style & BS_TYPEMASK;
    const std::u16string text = TextOf(window);
    const LRESULT check = SendMessageW(window, BM_GETCHECK, 0, 0);
    switch (kind) {
    case BS_GROUPBOX: {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        RECT frame{r.left, r.top + metrics.tmHeight / 2, r.right, r.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            RECT caption{r.left + 8, r.top, r.right - 8, r.top + metrics.tmHeight};
            DrawTextW(dc, text.c_str(), -1, &caption, DT_SINGLELINE | DT_CALCRECT);
            caption.left -= 2;
            caption.right += 2;
            FillRect(dc, &caption, GetSysColorBrush(COLOR_BTNFACE));
            caption.left += 2;
            Label(dc, caption, text, DT_SINGLELINE, enabled);
        }
        break;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
        const int middle = (r.top + r.bottom) / 2;
        RECT box{r.left, middle - 6, r.left + 13, middle + 7};
        UINT state = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        if (check == BST_CHECKED) state |= DFCS_CHECKED;
        if (!enabled) state |= DFCS_INACTIVE;
        DrawFrameControl(dc, &box, DFC_BUTTON, state);
        RECT label{r.left + 17, r.top, r.right, r.bottom};
        Label(dc, label, text, DT_SINGLELINE | DT_VCENTER, enabled);
        break;
    }
    default: {
        // Push buttons; an owner-drawn button shows as a plain one with its text.
        RECT face = r;
        if (kind == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&face, -1, -1);
        }
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
        Label(dc, r, text, DT_SINGLELINE | DT_CENTER | DT_VCENTER, enabled);
        break;
    }
    }
}

void DrawStatic(HDC dc, HWND window, RECT r, DWORD style, bool enabled)
{
    const DWORD kind = style & SS_TYPEMASK;
    switch (kind) {
    case SS_ETCHEDHORZ: {
        RECT line{r.left, r.top, r.right, r.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    case SS_ETCHEDVERT: {
        RECT line{r.left, r.top, r.left + 2, r.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_ICON: {
        HICON icon = reinterpret_cast<HICON>(SendMessageW(window, STM_GETICON, 0, 0));
        if (icon) DrawIconEx(dc, r.left, r.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
        else DrawFocusRect(dc, &r);
        return;
    }
    case SS_BITMAP:
    case SS_OWNERDRAW:
        // Pictures the dialog's procedure supplies at run time: their place is shown.
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
        return;
    default: {
        if (style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        if (kind == SS_CENTER) format |= DT_CENTER;
        else if (kind == SS_RIGHT) format |= DT_RIGHT;
        else if (kind == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE | DT_EXPANDTABS;
        Label(dc, r, TextOf(window), format, enabled);
        return;
    }
    }
}

void DrawCombo(HDC dc, HWND window, RECT r, bool enabled)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The closed box is as high as a line and its edges, whatever height the template gives
    // for the dropped list.
    r.bottom = std::min<LONG>(r.bottom, r.top + metrics.tmHeight + 8);
    Sunken(dc, r, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    RECT arrow{r.right - 17, r.top, r.right, r.bottom};
    DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (enabled ? 0 : DFCS_INACTIVE));
    RECT text{r.left + 2, r.top, arrow.left - 1, r.bottom};
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const std::u16string selected = SelectedText(window, CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT);
    DrawTextW(dc, selected.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void DrawList(HDC dc, HWND window, RECT r, bool enabled)
{
    Sunken(dc, r, COLOR_WINDOW);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const LRESULT count = SendMessageW(window, LB_GETCOUNT, 0, 0);
    const LRESULT selection = SendMessageW(window, LB_GETCURSEL, 0, 0);
    int y = r.top + 1;
    for (LRESULT i = 0; i < count && y < r.bottom; ++i, y += metrics.tmHeight) {
        const LRESULT length = SendMessageW(window, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::u16string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
        SendMessageW(window, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(wstr::Length(text.data()));
        RECT line{r.left + 1, y, r.right - 1, y + metrics.tmHeight};
        const bool selected = i == selection;
        if (selected) FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        line.left += 2;
        DrawTextW(dc, text.c_str(), -1, &line, DT_SINGLELINE | DT_NOPREFIX);
    }
}

void DrawCommonControl(HDC dc, HWND window, const std::u16string& kind, RECT r, DWORD style, bool enabled)
{
    if (wstr::EqualI(kind, u"msctls_updown32")) {
        const bool horizontal = (style & UDS_HORZ) != 0;
        RECT first = r, second = r;
        if (horizontal) first.right = second.left = (r.left + r.right) / 2;
        else first.bottom = second.top = (r.top + r.bottom) / 2;
        DrawFrameControl(dc, &first, DFC_SCROLL, horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP);
        DrawFrameControl(dc, &second, DFC_SCROLL, horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN);
    } else if (wstr::EqualI(kind, u"msctls_trackbar32")) {
        const int middle = (r.top + r.bottom) / 2;
        RECT channel{r.left + 8, middle - 2, r.right - 8, middle + 2};
        DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
        RECT thumb{r.left + 4, middle - 9, r.left + 15, middle + 9};
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    } else if (wstr::EqualI(kind, u"msctls_progress32")) {
        Sunken(dc, r, COLOR_BTNFACE);
    } else if (wstr::EqualI(kind, u"SysListView32")) {
        Sunken(dc, r, COLOR_WINDOW);
    } else if (wstr::EqualI(kind, u"SysTabControl32")) {
        RECT body{r.left, r.top + 20, r.right, r.bottom};
        DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
    } else if (wstr::EqualI(kind, u"ScrollBar")) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
    } else {
        // A class this picture does not know: its place and name.
        DrawFocusRect(dc, &r);
        Label(dc, r, kind, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX, enabled);
    }
}

void DrawControl(const std::shared_ptr<platform::gdi::PixelSurface>& surface, HWND dialog, HWND control, HFONT font)
{
    if (!IsWindowVisible(control)) return;
    RECT r{};
    GetWindowRect(control, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    const RECT area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{area.left, area.top}, area);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const RECT local{0, 0, area.right - area.left, area.bottom - area.top};
    const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    const bool enabled = IsWindowEnabled(control) != FALSE;
    const std::u16string kind = ClassOf(control);
    if (wstr::EqualI(kind, u"Button")) {
        DrawButton(dc, control, local, style, enabled);
    } else if (wstr::EqualI(kind, u"Static")) {
        DrawStatic(dc, control, local, style, enabled);
    } else if (wstr::EqualI(kind, u"Edit")) {
        RECT box = local;
        Sunken(dc, box, enabled && !(style & ES_READONLY) ? COLOR_WINDOW : COLOR_BTNFACE);
        box.left += 2;
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        const std::u16string text = TextOf(control);
        DrawTextW(dc, text.c_str(), -1, &box, DT_NOPREFIX | ((style & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER));
    } else if (wstr::EqualI(kind, u"ComboBox")) {
        DrawCombo(dc, control, local, enabled);
    } else if (wstr::EqualI(kind, u"ListBox")) {
        DrawList(dc, control, local, enabled);
    } else {
        DrawCommonControl(dc, control, kind, local, style, enabled);
    }
    DeleteDC(dc);
}

}  // namespace

LOGFONTW TemplateFont(const char16_t* face, int pointSize, int weight, bool italic, int charSet)
{
    LOGFONTW font{};
    font.lfHeight = -(pointSize * 96 + 36) / 72;
    font.lfWeight = weight == 0 ? FW_NORMAL : weight;
    font.lfItalic = italic ? 1 : 0;
    font.lfCharSet = static_cast<BYTE>(charSet);
    wstr::Copy(font.lfFaceName, LF_FACESIZE, wstr::View(face));
    return font;
}

std::shared_ptr<platform::gdi::PixelSurface> DrawDialogPicture(HWND dialog, const LOGFONTW* font)
{
    RECT client{};
    if (!IsWindow(dialog) || !GetClientRect(dialog, &client)) return nullptr;
    auto surface = platform::gdi::MakePixelSurface(client.right, client.bottom, GetSysColor(COLOR_BTNFACE));
    const LOGFONTW chosen = font ? *font : TemplateFont(u"MS Shell Dlg", 8, FW_NORMAL, false, DEFAULT_CHARSET);
    HFONT handle = CreateFontIndirectW(&chosen);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        DrawControl(surface, dialog, child, handle);
    DeleteObject(handle);
    return surface;
}

}  // namespace qeldialog
