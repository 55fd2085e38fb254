// The paper list: model papers, the user's registered papers, the device's custom papers and the
// accepted spooler forms, in that order, answered alike by every operation.
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "devmode/devmode_ops.h"
#include "devmode/paper_list.h"
#include "devmode_fixture.h"
#include "win/advapi32.h"
#include "win/wstr.h"

namespace {

using devmode_test::DevmodeTest;

class PaperListTest : public DevmodeTest {
protected:
    void SetUp() override
    {
        DevmodeTest::SetUp();
        printer_ = Open();
        record_ = FreshRecord();
        record_.hPrinter = reinterpret_cast<uintptr_t>(printer_);
        models_ = Mdl_CountItems(g_modelRecord->PaperSizeTable);
    }
    void SetData(const char16_t* name, const void* data, DWORD size)
    {
        std::u16string value = name;
        ASSERT_EQ(
            SetPrinterDataW(printer_, value.data(), REG_BINARY, static_cast<BYTE*>(const_cast<void*>(data)), size), 0u);
    }
    HANDLE printer_ = nullptr;
    OEMDEV record_{};
    int models_ = 0;
};

TEST_F(PaperListTest, WithoutPrinterOnlyModelPapers)
{
    OEMDEV bare = FreshRecord();
    EXPECT_EQ(Mdl_CountPapers(nullptr, &bare, nullptr, nullptr), models_);
    EXPECT_EQ(Mdl_GetPaperIdAt(nullptr, &bare, nullptr, nullptr, models_), +bare.nPaperSize);
    EXPECT_EQ(Mdl_CountModelAndUserPapers(nullptr), -1);
}

TEST_F(PaperListTest, UserPapersFollowTheModelAndDuplicateCodesTakeTheFirst)
{
    CustomPaperData papers{};
    papers.count = 2;
    for (int i = 0; i < 2; ++i) {
        std::memcpy(papers.entry[i].name, i == 0 ? u"Mine" : u"Twin", 10);
        papers.entry[i].width = 100000 + i * 1000;
        papers.entry[i].length = 200000;
        papers.entry[i].paperCode = 512;
    }
    SetData(u"CustomPaperData", &papers, sizeof(papers));
    EXPECT_EQ(Mdl_CountPapers(nullptr, &record_, nullptr, nullptr), models_ + 2);
    EXPECT_EQ(Mdl_GetPaperIdAt(nullptr, &record_, nullptr, nullptr, models_ + 1), 512);
    EXPECT_EQ(Mdl_FindPaperIndex(nullptr, &record_, nullptr, nullptr, 512), models_);
    WCHAR name[64] = {};
    Mdl_GetPaperName(nullptr, &record_, nullptr, nullptr, models_ + 1, name, 64);
    EXPECT_EQ(std::u16string(name), u"Mine");
    LONG size[2] = {};
    Mdl_GetPaperSize(nullptr, &record_, nullptr, nullptr, models_ + 1, size);
    EXPECT_EQ(size[0], 1000);
    EXPECT_EQ(Mdl_CountModelAndUserPapers(printer_), models_ + 2);

    papers.count = 500;  // a count beyond the value's 29 entries is cut
    SetData(u"CustomPaperData", &papers, sizeof(papers));
    EXPECT_EQ(Mdl_CountPapers(nullptr, &record_, nullptr, nullptr), models_ + 29);
}

TEST_F(PaperListTest, AnApplicationChoosingAUserPaperGetsTheUserPaperMargins)
{
    // A paper past the model's own takes the model's user-paper margins, which the packed model
    // record keeps at an odd offset (read as a whole value there, the sanitizer build stops).
    CustomPaperData papers{};
    papers.count = 1;
    std::memcpy(papers.entry[0].name, u"Mine", 10);
    papers.entry[0].width = 100000;
    papers.entry[0].length = 200000;
    papers.entry[0].paperCode = 512;
    SetData(u"CustomPaperData", &papers, sizeof(papers));
    auto block = FreshBlock();
    block->oem.hPrinter = record_.hPrinter;
    DEVMODEW in = Incoming(DM_PAPERSIZE);
    in.dmPaperSize = 512;
    Dm_MergeDMode(&block->devmode, &block->oem, nullptr, &in, nullptr, nullptr);
    EXPECT_EQ(+block->oem.nPaperSize, 512);
    LONG margins[4];
    std::memcpy(margins, reinterpret_cast<const BYTE*>(g_modelRecord) + offsetof(ModelRecord, UserPaperMargins),
                sizeof margins);
    EXPECT_EQ(+block->oem.rcMargin.left, static_cast<SHORT>(margins[0]));
    EXPECT_EQ(+block->oem.rcMargin.bottom, static_cast<SHORT>(margins[3]));
}

TEST_F(PaperListTest, DeviceCustomPapersAndFormsKeepTheirPlaces)
{
    g_modelRecord->SetCustomPaper_Device = 1;
    DeviceCustomPaperData device{};
    device.count = device.count2 = 2;
    for (int i = 0; i < 2; ++i) {
        device.entry[i].used = 1;
        std::strcpy(device.entry[i].name, i ? "Dev B" : "Dev A");
        device.entry[i].width = 2000 + i;
        device.entry[i].length = 3000;
        device.entry[i].paperId = static_cast<SHORT>(521 + i);
    }
    SetData(u"M-CustomPaperData", &device, sizeof(device));
    DevDMode devDMode{};
    Dm_ResetDevDMode(&devDMode);
    devDMode.devOption.UseServerForm = 1;

    const int count = Mdl_CountPapers(nullptr, &record_, &devDMode, nullptr);
    EXPECT_GE(count, models_ + 2);
    EXPECT_EQ(Mdl_GetPaperIdAt(nullptr, &record_, &devDMode, nullptr, models_ + 1), 522);
    EXPECT_EQ(Mdl_FindPaperIndex(nullptr, &record_, &devDMode, nullptr, 522), models_ + 1);
    EXPECT_EQ(Mdl_FindDeviceCustomPaperIndex(&record_, nullptr, 522), -1);
    EXPECT_EQ(Mdl_GetDeviceCustomPaperIndexAt(&record_, &devDMode, models_ + 1), 1);
    WCHAR name[64] = {};
    Mdl_GetPaperName(nullptr, &record_, &devDMode, nullptr, models_, name, 64);
    EXPECT_EQ(std::u16string(name), u"Dev A");
    LONG size[2] = {};
    Mdl_GetPaperSize(nullptr, &record_, &devDMode, nullptr, models_ + 1, size);
    EXPECT_EQ(size[0], 2001);
    // Every accepted form answers alike in every operation.
    for (int index = models_ + 2; index < count; ++index) {
        const int id = Mdl_GetPaperIdAt(nullptr, &record_, &devDMode, nullptr, index);
        EXPECT_NE(id & 0x1000, 0);
        EXPECT_EQ(Mdl_FindPaperIndex(nullptr, &record_, &devDMode, nullptr, id), index);
    }
}

// With a new printer's settings (the spooler's forms in use) a form named as a model paper ("A4",
// "Letter", "Executive") is that paper and is left out; a form of a model paper's size under a
// name of its own ("Letter Small", "A4 Small", "Note") is a paper of its own and is offered.
TEST_F(PaperListTest, SpoolerFormsNamedAsAModelPaperAreLeftOutOthersOfItsSizeOffered)
{
    DevDMode devDMode{};
    Dm_ResetDevDMode(&devDMode);
    ASSERT_EQ(devDMode.devOption.UseServerForm, 1);
    const ModelRecord& model = *g_modelRecord;
    const int count = Mdl_CountPapers(nullptr, &record_, &devDMode, nullptr);
    EXPECT_GT(count, models_) << "forms of sizes the model lacks are offered";
    std::set<std::u16string> names;
    for (int i = 0; i < models_; ++i) {
        names.insert(model.PaperSizeTable[i].name);
        names.insert(model.PaperSizeTable[i].altName);
    }
    std::map<std::u16string, std::pair<LONG, LONG>> offered;
    for (int i = models_; i < count; ++i) {
        WCHAR name[64] = {};
        LONG size[2] = {};
        Mdl_GetPaperName(nullptr, &record_, &devDMode, nullptr, i, name, 64);
        Mdl_GetPaperSize(nullptr, &record_, &devDMode, nullptr, i, size);
        SCOPED_TRACE(wstr::ToUtf8(name));
        EXPECT_EQ(names.count(name), 0u) << "a form named as a paper";
        offered[name] = {size[0], size[1]};
    }
    const struct {
        const char16_t* name;
        LONG width, length;  // 0.1 mm
    } sameSize[] = {{u"Letter Small", 2159, 2794}, {u"A4 Small", 2100, 2970}, {u"Note", 2159, 2794}};
    for (const auto& form : sameSize) {
        SCOPED_TRACE(wstr::ToUtf8(form.name));
        ASSERT_EQ(offered.count(form.name), 1u);
        EXPECT_EQ(offered[form.name], std::make_pair(form.width, form.length));
    }
}

}  // namespace
