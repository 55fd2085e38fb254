// The sections of settings files and Easy Set bodies: their order, which sections each kind of
// document has, round trips of every list, the restore flags, the tab-paper keys and the bounds
// on counts read from a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/model_record.h"
#include "model/setting_check.h"
#include "oemdev_table.h"
#include "settings_file/settings_image.h"
#include "settings_file/settings_text.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// The library allocates the document, so it has to go back through Es_FreeSettingsText instead of
// delete. unique_ptr skips the deleter for a null pointer, so a refused parse simply yields an
// empty Document.
struct DocumentDeleter {
    void operator()(SettingsText* d) const { Es_FreeSettingsText(d); }
};
using Document = std::unique_ptr<SettingsText, DocumentDeleter>;

// The length goes along with the pointer, so the view needs no terminating zero. The caller owns
// the result and should expect null when the parser refuses the text.
Document Parse(std::u16string_view text)
{
    return Document(Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size())));
}

// Names come back in document order with repeats kept, so a test can check order as well as
// presence. Lines ahead of the first header sit in a section with an empty name, which appears
// here as an empty string.
std::vector<std::u16string> SectionNames(const SettingsText* document)
{
    std::vector<std::u16string> names;
    for (const SettingsSection* s = document->first; s; s = s->next) names.push_back(s->name);
    return names;
}

// Looks through all sections, because callers ask whether a key was written anywhere in the
// document. The comparison is exact and case-sensitive, and comment or empty lines are passed over
// by their kind.
bool HasKey(const SettingsText* document, std::u16string_view key)
{
    for (const SettingsSection* s = document->first; s; s = s->next)
        for (const SettingsLine* line = s->first; line; line = line->next)
            if (line->kind == SettingsLine::Key && line->key == key) return true;
    return false;
}

// Returns the value as it stands in the document, with quotes and backslash escapes still in
// place. The "<missing>" default lets a failed comparison show that the key was absent and not
// merely empty.
std::u16string Raw(const SettingsText* document, LPCWSTR section, LPCWSTR key)
{
    WCHAR out[128] = {};
    Es_GetRawValue(document, section, key, u"<missing>", out, 128);
    return std::u16string(wstr::View(out));
}

template <size_t N>
void Put(WCHAR (&field)[N], std::u16string_view text)
{
    // Clearing the whole field first matters because the round-trip tests compare names and
    // records with memcmp, which also looks at the characters after the text. The text must be
    // shorter than N so that at least one zero remains behind it.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size() * 2);
}

// A model whose overlay dialog type is `type` (0 printer overlays, 1 soft overlays) for the
// library while a test runs.
class ModelScope {
public:
    // The previous global is remembered before it is replaced, so scopes can follow one another or
    // nest. The record comes zeroed from calloc, so apart from the three fields set below each
    // number in it is 0.
    explicit ModelScope(LONG overlayType) : saved_(g_modelRecord)
    {
        model_ = static_cast<ModelRecord*>(std::calloc(1, sizeof(ModelRecord)));
        model_->Overlay_DlgType = overlayType;
        // The range 1 to 9999 makes the 7 copies that FilledImage sets a value the model accepts.
        model_->CopiesMin = 1;
        model_->CopiesMax = 9999;
        g_modelRecord = model_;
    }
    ~ModelScope()
    {
        // The global is put back before the record is freed, so g_modelRecord never points at
        // released memory.
        g_modelRecord = saved_;
        std::free(model_);
    }

private:
    ModelRecord* saved_;
    ModelRecord* model_;
};

// An image with lists 1 and 3 of two and one pages, two host forms, shared and private
// watermarks, a display order, device options and custom papers, owned by the test.
struct FilledImage {
    // The image points at the sibling members below, so a FilledImage must stay where it was
    // built: a copy would still refer to the lists and the record of the original.
    SettingsImage image{};
    OEMDEV record{};
    InterSheetList lists[2]{};
    // One array serves both lists. The first two pages belong to lists[0] and the third to
    // lists[1], which starts at pages + 2.
    ISPerPage pages[3]{};
    SettingsFormEntry forms[2]{};
    WatermarkInfo shared[2]{}, own[1]{};
    // Entries are kept as raw bytes of the entry size and cast when handed to the image, so the
    // constructor fills them by offset.
    BYTE order[2][kWatermarkOrderEntryBytes]{};

    FilledImage()
    {
        // A record the model takes: portrait, a watermark of the sheet's size, and the built-in
        // value of every other field whose list or range lacks 0.
        auto* bytes = reinterpret_cast<BYTE*>(&record);
        const auto* builtIn = reinterpret_cast<const BYTE*>(&Oem_BuiltInOEMDev());
        // The record starts as zeros, and each numeric key is asked whether the current model
        // takes 0. Where it does not, the field's bytes are copied from the same offset of the
        // built-in record. Text keys are skipped and stay empty.
        for (const OemSettingKey& key : Oem_SettingKeys())
            if (key.IsNumber() && !Mdl_FieldTakes(key.name, 0, g_modelRecord))
                std::memcpy(bytes + key.offset, builtIn + key.offset, key.size);
        // These assignments follow the loop on purpose: run earlier, they could be overwritten by
        // the built-in values.
        record.nOrientation = 1;
        record.WmkInfo.wSize = 72;
        record.nCopies = 7;
        // Set to 1 so that the round trip can show the switch coming back as 0. Left at 0, the
        // test could not tell clearing from copying.
        record.bPPTRmvWhiteBkg = 1;
        Put(lists[0].name, u"First list");
        Put(lists[1].name, u"Third list");
        lists[0].pageCount = 2;
        lists[0].pages = pages;
        lists[1].pageCount = 1;
        lists[1].pages = pages + 2;
        // The two tab papers get different gaps, so that a mix-up of the two key groups shows in
        // the round trip.
        lists[0].tab1.nGap = 11;
        lists[0].tab2.nGap = 22;
        // Each page gets its own values so that swapped pages are noticed: page index 0 has source
        // 100 and staple -1, index 1 has 101 and -2, index 2 has 102 and -3. The negative staples
        // check the sign of a SHORT, and the quotes in the tab text force the writer to escape.
        for (int i = 0; i < 3; ++i) {
            Put(pages[i].szPageNumber, i == 0 ? u"1-3" : u"5");
            pages[i].nPaperSource = 100 + i;
            pages[i].nStaple = static_cast<SHORT>(-1 - i);
            Put(pages[i].szTabText, u"Tab \"quoted\"");
            pages[i].nIndex = i;
        }
        // Slot n holds list n + 1, so these two become InterSheet1 and InterSheet3. Slot 1 stays
        // null to leave a gap in the numbering, which the writer must skip and the reader must
        // cope with.
        image.interSheet[0] = &lists[0];
        image.interSheet[2] = &lists[1];
        Put(forms[0].path, u"C:\\forms\\letter.frm");
        Put(forms[1].path, u"C:\\forms\\memo.frm");
        image.forms = forms;
        image.formCount = 2;
        // szKey is a narrow string while szWmkStr is wide, so the watermarks exercise both kinds
        // of text. The second shared entry has an empty key and text and is recognised by
        // bMultiStamp alone.
        std::strcpy(shared[0].szKey, "WM_Copy");
        Put(shared[0].szWmkStr, u"COPY");
        shared[0].crColor = 0x00C0C0C0;
        shared[0].nAngle = -45;
        shared[1].bMultiStamp = 1;
        std::strcpy(own[0].szKey, "User1");
        own[0].wSize = 72;
        image.sharedWatermarks = shared;
        image.sharedWatermarkCount = 2;
        image.privateWatermarks = own;
        image.privateWatermarkCount = 1;
        // The first entry begins with a name and the second leaves its name empty and sets the
        // four bytes at offset 32 to a little-endian 1, so both parts of an entry have to survive
        // the round trip.
        std::strcpy(reinterpret_cast<char*>(order[0]), "User1");
        std::memcpy(order[1] + 32, "\x01\0\0\0", 4);
        image.order = reinterpret_cast<WatermarkOrderEntry*>(order);
        image.orderCount = 2;
        // With a count of 3, Option[2] is the last option that counts, so a loop ending one short
        // would lose the 5.
        image.devOption.OptionCount = 3;
        image.devOption.Option[2] = 5;
        image.devOption.TrayMedia[9].paperId = 9;
        image.devOption.TrayMedia[9].prePunchedId = 1;
        Put(image.devOption.IPAddress, u"192.0.2.7");
        image.devOption.HardSecurityMode = 1;
        image.devOption.Veltrisco = 2;
        // Entry 0 stays zeroed and the second one is filled, which checks that the count and not
        // the content decides what is written, and that numbering of the keys starts at 1.
        image.customPapers.count = 2;
        Put(image.customPapers.entry[1].name, u"Postcard");
        image.customPapers.entry[1].width = 100000;
        image.customPapers.entry[1].paperCode = 513;
        image.excelJobCtrl = 1;
        image.oemdev = &record;
    }
};

// A zeroed target for reading. The reader allocates the lists and the destructor hands them back,
// also when an ASSERT leaves the test early. FilledImage has no such destructor because its lists
// are members and were never allocated. The record address is stored in the image, so an owner
// must not be copied.
struct ImageOwner {
    SettingsImage image{};
    OEMDEV record{};
    ImageOwner() { image.oemdev = &record; }
    ~ImageOwner() { Es_FreeSettingsImageLists(&image); }
};

TEST(SettingsImage, SettingsFileHasEverySectionInOrderAndOnlyExistingLists)
{
    ModelScope model(1);
    FilledImage filled;
    Document document(Es_NewSettingsText());
    // The first argument selects the direction: 1 writes the image into the document, 0 fills the
    // image from it. The same function serves both, so both directions share one set of section
    // and key names.
    ASSERT_TRUE(Es_SerializeSettingsFile(1, document.get(), &filled.image)) << GetLastError();
    // There is no InterSheet2, because slot 1 of the filled image is null. The spelling of the
    // names is part of the file format and must match letter for letter.
    const std::vector<std::u16string> expected = {
        u"DriverInfo",        u"EasySetName",     u"OEMDEV",       u"ExcelJobCtrl",
        u"InterSheet1",       u"InterSheet3",     u"Overlay",      u"Watermark_Private",
        u"Watermark_Public",  u"Watermark_Order", u"DeviceOption", u"SourceTraySetting",
        u"AcquistionSetting", u"InitialSetting",  u"Veltrisco",    u"CustomPaper"};
    std::vector<std::u16string> names = SectionNames(document.get());
    // The lines before the first header form an unnamed section. If the writer produced one, it is
    // taken off here, since the order of the named sections is what this test fixes.
    if (!names.empty() && names.front().empty()) names.erase(names.begin());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(HasKey(document.get(), u"nOutputMethod"));
}

TEST(SettingsImage, EasySetBodyLeavesOutThePrinterWideSections)
{
    ModelScope model(1);
    FilledImage filled;
    Document document(Es_NewSettingsText());
    ASSERT_TRUE(Es_SerializeEasySetBody(1, document.get(), &filled.image)) << GetLastError();
    for (const char16_t* absent : {u"ExcelJobCtrl", u"DeviceOption", u"SourceTraySetting", u"AcquistionSetting",
                                   u"InitialSetting", u"Veltrisco", u"CustomPaper"}) {
        for (const std::u16string& name : SectionNames(document.get())) EXPECT_NE(name, absent);
    }
    // This key is present in the settings file of the same image, so its absence here is a
    // difference between the two kinds of document and not a matter of the data.
    EXPECT_FALSE(HasKey(document.get(), u"nOutputMethod"));
    // The private list has one entry, so a key of a second watermark can come from the shared list
    // alone. It shows that shared watermarks do belong to an Easy Set body.
    EXPECT_TRUE(HasKey(document.get(), u"WMInfo2.bMultiStamp"));
}

TEST(SettingsImage, SettingsFileRoundTripKeepsEveryListAndClearsTheWhiteBackgroundSwitch)
{
    ModelScope model(1);
    FilledImage filled;
    Document document(Es_NewSettingsText());
    ASSERT_TRUE(Es_SerializeSettingsFile(1, document.get(), &filled.image));
    // The text is stored in quotes and each quote inside it gets a backslash. Without that, the
    // reader could not tell where the text ends.
    EXPECT_EQ(Raw(document.get(), u"InterSheet1", u"ISPerPage1.TabText.szText"), u"\"Tab \\\"quoted\\\"\"");
    // Key numbers start at 1 where array indexes start at 0: tab1 is written as TabPaper[1],
    // custom paper entry[1] as name2, and TrayMedia[9] as PaperPrePunched10.
    EXPECT_EQ(Raw(document.get(), u"InterSheet1", u"TabPaper[1].nGap"), u"11");
    EXPECT_EQ(Raw(document.get(), u"InterSheet1", u"TabPaper[2].nGap"), u"22");
    EXPECT_EQ(Raw(document.get(), u"CustomPaper", u"name2"), u"\"Postcard\"");
    EXPECT_EQ(Raw(document.get(), u"SourceTraySetting", u"PaperPrePunched10"), u"1");

    ImageOwner read;
    ASSERT_TRUE(Es_SerializeSettingsFile(0, document.get(), &read.image)) << GetLastError();
    EXPECT_EQ(read.record.nCopies, 7);
    // The source record held 1, so this 0 is the effect of the round trip and not a copied value.
    EXPECT_EQ(read.record.bPPTRmvWhiteBkg, 0u);
    EXPECT_EQ(read.image.excelJobCtrl, 1);
    // List numbers count from 1, hence the index d - 1. List 2 was not written and is checked on
    // its own below.
    for (int d : {1, 3}) {
        const InterSheetList* want = d == 1 ? &filled.lists[0] : &filled.lists[1];
        const InterSheetList* got = read.image.interSheet[d - 1];
        ASSERT_NE(got, nullptr) << d;
        EXPECT_EQ(std::memcmp(got->name, want->name, sizeof got->name), 0);
        // The counts must agree before the pages are compared, as the loop indexes both arrays by
        // the count that was read. LONG{} gives the macro a temporary copy instead of a reference
        // to the field.
        ASSERT_EQ(LONG{got->pageCount}, LONG{want->pageCount});
        for (LONG j = 0; j < got->pageCount; ++j)
            EXPECT_EQ(std::memcmp(&got->pages[j], &want->pages[j], 784), 0) << d << " " << j;
        EXPECT_EQ(std::memcmp(&got->tab1, &want->tab1, sizeof(TabPaper)), 0);
        EXPECT_EQ(std::memcmp(&got->tab2, &want->tab2, sizeof(TabPaper)), 0);
    }
    // A list absent from the file is read as an empty list of its number.
    ASSERT_NE(read.image.interSheet[1], nullptr);
    EXPECT_EQ(LONG{read.image.interSheet[1]->pageCount}, 0);
    // The ASSERT forms on the counts guard the memcmp calls after them: each compares the full
    // size of the source array, and a shorter list would be read past its end.
    ASSERT_EQ(read.image.formCount, 2u);
    EXPECT_EQ(std::memcmp(read.image.forms, filled.forms, sizeof filled.forms), 0);
    ASSERT_EQ(read.image.sharedWatermarkCount, 2u);
    EXPECT_EQ(std::memcmp(read.image.sharedWatermarks, filled.shared, sizeof filled.shared), 0);
    ASSERT_EQ(read.image.privateWatermarkCount, 1u);
    EXPECT_EQ(std::memcmp(read.image.privateWatermarks, filled.own, sizeof filled.own), 0);
    ASSERT_EQ(read.image.orderCount, 2u);
    EXPECT_EQ(std::memcmp(read.image.order, filled.order, sizeof filled.order), 0);
    EXPECT_EQ(read.image.devOption.OptionCount, 3);
    EXPECT_EQ(read.image.devOption.Option[2], 5);
    EXPECT_EQ(read.image.devOption.TrayMedia[9].paperId, 9);
    EXPECT_EQ(read.image.devOption.TrayMedia[9].prePunchedId, 1);
    EXPECT_EQ(std::u16string(wstr::View(read.image.devOption.IPAddress)), u"192.0.2.7");
    EXPECT_EQ(read.image.devOption.HardSecurityMode, 1);
    EXPECT_EQ(read.image.devOption.Veltrisco, 2);
    // The whole structure is compared, so the zeroed first entry and the unused entries behind the
    // count must come back as zeros too.
    EXPECT_EQ(std::memcmp(&read.image.customPapers, &filled.image.customPapers, sizeof(CustomPaperData)), 0);
}

TEST(SettingsImage, RestoreFlagsDecideWhichListsAnEasySetGives)
{
    ModelScope model(1);
    FilledImage filled;
    Document document(Es_NewSettingsText());
    ASSERT_TRUE(Es_SerializeEasySetBody(1, document.get(), &filled.image));
    // Reading the table: flag 3 brings the forms, flag 4 the inter-sheet lists, and flag 5 the
    // private watermarks with the display order. Flag 6 adds the shared watermarks, but has an
    // effect only together with flag 5.
    const struct {
        BYTE flags[8];
        bool lists, forms, privateWm, sharedWm, order;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, false, false, false, false, false},
        {{0, 0, 0, 1, 0, 0, 0, 0}, false, true, false, false, false},
        {{0, 0, 0, 0, 1, 0, 0, 0}, true, false, false, false, false},
        {{0, 0, 0, 0, 0, 1, 0, 0}, false, false, true, false, true},
        {{0, 0, 0, 0, 0, 1, 1, 0}, false, false, true, true, true},
        {{0, 0, 0, 0, 0, 0, 1, 0}, false, false, false, false, false},  // 6 without 5 reads no watermarks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.flags, c.flags + 8)));
        ImageOwner read;
        // The reader takes the flags from the header of the target image, so they have to be set
        // before the call.
        std::memcpy(read.image.header.restoreFlags, c.flags, 8);
        ASSERT_TRUE(Es_SerializeEasySetBody(0, document.get(), &read.image));
        // With flag 4 off the slot stays null. That differs from a list that is wanted but absent
        // from the document, which becomes an allocated list with no pages.
        EXPECT_EQ(read.image.interSheet[0] != nullptr, c.lists);
        EXPECT_EQ(read.image.formCount == 2, c.forms);
        EXPECT_EQ(read.image.privateWatermarkCount == 1, c.privateWm);
        EXPECT_EQ(read.image.sharedWatermarkCount == 2, c.sharedWm);
        EXPECT_EQ(read.image.orderCount == 2, c.order);
    }
}

TEST(SettingsImage, FormsWrittenForOneOverlayTypeAreNotFoundUnderTheOther)
{
    FilledImage filled;
    Document document(Es_NewSettingsText());
    {
        // The inner block ends the soft overlay model before the printer one starts, so the same
        // document is written under type 1 and read under type 0.
        ModelScope soft(1);
        ASSERT_TRUE(Es_SerializeEasySetBody(1, document.get(), &filled.image));
    }
    ModelScope device(0);
    ImageOwner read;
    read.image.header.restoreFlags[3] = 1;
    ASSERT_TRUE(Es_SerializeEasySetBody(0, document.get(), &read.image));
    // The number of forms does not depend on the overlay type, so two entries are still made.
    // Their contents do depend on it, and the loop below finds them empty.
    ASSERT_EQ(read.image.formCount, 2u);
    for (DWORD i = 0; i < 2; ++i) {
        EXPECT_EQ(read.image.forms[i].device.fileName[0], 0);
        EXPECT_EQ(read.image.forms[i].device.srcType, 0);
    }
}

TEST(SettingsImage, TabPaperKeysOfEachGeometryAndTheSharedOlderKeys)
{
    // The "[j]" in the older key is literal text, not an index. It supplies both tab papers, and a
    // numbered key overrides it for its own one: with [j]=6 and [2]=3 the gaps are 6 and 3.
    const struct {
        const char* what;
        std::u16string_view text;
        LONG gap1, gap2;
    } cases[] = {
        {"own keys", u"[InterSheet1]\r\nTabPaper[1].nGap=4\r\nTabPaper[2].nGap=9\r\n", 4, 9},
        {"older shared keys", u"[InterSheet1]\r\nTabPaper[j].nGap=6\r\n", 6, 6},
        {"own key before the shared one", u"[InterSheet1]\r\nTabPaper[j].nGap=6\r\nTabPaper[2].nGap=3\r\n", 6, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document document = Parse(c.text);
        ImageOwner read;
        // This function takes the flags as an argument and not from the image header. Flag 4 is
        // the one that admits the lists.
        const BYTE flags[8] = {0, 0, 0, 0, 1, 0, 0, 0};
        ASSERT_TRUE(Es_SerializeInterSheetLists(0, document.get(), &read.image, flags));
        ASSERT_NE(read.image.interSheet[0], nullptr);
        EXPECT_EQ(LONG{read.image.interSheet[0]->tab1.nGap}, c.gap1);
        EXPECT_EQ(LONG{read.image.interSheet[0]->tab2.nGap}, c.gap2);
    }
}

// A list's pages are read by their keys "ISPerPage<j>.<field>": pages the section names no key of
// read as empty pages, however many the count gives, and a key that writes its page number any
// other way (a leading zero, a number past the count) belongs to no page.
TEST(SettingsImage, InterSheetPagesAreReadByTheirOwnKeys)
{
    const struct {
        const char* what;
        std::u16string_view text;
        LONG count;
        // Must hold exactly as many values as count says, because the check below indexes it with
        // each page up to that count.
        std::vector<LONG> printTypes;  // per page
    } cases[] = {
        {"keys of the third and fifth pages",
         u"[InterSheet1]\r\nISPerPageNum=5\r\nISPerPage3.nPrintType=7\r\nISPerPage5.nPrintType=2\r\n",
         5,
         {0, 0, 7, 0, 2}},
        {"a leading zero names no page",
         u"[InterSheet1]\r\nISPerPageNum=3\r\nISPerPage03.nPrintType=7\r\n",
         3,
         {0, 0, 0}},
        {"a page past the count", u"[InterSheet1]\r\nISPerPageNum=2\r\nISPerPage3.nPrintType=7\r\n", 2, {0, 0}},
        {"the last page of a count beyond the room",
         u"[InterSheet1]\r\nISPerPageNum=99999\r\nISPerPage256.nPrintType=4\r\n", 256,
         [] {
             // The count 99999 is cut to 256, so page 256 is the last one kept and lands at index
             // 255. The key must still reach it after the cut.
             std::vector<LONG> types(256, 0);
             types[255] = 4;
             return types;
         }()},
        {"only the first section of the name",
         u"[InterSheet1]\r\nISPerPageNum=2\r\n[InterSheet1]\r\nISPerPage2.nPrintType=7\r\n",
         2,
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document document = Parse(c.text);
        ImageOwner read;
        const BYTE flags[8] = {0, 0, 0, 0, 1, 0, 0, 0};
        ASSERT_TRUE(Es_SerializeInterSheetLists(0, document.get(), &read.image, flags));
        const InterSheetList* list = read.image.interSheet[0];
        ASSERT_NE(list, nullptr);
        // An ASSERT, because the loop reads both the pages and the expected values up to this
        // count.
        ASSERT_EQ(LONG{list->pageCount}, c.count);
        for (LONG j = 0; j < c.count; ++j)
            EXPECT_EQ(LONG{list->pages[j].nPrintType}, c.printTypes[j]) << "page " << j + 1;
    }
}

TEST(SettingsImage, CountsFromAFileAreBounded)
{
    // All flags are on, so that nothing is left out for lack of permission and the limits alone
    // decide the counts.
    const BYTE all[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Lists are cut to what the sheet holds.
    Document lists = Parse(u"[InterSheet1]\r\nISPerPageNum=100000\r\n[Watermark_Public]\r\nWMInfoCnt=99\r\n"
                           u"[Watermark_Private]\r\nWMInfoCnt=99\r\n[Watermark_Order]\r\nWMOrderCnt=2147483647\r\n");
    ImageOwner read;
    EXPECT_TRUE(Es_SerializeInterSheetLists(0, lists.get(), &read.image, all));
    // The two calls differ in their first argument and between them cover the public and the
    // private section.
    EXPECT_TRUE(Es_SerializeWatermarks(1, 0, lists.get(), &read.image, all));
    EXPECT_TRUE(Es_SerializeWatermarks(0, 0, lists.get(), &read.image, all));
    EXPECT_TRUE(Es_SerializeWatermarkOrder(0, lists.get(), &read.image, all));
    ASSERT_NE(read.image.interSheet[0], nullptr);
    // The list counts are clamped, not refused: 100000 pages become 256, 99 watermarks become 30
    // shared and 20 private, and 2147483647 order entries become 50.
    EXPECT_EQ(LONG{read.image.interSheet[0]->pageCount}, 256);
    EXPECT_EQ(read.image.sharedWatermarkCount, 30u);
    EXPECT_EQ(read.image.privateWatermarkCount, 20u);
    EXPECT_EQ(read.image.orderCount, 50u);

    // Papers and options beyond the record's room are refused.
    const struct {
        // Each case sits at an edge: 29 papers and 64 options are the largest accepted counts, 30
        // and 65 the first refused ones, and -1 checks that a negative count is refused as well.
        std::u16string_view text;
        bool papersOk;
        bool optionsOk;
    } cases[] = {
        {u"[CustomPaper]\r\nPaperCount=29\r\n[DeviceOption]\r\nOptionCount=64\r\n", true, true},
        {u"[CustomPaper]\r\nPaperCount=30\r\n[DeviceOption]\r\nOptionCount=65\r\n", false, false},
        {u"[CustomPaper]\r\nPaperCount=-1\r\n[DeviceOption]\r\nOptionCount=-1\r\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wstr::ToUtf8(c.text));
        Document document = Parse(c.text);
        ImageOwner image;
        // Cleared first, so that the error code checked below must come from this call.
        SetLastError(0);
        EXPECT_EQ(Es_SerializeCustomPapers(0, document.get(), &image.image) != FALSE, c.papersOk);
        if (!c.papersOk) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
            // A refused count must not stay in the image, where later code would use it as the
            // length of the array.
            EXPECT_EQ(image.image.customPapers.count, 0);
        }
        EXPECT_EQ(Es_SerializeDeviceOptions(0, document.get(), &image.image) != FALSE, c.optionsOk);
        if (!c.optionsOk) {
            EXPECT_EQ(image.image.devOption.OptionCount, 0);
        }
    }
}

TEST(SettingsImage, DriverInfoTakesThePresetNamesOnlyWhenEmpty)
{
    EasySetPresetName preset{};
    Put(preset.name, u"Preset name");
    Put(preset.comment, u"Preset comment");
    // Name and comment are filled separately: the second case takes the preset name but keeps its
    // own comment. The third takes both and still reports 1, so taken is a yes or no and not a
    // count.
    const struct {
        std::u16string_view text;
        std::u16string name, comment;
        int taken;
    } cases[] = {
        {u"[EasySetName]\r\nname=\"Own\"\r\ncomment=\"Mine\"\r\n", u"Own", u"Mine", 0},
        {u"[EasySetName]\r\ncomment=\"Mine\"\r\n", u"Preset name", u"Mine", 1},
        {u"[DriverInfo]\r\nversionnum=1\r\n", u"Preset name", u"Preset comment", 1},
    };
    for (const auto& c : cases) {
        Document document = Parse(c.text);
        EasySetHeader header{};
        // Starts at -1 so that the first case proves the function stores 0 when it takes nothing
        // from the preset.
        int taken = -1;
        EXPECT_TRUE(Es_SerializeDriverInfo(0, document.get(), &preset, &header, &taken));
        EXPECT_EQ(std::u16string(wstr::View(header.name)), c.name);
        EXPECT_EQ(std::u16string(wstr::View(header.comment)), c.comment);
        EXPECT_EQ(taken, c.taken);
    }
}

}  // namespace
