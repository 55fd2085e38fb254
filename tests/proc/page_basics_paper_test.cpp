// The paper group of the Basics page on the sheet's paper lists: the custom size as the last item
// whatever its place in the list, a stored paper no item carries, and the output paper's geometry
// from a list paper (two side by side for 358).
#include <cstring>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "model.h"
#include "docpages/page_basics.h"
#include "papers/paper_lists.h"
#include "sheet_context.h"
#include "win/prsht.h"

namespace {

using cst_test::Sheet;

class BasicsPaperTest : public page_test::PageTest {
protected:
    HWND Open(Sheet& sheet) { return OpenPage(200, Prc_DocPaper1Proc, sheet); }
};

// Ids of the paper group.
constexpr WORD kPaperSize = 1000;

LONG ItemId(HWND page, int combo, LRESULT index)
{
    const LRESULT data = SendDlgItemMessageW(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == CB_ERR || data == 0 ? -1 : reinterpret_cast<const OptionListItem*>(data)->id;
}

TEST_F(BasicsPaperTest, TheCustomSizeIsTheLastItemAndAnUnknownPaperFallsBackToTheDefault)
{
    LoadRules("");
    Sheet sheet;
    const OEMDEV defaults = *Mdl_GetDefaultOEMDev(&sheet.page);
    sheet.oem().nPaperSize = 0x0FFF;  // no paper of the model, the user or the server
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(sheet.oem().nPaperSize, defaults.nPaperSize);
    const LRESULT selected = SendDlgItemMessageW(page, kPaperSize, CB_GETCURSEL, 0, 0);
    EXPECT_EQ(ItemId(page, kPaperSize, selected), defaults.nPaperSize);

    int count = 0;
    const PaperListEntry* built = Prn_SheetPaperList(Mdl_GetPageWorkArea(&sheet.page), &count);
    ASSERT_NE(built, nullptr);
    // The sheet's list with a print-server form after the model's papers (the custom size of the
    // models is their last paper), shown again.
    std::vector<PaperListEntry> list(built, built + count);
    PaperListEntry form{};
    form.item.size = sizeof(OptionListItem);
    std::strcpy(form.item.key, "OutServerPaper");
    form.item.id = 0x1001;
    form.paperCode = 0x1001;
    form.width = 2100;
    form.length = 2970;
    list.push_back(form);
    list.push_back(PaperListEntry{});
    BYTE* area = Mdl_GetPageWorkArea(&sheet.page);
    PaperListEntry* saved = nullptr;
    std::memcpy(&saved, area + sheet_context::kWorkAreaPaperList, sizeof saved);
    PaperListEntry* pointer = list.data();
    const LONG longer = count + 1;
    std::memcpy(area + sheet_context::kWorkAreaPaperList, &pointer, sizeof pointer);
    std::memcpy(area + sheet_context::kWorkAreaPaperListCount, &longer, sizeof longer);
    PSHNOTIFY notify{};
    notify.hdr.code = PSN_SETACTIVE;
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    int custom = -1;
    for (int i = 0; i < longer; ++i)
        if (list[i].item.id == 256) custom = i;
    ASSERT_GE(custom, 0) << "the models have a custom size";
    ASSERT_LT(custom, longer - 1);
    EXPECT_EQ(ItemId(page, kPaperSize, SendDlgItemMessageW(page, kPaperSize, CB_GETCOUNT, 0, 0) - 2), 0x1001);
    for (int combo : {kPaperSize}) {
        const LRESULT items = SendDlgItemMessageW(page, combo, CB_GETCOUNT, 0, 0);
        ASSERT_GT(items, 1);
        EXPECT_EQ(ItemId(page, combo, items - 1), 256) << "combo " << combo;
        for (LRESULT i = 0; i + 1 < items; ++i) EXPECT_NE(ItemId(page, combo, i), 256) << "combo " << combo;
    }
    // The document size's last item is the model's own record of the custom size, at its place.
    const auto* last = reinterpret_cast<const PaperSizeItem*>(
        SendDlgItemMessageW(page, kPaperSize, CB_GETITEMDATA,
                            static_cast<WPARAM>(SendDlgItemMessageW(page, kPaperSize, CB_GETCOUNT, 0, 0) - 1), 0));
    EXPECT_EQ(last, &g_modelRecord->PaperSizeTable[custom]);
    // The sheet's own list back before the page frees it.
    std::memcpy(area + sheet_context::kWorkAreaPaperList, &saved, sizeof saved);
    std::memcpy(area + sheet_context::kWorkAreaPaperListCount, &count, sizeof count);
    Close();
}

TEST_F(BasicsPaperTest, OutputPaperGeometryFollowsTheListPaperAndPutsTwoSideBySideFor358)
{
    LoadRules("");
    Sheet sheet;
    // A print-server form of 210 x 297 mm in both lists.
    std::vector<PaperListEntry> papers(2), outputs(2);
    for (auto* list : {&papers, &outputs}) {
        PaperListEntry& form = (*list)[0];
        form.item.size = sizeof(OptionListItem);
        std::strcpy(form.item.key, "OutServerPaper");
        form.item.id = 0x1001;
        form.paperCode = 0x1001;
        form.width = 2100;
        form.length = 2970;
    }
    BYTE* area = Mdl_GetPageWorkArea(&sheet.page);
    PaperListEntry* paperPointer = papers.data();
    PaperListEntry* outputPointer = outputs.data();
    const LONG one = 1;
    std::memcpy(area + sheet_context::kWorkAreaPaperList, &paperPointer, sizeof paperPointer);
    std::memcpy(area + sheet_context::kWorkAreaPaperListCount, &one, sizeof one);
    std::memcpy(area + sheet_context::kWorkAreaOutPaperList, &outputPointer, sizeof outputPointer);
    std::memcpy(area + sheet_context::kWorkAreaOutPaperListCount, &one, sizeof one);
    struct Case {
        SHORT output;
        SHORT width, length;
    } cases[] = {
        {0x1001, 2100, 2970},
        {358, 2970, 4200},     // (length, 2 x width)
        {0x1002, 1234, 4321},  // a form no list has: left as it was
    };
    for (const Case& c : cases) {
        sheet.oem().nPaperSize = 0x1001;
        sheet.oem().sizServerPaper = {2100, 2970};
        sheet.oem().nOutPaperSize = c.output;
        sheet.oem().sizOutPaper = {1234, 4321};
        basics::UpdatePaperGeometry(&sheet.page);
        EXPECT_EQ(sheet.oem().sizOutPaper.cx, c.width) << c.output;
        EXPECT_EQ(sheet.oem().sizOutPaper.cy, c.length) << c.output;
        EXPECT_EQ(sheet.block->devmode.dmPaperWidth, 2100);
        EXPECT_EQ(sheet.block->devmode.dmPaperLength, 2970);
    }
    const PaperListEntry* none = nullptr;
    std::memcpy(area + sheet_context::kWorkAreaPaperList, &none, sizeof none);
    std::memcpy(area + sheet_context::kWorkAreaOutPaperList, &none, sizeof none);
}

// A staple or punch position the automatic binding edge of a portrait sheet (the left one) does
// not take moves to the one it takes after the Output Paper Size changed, as after the Original
// Document Size: 1 Staple (Top Right) to (Top Left), 2 Staples (Right) to (Left), 2 Holes (Right)
// to (Left), 3 Holes (Right) to (Left).
TEST_F(BasicsPaperTest, TheStapleAndPunchPositionsFollowTheBindingEdgeAfterTheOutputPaperSize)
{
    constexpr WORD kOutPaperSize = 1040;
    constexpr SHORT kOutA5 = 11;
    const struct {
        BYTE OEMDEV::*field;
        BYTE before, after;
    } cases[] = {
        {&OEMDEV::nStapleMode, 4, 3},
        {&OEMDEV::nStapleMode, 6, 5},
        {&OEMDEV::nPunchNum, 5, 4},
        {&OEMDEV::nPunchNum, 8, 7},
    };
    LoadRules("");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " to " + std::to_string(c.after));
        Sheet sheet;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        OEMDEV& s = sheet.oem();
        s.nOrientation = 1;
        s.nBinding = 14;  // automatic: the left edge of a portrait sheet
        s.bStaple = s.bPunch = 1;
        s.*c.field = c.before;
        HWND combo = GetDlgItem(page, kOutPaperSize);
        LRESULT at = CB_ERR;
        for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i)
            if (ItemId(page, kOutPaperSize, i) == kOutA5) at = i;
        ASSERT_NE(at, CB_ERR) << "the output sizes offer A5";
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        Command(page, kOutPaperSize, CBN_SELENDOK);
        EXPECT_EQ(s.nOutPaperSize, kOutA5);
        EXPECT_EQ(+(s.*c.field), +c.after);
        Close();
    }
}

}  // namespace
