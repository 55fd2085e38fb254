// The "OEMDEV" section: the key table and the walk that writes or reads it.
#include "settings_file/oemdev_section.h"

#include <algorithm>
#include <cstring>
#include <optional>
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

// The field's value widened by its signedness, as the section writes and reads it.
long long ReadNumber(const BYTE* at, const OemSectionKey& key)
{
    switch (key.size) {
    case 1: return key.kind == OemSectionKey::Signed ? static_cast<signed char>(at[0]) : at[0];
    case 2: {
        WORD v;
        std::memcpy(&v, at, 2);
        return key.kind == OemSectionKey::Signed ? static_cast<SHORT>(v) : v;
    }
    default: {
        DWORD v;
        std::memcpy(&v, at, 4);
        return key.kind == OemSectionKey::Signed ? static_cast<LONG>(v) : static_cast<long long>(v);
    }
    }
}

// The low bytes of the value, as wide as the field.
void StoreNumber(BYTE* at, const OemSectionKey& key, long long value)
{
    const auto bits = static_cast<DWORD>(value);
    for (WORD i = 0; i < key.size; ++i) at[i] = static_cast<BYTE>(bits >> (8 * i));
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
        if (!anyRefused && refused && refused->key.empty()) {
            int line = 0;
            const SettingsLine* found = Es_FindKeyLine(document, u"OEMDEV", name, &line);
            *refused = {};
            refused->key = name;
            refused->line = line;
            if (found) refused->value = found->value;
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
        if (!Es_ParseNumber(line->value, key.size, key.kind == OemSectionKey::Signed, &value) ||
            !Mdl_FieldTakes(key.name, value, model))
            return Refuse(name);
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
        if (!Es_GetTextValue(document, u"OEMDEV", name, field.data(), static_cast<DWORD>(units + 1)))
            return GetLastError() == ERROR_INVALID_DATA ? Refuse(name) : FALSE;
        if (field[units - 1] != u'\0') return Refuse(name);
        std::memcpy(at, field.data(), key.size);
        return TRUE;
    }
    BOOL ReadAnsi(LPCWSTR name, BYTE* at, WORD size)
    {
        if (Es_GetAnsiTextValue(document, u"OEMDEV", name, reinterpret_cast<char*>(at), size)) return TRUE;
        const DWORD error = GetLastError();
        return error == ERROR_INSUFFICIENT_BUFFER || error == ERROR_INVALID_DATA ? Refuse(name) : FALSE;
    }
    // The four resolution fields read must name one resolution of the model; otherwise they keep
    // the values they had (`before`) and one of them is refused with the field it does not go
    // with. The fields the read left as they were are walked first, so that the one refused is a
    // value the file changed where there is one.
    BOOL CheckResolution(OEMDEV* record, const ResolutionValues& before)
    {
        if (!model || !model->ResolutionTable || Mdl_MatchResolution(model, Mdl_RecordResolution(*record))) return TRUE;
        const ResolutionValues read = Mdl_RecordResolution(*record);
        struct Field {
            LPCWSTR name;
            std::optional<long long> ResolutionValues::*member;
        };
        const Field fields[] = {
            {u"nResoH", &ResolutionValues::horizontal},
            {u"nResoV", &ResolutionValues::vertical},
            {u"byResolution", &ResolutionValues::id},
            {u"nResoHV", &ResolutionValues::combined},
        };
        std::vector<Field> walk;
        for (const bool changed : {false, true})
            for (const Field& field : fields)
                if (Es_FindKeyLine(document, u"OEMDEV", field.name, nullptr) &&
                    (read.*field.member != before.*field.member) == changed)
                    walk.push_back(field);
        if (walk.empty()) return TRUE;  // the fields were as they are before the read
        ResolutionValues given;
        const Field* blamed = &walk.front();
        const Field* partner = nullptr;
        for (size_t i = 0; i < walk.size(); ++i) {
            given.*walk[i].member = read.*walk[i].member;
            if (Mdl_MatchResolution(model, given)) continue;
            blamed = &walk[i];
            // The earlier field it names no resolution with; none when it names none alone.
            ResolutionValues alone;
            alone.*blamed->member = read.*blamed->member;
            if (!Mdl_MatchResolution(model, alone)) break;
            for (size_t j = 0; j < i && !partner; ++j) {
                ResolutionValues pair = alone;
                pair.*walk[j].member = read.*walk[j].member;
                if (!Mdl_MatchResolution(model, pair)) partner = &walk[j];
            }
            if (!partner && i > 0) partner = &walk[i - 1];
            break;
        }
        record->byResolution = static_cast<BYTE>(*before.id);
        record->nResoH = static_cast<SHORT>(*before.horizontal);
        record->nResoV = static_cast<SHORT>(*before.vertical);
        record->nResoHV = static_cast<SHORT>(*before.combined);
        const bool told = !anyRefused && refused && refused->key.empty();
        Refuse(blamed->name);
        if (told && partner) {
            int line = 0;
            const SettingsLine* found = Es_FindKeyLine(document, u"OEMDEV", partner->name, &line);
            refused->with = {std::u16string(partner->name), line, found ? std::u16string(found->value) : u""};
        }
        return FALSE;
    }
};

}  // namespace

std::span<const OemSectionKey> Es_OEMDevSectionKeys() { return kKeys; }

std::u16string Es_RefusalPartner(const OemSectionRefusal& refused)
{
    if (refused.with.key.empty()) return {};
    const std::string line = std::to_string(refused.with.line);
    return u" with " + refused.with.key + u"=" + refused.with.value + u" of line " +
           std::u16string(line.begin(), line.end());
}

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
            case OemSectionKey::Signed: {
                // In decimal by the field's signedness, as a read takes it back.
                const std::string text = std::to_string(ReadNumber(at, key));
                ok = Es_SetRawValue(document, u"OEMDEV", name, std::u16string(text.begin(), text.end()).c_str());
                break;
            }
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
