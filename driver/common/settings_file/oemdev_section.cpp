// The "OEMDEV" section: the key table and the walk that writes or reads it.
#include "settings_file/oemdev_section.h"

#include <cstring>
#include <string>
#include <vector>

#include "model/device_options.h"
#include "model/model_record.h"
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
        std::vector<Prepared> out(std::size(kKeys));
        for (size_t i = 0; i < std::size(kKeys); ++i) {
            for (const char* p = kKeys[i].name; *p; ++p) out[i].name.push_back(static_cast<char16_t>(*p));
            for (const OemSettingKey& field : Oem_SettingKeys()) {
                if (field.offset == kKeys[i].offset) out[i].password = field.IsPassword() || !field.InSettingsFiles();
            }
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
void StoreNumber(BYTE* at, const OemSectionKey& key, int value)
{
    const auto bits = static_cast<DWORD>(value);
    for (WORD i = 0; i < key.size; ++i) at[i] = static_cast<BYTE>(bits >> (8 * i));
}

}  // namespace

std::span<const OemSectionKey> Es_OEMDevSectionKeys() { return kKeys; }

BOOL Es_SerializeOEMDev(int write, SettingsText* document, int withOutputMethod, OEMDEV* record,
                        const BYTE restoreFlags[8], const FixSettingList* fixed, const ModelRecord* model)
{
    if (document == nullptr || record == nullptr || (!write && restoreFlags == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool colorAdjustType2 = model && model->Dlg_ColorAdjust == 1 && model->Dlg_ColorAdjustType == 2;
    const bool colorModeFixed = !write && fixed && Mdl_IsFixedSetting(fixed, "SelectColor");
    const std::vector<Prepared>& prepared = PreparedKeys();
    auto* bytes = reinterpret_cast<BYTE*>(record);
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
                std::u16string text(key.size / 2, u'\0');
                std::memcpy(text.data(), at, key.size);
                text.resize(std::char_traits<char16_t>::length(text.c_str()));
                ok = Es_SetTextValue(document, u"OEMDEV", name, text.c_str());
                break;
            }
            }
        } else {
            switch (key.kind) {
            case OemSectionKey::Unsigned:
            case OemSectionKey::Signed: {
                int value = 0;
                ok = Es_GetIntValue(document, u"OEMDEV", name, &value);
                if (ok) StoreNumber(at, key, value);
                break;
            }
            case OemSectionKey::Ansi:
                ok = Es_GetAnsiTextValue(document, u"OEMDEV", name, reinterpret_cast<char*>(at), key.size);
                break;
            case OemSectionKey::Wide: {
                // Decoded into an aligned copy: the field's offset in the packed record may be odd.
                std::u16string field(key.size / 2, u'\0');
                std::memcpy(field.data(), at, key.size);
                ok = Es_GetTextValue(document, u"OEMDEV", name, field.data(), key.size / 2);
                if (ok) std::memcpy(at, field.data(), key.size);
                break;
            }
            }
        }
        if (!ok) {
            allDone = FALSE;
            lastError = GetLastError();
        }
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
