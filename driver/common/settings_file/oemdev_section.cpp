// The "OEMDEV" section: the key table and the walk that writes or reads it.
#include "settings_file/oemdev_section.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/device_options.h"
#include "model/model_record.h"
#include "model/setting_check.h"
#include "oemdev_table.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace {

constexpr OemSectionKey kKeys[] = {
#define OEMDEV_SECTION_KEY(row, name, offset, kind, size) {row, name, offset, size, OemSectionKey::kind},
#include "settings_file/oemdev_section_keys.def"
#undef OEMDEV_SECTION_KEY
};

// Rows whose keys take part only under a condition.
constexpr WORD kPaperFirst = 2, kPaperLast = 9;            // restore flag 0
constexpr WORD kTrayMediaFirst = 27, kTrayMediaLast = 38;  // restore flag 2
constexpr WORD kCopies = 39;                               // restore flag 1
constexpr WORD kOutputMethod = 49;
constexpr WORD kColorMode = 296;
constexpr WORD kColorAdjustType2First = 335, kColorAdjustType2Last = 345;

constexpr size_t kOutPaperSize = 96, kPaperWidth = 68, kPaperLength = 70, kOutPaperWidth = 98, kOutPaperLength = 100;

// Per key, prepared once: its UTF-16 name and whether it is a password field (stored in an
// encrypted form that must never leave the record through a settings file).
struct Prepared {
    std::u16string name;
    bool password = false;
};

const std::vector<Prepared>& PreparedKeys()
{
    static const std::vector<Prepared> prepared = [] {
        // The fields by offset, each key's field then found at once (the last field of an offset,
        // as a walk over all of them would leave it).
        std::unordered_map<size_t, const OemSettingKey*> fields;
        for (const OemSettingKey& field : Oem_SettingKeys()) fields[field.offset] = &field;
        std::vector<Prepared> out(std::size(kKeys));
        for (size_t i = 0; i < std::size(kKeys); ++i) {
            for (const char* p = kKeys[i].name; *p; ++p) out[i].name.push_back(static_cast<char16_t>(*p));
            if (const auto found = fields.find(kKeys[i].offset); found != fields.end())
                out[i].password = found->second->IsPassword() || !found->second->InSettingsFiles();
        }
        return out;
    }();
    return prepared;
}

bool InRows(WORD row, WORD first, WORD last) { return row >= first && row <= last; }

LONG ReadNumber(const BYTE* at, const OemSectionKey& key)
{
    switch (key.size) {
    case 1: return key.kind == OemSectionKey::Signed ? static_cast<signed char>(at[0]) : at[0];
    case 2: {
        WORD v;
        std::memcpy(&v, at, 2);
        return key.kind == OemSectionKey::Signed ? static_cast<SHORT>(v) : v;
    }
    default: {
        LONG v;
        std::memcpy(&v, at, 4);
        return v;
    }
    }
}

// The low bytes of the value, as wide as the field.
void StoreNumber(BYTE* at, const OemSectionKey& key, long long value)
{
    const auto bits = static_cast<DWORD>(value);
    for (WORD i = 0; i < key.size; ++i) at[i] = static_cast<BYTE>(bits >> (8 * i));
}

// A decimal number the key's field holds as the section writes it (its width, widened by its
// sign): an optional sign and digits, with blanks around them; false for anything else.
bool ParseNumber(std::u16string_view text, const OemSectionKey& key, long long& value)
{
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    const bool negative = !text.empty() && text.front() == u'-';
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) text.remove_prefix(1);
    if (text.empty() || text.size() > 10) return false;
    long long magnitude = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        magnitude = magnitude * 10 + (c - u'0');
    }
    value = negative ? -magnitude : magnitude;
    const int bits = key.size * 8;
    const long long low = key.kind == OemSectionKey::Signed ? -(1LL << (bits - 1)) : 0;
    const long long high = key.kind == OemSectionKey::Signed ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
    return value >= low && value <= high;
}

// One read of the section: the document and model it reads with, and the first value refused.
struct SectionRead {
    const SettingsText* document;
    const ModelRecord* model;
    OemSectionRefusal* refused;
    bool anyRefused = false;

    // Tells the key's value as refused (the first one only) and fails with ERROR_INVALID_DATA.
    BOOL Refuse(LPCWSTR name)
    {
        if (!anyRefused && refused) {
            int line = 0;
            const SettingsLine* found = Es_FindKeyLine(document, u"OEMDEV", name, &line);
            *refused = {std::u16string(name), line, found ? std::u16string(found->value) : std::u16string()};
        }
        anyRefused = true;
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    BOOL ReadNumber(const OemSectionKey& key, LPCWSTR name, BYTE* at)
    {
        const SettingsLine* line = Es_FindKeyLine(document, u"OEMDEV", name, nullptr);
        long long value = 0;
        if (!line) {
            // A key the section lacks reads as 0 where its field takes 0.
            if (Mdl_FieldTakes(key.name, 0, model)) StoreNumber(at, key, 0);
            return TRUE;
        }
        if (!ParseNumber(line->value, key, value) || !Mdl_FieldTakes(key.name, value, model)) return Refuse(name);
        StoreNumber(at, key, value);
        return TRUE;
    }
    BOOL ReadWide(const OemSectionKey& key, LPCWSTR name, BYTE* at)
    {
        // Decoded into an aligned copy one unit longer than the field: the field's offset in the
        // packed record may be odd, and a text that fills the copy is too long for the field.
        if (!Es_FindKeyLine(document, u"OEMDEV", name, nullptr)) return TRUE;  // a missing text leaves its field
        const size_t units = key.size / 2;
        std::u16string field(units + 1, u'\0');
        std::memcpy(field.data(), at, key.size);
        if (!Es_GetTextValue(document, u"OEMDEV", name, field.data(), static_cast<DWORD>(units + 1))) return FALSE;
        if (field[units - 1] != u'\0') return Refuse(name);
        std::memcpy(at, field.data(), key.size);
        return TRUE;
    }
    BOOL ReadAnsi(LPCWSTR name, BYTE* at, WORD size)
    {
        if (Es_GetAnsiTextValue(document, u"OEMDEV", name, reinterpret_cast<char*>(at), size)) return TRUE;
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? Refuse(name) : FALSE;
    }
    // The four resolution fields read must name one resolution of the model; otherwise they keep
    // the values they had (`before`) and the first of them that leaves no resolution is refused.
    BOOL CheckResolution(OEMDEV* record, const ResolutionValues& before)
    {
        if (!model || !model->ResolutionTable || Mdl_MatchResolution(model, Mdl_RecordResolution(*record))) return TRUE;
        const ResolutionValues read = Mdl_RecordResolution(*record);
        const std::pair<LPCWSTR, long long ResolutionValues::*> fields[] = {
            {u"nResoH", &ResolutionValues::horizontal},
            {u"nResoV", &ResolutionValues::vertical},
            {u"byResolution", &ResolutionValues::id},
            {u"nResoHV", &ResolutionValues::combined},
        };
        ResolutionValues given;
        LPCWSTR blamed = nullptr;
        bool anyRead = false;
        for (const auto& [name, member] : fields) {
            if (!Es_FindKeyLine(document, u"OEMDEV", name, nullptr)) continue;
            if (!anyRead) blamed = name;
            anyRead = true;
            given.*member = read.*member;
            if (!Mdl_MatchResolution(model, given)) {
                blamed = name;
                break;
            }
        }
        if (!anyRead) return TRUE;  // the fields were as they are before the read
        record->byResolution = static_cast<BYTE>(before.id);
        record->nResoH = static_cast<SHORT>(before.horizontal);
        record->nResoV = static_cast<SHORT>(before.vertical);
        record->nResoHV = static_cast<SHORT>(before.combined);
        return Refuse(blamed);
    }
};

}  // namespace

std::span<const OemSectionKey> Es_OEMDevSectionKeys() { return kKeys; }

BOOL Es_SerializeOEMDev(int write, SettingsText* document, int withOutputMethod, OEMDEV* record,
                        const BYTE restoreFlags[8], const FixSettingList* fixed, const ModelRecord* model,
                        OemSectionRefusal* refused)
{
    if (document == nullptr || record == nullptr || (!write && restoreFlags == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool colorAdjustType2 = model && model->Dlg_ColorAdjust == 1 && model->Dlg_ColorAdjustType == 2;
    const bool colorModeFixed = !write && fixed && Mdl_IsFixedSetting(fixed, "SelectColor");
    const std::vector<Prepared>& prepared = PreparedKeys();
    auto* bytes = reinterpret_cast<BYTE*>(record);
    SectionRead read{document, model, refused};
    const ResolutionValues resolutionBefore = Mdl_RecordResolution(*record);
    BOOL allDone = TRUE;
    DWORD lastError = ERROR_SUCCESS;

    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const OemSectionKey& key = kKeys[i];
        if (prepared[i].password) continue;
        if (key.row == kOutputMethod && !withOutputMethod) continue;
        if (InRows(key.row, kColorAdjustType2First, kColorAdjustType2Last) && !colorAdjustType2) continue;
        if (!write) {
            if (InRows(key.row, kPaperFirst, kPaperLast) && !restoreFlags[0]) continue;
            if (key.row == kCopies && !restoreFlags[1]) continue;
            if (InRows(key.row, kTrayMediaFirst, kTrayMediaLast) && !restoreFlags[2]) continue;
            if (key.row == kColorMode && colorModeFixed) continue;
        }
        BYTE* at = bytes + key.offset;
        LPCWSTR name = prepared[i].name.c_str();
        BOOL ok = FALSE;
        if (write) {
            switch (key.kind) {
            case OemSectionKey::Unsigned:
            case OemSectionKey::Signed:
                ok = Es_SetIntValue(document, u"OEMDEV", name, static_cast<DWORD>(ReadNumber(at, key)));
                break;
            case OemSectionKey::Ansi: {
                // The field may lack its terminator (a record from outside); the text ends with it.
                std::string text(reinterpret_cast<const char*>(at), key.size);
                text.resize(std::strlen(text.c_str()));
                ok = Es_SetAnsiTextValue(document, u"OEMDEV", name, text.c_str());
                break;
            }
            case OemSectionKey::Wide: {
                // A field without its end (a record from outside) gives the text a read takes back:
                // all its units but the last, which holds the end.
                std::u16string text(key.size / 2, u'\0');
                std::memcpy(text.data(), at, key.size);
                text.resize(std::min(std::char_traits<char16_t>::length(text.c_str()), text.size() - 1));
                ok = Es_SetTextValue(document, u"OEMDEV", name, text.c_str());
                break;
            }
            }
        } else {
            switch (key.kind) {
            case OemSectionKey::Unsigned:
            case OemSectionKey::Signed: ok = read.ReadNumber(key, name, at); break;
            case OemSectionKey::Ansi: ok = read.ReadAnsi(name, at, key.size); break;
            case OemSectionKey::Wide: ok = read.ReadWide(key, name, at); break;
            }
        }
        if (!ok) {
            allDone = FALSE;
            lastError = GetLastError();
        }
    }

    if (!write && !read.CheckResolution(record, resolutionBefore)) {
        allDone = FALSE;
        lastError = ERROR_INVALID_DATA;
    }
    if (!write) {
        SHORT outPaper;
        std::memcpy(&outPaper, bytes + kOutPaperSize, 2);
        if (outPaper == 356 || outPaper == 357) {
            std::memcpy(bytes + kOutPaperWidth, bytes + kPaperWidth, 2);
            std::memcpy(bytes + kOutPaperLength, bytes + kPaperLength, 2);
        }
    }
    if (!allDone) SetLastError(lastError);
    return allDone;
}
