// Locale identifiers and the locale fields the driver reads (country code, measurement system,
// code page, ISO names), for a small table of locales. A test sets the user and system locale
// and the interface language.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "sandbox/sandbox.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

constexpr LCID kDefaultLocale = 0x0409;  // en-US

struct LocaleRow {
    LCID locale;
    const char* country;  // LOCALE_ICOUNTRY and LOCALE_IDEFAULTCOUNTRY: the telephone country code
    const char* ansiCodePage;
    const char* iso639;
    const char* iso3166;
    const char* measure;  // "0" metric, "1" U.S. units
    const char* englishLanguage;
};

constexpr LocaleRow kLocales[] = {
    {0x0409, "1", "1252", "en", "US", "1", "English"},
    {0x0809, "44", "1252", "en", "GB", "0", "English"},
    {0x0411, "81", "932", "ja", "JP", "0", "Japanese"},
    {0x0407, "49", "1252", "de", "DE", "0", "German"},
    {0x040C, "33", "1252", "fr", "FR", "0", "French"},
    {LOCALE_INVARIANT, "1", "1252", "iv", "IV", "0", "Invariant Language"},
};

struct LocaleSettings {
    std::mutex lock;
    LCID user = kDefaultLocale;
    LCID system = kDefaultLocale;
    LANGID uiLanguage = kDefaultLocale;
};

LocaleSettings& Settings()
{
    static LocaleSettings* settings = [] {
        auto* made = new LocaleSettings;
        platform::OnSandboxReset([made] {
            std::lock_guard guard(made->lock);
            made->user = made->system = kDefaultLocale;
            made->uiLanguage = kDefaultLocale;
        });
        return made;
    }();
    return *settings;
}

const LocaleRow* FindLocale(LCID locale)
{
    if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_NEUTRAL) locale = GetUserDefaultLCID();
    if (locale == LOCALE_SYSTEM_DEFAULT) locale = GetSystemDefaultLCID();
    for (const LocaleRow& row : kLocales) {
        if (row.locale == locale) return &row;
    }
    return nullptr;
}

// The text of a field; nullptr for a field this table does not hold.
const char* FieldText(const LocaleRow& row, LCTYPE field, bool& numeric)
{
    numeric = true;
    switch (field) {
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY: return row.country;
    case LOCALE_IDEFAULTANSICODEPAGE: return row.ansiCodePage;
    case LOCALE_IMEASURE: return row.measure;
    default: break;
    }
    numeric = false;
    switch (field) {
    case LOCALE_SISO639LANGNAME: return row.iso639;
    case LOCALE_SISO3166CTRYNAME: return row.iso3166;
    case LOCALE_SENGLANGUAGE: return row.englishLanguage;
    default: return nullptr;
    }
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// The field's value as a DWORD (LOCALE_RETURN_NUMBER) or as text, checked against the buffer
// size (`dataLength` in units of `unitSize` bytes). Returns the units written or needed.
int LocaleInfo(LCID locale, LCTYPE type, void* data, int dataLength, size_t unitSize, std::string& text)
{
    if (dataLength < 0 || (dataLength > 0 && !data)) return Fail(ERROR_INVALID_PARAMETER);
    const LocaleRow* row = FindLocale(locale);
    if (!row) return Fail(ERROR_INVALID_PARAMETER);
    bool numeric = false;
    const char* value =
        FieldText(*row, type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER), numeric);
    if (!value) return Fail(ERROR_INVALID_FLAGS);
    if (type & LOCALE_RETURN_NUMBER) {
        if (!numeric) return Fail(ERROR_INVALID_FLAGS);
        int needed = static_cast<int>(sizeof(DWORD) / unitSize);
        if (dataLength == 0) return needed;
        if (dataLength < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
        DWORD number = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        std::memcpy(data, &number, sizeof number);
        return needed;
    }
    text = value;
    int needed = static_cast<int>(text.size() + 1);
    if (dataLength == 0) return needed;
    if (dataLength < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return needed;
}

}  // namespace

namespace platform {

void SetUserLocale(DWORD locale)
{
    LocaleSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.user = locale;
}

void SetSystemLocale(DWORD locale)
{
    LocaleSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.system = locale;
}

void SetUILanguage(WORD language)
{
    LocaleSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.uiLanguage = language;
}

}  // namespace platform

LCID GetUserDefaultLCID()
{
    LocaleSettings& s = Settings();
    std::lock_guard guard(s.lock);
    return s.user;
}

LCID GetSystemDefaultLCID()
{
    LocaleSettings& s = Settings();
    std::lock_guard guard(s.lock);
    return s.system;
}

LANGID GetUserDefaultUILanguage()
{
    LocaleSettings& s = Settings();
    std::lock_guard guard(s.lock);
    return s.uiLanguage;
}

LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(GetSystemDefaultLCID()); }
LANGID GetSystemDefaultUILanguage() { return GetUserDefaultUILanguage(); }
LCID GetThreadLocale() { return GetUserDefaultLCID(); }

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int dataLength)
{
    std::string text;
    int result = LocaleInfo(locale, type, data, dataLength, sizeof(WCHAR), text);
    if (result > 0 && dataLength > 0 && !(type & LOCALE_RETURN_NUMBER)) {
        for (size_t i = 0; i <= text.size(); ++i) data[i] = static_cast<unsigned char>(text.c_str()[i]);
    }
    return result;
}

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int dataLength)
{
    std::string text;
    int result = LocaleInfo(locale, type, data, dataLength, 1, text);
    if (result > 0 && dataLength > 0 && !(type & LOCALE_RETURN_NUMBER))
        std::memcpy(data, text.c_str(), text.size() + 1);
    return result;
}
