// The dialog manager: dialogs from templates (a module's resource or memory), the dialog class's
// default procedure, modal dialog boxes whose loops the test's script drives, and the calls on
// dialog items. The keys a dialog takes for itself are dialog_keys.cpp's.
#include <algorithm>
#include <cstring>

#include "sandbox/sandbox.h"
#include "user32/controls.h"
#include "user32/dialog.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

// One running modal loop: its window and the key handler that PumpModalMessage offers messages to
// first. ModalFrameScope adds and removes these.
struct ModalFrame {
    HWND window;
    ModalKeys keys;  // empty: IsDialogMessageW
};

// Shared by every modal loop. RunModalLoop counts `depth`, while ModalFrameScope keeps `frames`,
// so a scope used without RunModalLoop adds a frame but no depth.
struct ModalState {
    ModalScript script;
    ModalPresenter presenter;
    int depth = 0;
    std::vector<ModalFrame> frames;  // the windows whose modal loops run, the innermost last
};

ModalState& Modal()
{
    // Made on first use and never deleted. A sandbox reset drops only the script and the
    // presenter; `depth` and `frames` belong to loops that may still be running and undo their own
    // share.
    static ModalState* state = [] {
        auto* made = new ModalState;
        OnSandboxReset([made] {
            made->script = nullptr;
            made->presenter = nullptr;
        });
        return made;
    }();
    return *state;
}

// The most a script may act on one modal window. A script plays one step a round; no script
// gives a dialog this many, so one that keeps acting on a dialog that never ends (pressing an OK
// that is refused, say) has run out of answers.
constexpr int kScriptRounds = 1000;

// A horizontal unit is a quarter of `bx`, a vertical one an eighth of `by`. The far edges are
// scaled from the sum, so neighbours that touch in the template still touch in pixels: with bx =
// 6, x = 1 and cx = 1 give left 6/4 = 1 and right 12/4 = 3.
RECT DialogUnitsToPixels(int bx, int by, int x, int y, int cx, int cy)
{
    return RECT{x * bx / 4, y * by / 8, (x + cx) * bx / 4, (y + cy) * by / 8};
}

// For these messages the dialog procedure's return value is itself the answer (a brush, a
// comparison, the focus choice). For others it only says "handled", and the answer is in
// DWLP_MSGRESULT.
bool ReturnsValueDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM: return true;
    default: return false;
    }
}

// Measured from the template's font; from its point size when the font cannot be measured;
// the system font's units for a template without a font.
void BaseUnitsOf(const DialogTemplateRecord& record, HFONT font, int& x, int& y)
{
    if (font && FontBaseUnits(font, x, y)) return;
    if (record.hasFont) {
        FontBaseUnits(record.pointSize, x, y);
        return;
    }
    const LONG units = GetDialogBaseUnits();
    x = LOWORD(static_cast<DWORD>(units));
    y = HIWORD(static_cast<DWORD>(units));
}

// A dialog of its own (no child) that its template centres, or that an owner opens without a
// place of its own (at 0, 0), stands centred over the owner's window.
bool OpensCentred(const DialogTemplateRecord& record, DWORD style, HWND owner)
{
    // `style` is the style after DS_CONTROL has added WS_CHILD, which `record.style` may lack, so
    // the child test must use it.
    if (style & WS_CHILD) return false;
    return (record.style & DS_CENTER) || (owner && record.x == 0 && record.y == 0);
}

// Where `dialog` stands in the middle of its owner's top-level window (of the screen without one),
// kept on the screen.
POINT CentredPlace(HWND dialog, HWND owner)
{
    RECT box{};
    GetWindowRect(dialog, &box);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT over = screen;
    if (HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr) GetWindowRect(root, &over);
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    // An owner from 100 to 500 and a dialog 200 wide give (100 + 500 - 200) / 2 = 200. The upper
    // bound is held at 0 or more, so a dialog larger than the screen starts at its top left and
    // the clamp's bounds never cross.
    return POINT{std::clamp<LONG>((over.left + over.right - width) / 2, 0, std::max<LONG>(0, screen.right - width)),
                 std::clamp<LONG>((over.top + over.bottom - height) / 2, 0, std::max<LONG>(0, screen.bottom - height))};
}

}  // namespace

// Holds no logic of its own, so a template's custom class that passes its messages to DefDlgProcW
// behaves as the built-in class does.
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(window, message, wParam, lParam);
}

// Builds the window, then its items, then sends WM_INITDIALOG, and shows the dialog last. The
// messages sent on the way run code that may destroy the dialog, so its record is looked up again
// after them and null is returned once it is gone.
HWND CreateDialogFromRecord(HINSTANCE instance, const DialogTemplateRecord& record, HWND parent, DLGPROC procedure,
                            LPARAM param)
{
    // The template's font sets the dialog's units, so that its geometry fits its text.
    HFONT font = CreateTemplateFont(record);
    int bx = 0, by = 0;
    BaseUnitsOf(record, font, bx, by);
    // Visibility is held back until the items exist and WM_INITDIALOG has run; the end of this
    // function applies it from `record.style`.
    DWORD style = record.style & ~WS_VISIBLE;
    DWORD exStyle = record.exStyle;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        // A dialog made to sit inside another has no caption or system menu of its own.
        style |= WS_CHILD;
        // WS_CAPTION contains the WS_BORDER bit, so a plain border asked for by the template goes
        // too.
        style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // An ordinal class becomes a "#number" name, a named class is used as it is, and a template
    // that names none gets the dialog class.
    std::u16string className = kDialogClass;
    if (record.windowClass.isOrdinal) className = u"#" + wstr::FromAscii(std::to_string(record.windowClass.ordinal));
    else if (!record.windowClass.empty()) className = record.windowClass.text;

    RECT client = DialogUnitsToPixels(bx, by, record.x, record.y, record.cx, record.cy);
    // The window around that client area: create, then grow by the frame the style gives.
    POINT origin{client.left, client.top};
    // A template's place counts from its owner's client area, while a window that is no child is
    // placed on the screen. A child's place is already relative to its parent.
    if (!(style & WS_CHILD) && parent) {
        if (Window* owner = PeekWindowRecord(parent)) {
            POINT o = ClientOrigin(*owner);
            origin.x += o.x;
            origin.y += o.y;
        }
    }
    HWND dialog = CreateWindowExW(exStyle, className.c_str(), record.title.c_str(), style, origin.x, origin.y,
                                  client.right - client.left, client.bottom - client.top, parent, nullptr, instance,
                                  reinterpret_cast<LPVOID>(param));
    Window* w = PeekWindowRecord(dialog);
    // The record does not hold the font yet, so it must be deleted here. Once `ownedFont` is set,
    // the failure paths below leave it alone.
    if (!w) {
        if (font) DeleteObject(font);
        LogWarning("dialog: the dialog window could not be made");
        return nullptr;
    }
    w->isDialog = true;
    w->ownedFont = font;
    if (font) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // WM_SETFONT runs the window's procedure, after which the old pointer may no longer be valid.
    if (!(w = PeekWindowRecord(dialog))) return nullptr;
    w->baseUnitX = bx;
    w->baseUnitY = by;
    // The window was created at the size meant for its client area. Adding the insets restores
    // that: 300 wide with insets of 3 on both sides becomes 306.
    w->rect.right += w->clientInset.left + w->clientInset.right;
    w->rect.bottom += w->clientInset.top + w->clientInset.bottom;
    // The DWLP_ slots lie in the window's extra bytes, 24 of them with 8-byte pointers, and a
    // template's own class may reserve fewer. The procedure is attached only now, after the
    // creation messages and WM_SETFONT.
    if (w->extra.size() >= DWLP_USER + sizeof(LONG_PTR))
        SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    // Placed before its procedure hears of it, as its template's place would be.
    const bool centred = OpensCentred(record, style, parent);
    // Kept until after WM_INITDIALOG, to tell whether the procedure moved the dialog itself.
    POINT placed{};
    if (centred) {
        placed = CentredPlace(dialog, parent);
        OffsetRect(&w->rect, placed.x - w->rect.left, placed.y - w->rect.top);
    }

    for (size_t i = 0; i < record.items.size(); ++i) {
        const DialogItemRecord& item = record.items[i];
        std::u16string itemClass;
        if (item.windowClass.isOrdinal) {
            // An ordinal without a standard class leaves the name empty, which counts below as an
            // item that could not be made.
            const char16_t* standard = StandardControlClass(item.windowClass.ordinal);
            if (standard) itemClass = standard;
        } else {
            itemClass = item.windowClass.text;
        }
        RECT r = DialogUnitsToPixels(bx, by, item.x, item.y, item.cx, item.cy);
        // An ordinal title is a resource number, not text: it is passed in pointer form, which the
        // default WM_NCCREATE does not store as the window's text.
        LPCWSTR title = item.title.isOrdinal ? MAKEINTRESOURCEW(item.title.ordinal) : item.title.text.c_str();
        // Points into `record`, so it holds only as long as the record does.
        const void* creation = item.creationData.empty() ? nullptr : item.creationData.data();
        HWND control = itemClass.empty()
                           ? nullptr
                           : CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), title,
                                             item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                             dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance,
                                             const_cast<void*>(creation));
        // A single item that fails gives up the whole dialog, along with the items already made.
        if (!control) {
            LogWarning("dialog: item " + std::to_string(i) + " (id " + std::to_string(item.id) + ", class " +
                       wstr::ToUtf8(itemClass) + ") could not be made");
            DestroyWindow(dialog);
            return nullptr;
        }
        // Creating a control runs its procedure and may run the dialog's, either of which can
        // close the dialog.
        if (!PeekWindowRecord(dialog)) return nullptr;
        if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (!PeekWindowRecord(dialog)) return nullptr;
    }
    // wParam carries the first tab stop as it stands before the procedure runs. A nonzero answer
    // asks for the default focus, zero says the procedure set its own.
    LRESULT focus =
        SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(GetNextDlgTabItem(dialog, nullptr, FALSE)), param);
    if (!IsWindow(dialog)) return nullptr;
    // A procedure that resized its dialog without placing it has it centred again at its new size.
    RECT now{};
    // A dialog that moved in WM_INITDIALOG keeps its new place. For one that did neither, the
    // centre comes out the same and the move changes nothing.
    if (centred && GetWindowRect(dialog, &now) && now.left == placed.x && now.top == placed.y) {
        const POINT at = CentredPlace(dialog, parent);
        SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The procedure may have greyed, hidden or checked controls: the focus it asked for goes to
    // the first tab stop as they stand now.
    if (focus && !(style & WS_CHILD)) SetDialogFocus(dialog, FirstDialogFocus(dialog));
    // `style` lost WS_VISIBLE above, so the template's own style is asked.
    if (record.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

// The caller owns the font. Null means that the template names no font or no face, and BaseUnitsOf
// then falls back to other measures.
HFONT CreateTemplateFont(const DialogTemplateRecord& record)
{
    if (!record.hasFont || record.face.empty()) return nullptr;
    LOGFONTW font{};
    const int points = record.pointSize ? record.pointSize : 8;
    // Points to pixels at 96 per inch, with half of 72 added to round to the nearest: 8 points
    // give (768 + 36) / 72 = 11. The minus sign asks for character height rather than cell height.
    font.lfHeight = -(points * 96 + 36) / 72;
    font.lfWeight = record.weight ? record.weight : FW_NORMAL;
    font.lfItalic = record.italic ? 1 : 0;
    font.lfCharSet = record.charset;
    wstr::Copy(font.lfFaceName, LF_FACESIZE, record.face);
    return CreateFontIndirectW(&font);
}

// Goes through the same two steps as CreateDialogFromRecord, so the units match those the dialog
// would be laid out with, but without making a window.
void TemplateBaseUnits(const DialogTemplateRecord& record, int& x, int& y)
{
    HFONT font = CreateTemplateFont(record);
    BaseUnitsOf(record, font, x, y);
    if (font) DeleteObject(font);
}

// Scopes must end in the reverse order of their making, since the destructor removes whichever
// frame is last.
ModalFrameScope::ModalFrameScope(HWND window, ModalKeys keys)
{
    Modal().frames.push_back(ModalFrame{window, std::move(keys)});
}

ModalFrameScope::~ModalFrameScope() { Modal().frames.pop_back(); }

// Handles at most one message. False means that the queue was empty; true with `quit` set means
// WM_QUIT, on which the caller must leave its loop.
bool PumpModalMessage(HWND dialog, bool& quit)
{
    quit = false;
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return false;
    if (m.message == WM_QUIT) {
        // Posted again so that the enclosing loops, up to the program's own, see it too. A caller
        // that kept pumping would only meet it again.
        PostQuitMessage(static_cast<int>(m.wParam));
        quit = true;
        return true;
    }
    // A copy, because the handler may open another modal window, and the frame that adds can move
    // the vector's storage while the handler runs.
    ModalKeys keys;
    const std::vector<ModalFrame>& frames = Modal().frames;
    for (auto it = frames.rbegin(); it != frames.rend() && dialog; ++it)
        if (it->window == dialog) {
            keys = it->keys;
            break;
        }
    // A frame's own key handler replaces IsDialogMessageW altogether. Without a dialog nothing is
    // taken, and the message is dispatched plainly.
    const bool taken = keys ? keys(m) : dialog && IsDialogMessageW(dialog, &m);
    if (!taken) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return true;
}

// Drains the posted messages outside a loop of its own, giving each the key handling of the
// innermost modal window still alive. That window is sought anew each round, as a message may open
// or close one.
void RunPostedAsModalLoop()
{
    constexpr int kLimit = 100000;  // as RunUntilIdle: messages that keep posting more are given up
    for (int round = 0; round < kLimit && HasPostedMessages(); ++round) {
        HWND dialog = nullptr;
        const std::vector<ModalFrame>& frames = Modal().frames;
        for (auto it = frames.rbegin(); it != frames.rend() && !dialog; ++it)
            if (IsWindow(it->window)) dialog = it->window;
        bool quit = false;
        if (!PumpModalMessage(dialog, quit) || quit) return;
    }
    if (HasPostedMessages()) LogWarning("the posted messages do not run out");
}

ModalPresenter CurrentPresenter() { return Modal().presenter; }

// Sent even when the dialog has no such item, with a null handle, so IDCANCEL reaches a dialog
// without a Cancel button.
void SendButtonCommand(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// For log lines: the caption, cut to 127 characters, or the control id when there is none.
std::string WindowName(HWND window)
{
    WCHAR caption[128] = {};
    GetWindowTextW(window, caption, 128);
    if (caption[0]) return "\"" + wstr::ToUtf8(caption) + "\"";
    return "(id " + std::to_string(GetDlgCtrlID(window)) + ")";
}

// Runs until `ended` says so or the window is gone, and returns true in those cases. False means
// that WM_QUIT came or that neither presenter nor script answered. It never destroys the window
// itself, so the caller must look at the window's state afterwards.
bool RunModalLoop(HWND dialog, const std::function<bool()>& ended, ModalKeys keys)
{
    ModalState& modal = Modal();
    const ModalFrameScope frame(dialog, std::move(keys));
    ++modal.depth;
    // The modal window is the active one while it runs, as the window a message box raised from
    // it without an owner of its own belongs to.
    const HWND active = GetActiveWindow();
    SetActiveWindow(dialog);
    int scriptRounds = 0;
    bool answered = true;
    while (IsWindow(dialog) && !ended()) {
        bool quit = false;
        if (PumpModalMessage(dialog, quit)) {
            if (!quit) continue;
            answered = false;
            break;
        }
        // Idle: a person answers through the presenter, for as long as they take.
        if (ModalPresenter presenter = modal.presenter) {
            presenter(dialog);
            continue;
        }
        // Else the script answers. Every round it plays counts, whatever messages its acts cause.
        ModalScript script = modal.script;
        // A script returns true when it acted. The count comes before the call, so round 1001 is
        // not played. The depth lets a script tell a nested dialog from the one beneath it.
        if (script && ++scriptRounds <= kScriptRounds && script(dialog, modal.depth)) continue;
        answered = false;
        // The script's last act may have closed the dialog even though it reported no answer, and
        // then there is nothing to cancel.
        if (!IsWindow(dialog) || ended()) break;
        LogWarning("dialog " + WindowName(dialog) + " is still open and the script has no answer for it: cancelled");
        SendButtonCommand(dialog, IDCANCEL);
        // Lets what Cancel set off run before the loop is left. The loop is not entered again,
        // even if the dialog refused.
        RunUntilIdle();
        break;
    }
    // The window active before gets the focus back where it had it.
    if (GetActiveWindow() == dialog || !GetActiveWindow()) {
        // Reached only when the dialog is still active or nothing is, so a window that was
        // activated meanwhile keeps its place.
        SetActiveWindow(active && IsWindow(active) ? active : nullptr);
        if (active && IsWindow(active)) RestoreFocusWithin(active);
    }
    --modal.depth;
    return answered;
}

// Plays one step without a loop and outside the round limit. With no loop running the script is
// told depth 1, the same as for a first dialog.
bool PlayModalScriptAtIdle(HWND over)
{
    ModalState& modal = Modal();
    ModalScript script = modal.script;
    return script && script(over, std::max(1, modal.depth));
}

bool FindDialogResource(HINSTANCE instance, LPCWSTR name, const void*& data, size_t& size)
{
    return FindModuleResource(instance, name, 5 /* RT_DIALOG */, data, size);
}

// The results are cleared first, so a resource that is not found leaves null and 0. The data stays
// the module's, and the caller does not free it.
bool FindModuleResource(HINSTANCE instance, LPCWSTR name, WORD type, const void*& data, size_t& size)
{
    data = nullptr;
    size = 0;
    HRSRC found = FindResourceW(instance, name, MAKEINTRESOURCEW(type));
    if (!found) return false;
    HGLOBAL loaded = LoadResource(instance, found);
    data = loaded ? LockResource(loaded) : nullptr;
    size = SizeofResource(instance, found);
    return data != nullptr;
}

}  // namespace platform::ui

using namespace platform::ui;

namespace {

// Returns what EndDialog was given, IDCANCEL for a dialog that had to be cancelled, or -1 when it
// could not be made or was destroyed without ending.
INT_PTR RunDialogBox(HINSTANCE instance, const DialogTemplateRecord& record, HWND owner, DLGPROC procedure,
                     LPARAM param)
{
    // An owner that was already disabled, by an outer modal dialog for instance, must stay so
    // afterwards; only what is disabled here is undone.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    HWND dialog = CreateDialogFromRecord(instance, record, owner, procedure, param);
    if (!dialog) {
        if (ownerWasEnabled) EnableWindow(owner, TRUE);
        return -1;
    }
    Window* w = PeekWindowRecord(dialog);
    // A procedure may call EndDialog during WM_INITDIALOG. Such a dialog is not shown here, and
    // its loop stops at the first check.
    if (w && !w->dialogEnded) {
        ShowWindow(dialog, SW_SHOW);
        TakeDialogFocus(dialog);
    }
    // Looks the handle up each time, as the window may vanish between two messages.
    auto ended = [dialog] {
        Window* d = PeekWindowRecord(dialog);
        return !d || d->dialogEnded;
    };
    RunModalLoop(dialog, ended);
    INT_PTR result = -1;
    if ((w = PeekWindowRecord(dialog))) {
        // A dialog that its Cancel did not end either ends as cancelled all the same.
        if (w->dialogEnded) {
            // Read before DestroyWindow, since the result lives in the window's record.
            result = w->dialogResult;
        } else {
            LogWarning("dialog " + WindowName(dialog) + " did not end on Cancel: ended as cancelled");
            result = IDCANCEL;
        }
        // EndDialog only marks and hides the dialog; this is where it goes.
        DestroyWindow(dialog);
    }
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    return result;
}

// On failure the reason is logged and the last error set, and `record` must not be used.
bool ReadTemplate(const void* data, size_t size, DialogTemplateRecord& record)
{
    std::string error;
    if (!ReadDialogTemplate(data, size, record, error)) {
        LogWarning("dialog template refused: " + error);
        SetLastError(ERROR_INVALID_DIALOG_TEMPLATE);
        return false;
    }
    return true;
}

// A template given in memory carries no size of its own: it is read up to this bound, which
// no template of 65,535 items with their texts comes near.
constexpr size_t kIndirectTemplateBound = 16u << 20;

}  // namespace

// Returns once the dialog is built, without disabling the parent or running a loop.
WINBASEAPI HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                           DLGPROC procedure, LPARAM initParam)
{
    DialogTemplateRecord record;
    if (!ReadTemplate(dialogTemplate, kIndirectTemplateBound, record)) return nullptr;
    return CreateDialogFromRecord(instance, record, parent, procedure, initParam);
}

WINBASEAPI HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                                   LPARAM initParam)
{
    const void* data;
    size_t size;
    DialogTemplateRecord record;
    // The lookup must come first, as it fills `data` and `size`. A resource knows its size, so
    // reading is bounded by that.
    if (!FindDialogResource(instance, templateName, data, size) || !ReadTemplate(data, size, record)) return nullptr;
    return CreateDialogFromRecord(instance, record, parent, procedure, initParam);
}

WINBASEAPI INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                           DLGPROC procedure, LPARAM initParam)
{
    DialogTemplateRecord record;
    // -1 rather than 0, which a dialog may legitimately pass to EndDialog.
    if (!ReadTemplate(dialogTemplate, kIndirectTemplateBound, record)) return -1;
    return RunDialogBox(instance, record, parent, procedure, initParam);
}

WINBASEAPI INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                                   LPARAM initParam)
{
    const void* data;
    size_t size;
    DialogTemplateRecord record;
    if (!FindDialogResource(instance, templateName, data, size) || !ReadTemplate(data, size, record)) return -1;
    return RunDialogBox(instance, record, parent, procedure, initParam);
}

namespace platform::ui {

// False both for a dialog still running and for one already destroyed; `result` is then left
// untouched.
bool DialogHasEnded(HWND dialog, INT_PTR& result)
{
    Window* w = PeekWindowRecord(dialog);
    if (!w || !w->dialogEnded) return false;
    result = w->dialogResult;
    return true;
}

}  // namespace platform::ui

// Destroys nothing: the modal loop sees the mark at its next check and its caller cleans up. The
// mark and result are stored before hiding, so code run by the hiding already finds the dialog
// ended.
WINBASEAPI BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Window* w = FindWindowRecord(dialog);
    if (!w) return FALSE;
    w->dialogEnded = true;
    w->dialogResult = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// Offers each message to the dialog procedure first and applies the defaults only to what it
// declines.
WINBASEAPI LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(dialog);
    if (!w) return 0;
    DLGPROC procedure = nullptr;
    if (w->extra.size() >= DWLP_USER + sizeof(LONG_PTR)) {
        procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
        // Cleared so that an earlier message's answer is not returned for this one. A message sent
        // to the dialog while another is handled clears it too, so a procedure must set its answer
        // last.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    }
    INT_PTR handled = procedure ? procedure(dialog, message, wParam, lParam) : FALSE;
    // The procedure may have destroyed the dialog, and the result slot with it, so its bare return
    // value must do.
    if (!(w = PeekWindowRecord(dialog))) return handled;
    if (handled) return ReturnsValueDirectly(message) ? handled : GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    // An unhandled WM_INITDIALOG or WM_COMPAREITEM ends here with 0, while the colour messages go
    // on to DefWindowProcW.
    if (ReturnsValueDirectly(message) && (message < WM_CTLCOLOREDIT || message > WM_CTLCOLORSTATIC)) return 0;
    switch (message) {
    case WM_ERASEBKGND: {
        // The dialog's face in the colour its WM_CTLCOLORDLG answer gives.
        HDC dc = reinterpret_cast<HDC>(wParam);
        HBRUSH brush =
            reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        // Asking for the brush ran the dialog procedure again, so the record must be fetched anew.
        if (!(w = PeekWindowRecord(dialog)) || !dc) return 0;
        RECT client = ClientRect(*w);
        FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    // DefWindowProcW would destroy the window. Sending Cancel instead lets the procedure refuse,
    // or end the dialog with a result.
    case WM_CLOSE: SendButtonCommand(dialog, IDCANCEL); return 0;
    case WM_NEXTDLGCTL: NextDialogControl(dialog, wParam, lParam); return 0;
    case DM_GETDEFID:
    case DM_SETDEFID: return DefaultButtonMessage(dialog, message, wParam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

// Searches direct children only and returns the first whose whole id matches, so among duplicates
// the earlier child wins.
WINBASEAPI HWND GetDlgItem(HWND dialog, int id)
{
    Window* w = FindWindowRecord(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        Window* c = PeekWindowRecord(child);
        if (c && static_cast<int>(static_cast<WORD>(c->id)) == static_cast<int>(static_cast<WORD>(id)) &&
            static_cast<int>(c->id) == id)
            return child;
    }
    SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

WINBASEAPI int GetDlgCtrlID(HWND window)
{
    Window* w = FindWindowRecord(window);
    // Only a child has a control id; other windows give 0.
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

WINBASEAPI LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

WINBASEAPI BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

WINBASEAPI UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing item still leaves the caller a terminated, empty string.
        if (text && size > 0) text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, text, size));
}

WINBASEAPI BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // when not.
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string text = wstr::FromAscii(digits);
    return SetDlgItemTextW(dialog, id, text.c_str());
}

// Accepts outer spaces, an optional sign when `isSigned`, and digits alone after that. Failure
// returns 0 just as the number 0 does, so only `translated` tells them apart.
WINBASEAPI UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated) *translated = FALSE;
    WCHAR buffer[64];
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemTextW(dialog, id, buffer, 64);
    std::u16string_view text = wstr::View(buffer);
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    bool negative = false;
    if (isSigned && !text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    unsigned long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + static_cast<unsigned>(c - u'0');
        // Checked after each digit, so the sum cannot overflow however long the text is. The
        // signed limit is one above the largest positive value, to admit -2147483648.
        if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
    }
    // Without a minus sign 2147483648 does not fit a signed int, although the loop let it through.
    if (isSigned && !negative && value > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    // A negative number comes back as its two's complement bits: "-5" gives 0xFFFFFFFB.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

WINBASEAPI BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing item gives 0, the same as BST_UNCHECKED.
WINBASEAPI UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the range count. A `check` outside it leaves the whole group unchecked.
WINBASEAPI BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    Window* w = FindWindowRecord(dialog);
    if (!w) return FALSE;
    // A copy, because a control's answer to BM_SETCHECK may add or remove children during the
    // walk.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        int id = GetDlgCtrlID(child);
        if (id >= first && id <= last) SendMessageW(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

namespace platform {

// A running loop reads the script anew each idle round, so a change takes effect at once. With an
// empty one and no presenter, open dialogs are cancelled.
void SetModalScript(ModalScript script) { ui::Modal().script = std::move(script); }

// While one is set it goes before the script in RunModalLoop.
void SetModalPresenter(ModalPresenter presenter) { ui::Modal().presenter = std::move(presenter); }

}  // namespace platform
