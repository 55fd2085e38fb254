// The model built from the driver directory's QELMAR_D.XPD: every table of the record is there,
// the switches and facts the data gives, the engine data of each of the four printer models, and
// the one-call load and free a library's attach and detach make.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_fixture.h"

namespace {

using model_test::Narrow;

class ModelDataTest : public model_test::ModelTest {};

TEST_F(ModelDataTest, EveryTableOfTheRecordIsBuilt)
{
    ModelRecord* model = BuildFromDriverData();
    ASSERT_NE(model, nullptr);
    const void* tables[] = {
        model->MachineInfoTable,
        model->PaperSizeTable,
        model->OutPaperSizeTable,
        model->MediaTypeTable,
        model->InTrayTable,
        model->OutputTrayTable,
        model->WeightUnitDevTable,
        model->WeightUnitDocTable,
        model->MediaWeightTable,
        model->MediaColorTable,
        model->ResolutionTable,
        model->CombinationTable,
        model->FoldingTable,
        model->HolePunchTable,
        model->OutputOrderTable,
        model->PerPageListPrintTypeTable,
        model->MediaPrePunchedTable,
        model->StapleTable,
        model->PerPageListStapleTable,
        model->OutputMethodTable,
        model->OvlForm_LocationTable,
        model->Prof_LocationTable,
        model->FCoverTrayTable,
        model->BCoverTrayTable,
        model->SeparatePageTrayTable,
        model->OHPIntTrayTable,
        model->PIFrontCoverTable,
        model->PIBackCoverTable,
        model->PerPageListPaperSrcTable,
        model->TabPaperPaperSizeTable,
        model->CollateTable,
        model->OHP_InterleaveTable,
        model->PaperArrangementTable,
        model->MediaTypeList_TrayTable,
        model->NME_DensityTable,
        model->Smoothing_opTable,
        model->Thinning_opTable,
        model->BindingEdge_MFPTable,
        model->DoubleSidesTable,
        model->SelectColorTable,
        model->ThinningAreaTable,
    };
    for (size_t i = 0; i < std::size(tables); ++i) EXPECT_NE(tables[i], nullptr) << "table " << i;
    EXPECT_GT(Mdl_CountItems(model->PaperSizeTable), 10);
    EXPECT_GT(Mdl_CountItems(model->InTrayTable), 3);
    // Every purpose list names trays of the built-in tray table.
    for (const OptionListItem* list :
         {model->FCoverTrayTable, model->PerPageListPaperSrcTable, model->PIBackCoverTable})
        for (int i = 0; list[i].key[0]; ++i) EXPECT_NE(+list[i].id, 0) << list[i].key;
    // Every media-list tray is renamed by "MediaTypeList_Tray" except the automatic tray.
    for (int i = 1; model->MediaTypeList_TrayTable[i].key[0]; ++i)
        EXPECT_EQ(std::string(model->MediaTypeList_TrayTable[i].key).rfind("MediaTypeList_", 0), 0u) << i;
}

TEST_F(ModelDataTest, SwitchesAndFactsOfTheFamily)
{
    ModelRecord* model = BuildFromDriverData();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(+model->FixSecurePrint, 2) << "secure print fixed by an installable option";
    EXPECT_EQ(+model->BookletPrint, 0) << "the printers make booklets themselves";
    EXPECT_EQ(+model->Overlay_DlgType, 2);
    EXPECT_EQ(+model->ChapterMaxCnt, 99);
    EXPECT_EQ(+model->PPS_LVEditLines, 50);
    EXPECT_EQ(+model->HeaderFooterNumberIsHeaderFooter, 1);
    EXPECT_EQ(+model->Dlg_ColorAdjust, 1);
    EXPECT_EQ(+model->Dlg_ColorAdjustType, 2);
    EXPECT_EQ(+model->Smoothing, 1);
    EXPECT_EQ(+model->MyTab_Edit_Client, 0);
    EXPECT_EQ(+model->MyTab_Edit, 1);
    EXPECT_EQ(+model->PdlClass, 2);
    EXPECT_EQ(+model->PdlRevision, 1);
    EXPECT_EQ(+model->dmColor, 1);
    EXPECT_EQ(+model->MachineEncryption, 1);
    EXPECT_EQ(+model->PaperSizeFigureMFP, 1);
    EXPECT_EQ(+model->LangId, 1033);
    EXPECT_EQ(+model->CopiesMax, 9999);
    EXPECT_EQ(+model->UserPaper_WidthMin, 950);
    EXPECT_EQ(+model->ZoomMax, 400);
    EXPECT_EQ(+model->TwoColorSelectable, 1);
    EXPECT_EQ(+model->UserPaperMaxLength, 4870);
}

// The family shares one data file; the engine of each printer model has its machine data.
TEST_F(ModelDataTest, EachPrinterModelHasItsEngineData)
{
    ModelRecord* model = BuildFromDriverData();
    ASSERT_NE(model, nullptr);
    struct {
        const char* model;
        const char* engine;
        const char* printRate;
    } const printers[] = {
        {"norvik 8840", "OpMachine1", "85"},
        {"norvik 8840P", "OpMachine1", "85"},
        {"norvik 8471", "OpMachine2", "71"},
        {"norvik 8471P", "OpMachine2", "71"},
    };
    for (const auto& printer : printers) {
        const MachineInfoEntry* machine = nullptr;
        for (LONG i = 0; i + 1 < model->MachineInfoCount; ++i)
            if (std::string(model->MachineInfoTable[i].name) == printer.engine) machine = &model->MachineInfoTable[i];
        ASSERT_NE(machine, nullptr) << printer.model;
        std::string rate;
        for (LONG v = 0; v + 1 < machine->valueCount; ++v)
            if (std::string(machine->values[v].key) == "PrintRate") rate = machine->values[v].value;
        EXPECT_EQ(rate, +printer.printRate) << printer.model;
    }
}

TEST_F(ModelDataTest, OneCallLoadBuildsTheLibraryModelAndFreeClearsIt)
{
    EXPECT_FALSE(Mdl_LoadModel(u"C:\\nowhere\\QELMAR_D.XPD", nullptr));
    EXPECT_EQ(g_modelRecord, nullptr);
    ASSERT_TRUE(Mdl_LoadModel(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_D.XPD", "8half11"));
    ASSERT_NE(g_modelRecord, nullptr);
    ASSERT_NE(g_deviceOptionTable, nullptr);
    // The finishing positions and the weight-unit texts are in place.
    const FinishingOptionItem* staple = Mdl_FindItemByKey(g_modelRecord->StapleTable, "TwoStaplesLeft");
    ASSERT_NE(staple, nullptr);
    EXPECT_EQ(+staple->positions[5], 112);
    EXPECT_NE(Mdl_WeightUnitTable()[0].text[0], 0);
    EXPECT_EQ(Mdl_DefaultDevOption()->TrayMedia[0].paperId, 1) << "the locale paper key chose Letter";
    EXPECT_EQ(Mdl_DefaultDevOption()->OptionCount, Mdl_CountItems(g_deviceOptionTable));
    // Loading again replaces the model; freeing clears both pointers.
    ASSERT_TRUE(Mdl_LoadModel(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_D.XPD", nullptr));
    EXPECT_EQ(Mdl_DefaultDevOption()->TrayMedia[0].paperId, 9);
    Mdl_FreeModel();
    EXPECT_EQ(g_modelRecord, nullptr);
    EXPECT_EQ(g_deviceOptionTable, nullptr);
}

// A library that has the description data open loads the same model from it as the one-call load
// from the path: the same record fields and tables, the same locale paper in the default DevOption
// and the same device options.
TEST_F(ModelDataTest, LoadFromAnOpenFileBuildsWhatTheLoadFromItsPathBuilds)
{
    const char16_t* path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_D.XPD";
    EXPECT_FALSE(Mdl_LoadModelFrom(nullptr, nullptr));
    EXPECT_EQ(g_modelRecord, nullptr);
    ASSERT_TRUE(Mdl_LoadModel(path, "8half11"));
    const ModelRecord byPath = *g_modelRecord;
    const DevOption devOptionByPath = *Mdl_DefaultDevOption();
    std::vector<std::string> paperKeys;
    for (int i = 0; i < Mdl_CountItems(g_modelRecord->PaperSizeTable); ++i)
        paperKeys.push_back(g_modelRecord->PaperSizeTable[i].key);
    const int options = Mdl_CountItems(g_deviceOptionTable);
    XpdFile* file = Xpd_Open(path, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(Mdl_LoadModelFrom(file, "8half11"));
    Xpd_Close(file);
    ASSERT_NE(g_modelRecord, nullptr);
    // The record is packed as the file lays it out: its fields are compared by value.
    EXPECT_EQ(+g_modelRecord->CopiesMax, +byPath.CopiesMax);
    EXPECT_EQ(+g_modelRecord->LangId, +byPath.LangId);
    EXPECT_EQ(+g_modelRecord->Dlg_ColorSetting, +byPath.Dlg_ColorSetting);
    ASSERT_EQ(Mdl_CountItems(g_modelRecord->PaperSizeTable), static_cast<int>(paperKeys.size()));
    for (size_t i = 0; i < paperKeys.size(); ++i) EXPECT_EQ(g_modelRecord->PaperSizeTable[i].key, paperKeys[i]) << i;
    EXPECT_EQ(std::memcmp(Mdl_DefaultDevOption(), &devOptionByPath, sizeof devOptionByPath), 0);
    EXPECT_EQ(Mdl_DefaultDevOption()->TrayMedia[0].paperId, 1) << "the locale paper key chose Letter";
    EXPECT_EQ(Mdl_CountItems(g_deviceOptionTable), options);
    Mdl_FreeModel();
}

}  // namespace
