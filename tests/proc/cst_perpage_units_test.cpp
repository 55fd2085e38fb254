// The shipped per-page rules over the entries of a per-page list: an entry that feeds from a tray,
// staples or punches with a unit the printer lacks is corrected to take the document's setting,
// with the rule's message (for a tray, the one that names what it needs: the paper feed unit, the
// second unit, the large capacity tray or the post inserter); an entry the printer can do is left
// as it is.
#include <cstring>
#include <string>
#include <vector>

#include "cst_fixture.h"
#include "cst/cst_engine.h"
#include "cst/cst_perpage.h"
#include "model.h"
#include "proc/proc_perpage_work.h"

namespace cst_perpage_units_test {
namespace {

using cst_test::CstTest;
using cst_test::Sheet;

constexpr LONG kDocumentTray = 0x7FFF;
constexpr SHORT kAsDocument = 255;

struct Case {
    const char* what;
    LONG source;
    SHORT staple, punch;
    bool corrected;
    LONG message;
};

class CstPerPageUnitsTest : public CstTest {
protected:
    // Checks the per-page list of `cases` on the Cover Page of `sheet`, with the shipped rules.
    void Check(Sheet& sheet, const std::vector<Case>& cases)
    {
        std::vector<ISPerPage> pages;
        for (const Case& c : cases) {
            ISPerPage entry{};
            entry.nPrintType = 1;
            entry.nPaperSource = c.source;
            entry.nStaple = c.staple;
            entry.nHolePunch = c.punch;
            entry.nEntryPaperNameIndex = -1;
            pages.push_back(entry);
        }
        InterSheetList list{};
        list.pageCount = static_cast<LONG>(pages.size());
        list.pages = pages.data();
        InterSheetList* pointer = &list;
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaSheetLists, &pointer, sizeof pointer);
        sheet.oem().CoverMFP.bUsePerPageSet = 1;
        sheet.oem().CoverMFP.nPerPageList = 1;
        cst_work_area::Write(sheet.workArea(), cst_work_area::kRecheck, 1);
        HWND page = Page(203, sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(DoConstraints(0, page, nullptr, 0, -1), kConstraintAccepted);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Cst_EntryMark(&pages[i], kEntryConflictMark), c.corrected ? 1 : 0);
            ISPerPage copy{};
            PerPageWorkSlot* slot = Ui_PerPageWorkSlot(0, static_cast<int>(i));
            if (const void* block = GlobalLock(slot->pageEntry)) {
                std::memcpy(&copy, block, sizeof copy);
                GlobalUnlock(slot->pageEntry);
            }
            const bool tray = c.source != kDocumentTray, staple = c.staple != kAsDocument;
            // The record is packed: its fields are read as values, never bound by reference.
            EXPECT_EQ(+copy.nPaperSource, c.corrected && tray ? kDocumentTray : c.source);
            EXPECT_EQ(+copy.nStaple, c.corrected && staple ? kAsDocument : c.staple);
            EXPECT_EQ(+copy.nHolePunch, c.corrected && !tray && !staple ? kAsDocument : c.punch);
            const std::vector<LONG> messages(slot->ruleResults, slot->ruleResults + slot->engineValue2);
            EXPECT_EQ(messages, c.corrected ? std::vector<LONG>{c.message} : std::vector<LONG>{});
        }
    }
};

// A new printer has the finisher and no other unit: no tray beyond 1 and 2, no post inserter, no
// saddle stitcher for the centre staple, no punch unit.
TEST_F(CstPerPageUnitsTest, EntriesAskingForAMissingUnitTakeTheDocumentsSetting)
{
    Install(proc_test::DriverFolder{});
    Sheet sheet;
    Check(sheet, {{"tray 2", 258, kAsDocument, kAsDocument, false, 0},
                  {"tray 3", 259, kAsDocument, kAsDocument, true, 335},
                  {"tray 6", 262, kAsDocument, kAsDocument, true, 335},
                  {"large capacity tray", 1000, kAsDocument, kAsDocument, true, 337},
                  {"post inserter tray 1", 1001, kAsDocument, kAsDocument, true, 338},
                  {"one staple at the top left", kDocumentTray, 261, kAsDocument, false, 0},
                  {"centre staple", kDocumentTray, 266, kAsDocument, true, 333},
                  {"punched", kDocumentTray, kAsDocument, 1, true, 334}});
}

// Without the finisher no entry staples; with the saddle stitcher and a paper feed unit the
// centre staple and trays 3 and 4 are kept.
TEST_F(CstPerPageUnitsTest, EntriesFollowTheUnitsInstalled)
{
    Install(proc_test::DriverFolder{});
    Sheet sheet;
    ASSERT_TRUE(sheet.Install("OpStaplerUnit", "DisOpStaplerUnit"));
    ASSERT_TRUE(sheet.Install("OpSaddleKit", "SaddleKit1"));
    ASSERT_TRUE(sheet.Install("OpInTrayUnit", "OpInTrayUnit2"));
    Check(sheet, {{"tray 4", 260, kAsDocument, kAsDocument, false, 0},
                  {"tray 5", 261, kAsDocument, kAsDocument, true, 336},
                  {"one staple at the top left", kDocumentTray, 261, kAsDocument, true, 332},
                  {"centre staple", kDocumentTray, 266, kAsDocument, true, 332}});
}

}  // namespace
}  // namespace cst_perpage_units_test
