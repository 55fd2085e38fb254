// Device facts ("DevInfo", "PaperSizeFigure", "Country") and the numeric ranges of the model
// record. A missing entry or key leaves the field as it is.
#include "model/model_build.h"

namespace {

// Calls `apply` for the pairs in list order and passes over a pair that can't be read. When a key
// occurs twice, `apply` sees both, so a plain assignment keeps the later value.
template <typename Apply>
void ForEachPair(XpdFile* file, LPCSTR entryName, Apply apply)
{
    XpdEntry entry{};
    XpdListDescriptor list{};
    if (!Xpd_OpenEntry(file, entryName, &entry) || !Xpd_OpenPairList(file, &entry, &list)) return;
    for (DWORD i = 0; i < list.count; ++i) {
        XpdPair pair{};
        if (Xpd_ReadPair(file, &list, i, &pair)) apply(pair);
    }
}

// Plain ASCII test that does not depend on the locale and, unlike isdigit, takes a negative char
// without trouble.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "PCLXL 2.1": the number at the first digit is the class, the number at the second digit
// character the revision. With fewer digits the missing value stays 0.
void ReadPdlType(ModelRecord* model, const char* value)
{
    model->PdlClass = 0;
    model->PdlRevision = 0;
    int digitsSeen = 0;
    for (const char* p = value; *p; ++p) {
        if (!IsDigit(*p)) continue;
        // Parses from the current digit onward. For "PCLXL 2.1" the first call gets "2.1" and
        // gives class 2, the second gets "1" and gives revision 1.
        SHORT number = static_cast<SHORT>(Xpd_ParseInt(p));
        if (++digitsSeen == 1) {
            model->PdlClass = number;
        } else {
            model->PdlRevision = number;
            break;
        }
    }
}

void ApplyDevInfo(ModelRecord* model, const XpdPair& pair)
{
    const char* key = pair.key;
    const char* value = pair.value;
    if (Xpd_NameEquals(key, "PrintRatePPM")) {
        model->PrintRatePPM = Xpd_ParseInt(value);
    } else if (Xpd_NameEquals(key, "PrintRate")) {
        model->PrintRate = Xpd_ParseInt(value);
    } else if (Xpd_NameEquals(key, "PrintRateUnit")) {
        // An unlisted unit text gives 1. A missing key leaves the field as it was, which is 0 in a
        // new record, so the two cases can be told apart.
        model->PrintRateUnit = Xpd_NameEquals(value, "CPS")   ? 2
                               : Xpd_NameEquals(value, "LPM") ? 3
                               : Xpd_NameEquals(value, "IPM") ? 4
                                                              : 1;
    } else if (Xpd_NameEquals(key, "MachineEncryption")) {
        // Any value but "AES" gives 2, and dmColor below treats its values the same way; 0 remains
        // only when the key is missing.
        model->MachineEncryption = Xpd_NameEquals(value, "AES") ? 1 : 2;
    } else if (Xpd_NameEquals(key, "dmColor")) {
        model->dmColor = Xpd_NameEquals(value, "DMCOLOR_COLOR") ? 1 : 2;
    } else if (Xpd_NameEquals(key, "Staple")) {
        model->DevStaple = Xpd_NameEquals(value, "TRUE") ? 1 : 0;
    } else if (Xpd_NameEquals(key, "ColorDevice")) {
        model->ColorDevice = Xpd_NameEquals(value, "TRUE") ? 1 : 0;
    } else if (Xpd_NameEquals(key, "PDLType")) {
        ReadPdlType(model, value);
    } else if (Xpd_NameEquals(key, "PrintableWidth")) {
        model->PrintableWidth = Xpd_ParseInt(value);
    }
}

}  // namespace

void Mdl_ReadDeviceFacts(XpdFile* file, ModelRecord* model)
{
    ForEachPair(file, "DevInfo", [&](const XpdPair& pair) { ApplyDevInfo(model, pair); });
}

void Mdl_ReadPaperSizeFigure(XpdFile* file, ModelRecord* model)
{
    model->PaperSizeFigureMFP = 0;
    ForEachPair(file, "PaperSizeFigure", [&](const XpdPair& pair) {
        // Sets the flag but never clears it, so one matching pair is enough wherever it stands in
        // the list.
        if (Xpd_NameEquals(pair.key, "FigureType") && Xpd_NameEquals(pair.value, "MFP")) model->PaperSizeFigureMFP = 1;
    });
}

void Mdl_ReadCountry(XpdFile* file, ModelRecord* model)
{
    XpdEntry entry{};
    DWORD at = 0;
    XpdCountryItem country{};
    // Only the first item counts. The conditions run from left to right, each needing the result
    // of the one before, and LangId changes only when all of them succeed.
    if (Xpd_OpenEntry(file, "Country", &entry) && Xpd_ItemOffset(file, &entry, 0, &at) &&
        Xpd_ReadRecord(file, at, &country, sizeof(country)))
        model->LangId = country.langId;
}

BOOL Mdl_ReadRangeEntry(XpdFile* file, LPCSTR name, LONG* maximum, LONG* minimum)
{
    DWORD offset = Xpd_FindEntry(file, name);
    // A range starts with its maximum, followed by the minimum; the third value is read but not
    // passed on. The outputs are written only after a complete read, and ReadZoom relies on this
    // for its defaults.
    LONG values[3] = {};
    if (offset == 0 || !Xpd_ReadRange(file, offset + kXpdRangeOffset, values)) return FALSE;
    *maximum = values[0];
    *minimum = values[1];
    return TRUE;
}
