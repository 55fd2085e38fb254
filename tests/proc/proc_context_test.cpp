// The page context accessors over a sheet context laid out as the printer interface library
// makes it, the empty context, and the default settings a sheet offers.
#include <cstring>
#include <memory>
#include <vector>

#include "devmode/doc_defaults.h"
#include "devmode/user_registry.h"
#include "oemdev_checksum.h"
#include "proc/proc_context.h"
#include "proc_fixture.h"
#include "proc/proc_helpers.h"
#include "sheet_context.h"
#include "template_builder.h"
#include "win/advapi32.h"

namespace {

using proc_test::ProcTest;
namespace sc = sheet_context;

using Sheet = proc_test::TestSheet;

// A null context gives null, false or no effect, apart from the printer handle. The empty context,
// returned for a window with no stored page record, is a real zeroed object, so callers can read
// its fields without a null check.
TEST_F(ProcTest, MissingAndEmptyContextsAnswerNullOrZero)
{
    EXPECT_EQ(Mdl_GetOEMDev(nullptr), nullptr);
    EXPECT_EQ(Mdl_GetCmnDMode(nullptr), nullptr);
    EXPECT_EQ(Mdl_GetDevOption(nullptr), nullptr);
    EXPECT_EQ(Mdl_GetPageWorkArea(nullptr), nullptr);
    EXPECT_EQ(Mdl_GetDefaultOEMDev(nullptr), nullptr);
    // A null context yields -1, the value of INVALID_HANDLE_VALUE, while the empty context below
    // yields a null handle. Code that checks for a missing printer has to allow for both.
    EXPECT_EQ(Mdl_GetPrinterHandle(nullptr), reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)));
    EXPECT_FALSE(Mdl_CanChangeDocSettings(nullptr));
    // There is no result to compare; the call passes by returning without touching the null
    // context.
    Mdl_SetSubDialogOpen(nullptr, 1);

    // A window before its page record is stored: the empty context, all zero, every time.
    ui_test::TemplateBuilder builder(false, WS_POPUP, 0, 0, 50, 50, u"Page");
    // The template bytes stay in a named vector because the dialog call reads them through a raw
    // pointer.
    const std::vector<BYTE> bytes = builder.Bytes();
    HWND window = CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(window, nullptr);
    PageContext* empty = Mdl_GetPageContext(window);
    ASSERT_NE(empty, nullptr);
    // A value written into the empty context must not survive to the next lookup: 77 goes in and 0
    // comes back. Nothing can be kept there.
    empty->dwSize = 77;
    EXPECT_EQ(Mdl_GetPageContext(window)->dwSize, 0u);
    EXPECT_EQ(Mdl_GetOEMDev(empty), nullptr);
    EXPECT_EQ(Mdl_GetPrinterHandle(empty), nullptr);
    EXPECT_EQ(Mdl_IsSubDialogOpen(empty), 0);

    Sheet sheet;
    // Once DWLP_USER holds a page pointer, the lookup returns that same pointer. The accessors
    // then give addresses inside the sheet, not copies, so edits through them reach the sheet's
    // own data.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet.page));
    EXPECT_EQ(Mdl_GetPageContext(window), &sheet.page);
    EXPECT_EQ(Mdl_GetOEMDev(&sheet.page), &sheet.block->oem);
    EXPECT_EQ(Mdl_GetDevOption(&sheet.page), &sheet.block->devDMode.devOption);
    EXPECT_EQ(Mdl_GetPageWorkArea(&sheet.page), sheet.bytes.data() + sc::kPageWorkArea);
    DestroyWindow(window);
}

TEST_F(ProcTest, DocumentPropertiesModeFollowsTheSheetsMode)
{
    const struct {
        LONG mode;
        BOOL expected;
    } cases[] = {{0, TRUE}, {1, TRUE}, {2, FALSE}, {3, FALSE}};
    for (const auto& c : cases) {
        Sheet sheet(nullptr, c.mode);
        EXPECT_EQ(Mdl_IsDocumentPropertiesMode(&sheet.page), c.expected) << "mode " << c.mode;
    }
}

TEST_F(ProcTest, OpeningASubDialogFreezesThePreviewCopy)
{
    Sheet sheet;
    // The count is set before the sub-dialog opens because opening takes the copy of the whole
    // record.
    sheet.block->oem.nCopies = 3;
    Mdl_SetSubDialogOpen(&sheet.page, 1);
    EXPECT_EQ(Mdl_IsSubDialogOpen(&sheet.page), 1);
    EXPECT_EQ(std::memcmp(Mdl_GetOEMDevViewCopy(&sheet.page), &sheet.block->oem, sizeof(OEMDEV)), 0);
    sheet.block->oem.nCopies = 9;  // the sub-dialog edits the working record
    // The unary plus yields a temporary value, so the macro binds its reference to that and not to
    // the record's field.
    EXPECT_EQ(+Mdl_GetOEMDevViewCopy(&sheet.page)->nCopies, 3);
    // Closing does not refresh the copy: it still holds 3 although the working record now says 9.
    Mdl_SetSubDialogOpen(&sheet.page, 0);
    EXPECT_EQ(Mdl_IsSubDialogOpen(&sheet.page), 0);
    EXPECT_EQ(+Mdl_GetOEMDevViewCopy(&sheet.page)->nCopies, 3);
}

TEST_F(ProcTest, PrinterDefaultRecordIsOfferedOnlyWhenItIsAValidRecord)
{
    Install({});
    HANDLE printer = Open();
    auto stored = std::make_unique<OEMDEV>();
    std::memcpy(stored.get(), &Mdl_DefaultOEMDev(), sizeof(OEMDEV));
    stored->nCopies = 42;
    // The checksum is stored after the last edit, so it matches the record that holds 42 copies.
    Oem_StoreChecksum(*stored);
    std::vector<BYTE> valid(sizeof(OEMDEV));
    std::memcpy(valid.data(), stored.get(), sizeof(OEMDEV));

    struct Case {
        const char* name;
        std::vector<BYTE> data;
        WORD copies;  // what the sheet offers
    };
    std::vector<BYTE> shorter(valid.begin(), valid.end() - 1);
    std::vector<BYTE> longer = valid;
    longer.push_back(0);
    std::vector<BYTE> badChecksum = valid;
    // One flipped bit leaves the length right, so this record has to be refused for its content,
    // not its size.
    badChecksum[8976] ^= 1;
    // The built-in count must differ from 42, since the loop uses 42 to tell an accepted record
    // from a fallback.
    const WORD builtIn = Mdl_DefaultOEMDev().nCopies;
    const Case cases[] = {
        {"a valid record", valid, 42},
        {"8,983 bytes", shorter, builtIn},
        {"8,985 bytes", longer, builtIn},
        {"a bad checksum", badChecksum, builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name and data are copied into local buffers because SetPrinterDataW takes non-const
        // pointers. Each pass overwrites the same value, so a case sees only its own bytes.
        std::u16string name = u"DefaultOEMDEV";
        std::vector<BYTE> data = c.data;
        ASSERT_EQ(SetPrinterDataW(printer, name.data(), REG_BINARY, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        EXPECT_EQ(Mdl_ReadDefaultOEMDev(printer, nullptr), c.copies == 42);
        Sheet sheet(printer);
        OEMDEV* offered = Mdl_GetDefaultOEMDev(&sheet.page);
        ASSERT_EQ(offered, sheet.At(sc::kDefaultRecord));
        EXPECT_EQ(+offered->nCopies, c.copies);
        // A refused record still leaves a valid one on offer, because the built-in defaults take
        // its place.
        EXPECT_TRUE(Oem_IsValidRecord(*offered));
    }
    EXPECT_FALSE(Mdl_ReadDefaultOEMDev(nullptr, nullptr));
}

TEST_F(ProcTest, HostedLayoutOperationsChangeNothingOnASheetOfThisDriver)
{
    Sheet sheet;
    const std::vector<BYTE> before = sheet.bytes;
    EXPECT_EQ(Mdl_SyncInstallableOptionItems(&sheet.page, Mdl_GetDevOption(&sheet.page)), 0);
    EXPECT_EQ(Mdl_SaveFreeMem(&sheet.page), 0);
    EXPECT_EQ(Mdl_CallApplyNow(&sheet.page, nullptr, 0), 0);
    EXPECT_EQ(Mdl_SetDrvOptItemSel(&sheet.page, 9, 1), 0);
    EXPECT_EQ(Mdl_SelectDrvOptItemParam(&sheet.page, 9, 1), 0);
    EXPECT_EQ(Mdl_SetNupItemSelNt4(&sheet.page, nullptr, 2), 0);
    EXPECT_EQ(Mdl_SelectCustomFormItem(&sheet.page), 0);
    EXPECT_EQ(Mdl_SetPluginCollateItem(&sheet.page, nullptr, 1), 0);
    EXPECT_EQ(Mdl_GetPluginSheetFlags(&sheet.page), 0u);
    // A zero return is not enough; comparing the whole buffer also catches a call that writes to
    // it and still reports 0.
    EXPECT_TRUE(sheet.bytes == before);
}

TEST_F(ProcTest, TabPaperTestAsksTheLoadedListTheRecordNames)
{
    // List 3 is loaded with a tab paper on its second page; list 4 is loaded without one.
    std::vector<ISPerPage> withTab(2), withoutTab(2);
    // The tab paper is on the second page, so a test that looked only at the first would miss it.
    withTab[1].fgUseTabPaper = 1;
    InterSheetList three{}, four{};
    three.pageCount = 2;
    three.pages = withTab.data();
    four.pageCount = 2;
    four.pages = withoutTab.data();
    const struct {
        BYTE usePerPage;
        SHORT list;
        BOOL expected;
    } cases[] = {
        {1, 3, TRUE}, {0, 3, FALSE}, {1, 4, FALSE}, {1, 5, FALSE} /* not loaded */, {1, 0, FALSE}, {1, 11, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "use " << int(c.usePerPage) << " list " << c.list);
        Sheet sheet;
        BYTE* lists = sheet.bytes.data() + sc::kPageWorkArea + sc::kWorkAreaSheetLists;
        // List numbers start at 1, so list 3 is found in slot 2 and list 4 in slot 3. The slots
        // not named here are null, which makes list 5 count as not loaded.
        const InterSheetList* loaded[kInterSheetLists] = {nullptr, nullptr, &three, &four};
        std::memcpy(lists, loaded, sizeof loaded);
        sheet.block->oem.CoverMFP.bUsePerPageSet = c.usePerPage;
        sheet.block->oem.CoverMFP.nPerPageList = c.list;
        EXPECT_EQ(Mdl_InterSheetListUsesTabPaper(&sheet.page), c.expected);
    }
    EXPECT_FALSE(Mdl_InterSheetListUsesTabPaper(nullptr));
}

}  // namespace
