// The paper tables: "PaperSize" (with the user paper limits of its "UserPaper" item) and
// "OutPaperSize". Names of the page description are split at the first comma into the normal
// and the full-bleed (or booklet normal and full-bleed) forms.
#include <cstring>

#include "model/model_table_reader.h"

using model_tables::FillHead;
using model_tables::ReadTable;

namespace {

// Splits "normal,fullbleed": both parts get the whole text when there is no comma.
void SplitAtComma(std::string_view text, char* before, size_t beforeSize, char* after, size_t afterSize)
{
    size_t comma = text.find(',');
    Mdl_CopyText(before, beforeSize, comma == std::string_view::npos ? text : text.substr(0, comma));
    Mdl_CopyText(after, afterSize, comma == std::string_view::npos ? text : text.substr(comma + 1));
}

std::string_view Bounded(const char* text, size_t size) { return std::string_view(text, strnlen(text, size)); }

void FillNames(XpdFile* file, DWORD text, DWORD altText, WCHAR* name, WCHAR* nameCopy, WCHAR* altName,
               WCHAR* altNameCopy)
{
    Xpd_ReadWString(file, text, name, kOptionNameChars);
    Xpd_ReadWString(file, text, nameCopy, kOptionNameChars);
    Xpd_ReadWString(file, altText, altName, kOptionNameChars);
    Xpd_ReadWString(file, altText, altNameCopy, kOptionNameChars);
}

void FillBooklet(PaperSizeItem& item, const XpdPaperSizeItem& record)
{
    Mdl_CopyText(item.bookletBaseKey, sizeof(item.bookletBaseKey),
                 Bounded(record.bookletBaseKey, sizeof(record.bookletBaseKey)));
    item.bookletPaperId = record.bookletValue;
    item.bookletPageWidth = record.bookletPageWidth;
    item.bookletPageLength = record.bookletPageLength;
    std::string_view booklet = Bounded(record.bookletPdlName, sizeof(record.bookletPdlName));
    Mdl_CopyText(item.bookletPdlName, sizeof(item.bookletPdlName), booklet);
    SplitAtComma(booklet, item.bookletPdlNameNormal, sizeof(item.bookletPdlNameNormal), item.bookletPdlNameFullBleed,
                 sizeof(item.bookletPdlNameFullBleed));
    item.hasBookletSheet = item.bookletBaseKey[0] && item.bookletPaperId && item.bookletPageWidth &&
                                   item.bookletPageLength && item.bookletPdlName[0]
                               ? 1
                               : 0;
}

void FillPaper(XpdFile* file, PaperSizeItem& item, const XpdPaperSizeItem& record)
{
    FillHead(item, file, record.key, record.text, item.name, record.id, kOptionIcon);
    FillNames(file, record.text, record.altText, item.name, item.nameCopy, item.altName, item.altNameCopy);
    SplitAtComma(Bounded(record.pdlName, sizeof(record.pdlName)), item.pdlName, sizeof(item.pdlName),
                 item.pdlNameFullBleed, sizeof(item.pdlNameFullBleed));
    item.width = record.width;
    item.length = record.length;
    // The optional blocks are taken only when present; their flags always.
    item.tableAPresent = record.tableAPresent;
    if (record.tableAPresent) std::memcpy(item.tableA, record.tableA, sizeof(item.tableA));
    item.valuePairPresent = record.valuePairPresent;
    if (record.valuePairPresent) {
        item.value1 = record.valuePair[0];
        item.value2 = record.valuePair[1];
    }
    item.marginsPresent = record.marginsPresent;
    item.resolutionMarginsPresent = record.resolutionMarginsPresent;
    item.extraValuesPresent = record.extraValuesPresent;
    if (record.marginsPresent) std::memcpy(item.margins, record.margins, sizeof(item.margins));
    if (record.resolutionMarginsPresent)
        std::memcpy(item.resolutionMargins, record.resolutionMargins, sizeof(item.resolutionMargins));
    if (record.extraValuesPresent) std::memcpy(item.extraValues, record.extraValues, sizeof(item.extraValues));
    item.bindingSideReversed = record.bindingSideReversed;
    item.value3 = record.value3;
    FillBooklet(item, record);
    item.tableCPresent = record.tableCPresent;
    if (record.tableCPresent) std::memcpy(item.tableC, record.tableC, sizeof(item.tableC));
}

// The "UserPaper" item carries the custom size limits and margins of the model.
void FillUserPaperLimits(ModelRecord* model, const XpdPaperSizeItem& record)
{
    model->UserPaperMinWidth = record.width;
    model->UserPaperMinLength = record.length;
    model->UserPaperMaxWidth = record.maxWidth;
    model->UserPaperMaxLength = record.maxLength;
    // The record is packed: copy into the arrays through their byte offsets.
    BYTE* bytes = reinterpret_cast<BYTE*>(model);
    if (record.marginsPresent)
        std::memcpy(bytes + offsetof(ModelRecord, UserPaperMargins), record.margins, sizeof(record.margins));
    if (record.resolutionMarginsPresent)
        std::memcpy(bytes + offsetof(ModelRecord, UserPaperResolutionMargins), record.resolutionMargins,
                    sizeof(record.resolutionMargins));
    if (record.extraValuesPresent)
        std::memcpy(bytes + offsetof(ModelRecord, UserPaperExtraValues), record.extraValues,
                    sizeof(record.extraValues));
}

}  // namespace

void Mdl_ReadPaperTables(XpdFile* file, ModelRecord* model)
{
    model->PaperSizeTable = ReadTable<PaperSizeItem, XpdPaperSizeItem>(
        file, "PaperSize", [&](PaperSizeItem& item, const XpdPaperSizeItem& record, DWORD) {
            FillPaper(file, item, record);
            if (Xpd_NameEquals(item.key, "UserPaper")) FillUserPaperLimits(model, record);
        });
    model->OutPaperSizeTable = ReadTable<OutPaperSizeItem, XpdOutPaperSizeItem>(
        file, "OutPaperSize", [&](OutPaperSizeItem& item, const XpdOutPaperSizeItem& record, DWORD) {
            FillHead(item, file, record.key, record.text, item.name, record.id, kOptionIcon);
            FillNames(file, record.text, record.altText, item.name, item.nameCopy, item.altName, item.altNameCopy);
            item.value1 = record.value1;
            item.value2 = record.value2;
        });
}
