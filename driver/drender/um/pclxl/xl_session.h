// Session, page and stream operators: the stream header and session frame, BeginPage with its
// media selection from the model's "BeginPage" templates, EndPage with the side counters, the
// page transform, stored streams and vendor-unique operators.
#pragma once

#include "xl_writer.h"

// The "BeginPage" section of the model data: entries {name, item list} ending with an empty
// name; an item list ends with an empty key. Names and keys compare byte for byte.
struct BeginPageTemplateItem {
    char key[32];
    char value[512];
};
PIN_FIELD(BeginPageTemplateItem, key, 0, 32);
PIN_FIELD(BeginPageTemplateItem, value, 32, 512);
static_assert(sizeof(BeginPageTemplateItem) == 544);

struct BeginPageTemplate {
    char name[32];
    const BeginPageTemplateItem* items;
};
PIN_FIELD(BeginPageTemplate, name, 0, 32);
PIN_FIELD(BeginPageTemplate, items, 32, 8);
static_assert(sizeof(BeginPageTemplate) == 40);

// Session frame. The header line selects the binary little-endian binding.
void Xl_WriteStreamHeader(XlWriter& xl, int protocolClass, int protocolRevision);
void Xl_WriteBeginSession(XlWriter& xl);
void Xl_WriteOpenDataSource(XlWriter& xl);
void Xl_WriteCloseDataSource(XlWriter& xl);
void Xl_WriteEndSession(XlWriter& xl);

// Stored streams. Opens a definition of `dataSize` recorded bytes: BeginStream, ReadStream and the
// embedded-data header, then the stored stream's own header line; the caller writes the recorded
// bytes and Xl_WriteEndStream. False, with nothing written, when the length does not fit 32 bits.
bool Xl_WriteBeginStoredStream(XlWriter& xl, const char* name, size_t dataSize);
void Xl_WriteEndStream(XlWriter& xl);
void Xl_WriteExecStream(XlWriter& xl, const char* name);
void Xl_WriteRemoveStream(XlWriter& xl, const char* name);

// Pages.
// BeginPage for the current DEVMODE's page settings (nothing when the host has none).
void Xl_StartPage(XlWriter& xl);
// BeginPage for a snapshot; may change its paper (default paper) and media type (tray media).
void Xl_WriteBeginPage(XlWriter& xl, XlPageSettings& page);
// The Orientation value 0 to 3; under N-up or driver booklets the first page of the job latches
// the orientation every later page reports.
BYTE Xl_GetPageOrientation(XlWriter& xl, const XlPageSettings& page);
// PageCopies and EndPage; advances the side counters.
void Xl_WriteEndPage(XlWriter& xl, WORD copies);
void Xl_WriteSetPageOrigin(XlWriter& xl);
void Xl_WriteSetPageRotation(XlWriter& xl, SHORT angle);
// Scale factors in millionths.
void Xl_WriteSetPageScale(XlWriter& xl, LONG scaleX, LONG scaleY);

// Templates and vendor-unique operators.
// The item list of a "BeginPage" entry, or null.
const BeginPageTemplateItem* Xl_FindTemplateList(const char* listName, const XlWriter& xl);
// Index of the item with this key, or -1.
int Xl_FindTemplateItem(const BeginPageTemplateItem* items, const char* key);
bool Xl_IsVendorUniqueText(const char* text);
// Writes the values of a "VDU/tag_value/..." text and the VendorUnique operator. A tag longer
// than 3 characters, a value longer than 31 or a number that does not fit refuses the whole
// text: nothing is written and the result is false.
bool Xl_WriteVendorUnique(XlWriter& xl, const char* text);

// The MediaSize code of a custom paper id (50 + index, moved for indexes 10 to 29).
BYTE Xl_CustomPaperMediaSize(int paperId);
