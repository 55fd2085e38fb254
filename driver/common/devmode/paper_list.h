// The one ordered paper list applications see through dmPaperSize, dmFormName and the paper
// capabilities: the model's papers, then the papers the user registered on this computer
// ("CustomPaperData"), the custom papers registered on the device ("M-CustomPaperData") and the
// print server's forms. Positions in this list are what every operation here calls an index.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "devmode_block.h"
#include "model/device_options.h"
#include "oemdev.h"
#include "win/types.h"
#include "win/winspool.h"

// The user's registered papers, printer data "CustomPaperData" (1,976 bytes).
#pragma pack(push, 1)
struct CustomPaperEntry {
    WCHAR name[20];
    LONG width;  // 0.001 mm
    LONG length;
    LONG margins[4];
    SHORT paperCode;  // paper id, 512 upward
    SHORT flag;
};
struct CustomPaperData {
    SHORT count;        // user papers, first
    SHORT deviceCount;  // device custom papers, after them
    CustomPaperEntry entry[29];
};
#pragma pack(pop)
static_assert(sizeof(CustomPaperEntry) == 68 && sizeof(CustomPaperData) == 1976);

// Zero-fills `out` and reads "CustomPaperData"; FALSE when the value cannot be read whole or is
// not exactly 1,976 bytes long (then `out` stays zero). The
// count is clamped to the 29 entries the value holds and the names are terminated.
BOOL Prn_ReadCustomPaperData(HANDLE printer, CustomPaperData* out);
// TRUE when a spooler form may be offered as a paper: its size lies within the model's user-paper
// limits or equals a model paper's size, it is not wider than long where the model requires so,
// and its name is neither a model paper's nor a registered paper's (a form of a model paper's size
// under another name is offered). *withinLimits (when given) is set to 1 when the size lies within
// the limits.
BOOL Prn_IsServerFormUsable(const CustomPaperData* papers, const FORM_INFO_1W* form, int* withinLimits);

// Prn_IsServerFormUsable for many forms against one model and one set of registered papers: the
// model's paper names and sizes and the registered names are gathered once, so that each form is
// answered without a walk over the model's paper table. The model is g_modelRecord at
// construction; `papers` must outlive the filter.
class ServerFormFilter {
public:
    explicit ServerFormFilter(const CustomPaperData* papers);
    bool Usable(const FORM_INFO_1W& form, int* withinLimits) const;

private:
    // A name cut as the checks compare it, with its hash: the name lists are sorted by hash, so
    // that a form's name is found by a binary search and one comparison.
    struct HashedName {
        uint64_t hash;
        std::u16string_view name;
    };
    static bool Contains(const std::vector<HashedName>& names, std::u16string_view name);
    bool IsModelSize(LONG cx, LONG cy) const;

    const ModelRecord* model_;
    std::vector<HashedName> modelNames_;  // full and short names, each cut at kOptionNameChars characters
    std::vector<uint64_t> modelSizes_;    // width and length in 0.001 mm, one key; sorted
    std::vector<HashedName> paperNames_;  // the registered papers', cut at 20
};

// One reading of the list: the two printer data values and the spooler's forms taken once, for
// an operation that asks several questions of the same list. They are read at the first question
// that looks beyond the model's papers (most questions are about a model paper and need none of
// them). `record` names the printer (hPrinter) and holds the custom size; `devDMode` (or nullptr:
// no spooler forms) says whether the forms take part. Positions and answers are those of the Mdl_
// functions below, which each read one.
class PaperListSnapshot {
public:
    PaperListSnapshot(const OEMDEV* record, const DevDMode* devDMode);
    int Count() const;
    // The paper id at `index`; the record's nPaperSize beyond the list.
    int IdAt(int index) const;
    // The index of the paper with that id, or -1.
    int Find(int paperId) const;
    // Name (at most maxChars - 1 characters and a terminator) and size (0.1 mm) of entry `index`,
    // each when asked for; false (outputs untouched) when the entry cannot be found.
    bool Describe(int index, WCHAR* name, int maxChars, LONG size[2]) const;
    // The position in "M-CustomPaperData" of entry `index`, or -1.
    int DevicePositionAt(int index) const;

private:
    // The papers after the model's, read once (value-initialised: all zero and empty).
    struct BeyondModel {
        int users;
        int devices;
        CustomPaperData user;
        DeviceCustomPaperData device;
        std::vector<BYTE> formBuffer;
        std::vector<DWORD> accepted;  // spooler positions (0-based) of the accepted forms
    };
    const BeyondModel& Beyond() const;

    const OEMDEV* record_;
    const DevDMode* devDMode_;
    int models_ = 0;
    mutable std::optional<BeyondModel> beyond_;
};

// All take the DEVMODE (ignored), the OEMDEV whose hPrinter names the printer, the DevDMode or
// nullptr (no spooler forms), and a reserved argument (ignored). The model is g_modelRecord.
int Mdl_CountPapers(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode, const void* reserved);
// The paper id at `index`; the record's nPaperSize beyond the list.
int Mdl_GetPaperIdAt(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode, const void* reserved,
                     int index);
// The index of the paper with that id, or -1.
int Mdl_FindPaperIndex(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode, const void* reserved,
                       int paperId);
// Name of entry `index` (at most maxChars - 1 characters and a terminator); out untouched when
// the entry cannot be found.
void Mdl_GetPaperName(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode, const void* reserved,
                      int index, WCHAR* out, int maxChars);
// Width and length (0.1 mm) of entry `index`; out untouched when the entry cannot be found.
void Mdl_GetPaperSize(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode, const void* reserved,
                      int index, LONG out[2]);
// Model papers plus registered papers of the printer; -1 for a null printer.
int Mdl_CountModelAndUserPapers(HANDLE printer);
// The position in "M-CustomPaperData" of list entry `index`, or -1.
int Mdl_GetDeviceCustomPaperIndexAt(const OEMDEV* record, const DevDMode* devDMode, int index);
// The list index of the device custom paper with that id, or -1 (also without a DevDMode).
int Mdl_FindDeviceCustomPaperIndex(const OEMDEV* record, const DevDMode* devDMode, int paperId);
