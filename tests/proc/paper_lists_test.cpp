// The sheet's paper lists: what they hold and in which order, which print-server forms they offer,
// how the user's and the device's custom papers share "CustomPaperData", and the rows they are
// hooked into while the sheet lives.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cst_fixture.h"
#include "papers/paper_lists.h"
#include "preview/paper_draw.h"
#include "gdi32/surface_dc.h"
#include "win/advapi32.h"

namespace {

using cst_test::CstTest;
using cst_test::RowOf;
using cst_test::Sheet;

CustomPaperEntry UserPaper(const char16_t* name, LONG width, LONG length, SHORT code)
{
    CustomPaperEntry paper{};
    std::u16string text = name;
    std::memcpy(paper.name, text.c_str(), std::min<size_t>(text.size(), 19) * sizeof(WCHAR));
    paper.width = width;
    paper.length = length;
    paper.margins[0] = 4250;  // imageable area from (4.25, 5.0) mm to 10 mm short of the far edges
    paper.margins[1] = 5000;
    paper.margins[2] = width - 10000;
    paper.margins[3] = length - 10000;
    paper.paperCode = code;
    paper.flag = 2;
    return paper;
}

DeviceCustomPaperData DevicePapers(int count)
{
    DeviceCustomPaperData device{};
    device.count = device.count2 = count;
    for (int i = 0; i < count && i < kDeviceCustomPapers; ++i) {
        DeviceCustomPaperEntry& entry = device.entry[i];
        entry.used = 1;
        std::snprintf(entry.name, sizeof entry.name, "Device stock number %02d long name", i + 1);
        entry.width = 2000 + i;
        entry.length = 3000;
        entry.paperId = static_cast<SHORT>(kFirstDeviceCustomPaperId + i);
    }
    return device;
}

std::u16string Name(const PaperListEntry& entry) { return std::u16string(entry.item.name); }

std::vector<const PaperListEntry*> Entries(const PaperListEntry* list)
{
    std::vector<const PaperListEntry*> out;
    for (; list && list->item.key[0]; ++list) out.push_back(list);
    return out;
}

const PaperListEntry* FormNamed(const PaperListEntry* list, const std::u16string& name)
{
    for (const PaperListEntry* entry : Entries(list))
        if (Name(*entry) == name && std::strcmp(entry->item.key, "OutServerPaper") == 0) return entry;
    return nullptr;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

constexpr int kBasicsTemplate = 200;

class PaperListsTest : public CstTest {
protected:
    void SetUp() override
    {
        CstTest::SetUp();
        Install(proc_test::DriverFolder{});
        printer_ = Open();
        std::memcpy(sheet_.bytes.data() + sheet_context::kPrinter, &printer_, sizeof printer_);
        sheet_.devOption().UseServerForm = 0;  // the spooler's own forms only where a case asks for them
        models_ = Mdl_CountItems(g_modelRecord->PaperSizeTable);
        outModels_ = Mdl_CountItems(g_modelRecord->OutPaperSizeTable);
    }
    void TearDown() override
    {
        if (page_) Prn_FreePaperLists(page_, 0);
        CstTest::TearDown();
    }
    void SetData(const char16_t* name, const void* data, DWORD size)
    {
        std::u16string value = name;
        ASSERT_EQ(
            SetPrinterDataW(printer_, value.data(), REG_BINARY, static_cast<BYTE*>(const_cast<void*>(data)), size), 0u);
    }
    bool ReadData(const char16_t* name, CustomPaperData* out)
    {
        std::u16string value = name;
        DWORD type = 0, needed = 0;
        return GetPrinterDataW(printer_, value.data(), &type, reinterpret_cast<BYTE*>(out), sizeof *out, &needed) ==
                   0 &&
               needed == sizeof *out;
    }
    // Adds a user form; a name the spooler holds already keeps the spooler's form.
    void AddForm(const char16_t* name, LONG cx, LONG cy)
    {
        std::u16string text = name;
        FORM_INFO_1W form{FORM_USER, text.data(), {cx, cy}, {0, 0, cx, cy}};
        if (!AddFormW(printer_, 1, reinterpret_cast<BYTE*>(&form))) {
            ASSERT_EQ(GetLastError(), ERROR_FILE_EXISTS);
        }
    }
    BOOL Build()
    {
        page_ = Page(kBasicsTemplate, sheet_);
        return Prn_BuildPaperLists(page_, 0, 0, &sheet_.page);
    }
    const PaperListEntry* List(int* count = nullptr) { return Prn_SheetPaperList(sheet_.workArea(), count); }
    const PaperListEntry* OutList(int* count = nullptr) { return Prn_SheetOutputPaperList(sheet_.workArea(), count); }

    Sheet sheet_;
    HWND page_ = nullptr;
    HANDLE printer_ = nullptr;
    int models_ = 0;
    int outModels_ = 0;
};

TEST_F(PaperListsTest, ListsHoldModelUserDeviceAndServerPapersInOrderAndAreHookedWhileBuilt)
{
    CustomPaperData papers{};
    papers.count = 2;
    papers.entry[0] = UserPaper(u"Mine", 200500, 250999, 512);
    papers.entry[1] = UserPaper(u"Yours", 120000, 180000, 513);
    SetData(u"CustomPaperData", &papers, sizeof papers);
    DeviceCustomPaperData device = DevicePapers(2);
    SetData(u"M-CustomPaperData", &device, sizeof device);
    AddForm(u"Ticket Stock", 200000, 250000);
    sheet_.devOption().UseServerForm = 1;

    ASSERT_TRUE(Build());
    EXPECT_FALSE(Prn_BuildPaperLists(page_, 0, 0, &sheet_.page)) << "a sheet builds its lists once";
    int count = 0;
    const PaperListEntry* list = List(&count);
    ASSERT_NE(list, nullptr);
    const std::vector<const PaperListEntry*> entries = Entries(list);
    ASSERT_EQ(static_cast<int>(entries.size()), count);
    ASSERT_GE(count, models_ + 4 + 1);

    // Every model paper first, in table order, each entry readable as an option record.
    for (int i = 0; i < models_; ++i) {
        const PaperSizeItem& model = g_modelRecord->PaperSizeTable[i];
        const PaperListEntry& entry = list[i];
        EXPECT_EQ(entry.item.size, 188);
        EXPECT_STREQ(entry.item.key, model.key);
        EXPECT_EQ(entry.item.id, model.id);
        EXPECT_EQ(entry.paperCode, model.id);
        EXPECT_EQ(Name(entry), std::u16string(model.name));
        EXPECT_EQ(entry.width, model.width);
        EXPECT_EQ(entry.margins[2], model.margins[2]);
        EXPECT_STREQ(Cst_ItemKey(Cst_ItemAt(const_cast<PaperListEntry*>(list), i)), model.key);
    }
    // The user papers: the size to the nearest 0.1 mm, as every other reader of the record takes
    // it (250,999 thousandths: 251.0 mm), margins measured from each edge, the unit kept.
    const PaperListEntry& mine = list[models_];
    EXPECT_STREQ(mine.item.key, "CustomPaper");
    EXPECT_EQ(Name(mine), u"Mine");
    EXPECT_EQ(mine.item.id, 512);
    EXPECT_EQ(mine.item.icon, kAddedPaperIcon);
    EXPECT_EQ(mine.width, 2005);
    EXPECT_EQ(mine.length, 2510);
    EXPECT_EQ(mine.widthMicro, 200500);
    const LONG margins[4] = {42, 50, 100, 100};
    for (int m = 0; m < 4; ++m) EXPECT_EQ(mine.margins[m], margins[m]) << "margin " << m;
    EXPECT_EQ(mine.unit, 2);
    EXPECT_EQ(list[models_ + 1].paperCode, 513);
    // The device papers: their own ids and 0.1 mm sizes, names cut to 23 characters.
    const PaperListEntry& first = list[models_ + 2];
    EXPECT_STREQ(first.item.key, "CustomPaper");
    EXPECT_EQ(first.paperCode, 521);
    EXPECT_EQ(Name(first), u"Device stock number 01 ");
    EXPECT_EQ(first.width, 2000);
    EXPECT_EQ(first.margins[0], 0);
    EXPECT_EQ(list[models_ + 3].paperCode, 522);
    // The form: code 0x1000 with its spooler position, the user paper's margins, within the ranges.
    const PaperListEntry* ticket = FormNamed(list, u"Ticket Stock");
    ASSERT_NE(ticket, nullptr);
    EXPECT_STREQ(ticket->item.key, "OutServerPaper");
    EXPECT_NE(ticket->paperCode & 0x1000, 0);
    EXPECT_EQ(ticket->withinLimits, 1);
    EXPECT_EQ(ticket->width, 2000);
    EXPECT_EQ(ticket->margins[0], Mdl_FindItemByKey(g_modelRecord->PaperSizeTable, "UserPaper")->margins[0]);

    // The output list: model output papers, then the same user and device papers under their own key.
    int outCount = 0;
    const PaperListEntry* out = OutList(&outCount);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < outModels_; ++i) EXPECT_STREQ(out[i].item.key, g_modelRecord->OutPaperSizeTable[i].key);
    EXPECT_STREQ(out[outModels_].item.key, "OutCustomPaper");
    EXPECT_EQ(out[outModels_].paperCode, 512);
    EXPECT_EQ(out[outModels_ + 2].paperCode, 521);
    ASSERT_NE(FormNamed(out, u"Ticket Stock"), nullptr);
    EXPECT_EQ(std::memcmp(FormNamed(out, u"Ticket Stock"), ticket, sizeof *ticket), 0);

    // The rows show the lists while built and the model's tables after the free.
    const FeatureControlRow* table = Cst_ControlTable();
    EXPECT_EQ(table[RowOf("PaperSize")].items, list);
    EXPECT_EQ(table[RowOf("OutPaperSize")].items, out);
    EXPECT_EQ(cst_work_area::Read(sheet_.workArea(), cst_work_area::kPaperListsBuilt), 1);
    Prn_FreePaperLists(page_, 0);
    void* const modelPapers = g_modelRecord->PaperSizeTable;  // the record is packed: read by value
    void* const modelOutPapers = g_modelRecord->OutPaperSizeTable;
    EXPECT_EQ(table[RowOf("PaperSize")].items, modelPapers);
    EXPECT_EQ(table[RowOf("OutPaperSize")].items, modelOutPapers);
    EXPECT_EQ(List(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cst_work_area::Read(sheet_.workArea(), cst_work_area::kPaperListsBuilt), 0);
    EXPECT_TRUE(Prn_BuildPaperLists(page_, 0, 0, &sheet_.page)) << "a page created later builds again";
}

TEST_F(PaperListsTest, ServerFormsAreOfferedOnlyWhereTheyCanBePrinted)
{
    const PaperSizeItem& a5 = *Mdl_FindItemByKey(g_modelRecord->PaperSizeTable, "A5");
    const std::u16string modelName = g_modelRecord->PaperSizeTable[0].name;
    CustomPaperData papers{};
    papers.count = 1;
    papers.entry[0] = UserPaper(u"Mine", 200000, 250000, 512);
    AddForm(modelName.c_str(), 200000, 260000);
    AddForm(u"Mine", 210000, 260000);
    AddForm(u"Half Sheet", a5.width * 100, a5.length * 100);
    AddForm(u"Tiny Label", 50000, 50000);
    AddForm(u"Wide Poster", 300000, 200000);
    AddForm(u"Ticket Stock", 200000, 250000);
    // A5 lies outside the user-paper ranges here: a form of its exact size is still printable.
    g_modelRecord->UserPaperMinWidth = a5.width + 1;

    const struct {
        const char16_t* name;
        bool landscapeRefused;  // the model's "Paper_L_LargerThan_W"
        bool inPaperList;
        bool inOutputList;
    } cases[] = {
        {modelName.c_str(), false, false, false},  // named like a model paper
        {u"Mine", false, false, false},            // named like a user paper
        {u"Half Sheet", false, true, false},       // a model paper's size, outside the ranges
        {u"Tiny Label", false, false, false},      // outside the ranges, no model size
        {u"Wide Poster", false, true, true},
        {u"Wide Poster", true, false, false},  // wider than long where the model refuses it
        {u"Ticket Stock", true, true, true},
    };
    for (const auto& c : cases) {
        g_modelRecord->Paper_L_LargerThan_W = c.landscapeRefused ? 1 : 0;
        PaperListEntry* list = nullptr;
        PaperListEntry* out = nullptr;
        Prn_BuildPaperList(printer_, &papers, TRUE, &list);
        Prn_BuildOutputPaperList(&papers, list, &out);
        EXPECT_EQ(FormNamed(list, c.name) != nullptr, c.inPaperList) << Narrow(c.name) << " " << c.landscapeRefused;
        EXPECT_EQ(FormNamed(out, c.name) != nullptr, c.inOutputList) << Narrow(c.name) << " " << c.landscapeRefused;
        LocalFree(list);
        LocalFree(out);
    }
    PaperListEntry* list = nullptr;
    Prn_BuildPaperList(printer_, &papers, FALSE, &list);
    EXPECT_EQ(FormNamed(list, u"Ticket Stock"), nullptr) << "forms only when the print server's forms are switched on";
    LocalFree(list);
}

TEST_F(PaperListsTest, CustomPaperDataHoldsNineUserAndTwentyDevicePapers)
{
    CustomPaperData papers{};
    papers.count = 12;  // more than the nine the registration allows
    papers.deviceCount = 3;
    for (int i = 0; i < 12; ++i)
        papers.entry[i] = UserPaper(u"Registered", 150000 + i * 1000, 200000, static_cast<SHORT>(512 + i));
    SetData(u"CustomPaperData", &papers, sizeof papers);
    DeviceCustomPaperData device = DevicePapers(kDeviceCustomPapers);
    device.count = device.count2 = 35;  // a count beyond the record's 20 entries
    SetData(u"M-CustomPaperData", &device, sizeof device);

    ASSERT_TRUE(Build());
    CustomPaperData stored{};
    ASSERT_TRUE(ReadData(u"CustomPaperData", &stored));
    EXPECT_EQ(stored.count, 9);
    EXPECT_EQ(stored.deviceCount, 20);
    EXPECT_EQ(stored.entry[8].paperCode, 520);
    for (int i = 0; i < 20; ++i) {
        const CustomPaperEntry& entry = stored.entry[9 + i];
        EXPECT_EQ(entry.paperCode, 521 + i);
        EXPECT_EQ(entry.width, (2000 + i) * 100);
        EXPECT_EQ(entry.length, 300000);
        EXPECT_EQ(entry.margins[0], 0);
        EXPECT_EQ(entry.margins[2], entry.width);
        EXPECT_EQ(entry.margins[3], entry.length);
    }
    EXPECT_EQ(std::u16string(stored.entry[9].name), u"Device sto");
    EXPECT_EQ(std::memcmp(&stored, Prn_SheetCustomPaperData(sheet_.workArea()), sizeof stored), 0);
    int count = 0;
    const PaperListEntry* list = List(&count);
    EXPECT_EQ(count, models_ + 9 + 20);
    EXPECT_EQ(list[models_ + 8].paperCode, 520);
    EXPECT_EQ(list[models_ + 9].paperCode, 521);
    EXPECT_EQ(list[count - 1].paperCode, 540);
}

TEST_F(PaperListsTest, ValuesOfAnotherSizeAreRefused)
{
    CustomPaperData papers{};
    papers.count = 1;
    papers.entry[0] = UserPaper(u"Mine", 200000, 250000, 512);
    std::vector<BYTE> bytes(sizeof papers + 1);
    std::memcpy(bytes.data(), &papers, sizeof papers);
    g_modelRecord->SetCustomPaper_Device = 0;
    for (DWORD size : {DWORD{sizeof papers}, DWORD{sizeof papers - 1}, DWORD{sizeof papers + 1}, DWORD{4}}) {
        SetData(u"CustomPaperData", bytes.data(), size);
        CustomPaperData read{};
        EXPECT_EQ(Prn_ReadCustomPaperData(printer_, &read), size == sizeof papers) << size;
        EXPECT_EQ(read.count, size == sizeof papers ? 1 : 0) << size;
    }
}

TEST_F(PaperListsTest, AModelWithoutDeviceCustomPapersNeitherListsNorWritesThem)
{
    g_modelRecord->SetCustomPaper_Device = 0;
    DeviceCustomPaperData device = DevicePapers(2);
    SetData(u"M-CustomPaperData", &device, sizeof device);
    ASSERT_TRUE(Build());
    CustomPaperData stored{};
    EXPECT_FALSE(ReadData(u"CustomPaperData", &stored));
    int count = 0;
    List(&count);
    EXPECT_EQ(count, models_);
}

TEST_F(PaperListsTest, WithoutAWorkAreaNothingIsBuiltAndTheRowsKeepTheModelTables)
{
    EXPECT_FALSE(Prn_BuildPaperLists(nullptr, 0, 0, nullptr));
    HWND bare = Page(kBasicsTemplate, sheet_);
    SetWindowLongPtrW(bare, DWLP_USER, 0);
    Prn_FreePaperLists(bare, 0);
    void* const modelPapers = g_modelRecord->PaperSizeTable;  // the record is packed: read by value
    EXPECT_EQ(Cst_ControlTable()[RowOf("PaperSize")].items, modelPapers);
}

// The paper view's label names a user paper by the sheet's list, with its size in the unit of its
// entry; the custom size takes the unit of the settings.
TEST_F(PaperListsTest, PaperViewLabelNamesUserPapersFromTheSheetsList)
{
    CustomPaperData papers{};
    papers.count = 2;
    papers.entry[0] = UserPaper(u"Mine", 200000, 250000, 512);  // measured in inches
    papers.entry[1] = UserPaper(u"Metric", 150000, 200000, 513);
    papers.entry[1].flag = 0;
    SetData(u"CustomPaperData", &papers, sizeof papers);
    ASSERT_TRUE(Build());
    struct Case {
        SHORT paper;
        BYTE unit;  // of the custom size in the settings
        const char* expected;
    } cases[] = {
        {512, 0, "\"Mine (7.874x9.843\")\""},
        {513, 1, "\"Metric (150x200mm)\""},
        {256, 0, "mm)\""},
        {256, 1, "\")\""},
    };
    auto surface = platform::gdi::MakePixelSurface(240, 218);
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 240, 218});
    const RECT item{0, 0, 240, 218};
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    for (const Case& c : cases) {
        sheet_.oem().nPaperSize = c.paper;
        sheet_.oem().byUnitInUserDefPaper = c.unit;
        Ui_ComposePaperView(dc, &item, &sheet_.page, &sheet_.oem(), 0, &font);
        std::string first;
        for (const std::string& entry : platform::gdi::TakeDrawingLog(dc))
            if (entry.rfind("ExtTextOutW", 0) == 0) {
                first = entry;
                break;
            }
        EXPECT_NE(first.find(c.expected), std::string::npos) << c.paper << " " << int(c.unit) << ": " << first;
    }
    DeleteDC(dc);
}

}  // namespace
