// Builds the model record from QELMAR_D.XPD in a fixed order of independent steps, frees it, and
// offers the one call a library's attach makes to build the whole model of the library.
#include <cstdlib>
#include <cstring>

#include "model/device_options.h"
#include "model/media_lists.h"
#include "model/model_build.h"
#include "win/wstr.h"
#include "xpd/xpd_file.h"

// The model shared by the whole library, null while none is loaded. Mdl_LoadModelFrom sets it and
// Mdl_FreeModel clears it, so a pointer into the record or its tables is valid only until the next
// load or free.
ModelRecord* g_modelRecord = nullptr;

bool Mdl_KeyEquals(const char* a, const char* b) { return Xpd_NameEquals(a, b); }

void Mdl_CopyText(char* field, size_t capacity, std::string_view text)
{
    if (capacity == 0) return;
    // The last byte is kept for the terminator: "ABCDE" in a field of 4 bytes becomes "ABC". The
    // view need not be terminated, since only its length counts.
    size_t count = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(field, text.data(), count);
    field[count] = 0;
}

void Mdl_SetWideField(void* field, size_t capacity, const WCHAR* text)
{
    if (capacity == 0) return;
    // `capacity` counts WCHARs, not bytes. The whole field is zeroed first, which ends the text
    // and leaves nothing of a longer text behind it; a null `text` gives an empty field.
    std::memset(field, 0, capacity * sizeof(WCHAR));
    size_t length = 0;
    while (text && text[length] && length < capacity - 1) ++length;
    // memcpy through a void pointer also serves fields that are not aligned for WCHAR.
    if (length) std::memcpy(field, text, length * sizeof(WCHAR));
}

void Mdl_GetWideField(const void* field, size_t capacity, WCHAR* out)
{
    if (capacity == 0) return;
    // Copies the full field whatever the length of its text, so `out` must hold `capacity` units.
    // The forced zero ends a field that was filled to its last unit, at the cost of that unit.
    std::memcpy(out, field, capacity * sizeof(WCHAR));
    out[capacity - 1] = 0;
}

namespace {

// The ranges of the 16-bit fields (values cut to 16 bits); a missing entry leaves both.
void ReadShortRanges(XpdFile* file, ModelRecord* model)
{
    // One pair of variables serves all the entries. This works because Mdl_ReadRangeEntry writes
    // them only when it succeeds, and they are used only then.
    LONG high = 0, low = 0;
    if (Mdl_ReadRangeEntry(file, "Copies", &high, &low)) {
        model->CopiesMax = static_cast<SHORT>(high);
        model->CopiesMin = static_cast<SHORT>(low);
    }
    if (Mdl_ReadRangeEntry(file, "UserPaper_Width", &high, &low)) {
        model->UserPaper_WidthMax = static_cast<SHORT>(high);
        model->UserPaper_WidthMin = static_cast<SHORT>(low);
    }
    if (Mdl_ReadRangeEntry(file, "UserPaper_Length", &high, &low)) {
        model->UserPaper_LengthMax = static_cast<SHORT>(high);
        model->UserPaper_LengthMin = static_cast<SHORT>(low);
    }
    if (Mdl_ReadRangeEntry(file, "NME_StartNumber", &high, &low)) {
        model->NME_StartNumberMax = static_cast<SHORT>(high);
        model->NME_StartNumberMin = static_cast<SHORT>(low);
    }
}

// Density, brightness and contrast: 0 and 0 when the entry is missing.
void ReadDensityRanges(XpdFile* file, ModelRecord* model)
{
    LONG high = 0, low = 0;
    if (Mdl_ReadRangeEntry(file, "Dnst_Density", &high, &low)) {
        model->Dnst_DensityMax = high;
        model->Dnst_DensityMin = low;
    }
    if (Mdl_ReadRangeEntry(file, "ColAdj_Brightness", &high, &low)) {
        model->ColAdj_BrightnessMax = high;
        model->ColAdj_BrightnessMin = low;
    }
    if (Mdl_ReadRangeEntry(file, "ColAdj_Contrast", &high, &low)) {
        model->ColAdj_ContrastMax = high;
        model->ColAdj_ContrastMin = low;
    }
}

// Zoom: 25 % to 400 % unless the data gives positive limits.
void ReadZoom(XpdFile* file, ModelRecord* model)
{
    LONG maximum = 0, minimum = 0;
    // The result can be ignored because a missing entry leaves both values 0, which selects the
    // defaults. Each limit is judged by itself: a maximum of 200 with a minimum of 0 gives 200 and
    // 25.
    Mdl_ReadRangeEntry(file, "Zoom", &maximum, &minimum);
    model->ZoomMax = maximum > 0 ? maximum : 400;
    model->ZoomMin = minimum > 0 ? minimum : 25;
}

void ReadCpeStartNumber(XpdFile* file, ModelRecord* model)
{
    LONG high = 0, low = 0;
    // Kept at full LONG width, unlike the "NME_StartNumber" limits. Without the entry the fields
    // keep the 0 of the new record.
    if (!Mdl_ReadRangeEntry(file, "CPE_StartNumber", &high, &low)) return;
    model->CPE_StartNumberMax = high;
    model->CPE_StartNumberMin = low;
}

// Takes the offset of a pointer field, not the field itself, so that one list of offsets can cover
// tables of different item types. free needs no type, which is why the caller can pass void as
// Item.
template <typename Item>
void FreeTable(ModelRecord* model, size_t offset)
{
    Item* table = nullptr;
    BYTE* field = reinterpret_cast<BYTE*>(model) + offset;
    // The pointer is copied out as bytes, since the field's declared type differs from table to
    // table.
    std::memcpy(&table, field, sizeof(table));
    std::free(table);
    // With the field cleared, freeing the same table again would do nothing.
    std::memset(field, 0, sizeof(table));
}

}  // namespace

ModelRecord* Xpd_ReadModelRecord(XpdFile* file)
{
    if (!file) return nullptr;
    // Zeroed memory is the basis of the build: the range steps leave their fields alone when an
    // entry is missing, and those fields must then read as 0. The caller owns the record and
    // releases it with Mdl_FreeModelRecordTables, as free alone would lose the tables.
    ModelRecord* model = static_cast<ModelRecord*>(std::calloc(1, sizeof(ModelRecord)));
    if (!model) return nullptr;
    // The tray table reflects the file this model is built from.
    Mdl_ResetAllInTrayTable();
    // The steps report nothing back, so missing data does not stop the build. The only causes of a
    // null result are an absent file and a failed allocation of the record.
    Mdl_ReadFeatureSwitches(file, model);  // steps 1 to 3
    ReadShortRanges(file, model);          // step 4
    Mdl_ReadNmeDensity(file, model);       // step 5
    Mdl_ReadDeviceFacts(file, model);
    Mdl_ReadMachineInfo(file, model);
    Mdl_ReadPaperSizeFigure(file, model);
    Mdl_ReadPaperTables(file, model);  // step 6
    Mdl_ReadOptionTables(file, model);
    Mdl_ReadPurposeLists(file, model);     // step 7
    Mdl_ReadListTables(file, model);       // step 8
    ReadDensityRanges(file, model);        // step 9
    Mdl_ReadBindingEdgeMfp(file, model);   // step 10
    ReadZoom(file, model);                 // step 11
    Mdl_ReadSelectionTables(file, model);  // step 12
    ReadCpeStartNumber(file, model);       // step 13
    return model;
}

void Mdl_FreeModelRecordTables(ModelRecord* model)
{
    if (!model) return;
    // The machine info has its own release function and must go while the record still exists.
    Mdl_FreeMachineInfo(model);
    // Every table pointer of the record; each was allocated whole with calloc.
    constexpr size_t kTables[] = {
        offsetof(ModelRecord, PaperSizeTable),
        offsetof(ModelRecord, OutPaperSizeTable),
        offsetof(ModelRecord, MediaTypeTable),
        offsetof(ModelRecord, InTrayTable),
        offsetof(ModelRecord, OutputTrayTable),
        offsetof(ModelRecord, WeightUnitDevTable),
        offsetof(ModelRecord, WeightUnitDocTable),
        offsetof(ModelRecord, MediaWeightTable),
        offsetof(ModelRecord, MediaColorTable),
        offsetof(ModelRecord, ResolutionTable),
        offsetof(ModelRecord, CombinationTable),
        offsetof(ModelRecord, FoldingTable),
        offsetof(ModelRecord, HolePunchTable),
        offsetof(ModelRecord, OutputOrderTable),
        offsetof(ModelRecord, PerPageListPrintTypeTable),
        offsetof(ModelRecord, MediaPrePunchedTable),
        offsetof(ModelRecord, StapleTable),
        offsetof(ModelRecord, PerPageListStapleTable),
        offsetof(ModelRecord, OutputMethodTable),
        offsetof(ModelRecord, OvlForm_LocationTable),
        offsetof(ModelRecord, Prof_LocationTable),
        offsetof(ModelRecord, FCoverTrayTable),
        offsetof(ModelRecord, BCoverTrayTable),
        offsetof(ModelRecord, SeparatePageTrayTable),
        offsetof(ModelRecord, OHPIntTrayTable),
        offsetof(ModelRecord, PIFrontCoverTable),
        offsetof(ModelRecord, PIBackCoverTable),
        offsetof(ModelRecord, PerPageListPaperSrcTable),
        offsetof(ModelRecord, TabPaperPaperSizeTable),
        offsetof(ModelRecord, CollateTable),
        offsetof(ModelRecord, OHP_InterleaveTable),
        offsetof(ModelRecord, PaperArrangementTable),
        offsetof(ModelRecord, MediaTypeList_TrayTable),
        offsetof(ModelRecord, NME_DensityTable),
        offsetof(ModelRecord, Smoothing_opTable),
        offsetof(ModelRecord, Thinning_opTable),
        offsetof(ModelRecord, BindingEdge_MFPTable),
        offsetof(ModelRecord, DoubleSidesTable),
        offsetof(ModelRecord, SelectColorTable),
        offsetof(ModelRecord, ThinningAreaTable),
    };
    // A new table pointer in ModelRecord needs its offset in the list above, or its memory is lost
    // with each reload. The record itself goes last because the offsets point into it.
    for (size_t offset : kTables) FreeTable<void>(model, offset);
    std::free(model);
}

// The argument is ignored: what is freed is the shared model. g_modelRecord still holds the old
// address afterwards, so the caller has to clear it, as Mdl_FreeModel does.
void Mdl_FreeModelRecord(void*) { Mdl_FreeModelRecordTables(g_modelRecord); }

BOOL Mdl_LoadModel(LPCWSTR path, LPCSTR localePaperKey)
{
    XpdFile* file = Xpd_Open(path, 0);
    // The file is needed only during the build and is closed whether or not it succeeds.
    const BOOL loaded = Mdl_LoadModelFrom(file, localePaperKey);  // frees the model built before
    Xpd_Close(file);
    return loaded;
}

BOOL Mdl_LoadModelFrom(XpdFile* file, LPCSTR localePaperKey)
{
    // Comes before the file is tested, so a call with a null file unloads the current model and
    // returns FALSE. It also keeps the old record from being lost when g_modelRecord is set below.
    Mdl_FreeModel();
    if (!file) return FALSE;
    g_modelRecord = Xpd_ReadModelRecord(file);
    if (!g_modelRecord) return FALSE;
    // The defaults are reset before the file's values are read, so that what the previous model
    // set does not carry over.
    Mdl_ResetDefaultDevOption();
    Xpd_ReadDefaultDevOption(file, localePaperKey);
    // Writes into the staple and punch tables of the record, so it has to follow the build. A
    // record with BindingEdge set is left unchanged.
    Mdl_ApplyFinishPositions(g_modelRecord);
    g_deviceOptionTable = Xpd_ReadDeviceOptionTable(file, g_modelRecord);
    // The unit rows outlive the model. Without this reset, a file that lacks a unit's text would
    // show the text of the file loaded before it.
    Mdl_ResetWeightUnitTexts();
    Xpd_ReadWeightUnitTexts(file, "MediaType_WeightUnit");
    // Fills the names inside the weight table that the record owns, so they are freed together
    // with it.
    Xpd_ReadMediaWeightUnitTexts(file, "MediaWeight_by_Unit", g_modelRecord->MediaWeightTable);
    // Success means that the record was built; the option and text steps after it do not change
    // the result.
    return TRUE;
}

void Mdl_FreeModel()
{
    Mdl_FreeModelRecord(nullptr);
    // Clearing both pointers lets the readers that test g_modelRecord see that no model is loaded,
    // and makes a second call find no record to free.
    g_modelRecord = nullptr;
    Mdl_FreeDeviceOptionTable(g_deviceOptionTable);
    g_deviceOptionTable = nullptr;
}
