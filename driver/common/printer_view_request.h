// The request QELMAR_U hands to QELMAR_D's DrawPrinterView: which options are installed (through
// pointers to the caller's tables, read only during the call) and which of the document's choices
// to highlight. The record is byte-packed, so its pointers stand at odd offsets: fields are
// written and read with byte copies (Pvr_Get / Pvr_Set), never through a typed member access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct PrinterViewRequest {
    uint8_t bShowSelection;    // 1 = highlight the document's choices
    const void* pOptionTable;  // the process-wide DeviceOptionEntry table
    const void* pDevOption;    // the sheet's DevOption record
    char szInTrayKey[32];      // "InTray1" .. "InTray8", empty = none
    int32_t bOutBinMark[13];   // output marks 1 to 13, at most one set
    int32_t bCenterStapleFold;
    int32_t bPITrayMark[5];  // post-inserter trays "PITray1" .. "PITray5"
    int32_t bFoldMode3;
    int32_t bFoldMode5;
    int32_t bTrim;
    int32_t bFoldMode15;
    int32_t bFoldMode13;
    int32_t bFoldMode14;
};
#pragma pack(pop)

static_assert(sizeof(PrinterViewRequest) == 149);
static_assert(offsetof(PrinterViewRequest, pOptionTable) == 1);
static_assert(offsetof(PrinterViewRequest, pDevOption) == 9);
static_assert(offsetof(PrinterViewRequest, szInTrayKey) == 17);
static_assert(offsetof(PrinterViewRequest, bOutBinMark) == 49);
static_assert(offsetof(PrinterViewRequest, bCenterStapleFold) == 101);
static_assert(offsetof(PrinterViewRequest, bPITrayMark) == 105);
static_assert(offsetof(PrinterViewRequest, bFoldMode3) == 125);
static_assert(offsetof(PrinterViewRequest, bFoldMode5) == 129);
static_assert(offsetof(PrinterViewRequest, bTrim) == 133);
static_assert(offsetof(PrinterViewRequest, bFoldMode15) == 137);
static_assert(offsetof(PrinterViewRequest, bFoldMode13) == 141);
static_assert(offsetof(PrinterViewRequest, bFoldMode14) == 145);

// A field of the request at its byte offset, e.g. Pvr_Get<const void*>(r, offsetof(..., pDevOption)).
template <typename T>
T Pvr_Get(const PrinterViewRequest& request, size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&request) + offset, sizeof value);
    return value;
}
template <typename T>
void Pvr_Set(PrinterViewRequest& request, size_t offset, T value)
{
    std::memcpy(reinterpret_cast<unsigned char*>(&request) + offset, &value, sizeof value);
}
