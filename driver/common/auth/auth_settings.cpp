// The stored authentication values of a user for one printer.
#include "auth/auth_settings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "model/setting_check.h"
#include "oemdev_values.h"
#include "win/errors.h"
#include "secret.h"
#include "win/winspool.h"

namespace {

// Counted in characters and including the terminator, so the longest printer key path that fits
// has 259 characters.
constexpr DWORD kPathChars = 260;

// Joins the printer key path and a subkey name. An empty result stands for failure, which
// OpenSubKey tests; a path that was formed can't be empty, so the two cases don't mix. The suffix
// is added after the 260-character limit was applied, in a string that grows, so it doesn't count
// towards that limit.
std::u16string KeyPath(HANDLE printer, const char16_t* suffix)
{
    WCHAR path[kPathChars] = {};
    if (!Auth_FormatPrinterKeyPath(printer, path)) return {};
    return std::u16string(path) + suffix;
}

// Common opener behind the Auth_Open...Key functions. The handle is null after a failure, even if
// the create call had put something there, so a caller reusing one HKEY variable for several keys
// doesn't keep a closed handle from the key before.
BOOL OpenSubKey(HANDLE printer, const char16_t* suffix, HKEY* out)
{
    if (!out) return FALSE;
    *out = nullptr;
    const std::u16string path = KeyPath(printer, suffix);
    if (path.empty()) return FALSE;
    if (Mdl_CreateUserRegKey(nullptr, 1, path.c_str(), out) != ERROR_SUCCESS) {
        *out = nullptr;
        return FALSE;
    }
    return TRUE;
}

// A value of at most `capacity` bytes; the size read comes back through `size`. A larger value
// fails to read.
bool ReadUpTo(HKEY key, LPCWSTR name, void* out, DWORD capacity, DWORD* size)
{
    DWORD type = 0;
    // Goes in as the room in the buffer and comes back as the number of bytes stored.
    DWORD got = capacity;
    if (RegQueryValueExW(key, name, nullptr, &type, static_cast<BYTE*>(out), &got) != ERROR_SUCCESS) return false;
    if (size) *size = got;
    return got <= capacity;
}

// Reads a value that must have precisely this size, such as a DWORD or a whole structure.
bool ReadExact(HKEY key, LPCWSTR name, void* out, DWORD size)
{
    // The value is read into a scratch buffer first, so a missing value or one of the wrong size
    // leaves the caller's memory as it was. The presets of Auth_LoadAuthSetting depend on this.
    std::vector<BYTE> data(size);
    DWORD got = 0;
    // ReadUpTo accepts a shorter value, so the size has to be compared here: 2 bytes stored for a
    // DWORD would pass the first test and fail the second.
    if (!ReadUpTo(key, name, data.data(), size, &got) || got != size) return false;
    std::memcpy(out, data.data(), size);
    return true;
}

// A text value of at most chars × 2 bytes; it always ends within the field.
bool ReadText(HKEY key, LPCWSTR name, WCHAR* out, size_t chars)
{
    // Zero-filled scratch text: the characters after a short value come out as 0, and a failed
    // read leaves the caller's field untouched.
    std::vector<WCHAR> text(chars, 0);
    DWORD got = 0;
    if (!ReadUpTo(key, name, text.data(), static_cast<DWORD>(chars * sizeof(WCHAR)), &got)) return false;
    // A registry string may be stored without its terminator, so one is set after the last whole
    // character. For 4 bytes read the zero goes to index 2; for 5 bytes it also goes to index 2
    // and removes the half character. With 13 characters of room and 26 bytes read, the index is
    // held at 12, the last one.
    text[std::min<size_t>(got / sizeof(WCHAR), chars - 1)] = 0;
    text[chars - 1] = 0;
    std::copy(text.begin(), text.end(), out);
    return true;
}

// Stored password bytes: the size read is the stored length, at most the field.
bool ReadPassword(HKEY key, LPCWSTR name, BYTE* out, size_t field, SHORT* length)
{
    // Bytes after the stored length stay zero in the result. On failure neither the field nor the
    // length changes, so the two keep matching; an empty value reads as length 0, which means no
    // password.
    std::vector<BYTE> bytes(field, 0);
    DWORD got = 0;
    if (!ReadUpTo(key, name, bytes.data(), static_cast<DWORD>(field), &got)) return false;
    std::copy(bytes.begin(), bytes.end(), out);
    *length = static_cast<SHORT>(got);
    return true;
}

bool ReadDword(HKEY key, LPCWSTR name, DWORD* out) { return ReadExact(key, name, out, sizeof(DWORD)); }

bool Write(HKEY key, LPCWSTR name, DWORD type, const void* data, DWORD size)
{
    return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool WriteDword(HKEY key, LPCWSTR name, DWORD value) { return Write(key, name, REG_DWORD, &value, sizeof value); }

// Bounded length: a text without a terminator gives `chars` and isn't read past its field.
size_t TextLength(const WCHAR* text, size_t chars)
{
    size_t n = 0;
    while (n < chars && text[n]) ++n;
    return n;
}

// A text written with its length in characters × 2 + 2 bytes; a text filling its field is cut by
// one character so that the value read back fits the field.
bool WriteText(HKEY key, LPCWSTR name, const WCHAR* text, size_t chars)
{
    // Works on a copy because the caller's text is const and its last character may have to be
    // cut. For a 13-character field filled to the end, 12 characters remain and 12 × 2 + 2 = 26
    // bytes are written, just what ReadText accepts for 13 characters. Without the cut it would be
    // 28 bytes and the read would fail.
    std::vector<WCHAR> copy(text, text + chars);
    copy[chars - 1] = 0;
    const size_t n = TextLength(copy.data(), chars);
    return Write(key, name, REG_SZ, copy.data(), static_cast<DWORD>(n * 2 + 2));
}

// Exactly the stored length; a length outside the field writes an empty value (no password).
bool WritePassword(HKEY key, LPCWSTR name, const BYTE* bytes, SHORT length, size_t field)
{
    // With a field of 16 bytes, lengths 1 to 16 are written as given, while -1, 0 and 17 give size
    // 0. The empty value is still written, so it replaces a password stored earlier, and
    // ReadPassword returns it as length 0.
    const DWORD size = length > 0 && static_cast<size_t>(length) <= field ? static_cast<DWORD>(length) : 0;
    return Write(key, name, REG_BINARY, bytes, size);
}

// The array size is deduced from the destination alone, and that many characters are copied
// whatever the text length. The source must therefore be a field of at least N characters, not a
// shorter string.
template <size_t N>
void CopyText(WCHAR (&to)[N], const WCHAR* from)
{
    std::memcpy(to, from, sizeof to);
    to[N - 1] = 0;
}

// Password bytes and their stored length; a length outside the field is no password.
template <size_t N>
void CopyPassword(BYTE (&to)[N], SHORT* toLength, const BYTE* from, SHORT fromLength)
{
    // With N = 16, a length of 16 is kept, while 17 or -1 clears both bytes and length. The check
    // comes before the copy so that later users of the length can't run past the field.
    if (fromLength < 0 || static_cast<size_t>(fromLength) > N) {
        std::memset(to, 0, N);
        *toLength = 0;
        return;
    }
    // The whole field is copied, not just the used length, so `from` must point to at least N
    // bytes.
    std::memcpy(to, from, N);
    *toLength = fromLength;
}

// Opens, writes and closes for one value. Only the opening is repeated, not a failed write. The
// result is true on success; the public writers below turn it into their 0 and 1 answers.
bool WriteMiddleServerDword(HANDLE printer, LPCWSTR name, DWORD value)
{
    HKEY key = nullptr;
    // One more attempt when the key cannot be opened at first.
    if (!Auth_OpenMiddleServerKey(printer, &key) && !Auth_OpenMiddleServerKey(printer, &key)) return false;
    const bool written = WriteDword(key, name, value);
    RegCloseKey(key);
    return written;
}

// A spooler record of one level into `out`: asked for at once in a buffer that holds the usual
// record (each query is a read of the spooler's state), and again at the size the answer names
// when it does not fit. False when the query fails.
template <typename Query>
bool QueryInfo(std::vector<BYTE>& out, size_t minimum, Query query)
{
    constexpr DWORD kFirstTry = 1024;
    out.assign(std::max<size_t>(kFirstTry, minimum), 0);
    DWORD needed = 0;
    if (query(out.data(), static_cast<DWORD>(out.size()), &needed)) return true;
    // A second query makes sense only if the buffer was too small and the size named is larger
    // than the one tried. Other errors, such as a bad handle, end here.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= out.size()) return false;
    // If 1,500 bytes are needed, the second buffer has 1,500. Should the record grow between the
    // two queries, the second one fails too and there is no third attempt.
    out.assign(std::max<size_t>(needed, minimum), 0);
    return query(out.data(), static_cast<DWORD>(out.size()), &needed) != FALSE;
}

}  // namespace

// Asks the spooler for the driver name and the printer name and joins them under the vendor's key.
// The output is made an empty string before anything can fail, so a caller that passed a buffer
// finds no half-built path after FALSE.
BOOL Auth_FormatPrinterKeyPath(HANDLE printer, WCHAR out[260])
{
    if (!out) return FALSE;
    out[0] = 0;
    if (!printer) return FALSE;
    std::vector<BYTE> driver;
    if (!QueryInfo(driver, sizeof(DRIVER_INFO_1W), [&](BYTE* buffer, DWORD size, DWORD* needed) {
            return GetPrinterDriverW(printer, nullptr, 1, buffer, size, needed);
        }))
        return FALSE;
    // This pointer, like the printer name below, points into the buffer the spooler filled, so
    // both vectors must live until the path has been built.
    const LPCWSTR driverName = reinterpret_cast<DRIVER_INFO_1W*>(driver.data())->pName;
    std::vector<BYTE> info;
    if (!QueryInfo(info, sizeof(PRINTER_INFO_1W), [&](BYTE* buffer, DWORD size, DWORD* needed) {
            return GetPrinterW(printer, 1, buffer, size, needed);
        }))
        return FALSE;
    LPCWSTR printerName = reinterpret_cast<PRINTER_INFO_1W*>(info.data())->pName;
    if (!driverName || !printerName) return FALSE;
    while (*printerName == u'\\') ++printerName;
    // The printer name \\server\printer gives ...\driver\server\printer. Its inner backslash
    // stays, and the registry takes it as one more key level.
    const std::u16string path =
        u"Software\\" + std::u16string(Mdl_VendorWord()) + u"\\" + driverName + u"\\" + printerName;
    // 259 characters pass and the terminator goes to index 259; with 260 there would be no room
    // for it.
    if (path.size() >= kPathChars) return FALSE;
    std::copy(path.begin(), path.end(), out);
    out[path.size()] = 0;
    return TRUE;
}

// These openers differ in the subkey name alone. The names are part of the stored format: after a
// change to one, values saved under the old name are no longer found.
BOOL Auth_OpenAuthenticationKey(HANDLE printer, HKEY* out) { return OpenSubKey(printer, u"\\Authentication", out); }
BOOL Auth_OpenAccountTrackKey(HANDLE printer, HKEY* out) { return OpenSubKey(printer, u"\\AccountTrack", out); }
BOOL Auth_OpenSecurePrintKey(HANDLE printer, HKEY* out) { return OpenSubKey(printer, u"\\SecurePrint", out); }
BOOL Auth_OpenOutputMethodKey(HANDLE printer, HKEY* out) { return OpenSubKey(printer, u"\\OutputMethod", out); }
BOOL Auth_OpenBoxFileNameKey(HANDLE printer, HKEY* out) { return OpenSubKey(printer, u"\\BoxFileName", out); }
BOOL Auth_OpenBoxNumberKey(HANDLE printer, HKEY* out) { return OpenSubKey(printer, u"\\BoxNumber", out); }
BOOL Auth_OpenMiddleServerKey(HANDLE printer, HKEY* out)
{
    return OpenSubKey(printer, u"\\Middle Server Setting", out);
}

// Leaves output method, box file name and box number of the record untouched;
// Auth_PackStoredSetting adds them.
void Auth_PackAuthSetting(AuthSettingRecord* out, const OEMDEV* dev)
{
    if (!out || !dev) return;
    out->userType = dev->bNamedUser;
    CopyText(out->userName, dev->szUserName);
    CopyPassword(out->userPass, &out->userPassLen, dev->abUserPass, dev->nUserPassLen);
    CopyText(out->departmentName, dev->szDepartmentName);
    CopyPassword(out->departmentPass, &out->departmentPassLen, dev->abDepartmentPass, dev->nDepartmentPassLen);
    out->serverNumber = dev->nServerSetting;
    CopyText(out->securePrintId, dev->szSecurePrintId);
    CopyPassword(out->securePrintPass, &out->securePrintPassLen, dev->abSecurePrintPass, dev->nSecurePrintPassLen);
}

// Mirror of Auth_PackAuthSetting: a field added to one has to be added to the other, or it gets
// lost between load and save. The lengths are checked again here, because the record may have been
// filled by the registry readers.
void Auth_UnpackAuthSetting(OEMDEV* dev, const AuthSettingRecord* in)
{
    if (!dev || !in) return;
    dev->bNamedUser = in->userType;
    CopyText(dev->szUserName, in->userName);
    CopyPassword(dev->abUserPass, &dev->nUserPassLen, in->userPass, in->userPassLen);
    CopyText(dev->szDepartmentName, in->departmentName);
    CopyPassword(dev->abDepartmentPass, &dev->nDepartmentPassLen, in->departmentPass, in->departmentPassLen);
    dev->nServerSetting = in->serverNumber;
    CopyText(dev->szSecurePrintId, in->securePrintId);
    CopyPassword(dev->abSecurePrintPass, &dev->nSecurePrintPassLen, in->securePrintPass, in->securePrintPassLen);
}

void Auth_PackStoredSetting(AuthSettingRecord* out, const OEMDEV* dev)
{
    if (!out || !dev) return;
    Auth_PackAuthSetting(out, dev);
    out->outputMethod = dev->nOutputMethod;
    CopyText(out->boxFileName, dev->szBoxFileName);
    CopyText(out->boxNumber, dev->szBoxNumber);
}

// Values that can't be read leave their record fields as they were, so the caller should set
// presets first. A FALSE result can therefore come with a partly filled record.
BOOL Auth_ReadAuthenticationValues(HANDLE printer, AuthSettingRecord* record)
{
    HKEY key = nullptr;
    if (!record || !Auth_OpenAuthenticationKey(printer, &key)) return FALSE;
    bool all = true;
    DWORD value = 0;
    // The value is stored as a DWORD but kept in one byte, so the higher bytes are dropped.
    if (ReadDword(key, u"UserType", &value)) record->userType = static_cast<BYTE>(value);
    else all = false;
    // The read stands to the left of && on purpose: with `all &&` first, one missing value would
    // skip the reads after it. The count 81 must match the record's field and the count in
    // Auth_WriteAuthenticationValues.
    all = ReadText(key, u"UserName", record->userName, 81) && all;
    all = ReadPassword(key, u"UserPass", record->userPass, sizeof record->userPass, &record->userPassLen) && all;
    if (ReadDword(key, u"UserServerSetting", &value)) record->serverNumber = static_cast<SHORT>(value & 0xFFFF);
    else all = false;
    RegCloseKey(key);
    return all ? TRUE : FALSE;
}

BOOL Auth_ReadAccountTrackValues(HANDLE printer, AuthSettingRecord* record)
{
    HKEY key = nullptr;
    if (!record || !Auth_OpenAccountTrackKey(printer, &key)) return FALSE;
    bool all = ReadText(key, u"DepartmentName", record->departmentName, 13);
    all = ReadPassword(key, u"DepartmentPass", record->departmentPass, sizeof record->departmentPass,
                       &record->departmentPassLen) &&
          all;
    RegCloseKey(key);
    return all ? TRUE : FALSE;
}

BOOL Auth_ReadSecurePrintValues(HANDLE printer, AuthSettingRecord* record)
{
    HKEY key = nullptr;
    if (!record || !Auth_OpenSecurePrintKey(printer, &key)) return FALSE;
    bool all = ReadText(key, u"ID", record->securePrintId, 17);
    all = ReadPassword(key, u"Pass", record->securePrintPass, sizeof record->securePrintPass,
                       &record->securePrintPassLen) &&
          all;
    RegCloseKey(key);
    return all ? TRUE : FALSE;
}

// Reads three subkeys one inside the other. A key that can't be opened ends the chain, and the
// fields of the deeper keys keep their presets, while a value that can't be read doesn't stop the
// next key from being tried.
BOOL Auth_ReadBoxAndOutputValues(HANDLE printer, AuthSettingRecord* record, const ModelRecord* model,
                                 const DevOption* devOption, const DeviceOptionEntry* table)
{
    if (!record) return FALSE;
    bool all = false;
    HKEY key = nullptr;
    if (Auth_OpenBoxFileNameKey(printer, &key)) {
        all = ReadText(key, u"BoxFileNameValue", record->boxFileName, 31);
        RegCloseKey(key);
        if (Auth_OpenBoxNumberKey(printer, &key)) {
            all = ReadText(key, u"BoxNumberValue", record->boxNumber, 17) && all;
            RegCloseKey(key);
            if (Auth_OpenOutputMethodKey(printer, &key)) {
                // Read into a local first, so that a method refused by the model check doesn't
                // overwrite the one in the record. The size test also refuses an empty value,
                // which would read without error.
                BYTE method = 0;
                DWORD got = 0;
                // With the model known, a method it does not list (stored before the store was
                // checked, or by hand) is taken as none stored.
                if (ReadUpTo(key, u"OutputMethodValue", &method, 1, &got) && got == 1 &&
                    (!model || Mdl_FieldTakes("nOutputMethod", method, model)))
                    record->outputMethod = method;
                else all = false;
                RegCloseKey(key);
            } else {
                all = false;
            }
        } else {
            all = false;
        }
    }
    // Runs after the reads so that the forced method wins over a stored one, and also applies when
    // nothing could be read. It doesn't change the result, which still tells whether the stored
    // values were complete.
    if (model && devOption && Mdl_IsSecurePrintForcedForPrinter(model, devOption, table, printer))
        record->outputMethod = 3;
    return all ? TRUE : FALSE;
}

BOOL Auth_WriteAuthenticationValues(HANDLE printer, const AuthSettingRecord* record)
{
    HKEY key = nullptr;
    if (!record || !Auth_OpenAuthenticationKey(printer, &key)) return FALSE;
    bool all = WriteDword(key, u"UserType", record->userType);
    all = WriteText(key, u"UserName", record->userName, 81) && all;
    all = WritePassword(key, u"UserPass", record->userPass, record->userPassLen, sizeof record->userPass) && all;
    // The step through WORD keeps the sign from spreading: -1 is stored as 0x0000FFFF, not
    // 0xFFFFFFFF. The reader takes the low 16 bits and gets -1 again.
    all = WriteDword(key, u"UserServerSetting", static_cast<DWORD>(static_cast<WORD>(record->serverNumber))) && all;
    RegCloseKey(key);
    return all ? TRUE : FALSE;
}

// A failed write lets the next key be tried, but a key that can't be opened returns at once.
// Values written before that stay in the registry, so FALSE may mean a partly saved group.
BOOL Auth_WriteBoxAndOutputValues(HANDLE printer, const AuthSettingRecord* record)
{
    HKEY key = nullptr;
    if (!record || !Auth_OpenBoxFileNameKey(printer, &key)) return FALSE;
    bool all = WriteText(key, u"BoxFileNameValue", record->boxFileName, 31);
    RegCloseKey(key);
    if (!Auth_OpenBoxNumberKey(printer, &key)) return FALSE;
    all = WriteText(key, u"BoxNumberValue", record->boxNumber, 17) && all;
    RegCloseKey(key);
    if (!Auth_OpenOutputMethodKey(printer, &key)) return FALSE;
    all = Write(key, u"OutputMethodValue", REG_BINARY, &record->outputMethod, 1) && all;
    RegCloseKey(key);
    return all ? TRUE : FALSE;
}

// Fills a local record group by group and then copies it to `dev`. The copy happens even when a
// group failed, so `dev` is overwritten with presets in those places whether the result is TRUE or
// FALSE.
BOOL Auth_LoadAuthSetting(HANDLE printer, OEMDEV* dev, const DevOption* devOption)
{
    if (!dev) return FALSE;
    // The presets have to be in place before the readers run, since these change a field only when
    // its value was read.
    AuthSettingRecord record{};
    record.userType = 0;
    record.serverNumber = 1;
    bool all = Auth_ReadAuthenticationValues(printer, &record) != FALSE;
    all = Auth_ReadAccountTrackValues(printer, &record) && all;
    all = Auth_ReadSecurePrintValues(printer, &record) && all;
    all = Auth_ReadBoxAndOutputValues(printer, &record, g_modelRecord, devOption, g_deviceOptionTable) && all;
    Auth_UnpackAuthSetting(dev, &record);
    // Auth_UnpackAuthSetting doesn't cover these three fields, so they are copied separately.
    dev->nOutputMethod = record.outputMethod;
    CopyText(dev->szBoxFileName, record.boxFileName);
    CopyText(dev->szBoxNumber, record.boxNumber);
    Auth_WipeRecord(&record);
    return all ? TRUE : FALSE;
}

BOOL Auth_SaveAuthSetting(HANDLE printer, const OEMDEV* dev)
{
    if (!dev) return FALSE;
    AuthSettingRecord record{};
    // Packing first brings lengths and terminators into range, so the writers below work on
    // checked fields instead of on `dev` itself.
    Auth_PackStoredSetting(&record, dev);
    bool all = Auth_WriteAuthenticationValues(printer, &record) != FALSE;
    HKEY key = nullptr;
    // `key` is reused for the next group; the opener sets it to null again, and a group that can't
    // be opened clears `all` without stopping the save.
    if (Auth_OpenAccountTrackKey(printer, &key)) {
        all = WriteText(key, u"DepartmentName", record.departmentName, 13) && all;
        all = WritePassword(key, u"DepartmentPass", record.departmentPass, record.departmentPassLen,
                            sizeof record.departmentPass) &&
              all;
        RegCloseKey(key);
    } else {
        all = false;
    }
    if (Auth_OpenSecurePrintKey(printer, &key)) {
        all = WriteText(key, u"ID", record.securePrintId, 17) && all;
        all = WritePassword(key, u"Pass", record.securePrintPass, record.securePrintPassLen,
                            sizeof record.securePrintPass) &&
              all;
        RegCloseKey(key);
    } else {
        all = false;
    }
    all = Auth_WriteBoxAndOutputValues(printer, &record) && all;
    // The record holds copies of three passwords, so it is wiped after the last group has been
    // written and before the single return that follows it.
    Auth_WipeRecord(&record);
    return all ? TRUE : FALSE;
}

void Auth_WipeRecord(AuthSettingRecord* record) { Auth_WipeSecret(record, sizeof *record); }

// Changes this one value and leaves the stored name, password and server as they are.
BOOL Auth_WriteUserType(HANDLE printer, BYTE userType)
{
    HKEY key = nullptr;
    if (!Auth_OpenAuthenticationKey(printer, &key)) return FALSE;
    const bool written = WriteDword(key, u"UserType", userType);
    RegCloseKey(key);
    return written ? TRUE : FALSE;
}

BOOL Auth_ReadAuthType(HANDLE printer, BYTE* out)
{
    HKEY key = nullptr;
    if (!out || !Auth_OpenAuthenticationKey(printer, &key)) return FALSE;
    DWORD value = 0;
    const bool read = ReadDword(key, u"AuthType", &value);
    RegCloseKey(key);
    // Assigned only after a successful read, so the caller's preset survives a missing value.
    if (read) *out = static_cast<BYTE>(value);
    return read ? TRUE : FALSE;
}

BOOL Auth_WriteAuthType(HANDLE printer, BYTE authType)
{
    HKEY key = nullptr;
    if (!Auth_OpenAuthenticationKey(printer, &key)) return FALSE;
    const bool written = WriteDword(key, u"AuthType", authType);
    RegCloseKey(key);
    return written ? TRUE : FALSE;
}

BOOL Auth_ReadMiddleServerValue(HANDLE printer, LPCWSTR name, void* out, DWORD size)
{
    HKEY key = nullptr;
    if (!out || !Auth_OpenMiddleServerKey(printer, &key)) return FALSE;
    const bool read = ReadExact(key, name, out, size);
    RegCloseKey(key);
    return read ? TRUE : FALSE;
}

// FALSE also comes back when the value didn't exist, since the registry reports that as an error.
BOOL Auth_DeleteMiddleServerValue(HANDLE printer, LPCWSTR name)
{
    HKEY key = nullptr;
    if (!Auth_OpenMiddleServerKey(printer, &key)) return FALSE;
    const bool deleted = RegDeleteValueW(key, name) == ERROR_SUCCESS;
    RegCloseKey(key);
    return deleted ? TRUE : FALSE;
}

namespace {

// The result is reversed compared with the readers: 0 is success, and 1 covers a null argument, a
// key that can't be opened and a failed write.
BOOL WriteInterim(HANDLE printer, LPCWSTR name, const InterimUI* in)
{
    HKEY key = nullptr;
    if (!in || !Auth_OpenMiddleServerKey(printer, &key)) return 1;
    // The structure is stored as its raw bytes, and the readers ask for precisely
    // sizeof(InterimUI). If its layout changes size, values stored before no longer read.
    const bool written = Write(key, name, REG_BINARY, in, sizeof *in);
    RegCloseKey(key);
    return written ? 0 : 1;
}

}  // namespace

BOOL Auth_ReadInterimUI(HANDLE printer, InterimUI* out)
{
    return Auth_ReadMiddleServerValue(printer, u"InterimUI", out, sizeof(InterimUI));
}
BOOL Auth_ReadInterimUITmp(HANDLE printer, InterimUI* out)
{
    return Auth_ReadMiddleServerValue(printer, u"InterimUITmp", out, sizeof(InterimUI));
}
BOOL Auth_WriteInterimUI(HANDLE printer, const InterimUI* in) { return WriteInterim(printer, u"InterimUI", in); }
BOOL Auth_WriteInterimUITmp(HANDLE printer, const InterimUI* in) { return WriteInterim(printer, u"InterimUITmp", in); }

BOOL Auth_WriteUpdateFlag(HANDLE printer, DWORD value)
{
    return WriteMiddleServerDword(printer, u"UpdateFlag", value) ? 0 : 1;
}
BOOL Auth_WriteUpdateCount(HANDLE printer, LONG value)
{
    // The cast keeps the bits: -1 is stored as 0xFFFFFFFF and reads back as -1 through
    // Auth_ReadUpdateCount.
    return WriteMiddleServerDword(printer, u"UpdateCount", static_cast<DWORD>(value)) ? 0 : 1;
}
BOOL Auth_WriteLastUpdateCount(HANDLE printer, LONG value)
{
    return WriteMiddleServerDword(printer, u"LastUpdateCount", static_cast<DWORD>(value)) ? 0 : 1;
}

BOOL Auth_ReadUpdateCount(HANDLE printer, LONG* out)
{
    // A local takes the value because Auth_ReadMiddleServerValue refuses a null pointer. With it,
    // a caller may pass null to learn just whether a count is stored.
    LONG value = 0;
    if (!Auth_ReadMiddleServerValue(printer, u"UpdateCount", &value, sizeof value)) return FALSE;
    if (out) *out = value;
    return TRUE;
}

BOOL Auth_ReadLastUpdateCount(HANDLE printer, LONG* out)
{
    LONG value = 0;
    if (!Auth_ReadMiddleServerValue(printer, u"LastUpdateCount", &value, sizeof value)) return FALSE;
    if (out) *out = value;
    return TRUE;
}

// Without a model record, options or device settings the answer is FALSE, so no ID is asked for.
BOOL Auth_NeedSecurePrintId(HANDLE printer, const DevOption* devOption, const OEMDEV* oem)
{
    if (!devOption || !oem || !g_modelRecord || !g_modelRecord->PopupUserSettingDlg) return FALSE;
    if (devOption->PopupUserSettingDlg) return FALSE;
    // The chosen method is tested first; the check for forced secure print, which takes the
    // printer handle, runs only when another method is chosen.
    const bool secure = Is(oem->nOutputMethod, OutputMethodId::SecurePrint) ||
                        Mdl_IsSecurePrintForcedForPrinter(g_modelRecord, devOption, g_deviceOptionTable, printer);
    return secure && oem->szSecurePrintId[0] == 0 ? TRUE : FALSE;
}
