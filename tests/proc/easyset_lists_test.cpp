// The Easy Sets of a sheet: the Default set and where its settings come from, finding the set
// the current settings came from, and applying a set to the sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devmode/doc_defaults.h"
#include "devmode/user_registry.h"
#include "easyset/easyset_lists.h"
#include "oemdev_checksum.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc_fixture.h"
#include "sheet_context.h"
#include "ui/ui_watermark_store.h"
#include "ui/ui_watermarks.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

namespace sc = sheet_context;
using proc_test::ProcTest;
using Sheet = proc_test::TestSheet;

std::u16string Body(const EasySetRecord* r) { return std::u16string(r->body, r->header.bodyLength / 2); }

struct ListDeleter {
    void operator()(EasySetList* list) const { Es_FreeList(list); }
};
using List = std::unique_ptr<EasySetList, ListDeleter>;

class EasySetListTest : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        Install({});
    }
    void PutData(const char16_t* valueName, const void* data, DWORD size)
    {
        std::u16string name = valueName;
        ASSERT_EQ(SetPrinterDataW(Open(), name.data(), REG_BINARY, static_cast<BYTE*>(const_cast<void*>(data)), size),
                  0u);
    }
    // A shared set named `name` of the given settings and restore flags, stored for the printer.
    void StoreSharedSet(const char16_t* name, OEMDEV* settings, const BYTE flags[8], InterSheetList* list3 = nullptr)
    {
        Sheet owner(Open());
        if (list3)
            std::memcpy(owner.bytes.data() + sc::kPageWorkArea + sc::kWorkAreaSheetLists + 2 * sizeof(void*), &list3,
                        sizeof list3);
        EasySetRecord* record = Es_BuildEasySetRecord(name, u"", flags, 0, 0, 0, Open(), settings, &owner.page);
        ASSERT_NE(record, nullptr);
        EasySetList list{};
        ASSERT_TRUE(Es_AppendSet(&list, record, 0));
        ASSERT_TRUE(Es_SaveSharedSets(&list, Open()));
        Es_FreeSets(&list);
        std::memset(owner.bytes.data() + sc::kPageWorkArea + sc::kWorkAreaSheetLists, 0, 10 * sizeof(void*));
    }
};

TEST_F(EasySetListTest, DefaultSetComesFromTheStoredDefaultsOrTheBuiltInOnes)
{
    const struct {
        const char* what;
        int source;  // 0 nothing stored, 1 "DefaultOEMDEV", 2 "DefaultEasySet" as well
        const char16_t* copies;
    } cases[] = {{"built-in", 0, nullptr}, {"DefaultOEMDEV", 1, u"nCopies=42"}, {"DefaultEasySet", 2, u"nCopies=7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.source >= 1) {
            auto stored = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
            stored->nCopies = 42;
            Oem_StoreChecksum(*stored);
            PutData(u"DefaultOEMDEV", stored.get(), sizeof(OEMDEV));
        }
        if (c.source == 2) {
            const std::u16string text = u"[DriverInfo]\r\n\r\n[OEMDEV]\r\nnCopies=7\r\n";
            PutData(u"DefaultEasySet", text.data(), static_cast<DWORD>(text.size() * 2));
        }
        Sheet sheet(Open());
        *Mdl_GetOEMDev(&sheet.page) = Mdl_DefaultOEMDev();
        List list(Es_BuildList(&sheet.page, Mdl_VendorWord()));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->first, nullptr);
        EXPECT_EQ(list->first, list->last);
        EXPECT_EQ(list->first->isDefault, 1u);
        EXPECT_EQ(list->first->header.defaultSet, 1);
        EXPECT_EQ(std::u16string(wstr::View(list->first->header.name)), u"Factory Defaults");
        if (c.copies) {
            EXPECT_NE(Body(list->first).find(c.copies), std::u16string::npos) << wstr::ToUtf8(Body(list->first));
        }
    }
}

TEST_F(EasySetListTest, CurrentSetHoldsOnlyWhileTheSettingsStillMatchIt)
{
    auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    settings->nCopies = 3;
    const BYTE flags[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    StoreSharedSet(u"Office", settings.get(), flags);
    const struct {
        WORD copies;
        bool found;
    } cases[] = {{3, true}, {5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        Sheet sheet(Open());
        OEMDEV* working = Mdl_GetOEMDev(&sheet.page);
        *working = Mdl_DefaultOEMDev();
        working->nCopies = c.copies;
        working->byEasySetKind = 1;
        std::memcpy(working->szEasySetName, u"Office", 14);
        List list(Es_BuildList(&sheet.page, Mdl_VendorWord()));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->first->next, nullptr);
        EXPECT_EQ(list->current, c.found ? list->first->next : nullptr);
    }
}

TEST_F(EasySetListTest, ApplyingASetTakesItsListsOnlyWithTheirFlagAndNamesTheSet)
{
    ISPerPage page{};
    std::memcpy(page.szPageNumber, u"2", 4);
    InterSheetList applied{};
    std::memcpy(applied.name, u"Applied", 16);
    applied.pageCount = 1;
    applied.pages = &page;
    for (BYTE listFlag : {0, 1}) {
        SCOPED_TRACE(+listFlag);
        auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
        settings->nCopies = 6;
        const BYTE flags[8] = {0, 1, 0, 0, listFlag, 0, 0, 0};
        StoreSharedSet(u"Lists", settings.get(), flags, &applied);
        EasySetList stored{};
        Es_LoadSharedSets(&stored, Open());
        ASSERT_NE(stored.first, nullptr);

        Sheet sheet(Open());
        OEMDEV* working = Mdl_GetOEMDev(&sheet.page);
        *working = Mdl_DefaultOEMDev();
        Es_ApplySet(stored.first, &sheet.page);
        EXPECT_EQ(working->nCopies, 6);
        EXPECT_EQ(working->byEasySetKind, 1);
        EXPECT_EQ(std::u16string(wstr::View(working->szEasySetName)), u"Lists");
        InterSheetList* list3 = nullptr;
        std::memcpy(&list3, sheet.bytes.data() + sc::kPageWorkArea + sc::kWorkAreaSheetLists + 2 * sizeof(void*),
                    sizeof list3);
        if (listFlag) {
            ASSERT_NE(list3, nullptr);
            EXPECT_EQ(std::u16string(wstr::View(list3->name)), u"Applied");
            ASSERT_EQ(LONG{list3->pageCount}, 1);
            EXPECT_EQ(std::u16string(wstr::View(list3->pages[0].szPageNumber)), u"2");
        } else {
            EXPECT_EQ(list3, nullptr);
        }
        Mdl_FreeSheetInterSheetLists(sheet.bytes.data() + sc::kPageWorkArea);
        Es_FreeSets(&stored);
    }
}

TEST_F(EasySetListTest, ApplyingASetReplacesTheSheetsFormFilesOnlyWithItsFlag)
{
    // Form files of version 1: "ZLF1", the version, the header size 96.
    std::filesystem::create_directories(std::filesystem::path(sandbox_) / "drive_c" / "forms");
    for (const char* name : {"old.zlf", "a.zlf", "b.zlf"}) {
        std::vector<char> header(96, 0);
        std::memcpy(header.data(), "ZLF1", 4);
        header[4] = 1;
        header[6] = 96;
        std::ofstream(std::filesystem::path(sandbox_) / "drive_c" / "forms" / name, std::ios::binary)
            .write(header.data(), 96);
    }
    auto node = [](const char16_t* path) {
        auto* n = new FormListNode{};
        std::memcpy(n->path, path, std::char_traits<char16_t>::length(path) * 2);
        return n;
    };
    auto paths = [](const FormList* list) {
        std::vector<std::u16string> out;
        for (const FormListNode* n = list->first; n; n = n->next) out.push_back(n->path);
        return out;
    };
    auto link = [](FormList& list, FormListNode* n) {
        n->prev = list.last;
        (list.last ? list.last->next : list.first) = n;
        list.last = n;
    };
    const struct {
        BYTE formFlag;
        std::vector<std::u16string> expected;
    } cases[] = {
        {0, {u"C:\\forms\\old.zlf"}},
        // A file gone since the set was saved is not taken back into the list.
        {1, {u"C:\\forms\\a.zlf", u"C:\\forms\\b.zlf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(+c.formFlag);
        FormList saved{};
        for (const char16_t* path : {u"C:\\forms\\a.zlf", u"C:\\forms\\gone.zlf", u"C:\\forms\\b.zlf"})
            link(saved, node(path));
        auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
        const BYTE flags[8] = {0, 0, 0, c.formFlag, 0, 0, 0, 0};
        {
            Sheet owner(Open());
            FormList* pointer = &saved;
            std::memcpy(owner.bytes.data() + sc::kPageWorkArea + sc::kWorkAreaFormList, &pointer, sizeof pointer);
            EasySetRecord* record =
                Es_BuildEasySetRecord(u"Forms", u"", flags, 0, 0, 0, Open(), settings.get(), &owner.page);
            ASSERT_NE(record, nullptr);
            EXPECT_NE(Body(record).find(u"Form3.szPath=\"C:\\\\forms\\\\b.zlf\""), std::u16string::npos)
                << wstr::ToUtf8(Body(record));
            EasySetList list{};
            ASSERT_TRUE(Es_AppendSet(&list, record, 0));
            ASSERT_TRUE(Es_SaveSharedSets(&list, Open()));
            Es_FreeSets(&list);
            std::memset(owner.bytes.data() + sc::kPageWorkArea + sc::kWorkAreaFormList, 0, sizeof pointer);
        }
        while (saved.first) Ovl_RemoveFormNode(&saved, saved.first);
        EasySetList stored{};
        Es_LoadSharedSets(&stored, Open());
        ASSERT_NE(stored.first, nullptr);

        Sheet sheet(Open());
        *Mdl_GetOEMDev(&sheet.page) = Mdl_DefaultOEMDev();
        FormList current{};
        link(current, node(u"C:\\forms\\old.zlf"));
        FormList* pointer = &current;
        std::memcpy(sheet.bytes.data() + sc::kPageWorkArea + sc::kWorkAreaFormList, &pointer, sizeof pointer);
        Es_ApplySet(stored.first, &sheet.page);
        EXPECT_EQ(paths(&current), c.expected);
        std::memset(sheet.bytes.data() + sc::kPageWorkArea + sc::kWorkAreaFormList, 0, sizeof pointer);
        while (current.first) Ovl_RemoveFormNode(&current, current.first);
        Es_FreeSets(&stored);
    }
}

TEST_F(EasySetListTest, ApplyingASetBringsBackItsWatermarksAndTheirOrder)
{
    auto mark = [](const char* key, const char16_t* title) {
        WatermarkInfo m{};
        std::memcpy(m.szKey, key, std::strlen(key));
        std::memcpy(m.szWmkTitle, title, std::char_traits<char16_t>::length(title) * 2);
        std::memcpy(m.szWmkStr, title, std::char_traits<char16_t>::length(title) * 2);
        std::memcpy(m.szFontName, u"Arial", 10);
        m.wSize = 72;
        m.nAngle = 30;
        return m;
    };
    auto titles = [](const WatermarkInfo* list, LONG count) {
        std::vector<std::u16string> out;
        for (LONG i = 0; i < count; ++i) {
            // The records are packed: the title is copied out before it is read.
            WCHAR title[sizeof list[i].szWmkTitle / sizeof(WCHAR) + 1] = {};
            std::memcpy(title, list[i].szWmkTitle, sizeof list[i].szWmkTitle);
            out.push_back(std::u16string(wstr::View(title)));
        }
        return out;
    };
    // A sheet's lists, allocated as the sheet's own at the sheet's capacity.
    auto give = [](Sheet& sheet, std::vector<WatermarkInfo> shared, std::vector<WatermarkInfo> own, bool userFirst) {
        SheetWatermarks lists;
        lists.shared = new WatermarkInfo[kSheetSharedWatermarks];
        std::copy(shared.begin(), shared.end(), lists.shared);
        lists.sharedCount = static_cast<LONG>(shared.size());
        lists.user = new WatermarkInfo[kSheetUserWatermarks];
        std::copy(own.begin(), own.end(), lists.user);
        lists.userCount = static_cast<LONG>(own.size());
        lists.order = new WatermarkOrderEntry[kSheetWatermarkOrder];
        LONG n = 0;
        if (userFirst)
            for (const WatermarkInfo& m : own) Ui_MakeWatermarkOrderEntry(&lists.order[n++], &m, 0);
        for (const WatermarkInfo& m : shared) Ui_MakeWatermarkOrderEntry(&lists.order[n++], &m, 1);
        if (!userFirst)
            for (const WatermarkInfo& m : own) Ui_MakeWatermarkOrderEntry(&lists.order[n++], &m, 0);
        lists.orderCount = n;
        Ui_SetSheetWatermarks(&sheet.page, lists);
        Ui_SetWorkAreaField<LONG>(&sheet.page, sc::kWorkAreaWatermarkListsOwned, 1);
    };
    auto drop = [](Sheet& sheet) { Ui_FreeSheetWatermarks(&sheet.page); };
    const struct {
        const char* what;
        BYTE watermarkFlag, sharedFlag;
        std::vector<std::u16string> shared, own, order;
    } cases[] = {
        {"no watermark flag: the sheet keeps its lists", 0, 1, {u"Before"}, {u"Old"}, {u"Before", u"Old"}},
        {"own list and order", 1, 0, {u"Before"}, {u"Mine", u"Note"}, {u"Mine", u"Note", u"Before"}},
        {"also the shared list", 1, 1, {u"Ours"}, {u"Mine", u"Note"}, {u"Mine", u"Note", u"Ours"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
        const BYTE flags[8] = {0, 0, 0, 0, 0, c.watermarkFlag, c.sharedFlag, 0};
        {
            Sheet owner(Open());
            give(owner, {mark("S1", u"Ours")}, {mark("U1", u"Mine"), mark("U2", u"Note")}, true);
            EasySetRecord* record =
                Es_BuildEasySetRecord(u"Marks", u"", flags, 0, 0, 0, Open(), settings.get(), &owner.page);
            drop(owner);
            ASSERT_NE(record, nullptr);
            EasySetList list{};
            ASSERT_TRUE(Es_AppendSet(&list, record, 0));
            ASSERT_TRUE(Es_SaveSharedSets(&list, Open()));
            Es_FreeSets(&list);
        }
        EasySetList stored{};
        Es_LoadSharedSets(&stored, Open());
        ASSERT_NE(stored.first, nullptr);
        Sheet sheet(Open());
        *Mdl_GetOEMDev(&sheet.page) = Mdl_DefaultOEMDev();
        give(sheet, {mark("S0", u"Before")}, {mark("U0", u"Old")}, false);
        Es_ApplySet(stored.first, &sheet.page);
        const SheetWatermarks lists = Ui_GetSheetWatermarks(&sheet.page);
        EXPECT_EQ(titles(lists.shared, lists.sharedCount), c.shared);
        EXPECT_EQ(titles(lists.user, lists.userCount), c.own);
        std::vector<std::u16string> order;
        for (LONG i = 0; i < lists.orderCount; ++i) order.push_back(lists.order[i].name);
        EXPECT_EQ(order, c.order);
        if (lists.userCount > 0) {
            EXPECT_EQ(lists.user[0].nAngle, 30);
        }
        drop(sheet);
        Es_FreeSets(&stored);
    }
}

TEST_F(EasySetListTest, IconStripGivesOneIconPerSixteenPixels)
{
    // The image library's strip 480 is 16 x 1,280 pixels.
    EXPECT_EQ(Es_GetEasySetIconCount(), 80);
}

}  // namespace
