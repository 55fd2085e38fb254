// The compiled-in default OEMDEV and the settings-key table, both generated from
// oemdev_fields.def. Filling the defaults from the description data and reading or writing
// settings files are left to their callers.
#pragma once

#include <span>

#include "oemdev.h"

// Bits of OemSettingKey::flags; the names are the key-flag column of oemdev_fields.def.
namespace OemKeyFlag {
inline constexpr BYTE Settings = 0;       // carried in the "OEMDEV" section of settings files
inline constexpr BYTE NotInSettings = 1;  // never written to or read from settings files
inline constexpr BYTE Password = 2;       // a password in its stored form: never exported in clear
}  // namespace OemKeyFlag

// How a field's bytes are read: integers are widened to 32 bits by their signedness when written
// as decimal text; AnsiText is NUL-terminated text in the ANSI code page, WideText UTF-16.
enum class OemValueKind : BYTE { Unsigned, Signed, AnsiText, WideText, Bytes };

struct OemSettingKey {
    const char* name;  // key name, e.g. "sizInUserDefPaperMM.cx", "SubTTFontName[3]"
    WORD offset;       // byte offset in OEMDEV
    WORD size;         // bytes; a WideText field holds size / 2 characters with its NUL
    OemValueKind kind;
    BYTE flags;  // OemKeyFlag bits

    bool InSettingsFiles() const { return (flags & OemKeyFlag::NotInSettings) == 0; }
    bool IsPassword() const { return (flags & OemKeyFlag::Password) != 0; }
    // An integer of 1, 2 or 4 bytes.
    bool IsNumber() const
    {
        return (kind == OemValueKind::Signed || kind == OemValueKind::Unsigned) &&
               (size == 1 || size == 2 || size == 4);
    }
};

// The value of a number field whose bytes start at `at`, widened by its signedness.
long long Oem_ReadNumber(const OemSettingKey& key, const BYTE* at);

// Every named field of OEMDEV in offset order (reserved bytes have no key), including the fields
// kept out of settings files, which carry OemKeyFlag::NotInSettings.
std::span<const OemSettingKey> Oem_SettingKeys();

// The compiled-in default record: header, model code, "PCLXL", the built-in value of every field
// and a valid checksum. Callers copy it whole; the description data is applied to a copy.
const OEMDEV& Oem_BuiltInOEMDev();
