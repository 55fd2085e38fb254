// The hint area, the stop icons and the tooltips on pages made from the dialog templates.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cst/cst_conditions.h"
#include "cst/cst_display.h"
#include "cst/cst_stop_texts.h"
#include "model/model_items.h"
#include "model/model_record.h"
#include "model/sheet_helpers.h"
#include "cst_fixture.h"
#include "devmode/paper_list.h"
#include "proc/proc_state.h"
#include "settings_file/easy_set_store.h"
#include "sheet_context.h"
#include "proc/proc_entry_checks.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

using cst_test::CstTest;
using cst_test::Sheet;

// Control id of the job-offset stop icon on the page made from template 200. The icon tests use it
// both to find the icon's table entry and to reach its window.
constexpr WORD kJobOffsetIcon = 2242;

// Reads a control's text through a zeroed buffer of kHintTextChars characters. A longer text comes
// back cut, and a call that fails reads as an empty string, so an unexpected empty result can also
// mean that the control id is not in the dialog.
std::u16string Text(HWND dialog, int control)
{
    WCHAR text[kHintTextChars] = {};
    GetDlgItemTextW(dialog, control, text, kHintTextChars);
    return std::u16string(wstr::View(text));
}

// Fetches entry `number` as the loaded table holds it, with escapes such as a backslash followed
// by n still unexpanded. The expected texts are built from it, so the tests check which entries
// are chosen and how they are joined, and do not depend on the wording.
std::u16string Message(MessageTable table, int number)
{
    WCHAR text[kMessageChars];
    Ui_GetMessageText(table, number, text, kMessageChars);
    return std::u16string(wstr::View(text));
}

// The first tool of `tooltip` into `info`, its text into `text` (`capacity` characters); false
// when the tooltip holds no tool.
bool FirstTool(HWND tooltip, TTTOOLINFOW& info, WCHAR* text, int capacity)
{
    info = {};
    // The tooltip control reads cbSize to learn which layout of the structure it was given, so it
    // must be set before the first message.
    info.cbSize = sizeof info;
    info.lpszText = text;
    if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info))) return false;
    // The enumeration fills the whole structure and may replace lpszText, so the caller's buffer
    // is put in again. The window and id it filled in must stay, because TTM_GETTEXTW finds the
    // tool by them.
    info.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(&info));
    return true;
}

RECT RectIn(HWND dialog, int control)
{
    RECT rect{};
    Cst_GetCtrlRectInParent(dialog, control, &rect);
    return rect;
}

// True only for a rectangle whose four edges are all zero, which is how a hidden control is left.
// A rectangle without size at another place, such as {5, 5, 5, 5}, does not count, so a control
// that only shrank where it stood would fail the check.
bool Empty(const RECT& r) { return r.right == r.left && r.bottom == r.top && r.left == 0 && r.top == 0; }

// Marks hint row `id` as collected by the rules, with these "HintStr" numbers.
void Collect(LONG id, std::vector<LONG> numbers)
{
    // The table ends at the row whose hintId is 0. The loop does not stop at the first match, so
    // rows that share an id are all marked.
    for (HintRow* row = Ui_HintRows(); row->hintId; ++row) {
        if (row->hintId != id) continue;
        // The row keeps its numbers in a global memory block, which has to be locked while it is
        // written. Nothing here checks the block's size, so a caller must pass no more numbers
        // than it can hold.
        auto* list = static_cast<LONG*>(GlobalLock(row->messages));
        for (size_t i = 0; i < numbers.size(); ++i) list[i] = numbers[i];
        GlobalUnlock(row->messages);
        // The count is overwritten, not added to, so a second call for the same id replaces the
        // first: after {120, 122}, collecting {120} leaves one message.
        row->messageCount = static_cast<LONG>(numbers.size());
        row->active = 1;
    }
}

// Adds a clean-up to the common fixture. The hint rows and the stop icons are reached through free
// functions that take no sheet, so what one test marks as active or shown would still be there for
// the next.
class CstDisplayTest : public CstTest {
protected:
    void TearDown() override
    {
        for (HintRow* row = Ui_HintRows(); row->hintId; ++row) {
            row->active = 0;
            row->messageCount = 0;
        }
        // Only the shown flag is reset. Texts and stored rectangles stay in the entries, so a test
        // that needs rectangles has to store them for its own page.
        for (StopIconEntry* e = Cst_StopIcons(); e->controlId; ++e) e->shown = 0;
        CstTest::TearDown();
    }
};

// A number without a decimal point is returned as it is, while one with a point is returned in
// tenths. So "12" gives 12 and "12.5" gives 125, and the point alone is enough: "12." gives 120.
// The sign applies to the whole value, which makes "-1.5" equal to -15, and a leading blank is
// skipped.
TEST(CstParseConditionNumber, ReadsWholeNumbersAndTenths)
{
    const struct {
        const char16_t* text;
        int value;
    } cases[] = {{u"12", 12}, {u"-12", -12}, {u"12.5", 125}, {u"12.", 120}, {u"-1.5", -15}, {u"0.3", 3}, {u" 7", 7}};
    for (const auto& c : cases) {
        // The literal is copied because the parser is handed a pointer to writable text.
        std::u16string text = c.text;
        EXPECT_EQ(Cst_ParseConditionNumber(text.data()), c.value) << wstr::ToUtf8(c.text);
    }
}

TEST(CstAppendHintLine, StaysWithinItsBuffer)
{
    WCHAR buffer[8] = {};
    Cst_AppendHintLine(buffer, 8, u"abc");
    EXPECT_EQ(std::u16string(buffer), u"abc");  // no leading line break
    // The buffer takes seven characters and the terminator. "abc" uses three and the line break
    // two, which leaves room for two more, so "defgh" is cut to "de".
    Cst_AppendHintLine(buffer, 8, u"defgh");
    EXPECT_EQ(std::u16string(buffer), u"abc\r\nde");
    Cst_AppendHintLine(buffer, 8, u"xyz");  // full: nothing more, still terminated
    EXPECT_EQ(std::u16string(buffer), u"abc\r\nde");
    // The last element has to remain the terminator even after an append for which there was no
    // room.
    EXPECT_EQ(buffer[7], 0);
}

TEST_F(CstDisplayTest, BasicsShowsTheMessagesOfHintRow200)
{
    LoadRules("");
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    // The place the template gave the text control is kept before any hint is shown, since showing
    // and hiding move the control.
    const RECT placed = RectIn(page, kHintTextControl);
    Collect(100, {121});  // a row of another dialog with the Basics page's number
    Collect(200, {120, 122});
    // The page is passed with the number 100, yet the messages must come from row 200, the row of
    // the dialog's template. Message 121, collected in row 100, must not appear, and 120 and 122
    // are joined by one line break without one at the end.
    Cst_DispHint(page, &sheet.page, 100, TRUE);
    EXPECT_EQ(Text(page, kHintTextControl),
              Message(MessageTable::Hint, 120) + u"\r\n" + Message(MessageTable::Hint, 122));
    const RECT shown = RectIn(page, kHintTextControl);
    EXPECT_EQ(shown.left, placed.left);
    EXPECT_EQ(shown.right, placed.right);

    // Nothing collected and no page text of its own: both controls shrink to nothing, and come
    // back where the template put them when there is something to say again.
    for (HintRow* row = Ui_HintRows(); row->hintId; ++row) row->active = 0;
    // Only the active flags were cleared; the counts and numbers are still in the rows. The
    // controls must vanish all the same, so the flag alone decides whether a row has something to
    // say.
    Cst_DispHint(page, &sheet.page, 100, TRUE);
    EXPECT_TRUE(Empty(RectIn(page, kHintTextControl)));
    EXPECT_TRUE(Empty(RectIn(page, kHintIconControl)));
    Collect(200, {120});
    Cst_DispHint(page, &sheet.page, 100, TRUE);
    // The control was shrunk to nothing just before, so its place cannot come from its current
    // rectangle. It has to come from what was remembered of the template.
    EXPECT_EQ(RectIn(page, kHintTextControl).left, placed.left);
    EXPECT_EQ(RectIn(page, kHintTextControl).bottom, placed.bottom);
}

// Cst_GetPageHintText returns TRUE exactly when it writes a text. Hint 201 depends on the duplex
// setting (message 75 for 3, none for 1), hint 199 joins two messages, and the unknown id 9999
// gives FALSE and leaves the buffer empty.
TEST_F(CstDisplayTest, PageTextFollowsTheSettingsAndItsEscapesBreakLines)
{
    LoadRules("");
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    const struct {
        short hintId;
        BYTE duplex;
        std::vector<int> entries;
    } cases[] = {{201, 3, {75}}, {201, 1, {}}, {199, 1, {54, 55}}, {3154, 1, {60}}, {9999, 1, {}}};
    for (const auto& c : cases) {
        // The same sheet and page serve all cases, so the setting has to be read at the time of
        // the call and not when the page was made.
        sheet.oem().nDuplex = c.duplex;
        WCHAR buffer[kHintTextChars] = {};
        const BOOL found = Cst_GetPageHintText(page, &sheet.page, c.hintId, buffer);
        std::u16string expected;
        for (int n : c.entries) expected += (expected.empty() ? u"" : u"\r\n") + Message(MessageTable::Hint, n);
        EXPECT_EQ(found, c.entries.empty() ? FALSE : TRUE) << c.hintId;
        EXPECT_EQ(std::u16string(buffer), expected) << c.hintId;
    }
    // Secure print fixed by the printer's setting, without the user-setting dialog (Settings pages).
    const LONG shippedMode = g_modelRecord->FixSecurePrint;
    // Message 285 needs three things together: the model's FixSecurePrint at 1, the device option
    // FixSecurePrint at 1 and PopupUserSettingDlg at 0. With the model fixed here, the cases turn
    // off one device condition at a time.
    g_modelRecord->FixSecurePrint = 1;
    const struct {
        short hintId;
        SHORT fixed, popup;
        bool shown;
    } secure[] = {{157, 1, 0, true}, {208, 1, 0, true}, {157, 0, 0, false}, {208, 1, 1, false}};
    for (const auto& c : secure) {
        sheet.devOption().FixSecurePrint = c.fixed;
        sheet.devOption().PopupUserSettingDlg = c.popup;
        WCHAR buffer[kHintTextChars] = {};
        EXPECT_EQ(Cst_GetPageHintText(page, &sheet.page, c.hintId, buffer) != 0, c.shown) << c.hintId;
        EXPECT_EQ(std::u16string(buffer), c.shown ? Message(MessageTable::Hint, 285) : u"") << c.hintId;
    }
    // The device options set below are those of the first case that showed the text. Only the
    // model's value differs, so the missing hint is due to that value and not to any other.
    g_modelRecord->FixSecurePrint = 2;
    WCHAR buffer[kHintTextChars] = {};
    sheet.devOption().FixSecurePrint = 1;
    sheet.devOption().PopupUserSettingDlg = 0;
    EXPECT_FALSE(Cst_GetPageHintText(page, &sheet.page, 157, buffer));
    // The model record is global and read by other tests, so the changed switch is put back.
    g_modelRecord->FixSecurePrint = shippedMode;

    // In C++ source the doubled backslash is one character, so the text passed holds a backslash
    // and an n. The control must get a carriage return and a line feed in their place.
    Cst_SetHintText(page, kHintTextControl, u"one\\ntwo");
    EXPECT_EQ(Text(page, kHintTextControl), u"one\r\ntwo");
}

TEST_F(CstDisplayTest, StopIconIsPaintedWhereStoredAndHiddenAsNothingDisabled)
{
    LoadRules("");
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    // The icons' template rectangles must be stored before anything is drawn or hidden. Drawing
    // moves an icon to its stored rectangle and hiding shrinks it to nothing, after which its
    // place could no longer be read from the window.
    StoreStopIconRectExp(page);
    StopIconEntry* icon = Cst_FindStopIcon(kJobOffsetIcon);
    ASSERT_NE(icon, nullptr);
    const RECT stored = icon->rect;
    // An empty stored rectangle would make the place comparisons below pass without proving
    // anything.
    ASSERT_GT(stored.right - stored.left, 0);
    HWND control = GetDlgItem(page, kJobOffsetIcon);

    // The flag is set by hand, so this test covers only the drawing and hiding and needs no rule
    // or setting that would call for the icon.
    icon->shown = 1;
    EXPECT_EQ(ReqDrawStopInfoIconExp(page, kJobOffsetIcon, nullptr), 1);
    EXPECT_EQ(Cst_IsStopIconHidden(kJobOffsetIcon), 0);
    const RECT shown = RectIn(page, kJobOffsetIcon);
    EXPECT_EQ(shown.left, stored.left);
    EXPECT_EQ(shown.bottom, stored.bottom);
    EXPECT_TRUE(IsWindowEnabled(control));

    // The balloon pair is painted over the icon's client area: its middle is no longer the
    // button face, its corner (outside the round balloon) still is.
    HDC dc = GetDC(control);
    RECT client{};
    GetClientRect(control, &client);
    const int x = client.right / 2, y = client.bottom / 2;
    // The icon's own bitmap is loaded as the reference, so the colour expected at the middle
    // follows the resource instead of being written into the test. The comparison with the button
    // face then rules out an icon that was never painted.
    HBITMAP image = LoadBitmapW(Ui_ResourceLibrary(), MAKEINTRESOURCEW(icon->imageBitmap));
    ASSERT_NE(image, nullptr);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, image);
    EXPECT_EQ(GetPixel(dc, x, y), GetPixel(memory, x, y));
    EXPECT_NE(GetPixel(dc, x, y), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
    // The previous bitmap is selected back first, because GDI does not delete a bitmap that is
    // still selected into a device context.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(image);
    ReleaseDC(control, dc);

    icon->shown = 0;
    // The same call that shows an icon also hides it when its shown flag is 0: the window shrinks
    // to nothing at the origin and is disabled, and Cst_IsStopIconHidden changes from 0 to 1.
    ReqDrawStopInfoIconExp(page, kJobOffsetIcon, nullptr);
    EXPECT_TRUE(Empty(RectIn(page, kJobOffsetIcon)));
    EXPECT_FALSE(IsWindowEnabled(control));
    EXPECT_EQ(Cst_IsStopIconHidden(kJobOffsetIcon), 1);
    EXPECT_EQ(ReqDrawStopInfoIconExp(page, 1, nullptr), 0);  // no icon of that id
}

TEST_F(CstDisplayTest, HintBulbIsDrawnThroughItsMask)
{
    LoadRules("");
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // A bitmap made to match a fresh memory device context would be monochrome, so a 32-bit one is
    // asked for explicitly. It is created without pixel data, which is why the white fill has to
    // come before the drawing.
    HBITMAP target = CreateBitmap(40, 40, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Only the device context and the item rectangle are filled in. The drawing routine has to
    // manage with these two, as all the other members are zero.
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = all;
    Cst_DrawHintIcon(&item);
    // The corners outside the 32 x 32 bulb stay white; its middle is painted.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 38, 38), RGB(255, 255, 255));
    int painted = 0;
    // The bulb of 32 pixels is centred in 40, which leaves a margin of (40 - 32) / 2 = 4, so it
    // covers 4 to 35 in both directions. CLR_INVALID is left out of the count because a failed
    // read also differs from white.
    for (int y = 4; y < 36; ++y)
        for (int x = 4; x < 36; ++x)
            painted += GetPixel(dc, x, y) != RGB(255, 255, 255) && GetPixel(dc, x, y) != CLR_INVALID;
    // The bound is loose on purpose of the check: 50 of 1024 pixels is enough to tell a drawn bulb
    // from an untouched background, whatever its exact shape.
    EXPECT_GT(painted, 50);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST_F(CstDisplayTest, ToolsAreRecordedWithTheirSettingsAndTheSharedTextStaysIntact)
{
    LoadRules("");
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    HWND tooltip = CreateToolWnd(page);
    ASSERT_NE(tooltip, nullptr);
    const std::u16string shared = Message(MessageTable::ToolTip, 1);
    // The text must contain the escape, or the two checks that depend on it, the intact table and
    // the expanded tooltip, would show nothing.
    ASSERT_NE(shared.find(u"\\n"), std::u16string::npos);

    HWND control = GetDlgItem(page, 1014);
    Cst_AddCtrlTooltip(control, tooltip, 1);
    // Neither this call nor the next may add a tool: -1 stands for no message, and the other has
    // no tooltip window. Together with the first call the count has to be exactly 1.
    Cst_AddCtrlTooltip(control, tooltip, -1);
    Cst_AddCtrlTooltip(control, nullptr, 1);
    ASSERT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(Message(MessageTable::ToolTip, 1), shared);  // the table keeps its escape

    WCHAR text[1024] = {};
    TTTOOLINFOW info;
    ASSERT_TRUE(FirstTool(tooltip, info, text, 1024));
    // 72 is the 64-bit size of the structure with its last member, lpReserved, included: 4 + 4 + 8
    // + 8 + 16 + 8 + 8 + 8 + 8 bytes.
    EXPECT_EQ(info.cbSize, 72u);
    // With this flag the tooltip watches the control's mouse messages itself, so the page need not
    // pass them on.
    EXPECT_EQ(info.uFlags & TTF_SUBCLASS, TTF_SUBCLASS);
    EXPECT_EQ(info.hwnd, control);
    std::u16string expected = shared;
    // The two characters of the escape become a blank and a line feed, also two characters, so the
    // text keeps its length. The replacement is made on a copy, which is why the table entry
    // compared above is unchanged.
    expected.replace(expected.find(u"\\n"), 2, u" \n");
    EXPECT_EQ(std::u16string(wstr::View(text)), expected);
    // A tooltip breaks its text into lines only once a maximum width is set. The delays are in
    // milliseconds: the tip appears at once and stays for 30 seconds.
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETMAXTIPWIDTH, 0, 0), 1024);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 0);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 30000);
    DestroyWindow(tooltip);
}

TEST_F(CstDisplayTest, PreviewTipNamesTheWatermarkAndPrintsAStrayConversionAsText)
{
    LoadRules("");
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    // The title itself contains a conversion. It must be inserted into message 151 as plain text;
    // if the result were used as a format again, the second %s would ask for an argument that does
    // not exist.
    wstr::Copy(sheet.oem().WmkInfo.szWmkTitle, 32, u"Draft %s");
    HWND tooltip = Cst_CreateTooltipWindow(page);
    const RECT area{1, 2, 10, 20};
    const int numbers[] = {151};
    Cst_AddPreviewTooltip(page, tooltip, &area, numbers, 1);
    WCHAR text[1024] = {};
    TTTOOLINFOW info;
    ASSERT_TRUE(FirstTool(tooltip, info, text, 1024));
    std::u16string expected = Message(MessageTable::ViewTip, 151);
    expected.replace(expected.find(u"%s"), 2, u"Draft %s");
    EXPECT_EQ(std::u16string(wstr::View(text)), expected);
    RECT picture{};
    // The area is given relative to the preview picture, so the tool's rectangle must be moved by
    // the picture's corner: left by 1 and top by 2. The check is made only when the page has a
    // preview control.
    if (Cst_GetCtrlRectInParent(page, kPreviewControl, &picture)) {
        EXPECT_EQ(info.rect.left, picture.left + 1);
        EXPECT_EQ(info.rect.top, picture.top + 2);
    }
    DestroyWindow(tooltip);
}

TEST_F(CstDisplayTest, LockedControlStaysDisabledOnlyInTheDialogsOfItsRow)
{
    LoadRules("");
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    FeatureControlRow* table = Cst_ControlTable();
    FeatureControlRow& row = table[cst_test::RowOf("JobOffset")];
    // The control id is checked first because the calls below use 1018 as a number; if the row
    // belonged to another control, they would test the wrong lock.
    ASSERT_EQ(row.controlId, 1018);
    const LONG dialog = row.dialogIds[0];
    row.locked = 1;
    EXPECT_EQ(Cst_IsControlLocked(dialog, 1018, table), 1);
    // Dialog 0 asks about the control without regard to a dialog, so the lock counts. 31999 is not
    // among the row's dialogs, and there the same control is free.
    EXPECT_EQ(Cst_IsControlLocked(0, 1018, table), 1);
    EXPECT_EQ(Cst_IsControlLocked(31999, 1018, table), 0);
    // The result tells whether the control ended up enabled, not whether the call succeeded. A
    // locked control therefore gives FALSE although enabling was asked for.
    EXPECT_FALSE(Cst_EnableUnlessLocked(page, dialog, 1018, table, TRUE));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1018)));
    EXPECT_TRUE(Cst_EnableUnlessLocked(page, 31999, 1018, table, TRUE));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1018)));
    row.locked = 0;
    EXPECT_TRUE(Cst_EnableUnlessLocked(page, dialog, 1018, table, TRUE));
    // Without a lock the caller's wish decides, in both directions, so a control is still disabled
    // when that is asked for.
    EXPECT_FALSE(Cst_EnableUnlessLocked(page, dialog, 1018, table, FALSE));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1018)));
}

// Three rules show the job-offset icon (one message twice), one shows the collate icon with a
// message the other icon has too.
constexpr const char* kIconRules = R"(
rule restriction {
  target "JobOffset"
  value "JobOffset" = "JobOffsetOFF"
  when "Collate" = "CollateOFF"
  stopicon 401
}
rule restriction {
  target "JobOffset"
  value "JobOffset" = "JobOffsetOFF"
  when "Collate" = "CollateOFF"
  stopicon 402
}
rule restriction {
  target "JobOffset"
  value "JobOffset" = "JobOffsetOFF"
  when "Collate" = "CollateOFF"
  stopicon 401
}
rule restriction {
  target "Collate"
  value "Collate" = "CollateOFF"
  when "Collate" = "CollateOFF"
  stopicon 401
}
)";

TEST_F(CstDisplayTest, IconTextsCarryTheirHeadingOnceAndEachMessageOncePerIcon)
{
    LoadRules(kIconRules);
    Sheet sheet;
    // This makes "Collate" = "CollateOFF" true, the one condition that all four rules share, so
    // they all fire in the same evaluation.
    sheet.oem().bCollate = 0;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    // The places are stored and the tooltip window made before the evaluation, which moves the
    // icons and fills their tooltips.
    StoreStopIconRectExp(page);
    CreateToolWnd(page);
    DoConstraints(0, page, nullptr, 0, -1);

    std::u16string heading = Message(MessageTable::ToolTip, 1);
    heading.replace(heading.find(u"\\n"), 2, u" \n");
    const std::u16string m401 = Message(MessageTable::ToolTip, 401), m402 = Message(MessageTable::ToolTip, 402);
    const StopIconEntry* jobOffset = Cst_FindStopIcon(2242);
    const StopIconEntry* collate = Cst_FindStopIcon(1111);
    ASSERT_TRUE(jobOffset && collate);
    EXPECT_TRUE(jobOffset->shown);
    // The rules bring 401, 402 and 401 again. The repeated message is dropped and the heading
    // stands once in front, so the text is heading, 401, line break, 402.
    EXPECT_EQ(std::u16string(jobOffset->text), heading + m401 + u"\r\n" + m402);
    // Message 401 already stands in the job-offset icon's text. It must appear here as well,
    // because repeats are dropped for each icon separately and not across the table.
    EXPECT_EQ(std::u16string(collate->text), heading + m401);

    // The icon's own tooltip window carries the text.
    ASSERT_NE(jobOffset->tooltip, nullptr);
    ASSERT_EQ(SendMessageW(jobOffset->tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
    WCHAR text[kStopIconTextChars] = {};
    TTTOOLINFOW info;
    FirstTool(jobOffset->tooltip, info, text, kStopIconTextChars);
    EXPECT_EQ(std::u16string(wstr::View(text)), std::u16string(jobOffset->text));

    // A second evaluation starts the texts afresh.
    DoConstraints(0, page, nullptr, 0, -1);
    // If the texts were not cleared at the start of an evaluation, this second run would add to
    // the first. The entry pointers taken earlier stay usable because the table's entries are
    // updated in place.
    EXPECT_EQ(std::u16string(jobOffset->text), heading + m401 + u"\r\n" + m402);
    // With collating on, none of the four conditions holds, so the icon must be hidden and its old
    // text emptied too.
    sheet.oem().bCollate = 1;
    DoConstraints(0, page, nullptr, 0, -1);
    EXPECT_FALSE(jobOffset->shown);
    EXPECT_EQ(jobOffset->text[0], 0);
}

TEST_F(CstDisplayTest, ComboItemTipGoesOnlyToTheRulesOwnOption)
{
    LoadRules(R"(
rule availability {
  target "Collate"
  value "Collate" = "CollateOFF"
  when "JobOffset" = "JobOffsetON"
  unavailable 1
  stopicon 403
}
rule availability {
  target "Collate"
  value "Collate" = "CollateON"
  when "JobOffset" = "JobOffsetON"
  unavailable 1
}
)");
    Sheet sheet;
    // Both rules depend on the job offset, so both options of the Collate combo box become
    // unavailable. Only the rule for CollateOFF names a stop icon, so only that option may get a
    // tip.
    sheet.oem().bJobOffset = 1;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    DoConstraints(0, page, nullptr, 0, -1);
    const FeatureControlRow& row = Cst_ControlTable()[cst_test::RowOf("Collate")];
    int tips = 0, marked = 0;
    // Cst_ItemAt returns null past the last item, which ends the loop.
    for (int i = 0; const BYTE* item = Cst_ItemAt(row.items, i); ++i) {
        marked += Cst_ItemMark(item) ? 1 : 0;
        const ComboItemTip* tip = Cst_FindComboItemTip(row.controlId, Cst_ItemId(item));
        if (std::string(Cst_ItemKey(item)) == "CollateOFF") {
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(std::u16string(tip->text), Message(MessageTable::ToolTip, 403));
        } else {
            EXPECT_EQ(tip, nullptr) << Cst_ItemKey(item);
        }
        tips += tip ? 1 : 0;
    }
    // The totals make sure that both options were really visited; the checks inside the loop alone
    // would also pass for a list without items.
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(tips, 1);

    // Once the condition no longer holds, the next evaluation leaves no tips.
    sheet.oem().bJobOffset = 0;
    DoConstraints(0, page, nullptr, 0, -1);
    // A null list head means that no tip at all is left, neither for this control nor for another
    // one.
    EXPECT_EQ(Cst_ComboItemTips(), nullptr);
}

TEST_F(CstDisplayTest, UncollatedCopiesOnTransparenciesSwitchInterleavingOff)
{
    LoadRules("");
    // The id is looked up by its key in the loaded model, so the test does not depend on the
    // number that the model gives to transparencies.
    const OptionValueItem* ohp = Mdl_FindItemByKey(g_modelRecord->MediaTypeTable, "OHP");
    ASSERT_NE(ohp, nullptr);
    // A model whose driver prints the transparencies (the shipped models leave it to the printer).
    const LONG shippedOhpPrint = g_modelRecord->OHPPrint;
    g_modelRecord->OHPPrint = 1;
    const struct {
        BYTE collate;
        WORD copies;
        bool transparency, shown;
    } cases[] = {{0, 2, true, true}, {1, 2, true, false}, {0, 1, true, false}, {0, 2, false, false}};
    for (const auto& c : cases) {
        Sheet sheet;
        OEMDEV& oem = sheet.oem();
        // With the automatic tray chosen, the media type is written both to nMediaType and to the
        // automatic tray's own paper information, so that the two agree in each case.
        oem.nDefaultSource = kAutoTrayId;
        const SHORT media = c.transparency ? static_cast<SHORT>(ohp->id) : 0;
        oem.nMediaType = media;
        oem.PTInfoAuto.nPaperType2 = media;
        oem.bCollate = c.collate;
        oem.nCopies = c.copies;
        // Interleaving is switched on before each evaluation, so a value of 0 afterwards can only
        // come from the evaluation. It needs uncollated output, more than one copy and
        // transparencies together; each of the other cases lacks one of them.
        oem.bOHP = 1;
        HWND page = Page(203, sheet);
        ASSERT_NE(page, nullptr);
        DoConstraints(0, page, nullptr, 0, -1);
        const StopIconEntry* icon = Cst_FindStopIcon(1154);
        EXPECT_EQ(icon->shown != 0, c.shown) << int(c.collate) << " " << c.copies;
        EXPECT_EQ(oem.bOHP, c.shown ? 0 : 1);
        // The cover page's interleaving check box is enabled only while interleaving can stand.
        LONG enabled = -1;
        // The work area is a plain byte buffer, so the flag is copied out by its offset instead of
        // being read through a cast pointer.
        std::memcpy(&enabled, sheet.workArea() + sheet_context::kWorkAreaOhpInterleaveEnabled, sizeof enabled);
        EXPECT_EQ(enabled, c.shown ? 0 : 1);
        EXPECT_EQ(std::u16string(icon->text), c.shown ? Message(MessageTable::ToolTip, 132) : u"");
    }
    g_modelRecord->OHPPrint = shippedOhpPrint;
}

// Replaces "ToolChipStr" entry `number` in the loaded table (a crafted data text).
void SetToolText(int number, const std::u16string& text)
{
    auto* slots = static_cast<WCHAR*>(GlobalLock(Ui_MessageTableHandle(MessageTable::ToolTip)));
    // A fatal assertion can only be used in a function that returns void, and it leaves this
    // helper but not the test that called it.
    ASSERT_NE(slots, nullptr);
    // The table is one block of equally long entries, so entry n begins n times kMessageChars
    // characters in. The copy is limited to one entry so that a long text cannot run into the
    // next.
    wstr::Copy(slots + static_cast<size_t>(number) * kMessageChars, kMessageChars, text);
    GlobalUnlock(Ui_MessageTableHandle(MessageTable::ToolTip));
}

TEST_F(CstDisplayTest, WatermarkIconNamesTheQualityResolutionOnlyWhenBothAreKnown)
{
    LoadRules("");
    Sheet sheet;
    HWND page = Page(204, sheet);
    ASSERT_NE(page, nullptr);
    // Both values must be above zero for the icon to show: 0 and -1 count as unknown, whichever of
    // the two it is. An empty message hides the icon as well, even when 600 x 600 is known.
    const struct {
        LONG h, v;
        std::u16string format, shown;  // shown: the icon's text, empty when hidden
    } cases[] = {
        {600, 1200, u"The watermark is printed at %d x %d dpi.", u"The watermark is printed at 600 x 1200 dpi."},
        {0, 600, u"%d x %d", u""},
        {600, -1, u"%d x %d", u""},
        {600, 600, u"", u""},
        // A stray conversion in the data prints as it stands and reads no argument.
        {300, 300, u"%d x %d with %s", u"300 x 300 with %s"},
    };
    for (const auto& c : cases) {
        g_modelRecord->QualityResolutionH = c.h;
        g_modelRecord->QualityResolutionV = c.v;
        // The resolution and the message are set after the page was made, so the evaluation has to
        // read them afresh each time.
        SetToolText(164, c.format);
        DoConstraints(0, page, nullptr, 0, -1);
        const StopIconEntry* icon = Cst_FindStopIcon(2216);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->shown != 0, !c.shown.empty()) << c.h << " " << c.v;
        EXPECT_EQ(std::u16string(icon->text), c.shown) << c.h << " " << c.v;
    }
}

// The hints that read what the printer reported and the sheet's custom-paper count.
TEST_F(CstDisplayTest, DeviceAndCustomPaperHintsFollowTheWorkArea)
{
    LoadRules("");
    Sheet sheet;
    HWND dialog = Page(210, sheet);  // holds the paper-name field 1553
    ASSERT_NE(dialog, nullptr);
    // Hint 2287 gives 261 when all three reported counts are 0 and 262 as soon as one is not. Hint
    // 210 needs custom papers and an empty name field. Hint 2225 shows up to 8 custom papers and
    // is gone at 9.
    const struct {
        short hintId;
        LONG optionsRead;
        LONG reported[3];
        SHORT customPapers;
        const char16_t* paperName;
        int entry;  // 0: no text
    } cases[] = {
        {204, 0, {}, 0, u"", 150},         {204, 1, {}, 0, u"", 0},           {2287, 0, {0, 0, 0}, 0, u"", 261},
        {2287, 0, {0, 0, 2}, 0, u"", 262}, {2287, 0, {3, 0, 0}, 0, u"", 262}, {210, 0, {}, 2, u"", 291},
        {210, 0, {}, 2, u"Mine", 0},       {210, 0, {}, 0, u"", 0},           {2225, 0, {}, 8, u"", 290},
        {2225, 0, {}, 9, u"", 0},
    };
    for (const auto& c : cases) {
        BYTE* area = sheet.workArea();
        cst_work_area::Write(area, cst_work_area::kDeviceOptionsRead, c.optionsRead);
        // The three counts are LONG values that follow each other, hence the step of 4 bytes. The
        // custom-paper count below is a SHORT and is copied with its own size.
        for (int i = 0; i < 3; ++i)
            cst_work_area::Write(area, cst_work_area::kDevicePaperCounts + 4 * i, c.reported[i]);
        std::memcpy(area + cst_work_area::kCustomPaperCount, &c.customPapers, sizeof c.customPapers);
        SetDlgItemTextW(dialog, 1553, c.paperName);
        WCHAR buffer[kHintTextChars] = {};
        const BOOL found = Cst_GetPageHintText(dialog, &sheet.page, c.hintId, buffer);
        EXPECT_EQ(found != 0, c.entry != 0) << c.hintId;
        EXPECT_EQ(std::u16string(buffer), c.entry ? Message(MessageTable::Hint, c.entry) : u"") << c.hintId;
    }
}

// The file-name hints of the colour-profile (template 126) and overlay-form (template 127)
// management dialogs: an empty name, a name that must be 8.3, and a name and location that
// another entry, registered or available, already has.
TEST_F(CstDisplayTest, FileEntryHintsCatchEmptyLongAndDuplicateNames)
{
    LoadRules("");
    struct Dialog {
        // The two dialogs differ only in these ids, the model switch for file names and the
        // function that tests for duplicates, so the same cases run on both.
        int templateId, hintId, nameEdit, registered, available;
        bool profile;
        BOOL (*unique)(HWND);
    };
    const Dialog dialogs[] = {
        {126, 2286, 1543, 1538, 1533, true, Ui_IsProfileEntryUnique},
        {127, 2517, 1572, 1568, 1563, false, Ui_IsFormEntryUnique},
    };
    using Rows = std::vector<std::pair<const char16_t*, const char16_t*>>;  // file name, location
    // The name comes from the edit field and the location from the selected registered row. Both
    // are compared without regard to case, and the selected row is not compared with itself. So
    // "logo.zlf" clashes with "LOGO.ZLF" on "host", but not with the same name on "Device".
    const struct {
        const char16_t* name;
        LONG naming;
        Rows registered;
        int selected;  // row of the registered list, -1 none
        Rows available;
        int entry;  // 0: no text
    } cases[] = {
        {u"", 1, {{u"", u"Host"}}, 0, {}, 202},
        {u"LONGNAME1.ZLF", 2, {{u"", u"Host"}}, 0, {}, 203},
        {u"LONGNAME1.ZLF", 1, {{u"", u"Host"}}, 0, {}, 0},
        {u"LOGO.ZLF", 2, {{u"LOGO.ZLF", u"Host"}}, 0, {}, 0},  // the entry's own row
        {u"logo.zlf", 1, {{u"LOGO.ZLF", u"host"}, {u"x", u"Host"}}, 1, {}, 204},
        {u"logo.zlf", 1, {{u"LOGO.ZLF", u"Device"}, {u"x", u"Host"}}, 1, {}, 0},
        {u"Logo.zlf", 1, {{u"x", u"Host"}}, 0, {{u"A.ZLF", u"Host"}, {u"LOGO.ZLF", u"HOST"}}, 204},
        {u"Logo.zlf", 1, {{u"LOGO.ZLF", u"Host"}, {u"x", u"Host"}}, -1, {{u"LOGO.ZLF", u"Host"}}, 0},
    };
    const LONG overlayNaming = g_modelRecord->PrinterOverlay_FileName;
    const LONG profileNaming = g_modelRecord->ColorProfile_FileName;
    for (const Dialog& d : dialogs) {
        for (const auto& c : cases) {
            Sheet sheet;
            HWND dialog = Page(d.templateId, sheet);
            ASSERT_NE(dialog, nullptr) << d.templateId;
            // Fills one list view. Column 0 takes the file name and column 2 the location; column
            // 1 stays empty because the checks do not read it.
            auto fill = [&](int id, const Rows& rows, int selected) {
                HWND list = GetDlgItem(dialog, id);
                ASSERT_NE(list, nullptr) << id;
                for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
                    // LVITEMW takes a pointer to writable text, so the literals are copied into
                    // strings that live until both messages are sent.
                    std::u16string file = rows[r].first, location = rows[r].second;
                    LVITEMW item{};
                    item.mask = LVIF_TEXT | LVIF_STATE;
                    item.iItem = r;
                    item.pszText = file.data();
                    item.state = item.stateMask = r == selected ? LVIS_SELECTED : 0;
                    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
                    item.iSubItem = 2;
                    item.pszText = location.data();
                    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
                }
            };
            fill(d.registered, c.registered, c.selected);
            fill(d.available, c.available, -1);
            SetDlgItemTextW(dialog, d.nameEdit, c.name);
            // The naming value 2 asks for an 8.3 name and 1 does not. "LONGNAME1" has nine
            // characters before the dot, so the same name gives message 203 with 2 and no text
            // with 1.
            if (d.profile) g_modelRecord->ColorProfile_FileName = c.naming;
            else g_modelRecord->PrinterOverlay_FileName = c.naming;
            WCHAR buffer[kHintTextChars] = {};
            const BOOL found = Cst_GetPageHintText(dialog, &sheet.page, static_cast<short>(d.hintId), buffer);
            const std::string where = std::to_string(d.templateId) + " " + wstr::ToUtf8(c.name);
            // The overlay-form manager with no registered form selected has no entry to speak of:
            // its hint asks for a form to be selected.
            const int entry = !d.profile && c.selected < 0 ? 201 : c.entry;
            EXPECT_EQ(found != 0, entry != 0) << where;
            EXPECT_EQ(std::u16string(buffer), entry ? Message(MessageTable::Hint, entry) : u"") << where;
            if (c.name[0]) {
                // This compares with c.entry and not with the adjusted `entry`: message 201
                // concerns the selection, while the function only reports duplicates. With no
                // registered row selected it finds none, even though the name stands in both
                // lists. An empty name is left out.
                EXPECT_EQ(d.unique(dialog) == 0, c.entry == 204) << where;
            }
            DestroyWindow(dialog);
            // The window was destroyed here, so its entry is taken off the fixture's list and no
            // dead handle stays in it.
            pages_.pop_back();
        }
    }
    g_modelRecord->PrinterOverlay_FileName = overlayNaming;
    g_modelRecord->ColorProfile_FileName = profileNaming;
}

}  // namespace

namespace {

// "ToolChipStr" heading `number` as an icon's text carries it: without its own closing line break.
std::u16string Heading(int number)
{
    std::u16string heading = Message(MessageTable::ToolTip, number);
    // The closing break takes two characters in the table. For a shorter text the size is set to
    // 0, since subtracting 2 from an unsigned size would wrap around to a huge value.
    heading.resize(heading.size() >= 2 ? heading.size() - 2 : 0);
    return heading;
}

}  // namespace

// Built-in icons on the pages that carry them, on a local printer of a current system: each
// shows with its message where the settings, the model's switches and the sheet call for it, and
// stays hidden where one of them does not.
TEST_F(CstDisplayTest, BuiltInIconsReadTheirSettingsAndTheModel)
{
    LoadRules("");
    // The cases change many different switches, so the whole record is saved as bytes and copied
    // back after each case instead of restoring single fields. This needs ModelRecord to stay a
    // type that can be copied with memcpy.
    std::vector<BYTE> shippedModel(sizeof(ModelRecord));
    std::memcpy(shippedModel.data(), g_modelRecord, sizeof(ModelRecord));
    const auto m = [](int number) { return Message(MessageTable::ToolTip, number); };
    // One icon on one page. `set` runs after the page exists and before the evaluation, so it can
    // also fill the page's controls.
    struct Case {
        const char* what;
        int page;
        WORD icon;
        std::function<void(ModelRecord&, Sheet&, HWND)> set;
        std::u16string text;  // empty: the icon stays hidden
    };
    const Case cases[] = {
        {"tray chosen on a model that sets the tray's paper", 200, 1108,
         [](ModelRecord& model, Sheet& sheet, HWND) {
             model.PaperSourceTraySetting = 1, sheet.oem().nDefaultSource = 1;
         },
         m(42)},
        {"automatic tray", 200, 1108,
         [](ModelRecord& model, Sheet& sheet, HWND) {
             // Only the tray differs from the case before, which shows that the model's switch
             // alone does not bring up the icon.
             model.PaperSourceTraySetting = 1, sheet.oem().nDefaultSource = kAutoTrayId;
         },
         u""},
        {"no registered paper enabled", 200, 3070, [](ModelRecord& model, Sheet&, HWND) { model.EntryPaperName = 1; },
         m(669)},
        {"a registered paper enabled", 203, 3071,
         [](ModelRecord& model, Sheet& sheet, HWND) {
             // This sets bit 7 of byte 31, which is bit 31 * 8 + 7 = 255. A single paper that far
             // into the table is enough to hide the icon, so the search may not stop early.
             model.EntryPaperName = 1, sheet.oem().abEntryPaperEnable[31] = 0x80;
         },
         u""},
        {"back cover of a booklet", 203, 1153,
         [](ModelRecord& model, Sheet& sheet, HWND) {
             model.BCoverPrint = 1;
             sheet.oem().nDuplex = 3, sheet.oem().bFrontCover = 1, sheet.oem().bBackCover = 1;
         },
         m(131)},
        {"back cover without front cover", 203, 1153,
         [](ModelRecord& model, Sheet& sheet, HWND) {
             // Everything but the front cover is as in the case before, so the front cover is what
             // decides here.
             model.BCoverPrint = 1;
             sheet.oem().nDuplex = 3, sheet.oem().bFrontCover = 0, sheet.oem().bBackCover = 1;
         },
         u""},
        {"binding edge of a driver booklet", 201, 2223,
         [](ModelRecord& model, Sheet& sheet, HWND) { model.BookletPrint = 1, sheet.oem().nDuplex = 4; }, m(73)},
        {"binding margin of a driver booklet", 201, 2224,
         [](ModelRecord& model, Sheet& sheet, HWND) { model.BookletPrint = 1, sheet.oem().nDuplex = 3; }, m(74)},
        {"binding margin of a printer booklet", 201, 2224,
         [](ModelRecord& model, Sheet& sheet, HWND) { model.BookletPrint = 0, sheet.oem().nDuplex = 3; }, u""},
        {"device never reached", 207, 2222, [](ModelRecord&, Sheet& sheet, HWND) { sheet.devOption().Veltrisco = 0; },
         m(282)},
        {"device address known", 207, 2222,
         [](ModelRecord&, Sheet& sheet, HWND) {
             sheet.devOption().Veltrisco = 0;
             // Nine bytes are copied, the eight characters and the terminator. The device option
             // is 0 as in the case before, so the known address alone keeps the icon hidden.
             std::memcpy(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, "10.0.0.9", 9);
         },
         u""},
        // On a local printer the authentication and user-setting switches are made here and take
        // effect: no icon calls them unavailable.
        {"user-setting pop-up on a local printer", 208, 2535, [](ModelRecord&, Sheet&, HWND) {}, u""},
        {"overlay without forms", 204, 1219, [](ModelRecord& model, Sheet&, HWND) { model.Overlay_DlgType = 1; },
         m(158)},
        {"user-paper list full", 210, 1548,
         [](ModelRecord& model, Sheet&, HWND page) {
             model.SetCustomPaper_Device = 0;
             // Nine rows fill the list when the model does not keep custom papers in the device.
             // The next case also adds nine rows, but with the model's switch at 1, and expects no
             // icon.
             for (int i = 0; i < 9; ++i)
                 SendDlgItemMessageW(page, 1547, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Paper"));
         },
         m(292)},
        {"device papers do not fill the user-paper list", 210, 1548,
         [](ModelRecord& model, Sheet&, HWND page) {
             model.SetCustomPaper_Device = 1;
             // Each row holds its paper's record, as the dialog's rows do.
             static CustomPaperEntry papers[9] = {};
             for (int i = 0; i < 9; ++i) {
                 papers[i].paperCode = static_cast<SHORT>(i == 0 ? 530 : 256);
                 // The index is taken from the reply, because a sorted list box may insert the row
                 // elsewhere than at the end.
                 const LRESULT at =
                     SendDlgItemMessageW(page, 1547, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Paper"));
                 SendDlgItemMessageW(page, 1547, LB_SETITEMDATA, static_cast<WPARAM>(at),
                                     reinterpret_cast<LPARAM>(&papers[i]));
             }
         },
         u""},
        {"colour matching other than the printer's", 105, 1119,
         [](ModelRecord&, Sheet& sheet, HWND) { sheet.oem().nColorMatch = 2; }, m(252)},
        {"colour matching of the printer", 105, 1119,
         [](ModelRecord&, Sheet& sheet, HWND) { sheet.oem().nColorMatch = 8; }, u""},
        {"image shift on one side", 136, 1425, [](ModelRecord&, Sheet& sheet, HWND) { sheet.oem().nDuplex = 1; },
         m(101)},
        {"automatic back-side image shift", 136, 1425,
         [](ModelRecord&, Sheet& sheet, HWND) { sheet.oem().nDuplex = 2, sheet.oem().bImgShiftBackAuto = 1; }, m(100)},
        {"binding shift on one side", 117, 1399, [](ModelRecord&, Sheet& sheet, HWND) { sheet.oem().nDuplex = 1; },
         m(91)},
        {"overlay for presentations", 206, 2262, [](ModelRecord&, Sheet&, HWND) {}, m(303)},
        {"other page", 206, 2264, [](ModelRecord&, Sheet&, HWND) {}, m(302)},
        {"e-mail notice", 206, 2501, [](ModelRecord& model, Sheet&, HWND) { model.EmailNotify = 1; }, m(301)},
        {"image compression in colour", 205, 2544,
         [](ModelRecord& model, Sheet& sheet, HWND) { model.ImageCompression = 1, sheet.oem().nColorMode = 1; },
         Heading(2) + u"\r\n" + m(254)},
        {"chapter page number not locked", 2551, 2563, [](ModelRecord&, Sheet&, HWND) {}, m(171)},
        {"user-setting pop-up of the printer", 131, 2587,
         [](ModelRecord& model, Sheet& sheet, HWND) {
             // The model has to offer the pop-up and the device option has to turn it on; both are
             // set here to bring up the icon.
             model.PopupUserSettingDlg = 1, sheet.devOption().PopupUserSettingDlg = 1;
         },
         m(55)},
        {"perfect-binding cover from a tray", 2309, 3073,
         [](ModelRecord& model, Sheet& sheet, HWND) { model.EntryPaperName = 1, sheet.oem().nCoverTray = 9; },
         Heading(1) + u"\r\n" + m(668)},
        {"host overlay printing without forms", 204, 3105,
         [](ModelRecord& model, Sheet& sheet, HWND) {
             model.Overlay_DlgType = 2;
             sheet.oem().nOverlay_Switch_op = 2, sheet.oem().nColorMode = 2;
         },
         m(323)},
        {"verifying the user on a local printer", 208, 2534,
         [](ModelRecord& model, Sheet&, HWND) { model.VerifyAuthentic = 1; }, u""},
        {"user-setting pop-up with EMF spooling on a local printer", 208, 2586,
         [](ModelRecord& model, Sheet&, HWND) { model.EMFSpool = 1; }, u""},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        HWND page = Page(c.page, sheet);
        ASSERT_NE(page, nullptr) << c.what;
        // A missing control would let a case that expects a hidden icon pass without testing
        // anything.
        ASSERT_NE(GetDlgItem(page, c.icon), nullptr) << c.what;
        c.set(*g_modelRecord, sheet, page);
        DoConstraints(0, page, nullptr, 0, -1);
        const StopIconEntry* icon = Cst_FindStopIcon(c.icon);
        ASSERT_NE(icon, nullptr) << c.what;
        EXPECT_EQ(icon->shown != 0, !c.text.empty()) << c.what;
        EXPECT_EQ(std::u16string(icon->text), c.text) << c.what;
        // The shipped values go back before the next page is made, so no case depends on the ones
        // before it.
        std::memcpy(g_modelRecord, shippedModel.data(), sizeof(ModelRecord));
    }
}

// The evaluation itself moves a stop icon to its place and enables it when its condition holds,
// and hides it again when it no longer does: no WM_DRAWITEM from the page is needed.
TEST_F(CstDisplayTest, TheEvaluationShowsAndHidesTheIconsItself)
{
    LoadRules("");
    const LONG shipped = g_modelRecord->PaperSourceTraySetting;
    g_modelRecord->PaperSourceTraySetting = 1;
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    StoreStopIconRectExp(page);
    // A copy is taken, since the rectangle is needed for comparison after the evaluations have
    // worked on the entry.
    const RECT stored = Cst_FindStopIcon(1108)->rect;
    ASSERT_GT(stored.right - stored.left, 0);
    HWND control = GetDlgItem(page, 1108);
    // The order matters: the icon is shown, hidden and shown again. The last step proves that its
    // place survives the hiding, during which the window has no size at all.
    for (SHORT tray : {SHORT{1}, kAutoTrayId, SHORT{1}}) {
        sheet.oem().nDefaultSource = tray;
        DoConstraints(0, page, nullptr, 0, -1);
        const bool shown = tray != kAutoTrayId;
        const RECT now = RectIn(page, 1108);
        if (shown) {
            EXPECT_EQ(now.left, stored.left) << tray;
            EXPECT_EQ(now.bottom, stored.bottom) << tray;
        } else {
            EXPECT_TRUE(Empty(now)) << tray;
        }
        EXPECT_EQ(IsWindowEnabled(control) != 0, shown) << tray;
    }
    g_modelRecord->PaperSourceTraySetting = shipped;
}

namespace {

using cst_test::CstTest;
using cst_test::Sheet;

// A row of the Easy Set Edit dialog's list as the dialog keeps it: the item's own record leads.
struct SetRow {
    // The list's item data points to the row, and the record is reached through this first member.
    // It must stay first if members are added.
    EasySetRecord* record;
};

struct SetKind {
    bool isPrivate;
    bool isDefault;
};

std::u16string Tip(int number)
{
    WCHAR text[kMessageChars];
    Ui_GetMessageText(MessageTable::ToolTip, number, text, kMessageChars);
    return std::u16string(wstr::View(text));
}

// Joins hint messages in the given order with line breaks between them, as the dialog's hint does.
// An empty list gives an empty string.
std::u16string HintLines(std::initializer_list<int> numbers)
{
    std::u16string text;
    for (int number : numbers) {
        WCHAR line[kMessageChars];
        Ui_GetMessageText(MessageTable::Hint, number, line, kMessageChars);
        if (!text.empty()) text += u"\r\n";
        text += wstr::View(line);
    }
    return text;
}

// A sheet of the installed printer (its user may administer it) or of one the user may only
// print to.
class CstStoreIconsTest : public CstTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first, since the rules and the second printer are added to
        // what it prepares.
        CstTest::SetUp();
        LoadRules("");
        platform::PrinterInstall limited;
        limited.name = kLimited;
        limited.port = u"IP_192.0.2.12";
        limited.driverName = spool_test::kDriver;
        // The printer grants nothing beyond printing, which is what makes its user one without the
        // right to administer it.
        limited.allowedAccess = PRINTER_ACCESS_USE;
        DWORD error = 0;
        ASSERT_TRUE(platform::InstallPrinter(limited, &error)) << error;
    }
    void OnPrinter(Sheet& sheet, bool administer)
    {
        // Both printers are opened with the plain right to print. The difference must therefore
        // come from what the printer allows its user and not from the access the handle was opened
        // with.
        HANDLE printer = Open(PRINTER_ACCESS_USE, administer ? spool_test::kPrinter : kLimited);
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
    }
    static constexpr const char16_t* kLimited = u"Print Only Printer";
};

}  // namespace

// The Easy Set Edit dialog: the sharing and import icons and the dialog's hint read the selected
// set, the sets of the dialog's list and the user's right to administer the printer.
TEST_F(CstStoreIconsTest, EasySetEditIconsAndHintFollowTheSelectedSet)
{
    // Shared sets come first and the user's own after them, so with many(30, 1) row 30 is the one
    // own set, and with many(2, 20) row 1 is a shared one.
    auto many = [](int shared, int own) {
        std::vector<SetKind> kinds(shared, SetKind{false, false});
        kinds.insert(kinds.end(), own, SetKind{true, false});
        return kinds;
    };
    struct Case {
        const char* what;
        bool administer;
        std::vector<SetKind> sets;
        int selected;  // -1: none
        const char16_t* name;
        int sharing;  // 1927: -1 hidden, 0 shown without text, else its message
        int import;   // 1929: the same
        std::u16string hint;
    };
    std::vector<SetKind> withDefault = many(1, 20);
    withDefault[0].isDefault = true;
    // The shared store is full at 30 sets and the private one at 20. The store that matters is the
    // one the selected set would move to: message 22 for an own set, 21 for a shared one. Without
    // the right to administer, an own set gives 20 and the import icon stays hidden.
    const Case cases[] = {
        {"own set, shared store full", true, many(30, 1), 30, u"Mine", 22, -1, u""},
        {"shared set, private store full", true, many(2, 20), 1, u"", 21, 4, HintLines({35})},
        {"the default set", true, withDefault, 0, u"Default", 0, 4, HintLines({33})},
        {"own set without the right", false, many(0, 1), 0, u"Mine", 20, -1, u""},
        {"shared set without the right", false, many(1, 0), 0, u"", 0, -1, HintLines({34, 35})},
        {"nothing selected", true, many(30, 20), -1, u"", -1, -1, u""},
    };
    for (const Case& c : cases) {
        Sheet sheet;
        OnPrinter(sheet, c.administer);
        HWND dialog = Page(168, sheet);
        ASSERT_NE(dialog, nullptr) << c.what;
        // Both vectors get their full size at once. The rows point into `records` and the list box
        // points into `rows`, so growing either later would leave those pointers dangling.
        std::vector<EasySetRecord> records(c.sets.size());
        std::vector<SetRow> rows(c.sets.size());
        for (size_t i = 0; i < c.sets.size(); ++i) {
            records[i] = EasySetRecord{};
            records[i].isPrivate = c.sets[i].isPrivate;
            records[i].isDefault = c.sets[i].isDefault;
            rows[i].record = &records[i];
            const LRESULT at = SendDlgItemMessageW(dialog, 1907, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Set"));
            SendDlgItemMessageW(dialog, 1907, LB_SETITEMDATA, static_cast<WPARAM>(at),
                                reinterpret_cast<LPARAM>(&rows[i]));
        }
        // With -1 the message clears the selection, which is what the last case needs.
        SendDlgItemMessageW(dialog, 1907, LB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        SetDlgItemTextW(dialog, 1901, c.name);
        DoConstraints(0, dialog, nullptr, 1907, -1);
        for (const auto& [id, expected] : {std::pair{1927, c.sharing}, std::pair{1929, c.import}}) {
            const StopIconEntry* icon = Cst_FindStopIcon(static_cast<WORD>(id));
            ASSERT_NE(icon, nullptr);
            // The flag and the text are checked separately because an icon can be shown without a
            // text: 0 expects it visible and empty, -1 expects it hidden.
            EXPECT_EQ(icon->shown != 0, expected >= 0) << c.what << " " << id;
            EXPECT_EQ(std::u16string(icon->text), expected > 0 ? Tip(expected) : u"") << c.what << " " << id;
        }
        WCHAR hint[kHintTextChars] = {};
        const BOOL found = Cst_GetPageHintText(dialog, &sheet.page, 168, hint);
        EXPECT_EQ(std::u16string(hint), c.hint) << c.what;
        EXPECT_EQ(found != 0, !c.hint.empty()) << c.what;
        // The dialog goes while the rows and records its list points to still exist; they are
        // released at the end of this pass.
        DestroyWindow(dialog);
        pages_.pop_back();
    }
}

// The Save dialog's sharing icon reads the sheet's own list of sets.
TEST_F(CstStoreIconsTest, SaveDialogSharingIconReadsTheSheetsSets)
{
    // In this dialog the icon is shown in all cases and only its text changes. 30 shared or 20 own
    // sets count as full, 29 and 19 still leave room. When both stores are full, the message about
    // the shared one, 22, wins.
    const struct {
        const char* what;
        bool administer;
        int shared, own;
        int message;  // 0: shown without text
    } cases[] = {
        {"shared store full", true, 30, 20, 22},
        {"private store full", true, 29, 20, 21},
        {"room in both", true, 29, 19, 0},
        {"without the right", false, 0, 0, 20},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        OnPrinter(sheet, c.administer);
        // The vector is sized before the records are linked, because each link is the address of
        // an element and must not move.
        std::vector<EasySetRecord> records(static_cast<size_t>(c.shared + c.own));
        EasySetList list{};
        for (size_t i = 0; i < records.size(); ++i) {
            records[i] = EasySetRecord{};
            records[i].isPrivate = static_cast<int>(i) >= c.shared;
            records[i].prev = list.last;
            if (list.last) list.last->next = &records[i];
            else list.first = &records[i];
            list.last = &records[i];
        }
        EasySetList* pointer = &list;
        // The work area holds the address of the list and not the list itself, so what is copied
        // is the pointer. It is in place before the dialog is made.
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaEasySetList, &pointer, sizeof pointer);
        HWND dialog = Page(167, sheet);
        ASSERT_NE(dialog, nullptr) << c.what;
        DoConstraints(0, dialog, nullptr, 0, -1);
        const StopIconEntry* icon = Cst_FindStopIcon(1995);
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->shown, 0) << c.what;
        EXPECT_EQ(std::u16string(icon->text), c.message ? Tip(c.message) : u"") << c.what;
        DestroyWindow(dialog);
        pages_.pop_back();
        // The list and its records end with this pass, while the sheet, declared before them, is
        // destroyed after them. The pointer is cleared so that the sheet does not keep an address
        // that is no longer valid.
        pointer = nullptr;
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaEasySetList, &pointer, sizeof pointer);
    }
}
