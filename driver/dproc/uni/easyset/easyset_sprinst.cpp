// Settings import/export: every function opens the printer, takes its DEVMODE through the
// document properties and works on the private record inside it. An import stores nothing
// before the file is read and checked, and puts every earlier store back when a later one fails.
#include "easyset/easyset_sprinst.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "auth/auth_settings.h"
#include "auth/personal_info.h"
#include "cipher/password.h"
#include "devmode/devmode_ops.h"
#include "devmode/paper_list.h"
#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "easyset/easyset_forms.h"
#include "easyset/easyset_sprinst_texts.h"
#include "model/device_options.h"
#include "model/model_record.h"
#include "oemdev_checksum.h"
#include "oemdev_values.h"
#include "pagekit/perpage_lists.h"
#include "printer_facts.h"
#include "settings_file/easy_set_store.h"
#include "ui/ui_common.h"
#include "proc/proc_state.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_watermark_store.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/user32.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "xpd/xpd_version.h"

namespace {

// Lets a Document free its text through Es_FreeSettingsText on every way out of a function, early
// error returns included.
struct DocumentDeleter {
    void operator()(SettingsText* d) const { Es_FreeSettingsText(d); }
};
using Document = std::unique_ptr<SettingsText, DocumentDeleter>;

// Frees the lists hung on the image, not the image itself. It is declared after the unique_ptr
// that holds the image, so its destructor runs first, while the image still exists.
struct ImageLists {
    SettingsImage* image;
    ~ImageLists() { Es_FreeSettingsImageLists(image); }
};

std::u16string FromAnsi(LPCSTR text)
{
    // A null argument becomes an empty string, so the exported functions need no null check of
    // their own before the printer is opened.
    if (!text) return {};
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, MAX_PATH);
    // The last element is forced to zero so that the view below ends inside the buffer whatever
    // the conversion left there.
    wide[MAX_PATH - 1] = 0;
    return std::u16string(wstr::View(wide));
}

// One call's printer and the DEVMODE the document properties gave for it.
struct Session {
    // Kept as an own string because OpenPrinterW and DocumentPropertiesW take a pointer to
    // non-const text.
    std::u16string name;
    HANDLE printer = nullptr;
    // Raw bytes rather than a DEVMODEW, since the driver's private data follows the public
    // structure and the total size is known only at run time.
    std::vector<BYTE> devmode;
    // Points into `devmode`, so it is valid only after Start has succeeded and only while that
    // vector is neither resized nor reassigned.
    OEMDEV* oemdev = nullptr;
    ~Session()
    {
        if (printer) ClosePrinter(printer);
    }
    DEVMODEW* DevMode() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }

    // An access of 0 passes no defaults, which opens the printer with the default rights. A failed
    // call may be followed by another with lower access, as the import does.
    bool Open(DWORD access)
    {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        return OpenPrinterW(name.data(), &printer, access ? &defaults : nullptr) && printer;
    }
    // Needs an open printer. It fetches the DEVMODE and finds the private record in it; a DEVMODE
    // without such a record counts as none at all.
    int Start()
    {
        // With no output buffer and mode 0 the call answers the bytes needed, private driver data
        // included; zero or a negative number is a failure.
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        if (size <= 0) return kSprinstNoDevMode;
        devmode.assign(static_cast<size_t>(size), 0);
        if (DocumentPropertiesW(nullptr, printer, name.data(), DevMode(), nullptr, DM_OUT_BUFFER) != IDOK)
            return kSprinstNoDevMode;
        oemdev = FindOEMDevPtr(DevMode());
        return oemdev ? kSprinstOk : kSprinstNoDevMode;
    }
};

// The structure is spread over several printer data values, each one holding the piece at the
// offset and size its table entry gives. The first piece that cannot be read ends the loop, so on
// false `out` may be partly filled.
bool ReadPrivateDevMode(HANDLE printer, DevDMode* out)
{
    auto* bytes = reinterpret_cast<BYTE*>(out);
    for (const DevDModeChunk& chunk : kDevDModeChunks) {
        // A local copy, because the API wants a pointer to non-const text; the other printer data
        // calls here do the same.
        std::u16string name = chunk.name;
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer, name.data(), &type, bytes + chunk.offset, chunk.size, &needed) != ERROR_SUCCESS)
            return false;
    }
    return true;
}

// Writes the pieces in table order and stops at the first failure, which can leave earlier pieces
// already replaced. A caller that wants the old state back must therefore write the old structure
// again even when this returns false.
bool WritePrivateDevMode(HANDLE printer, const DevDMode& in)
{
    auto* bytes = reinterpret_cast<const BYTE*>(&in);
    for (const DevDModeChunk& chunk : kDevDModeChunks) {
        std::u16string name = chunk.name;
        if (SetPrinterDataW(printer, name.data(), REG_BINARY, const_cast<BYTE*>(bytes + chunk.offset), chunk.size) !=
            ERROR_SUCCESS)
            return false;
    }
    return true;
}

// A printer data value as stored (nullopt when missing).
std::optional<std::vector<BYTE>> ReadValue(HANDLE printer, const char16_t* valueName)
{
    std::u16string name = valueName;
    DWORD type = 0, needed = 0;
    // Asking with no buffer answers ERROR_MORE_DATA when there is data to fetch. Any other answer
    // is taken as no value, which RestoreValue later turns into a delete.
    if (GetPrinterDataW(printer, name.data(), &type, nullptr, 0, &needed) != ERROR_MORE_DATA) return std::nullopt;
    std::vector<BYTE> bytes(needed);
    if (GetPrinterDataW(printer, name.data(), &type, bytes.data(), needed, &needed) != ERROR_SUCCESS)
        return std::nullopt;
    return bytes;
}

// The counterpart of ReadValue: stored bytes are written back as REG_BINARY, and a value that was
// missing before is deleted, so that one an import added does not stay behind.
void RestoreValue(HANDLE printer, const char16_t* valueName, const std::optional<std::vector<BYTE>>& old)
{
    std::u16string name = valueName;
    if (old)
        SetPrinterDataW(printer, name.data(), REG_BINARY, const_cast<BYTE*>(old->data()),
                        static_cast<DWORD>(old->size()));
    else DeletePrinterDataW(printer, name.data());
}

// The DEVMODE of level 8 or 9 as stored (empty when none).
std::vector<BYTE> ReadLevelDevMode(HANDLE printer, DWORD level)
{
    // Levels 8 and 9 share one layout, a single DEVMODE pointer, so PRINTER_INFO_9W serves for
    // both.
    const std::vector<BYTE> info = Mdl_ReadPrinterInfo(printer, level);
    if (info.size() < sizeof(PRINTER_INFO_9W)) return {};
    const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode;
    if (!devmode) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    // The copy takes the public part (dmSize) and the private part (dmDriverExtra) behind it,
    // because the buffer the pointer came from is gone once this function returns.
    return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

// Level 8 is the printer's default for all users and level 9 the current user's own. A null
// `devmode` is allowed and is how the undo of an import removes a user default.
bool WriteLevelDevMode(HANDLE printer, DWORD level, DEVMODEW* devmode)
{
    PRINTER_INFO_9W info{devmode};
    return SetPrinterW(printer, level, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
}

// A list copied into memory the settings image owns (freed with the image's lists).
template <typename T>
T* ImageCopy(const T* from, size_t count)
{
    // Null stands for an empty list as well as for failed memory, so callers compare the result
    // with the count they asked for to tell the two apart.
    if (!from || count == 0) return nullptr;
    auto* to = static_cast<T*>(GlobalAlloc(GPTR, count * sizeof(T)));
    if (to) std::memcpy(static_cast<void*>(to), from, count * sizeof(T));
    return to;
}

// "Software\<vendor>\<driver>\<printer>" under the user's hive: the user's forms, watermarks
// and display order of the printer.
std::u16string UserKeyPath(LPCWSTR printer, LPCWSTR driver)
{
    while (*printer == u'\\') ++printer;
    // Only the leading backslashes are skipped. For a network printer such as \\srv\P1 the path
    // ends in \srv\P1, so the printer's key lies one level deeper than that of a local printer.
    return u"Software\\" + std::u16string(Mdl_VendorWord()) + u"\\" + driver + u"\\" + printer;
}

// Every value of a key of the user's hive as it was, to be written back when an import fails.
struct KeySnapshot {
    // The type is kept with the data so that each value goes back as the same registry type.
    struct Value {
        std::u16string name;
        DWORD type;
        std::vector<BYTE> data;
    };
    std::u16string path;
    std::vector<Value> values;

    // Takes the values of this one key and none of its subkeys, so a subkey needs a snapshot of
    // its own. When the key cannot be opened the list stays empty, and Restore then leaves the key
    // without values.
    explicit KeySnapshot(std::u16string keyPath) : path(std::move(keyPath))
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        for (DWORD i = 0;; ++i) {
            WCHAR name[512] = {};
            DWORD length = 512, type = 0, size = 0;
            // The first call gives the name and the data size, the second fetches the data into a
            // buffer of that size. The loop ends at the first call that fails, normally because
            // the index has passed the last value.
            if (RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            Value value{std::u16string(name, length), type, std::vector<BYTE>(size)};
            // The first call replaced the buffer size with the length of the name, so it is set
            // back before the same name is read again.
            length = 512;
            if (RegEnumValueW(key, i, name, &length, nullptr, &type, value.data.data(), &size) != ERROR_SUCCESS) break;
            value.data.resize(size);
            values.push_back(std::move(value));
        }
        RegCloseKey(key);
    }
    // Empties the key and then writes the old values, so values added since the snapshot disappear
    // as well as changed ones going back.
    void Restore() const
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        for (;;) {
            WCHAR name[512] = {};
            DWORD length = 512;
            // Index 0 is asked for each time, because deleting a value moves the next one into its
            // place; a rising index would skip values.
            if (RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            // A value that cannot be deleted would come up at index 0 for ever, so the loop has to
            // end here.
            if (RegDeleteValueW(key, name) != ERROR_SUCCESS) break;
        }
        for (const Value& value : values)
            RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                           static_cast<DWORD>(value.data.size()));
        RegCloseKey(key);
    }
};

// Printer data values as they were (with their types), to be written back or deleted.
struct PrinterDataSnapshot {
    struct Value {
        std::u16string name;
        bool present;
        DWORD type;
        std::vector<BYTE> data;
    };
    std::vector<Value> values;

    // Adds one value to the snapshot. A missing value is recorded too, with `present` false,
    // because Restore must know which names to delete.
    void Take(HANDLE printer, const std::u16string& valueName)
    {
        Value value{valueName, false, 0, {}};
        std::u16string name = valueName;
        DWORD needed = 0;
        const DWORD first = GetPrinterDataW(printer, name.data(), &value.type, nullptr, 0, &needed);
        // ERROR_SUCCESS without a buffer means the value exists but is empty. It is kept as
        // present with no data, and the second read is left out for it.
        if (first == ERROR_MORE_DATA || first == ERROR_SUCCESS) {
            value.data.resize(needed);
            value.present = needed == 0 || GetPrinterDataW(printer, name.data(), &value.type, value.data.data(), needed,
                                                           &needed) == ERROR_SUCCESS;
        }
        values.push_back(std::move(value));
    }
    // Goes through every name taken: those that existed get their old type and data back, the
    // others are deleted.
    void Restore(HANDLE printer) const
    {
        for (const Value& value : values) {
            std::u16string name = value.name;
            if (value.present)
                SetPrinterDataW(printer, name.data(), value.type, const_cast<BYTE*>(value.data.data()),
                                static_cast<DWORD>(value.data.size()));
            else DeletePrinterDataW(printer, name.data());
        }
    }
};

// The size of a profile file in bytes (0 when it cannot be had). A list read from it holds no
// more characters than the file has bytes, with one terminator for each line end and one more.
DWORD ProfileBytes(LPCWSTR file)
{
    // All three sharing modes are given, so that another program having the file open does not by
    // itself make this open fail.
    HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    DWORD high = 0;
    const DWORD low = GetFileSize(handle, &high);
    CloseHandle(handle);
    constexpr DWORD kLargest = 64u << 20;  // larger files are read with a growing buffer
    // The whole chain of conditions decides between 0 and the size: a file of 4 GB or more, a
    // failed query or more than 64 MB answers 0, and the list read then starts with its smallest
    // buffer.
    return high || low == INVALID_FILE_SIZE || low > kLargest ? 0 : low;
}

// A list of terminated texts a profile read gives (`read` fills a buffer of the given size and
// answers the characters it wrote), read whole: the buffer starts at the size the file allows
// (`bytes`, when known) and doubles until the list fits, so a long list is read once or a few
// times rather than once for every few hundred characters.
template <typename Read>
std::vector<WCHAR> WholeList(Read&& read, DWORD bytes = 0)
{
    // A file of 1000 bytes gives a buffer of 1004 characters, an unknown size gives 260. The 4
    // extra characters leave room for the terminators and for the test below, which wants more
    // than 2 characters to spare.
    std::vector<WCHAR> list(std::max<size_t>(260, size_t{bytes} + 4));
    for (;;) {
        const DWORD got = read(list.data(), static_cast<DWORD>(list.size()));
        // For a list that does not fit, the profile functions answer the buffer size less 2. With
        // 260 characters a cut list gives 258, and 258 + 2 is not below 260, so the buffer grows
        // to 520 and the list is read again.
        if (got + 2 < list.size()) return list;
        list.assign(list.size() * 2, 0);
    }
}

// The key names a profile section lists, as one list of terminated names.
std::vector<WCHAR> SectionKeys(LPCWSTR section, LPCWSTR file)
{
    // A null key name makes the call list all key names of the section instead of reading one
    // value.
    return WholeList(
        [&](WCHAR* buffer, DWORD size) { return GetPrivateProfileStringW(section, nullptr, u"", buffer, size, file); },
        ProfileBytes(file));
}

// The values of a profile section, read once and indexed by key name: a key finds the value a
// read of that key gives (the first of its lines, names compared ignoring ASCII case, one pair of
// enclosing quotes taken off), without walking the section again for every key.
class SectionValues {
public:
    SectionValues(LPCWSTR section, LPCWSTR file)
    {
        // The values are views into the lines, which stay in place from here on.
        lines_ =
            WholeList([&](WCHAR* buffer, DWORD size) { return GetPrivateProfileSectionW(section, buffer, size, file); },
                      ProfileBytes(file));
        // Each line ends with a terminator and the list with an empty line, so stepping over one
        // terminator reaches either the next line or the end.
        for (const WCHAR* line = lines_.data(); *line; line += wstr::Length(line) + 1) {
            const std::u16string_view text = wstr::View(line);
            const size_t equals = text.find(u'=');
            // A line without an equals sign gets an empty value, which Find's callers cannot tell
            // from a missing key.
            std::u16string_view value =
                equals == std::u16string_view::npos ? std::u16string_view() : text.substr(equals + 1);
            // At least two characters are asked for so that a lone quote is not taken as both
            // opening and closing. "A4" in quotes gives A4, while a value that opens with one kind
            // of quote and ends with the other stays as it is.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            // try_emplace leaves an existing entry alone, which is what makes the first of several
            // lines with the same key win. Names are stored in upper case, and Find converts its
            // key in the same way.
            values_.try_emplace(wstr::UpperAscii(text.substr(0, equals)), value);
        }
    }
    // Not copyable, because the views of a copy would still point into the lines of the object it
    // was copied from.
    SectionValues(const SectionValues&) = delete;
    SectionValues& operator=(const SectionValues&) = delete;
    // The key's value; empty when the section has no such key.
    std::u16string_view Find(std::u16string_view key) const
    {
        const auto found = values_.find(wstr::UpperAscii(key));
        return found == values_.end() ? std::u16string_view() : found->second;
    }

private:
    std::vector<WCHAR> lines_;
    std::unordered_map<std::u16string, std::u16string_view> values_;
};

// Folds only the letters a to z, by taking 32 off their code ('a' 97 becomes 'A' 65); all other
// characters must be equal. It does not depend on the user's locale.
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Reads a fixed-width field that may be filled to its last character with no terminator: the
// search stops at `chars` at the latest.
std::u16string Field(const WCHAR* field, size_t chars)
{
    return std::u16string(field, std::find(field, field + chars, u'\0'));
}

// A text in the ANSI code page, at most `maxBytes` bytes of whole characters, so that a longer text
// is cut rather than lost and no double-byte character is split.
std::string AnsiCut(std::u16string_view text, size_t maxBytes)
{
    if (text.empty()) return {};
    const int length = static_cast<int>(std::min<size_t>(text.size(), 0x7FFFFFFF));
    // The text is passed with its length, not as a terminated string, so the size answered counts
    // no terminator.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string ansi(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), length, ansi.data(), bytes, nullptr, nullptr) != bytes) return {};
    // Walks whole characters from the start, since a trail byte cannot be recognised by itself.
    // With a limit of 31 and 30 bytes taken, a double-byte character would reach 32, so the cut
    // stays at 30.
    size_t cut = 0;
    while (cut < ansi.size()) {
        const size_t width = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(ansi[cut])) ? 2 : 1;
        if (cut + width > maxBytes) break;
        cut += width;
    }
    ansi.resize(cut);
    return ansi;
}

// A text into a 32-byte field of the fixed settings: at most 31 bytes and the end.
void AnsiField(std::u16string_view text, char (&field)[32])
{
    // Clearing the whole field first gives the terminator and leaves no old bytes behind a shorter
    // text.
    std::memset(field, 0, sizeof field);
    const std::string ansi = AnsiCut(text, sizeof field - 1);
    std::memcpy(field, ansi.data(), ansi.size());
}

// The first mismatch decides the answer, in the order version, model, language. The model name
// must match exactly, the language code may differ in case.
int CheckHeader(HANDLE printer, const EasySetHeader& header)
{
    if (header.versionnum != 1) return kSprinstVersion;
    if (Field(header.model, 32) != wstr::View(Ui_GetDriverNameOfPrinter(printer))) return kSprinstModel;
    if (!SameIgnoringCase(Field(header.language, 8), wstr::View(Ui_GetLanguageCode()))) return kSprinstLanguage;
    return kSprinstOk;
}

// Reads the whole file into the image; 7 when it cannot be read, else the header check. A value
// the printer does not take is told with its line for SPRINST_GetErrorMsg, unless the file was
// made for another printer or language, which is told instead.
int ReadFile(HANDLE printer, LPCWSTR path, SettingsImage* image, Document* kept)
{
    // Clears what an earlier call recorded, so that an error message asked for later does not name
    // a setting from a previous file.
    Es_SetSprinstRefusal(kSprinstOk, "", "");
    OemSectionRefusal refused;
    // The image borrows a local object here, so the pointer must be cleared again before this
    // function returns.
    image->refused = &refused;
    Document document(Es_LoadSettingsFile(path));
    // Mode 0 carries the document into the image; the export uses mode 1 for the other direction.
    const bool read = document && Es_SerializeSettingsFile(0, document.get(), image);
    image->refused = nullptr;
    if (!read) {
        // Without a refused key there is no single setting to name, so only the general read error
        // is given.
        if (!document || refused.key.empty()) return kSprinstReadFile;
        if (const int check = CheckHeader(printer, image->header)) return check;
        // The setting as the file gives it, its value cut to what a message shows.
        const std::string setting =
            AnsiCut(refused.key, 80) + "=" + AnsiCut(refused.value, 40) + AnsiCut(Es_RefusalPartner(refused), 80);
        Es_SetSprinstRefusal(kSprinstReadFile, std::to_string(refused.line), setting);
        return kSprinstReadFile;
    }
    const int check = CheckHeader(printer, image->header);
    // The document is handed over even when the header check failed; the caller must look at the
    // result before using it.
    if (kept) *kept = std::move(document);
    return check;
}

}  // namespace

// Brings the list positions in the record into the range of the lists that exist now. The result
// is 1 only when the watermark position was changed; corrections to the form position are not
// reported. A null record is accepted and answers 0.
int Es_CheckListPositions(DWORD formCount, DWORD sharedWatermarks, DWORD privateWatermarks, OEMDEV* record)
{
    if (!record) return 0;
    if (formCount > 0) {
        // With 3 forms the positions 0 to 2 are kept, while 3 or a negative one goes to the first
        // form.
        if (record->nFormListPos < 0 || static_cast<DWORD>(record->nFormListPos) >= formCount) record->nFormListPos = 0;
    } else {
        // Without forms, position -1 stands for no form, and the overlay is switched off with it
        // so that the record does not ask for a form that is not there.
        record->nFormListPos = -1;
        record->bOverlay = 0;
        if (record->nOverlay_Switch_op == 2) record->nOverlay_Switch_op = 0;
    }
    // Shared and private watermarks count as one range: with 2 shared and 1 private, positions 0
    // to 2 are valid. When both counts are 0 this condition holds for any position, so the result
    // is then 1.
    if (record->wWmkListPos >= sharedWatermarks + privateWatermarks) {
        record->wWmkListPos = 0;
        return 1;
    }
    return 0;
}

// Collects the printer's and the user's settings into one image, turns that into a document and
// writes the document to the file. It changes nothing on the printer, so default access is enough.
int SPRINST_SettingExport(LPCSTR printerName, LPCSTR path)
{
    Ui_EnsureAttachComplete();
    Session session;
    session.name = FromAnsi(printerName);
    const std::u16string file = FromAnsi(path);
    if (!session.Open(0)) return kSprinstNoPrinter;
    auto image = std::make_unique<SettingsImage>();
    ImageLists owner{image.get()};
    EasySetHeader& h = image->header;
    // Of these header fields, CheckHeader later compares the version number, the model and the
    // language, so an import accepts the file only where those three agree.
    std::memcpy(h.magic, kEasySetMagic, 4);
    h.versionnum = 1;
    wstr::Copy(h.name, 32, u"DD-SETTING");
    wstr::Copy(h.model, 32, wstr::View(Ui_GetDriverNameOfPrinter(session.printer)));
    wstr::Copy(h.version, 16, wstr::View(Mdl_VersionTexts()->driver));
    wstr::Copy(h.system, 32, u"Windows NT x64");
    wstr::Copy(h.language, 8, wstr::View(Ui_GetLanguageCode()));
    if (const int start = session.Start()) return start;
    // Borrowed from the session, not copied: the session is declared before the image and so
    // outlives it.
    image->oemdev = session.oemdev;

    WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
    Mdl_GetPrinterName(session.printer, printer, MAX_PATH);
    Mdl_GetPrinterDriverName(session.printer, driver, nullptr);
    // The lists are numbered from 1 in the load and save calls but from 0 in the image, hence d -
    // 1.
    for (int d = 1; d <= kInterSheetLists; ++d) {
        InterSheetList* list = Mdl_LoadInterSheetList(nullptr, nullptr, Mdl_VendorWord(), printer, driver, d);
        if (!list) return kSprinstNoMemory;
        Dlg_InitInterSheetList(list, d);
        image->interSheet[d - 1] = list;
    }
    // The user's overlay forms by the model's kind, the watermarks and their display order.
    {
        std::vector<SettingsFormEntry> forms;
        // A model uses one of two kinds of form list, each with its own open and close calls;
        // Es_FormEntries takes either and turns it into the same entries. They are taken before
        // the list is closed.
        if (Es_IsHostFormModel()) {
            FormList* list = Ovl_OpenFormList(printer, driver);
            forms = Es_FormEntries(list, nullptr);
            Ovl_CloseFormList(list);
        } else {
            DeviceFormList* list = Ovl_OpenDeviceFormList(printer, driver);
            forms = Es_FormEntries(nullptr, list);
            Ovl_CloseDeviceFormList(list);
        }
        image->forms = ImageCopy(forms.data(), forms.size());
        // A null copy is an error only when there was something to copy; a user without forms
        // gives null as well.
        if (!forms.empty() && !image->forms) return kSprinstNoMemory;
        image->formCount = static_cast<DWORD>(forms.size());
        WatermarkInfo *shared = nullptr, *own = nullptr;
        WatermarkOrderEntry* order = nullptr;
        const LONG sharedCount = Wm_LoadSharedList(session.printer, &shared);
        const LONG ownCount = Wm_LoadUserList(printer, driver, &own);
        // The order is loaded last because it is given both watermark lists and their counts.
        const LONG orderCount = Wm_LoadDisplayOrder(printer, driver, sharedCount, shared, ownCount, own, &order);
        image->sharedWatermarks = ImageCopy(shared, static_cast<size_t>(sharedCount));
        // The count follows the copy, not the load, so the image never has a count above zero with
        // a null list.
        image->sharedWatermarkCount = image->sharedWatermarks ? static_cast<DWORD>(sharedCount) : 0;
        image->privateWatermarks = ImageCopy(own, static_cast<size_t>(ownCount));
        image->privateWatermarkCount = image->privateWatermarks ? static_cast<DWORD>(ownCount) : 0;
        image->order = ImageCopy(order, static_cast<size_t>(orderCount));
        image->orderCount = image->order ? static_cast<DWORD>(orderCount) : 0;
        // The loaded lists are freed before the check for failed copies, so the early return below
        // leaks none of them.
        LocalFree(shared);
        LocalFree(own);
        LocalFree(order);
        if ((sharedCount > 0 && !image->sharedWatermarks) || (ownCount > 0 && !image->privateWatermarks) ||
            (orderCount > 0 && !image->order))
            return kSprinstNoMemory;
    }
    Es_LoadResidentRgbSourceProfiles(session.printer, &image->rgbSourceProfiles, &image->rgbSourceProfileCount);
    Es_LoadResidentSimulationProfiles(session.printer, &image->simulationProfiles, &image->simulationProfileCount);
    Es_LoadResidentDestinationProfiles(session.printer, &image->destinationProfiles, &image->destinationProfileCount);
    auto devDMode = std::make_unique<DevDMode>();
    if (!ReadPrivateDevMode(session.printer, devDMode.get())) return kSprinstReadDeviceOptions;
    image->devOption = devDMode->devOption;
    Prn_ReadCustomPaperData(session.printer, &image->customPapers);
    image->excelJobCtrl = Mdl_ReadExcelJobCtrl(session.printer, Mdl_VendorWord());

    Document document(Es_NewSettingsText());
    if (!document) return kSprinstNoMemory;
    // The file is written only after the whole image has gone into the document, so a failure to
    // serialize does not touch a file already at that path.
    if (!Es_SerializeSettingsFile(1, document.get(), image.get()) || !Es_SaveSettingsFile(document.get(), file.c_str()))
        return kSprinstWriteFile;
    return kSprinstOk;
}

// Works in three stages: read and check the file, take a copy of all that is stored now, then
// store the new settings. From the second stage on every return goes through `finish`, which puts
// the copies back on an error.
int SPRINST_SettingImport(LPCSTR printerName, LPCSTR path)
{
    Ui_EnsureAttachComplete();
    Session session;
    session.name = FromAnsi(printerName);
    const std::u16string file = FromAnsi(path);
    // Full access is tried first. Without it the import still runs but leaves out the printer-wide
    // stores: shared watermarks, device options, custom papers and the level 8 DEVMODE.
    bool fullAccess = session.Open(PRINTER_ALL_ACCESS);
    if (!fullAccess && !session.Open(0)) return kSprinstNoPrinter;
    if (const int start = session.Start()) return start;

    auto image = std::make_unique<SettingsImage>();
    ImageLists owner{image.get()};
    image->oemdev = session.oemdev;
    // Serves twice: its options are the starting point for the image, and the whole structure is
    // what the undo writes back. It must stay unchanged from here on.
    auto stored = std::make_unique<DevDMode>();
    if (!ReadPrivateDevMode(session.printer, stored.get())) return kSprinstReadDeviceOptions;
    // The printer's own options and papers are put into the image before the file is read, so
    // reading works on top of them and not on an empty image.
    image->devOption = stored->devOption;
    Prn_ReadCustomPaperData(session.printer, &image->customPapers);
    if (const int read = ReadFile(session.printer, file.c_str(), image.get(), nullptr)) return read;

    // What is stored now, to be put back when a later store fails.
    WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
    Mdl_GetPrinterName(session.printer, printer, MAX_PATH);
    Mdl_GetPrinterDriverName(session.printer, driver, nullptr);
    InterSheetList* oldLists[kInterSheetLists] = {};
    for (int d = 1; d <= kInterSheetLists; ++d)
        oldLists[d - 1] = Mdl_LoadInterSheetList(nullptr, nullptr, Mdl_VendorWord(), printer, driver, d);
    const auto oldPapers = ReadValue(session.printer, u"CustomPaperData");
    const KeySnapshot oldUserValues(UserKeyPath(printer, driver));
    // The display order lies in a subkey, which the snapshot of the parent key does not include.
    const KeySnapshot oldOrder(UserKeyPath(printer, driver) + u"\\WMOrder");
    PrinterDataSnapshot oldShared;
    if (fullAccess) {
        WatermarkInfo* shared = nullptr;
        // The list is loaded only for its count and freed at once; the snapshot takes the raw
        // values themselves.
        const LONG count = Wm_LoadSharedList(session.printer, &shared);
        LocalFree(shared);
        oldShared.Take(session.printer, u"WMInfoCnt");
        // Covers the old and the new list, whichever is longer. With 2 watermarks stored and 5 in
        // the file, WaterMark1 to WaterMark5 are taken, the last three normally as missing, so an
        // undo deletes them again.
        const LONG last = std::max<LONG>(count, static_cast<LONG>(image->sharedWatermarkCount));
        for (LONG i = 1; i <= last; ++i)
            oldShared.Take(session.printer, u"WaterMark" + std::u16string(wstr::FromUtf8(std::to_string(i))));
    }
    bool listsWritten = false;
    std::vector<BYTE> oldLevel9 = ReadLevelDevMode(session.printer, 9);
    std::vector<BYTE> oldLevel8 = fullAccess ? ReadLevelDevMode(session.printer, 8) : std::vector<BYTE>();
    // Each flag is set just before its store, not after it, so that a store that fails halfway is
    // undone too.
    bool devDModeWritten = false, papersWritten = false, level9Written = false;
    auto undo = [&] {
        // A user who had no own default DEVMODE gets none back (level 9 without one removes it).
        if (level9Written)
            WriteLevelDevMode(session.printer, 9,
                              oldLevel9.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(oldLevel9.data()));
        // No flag is needed here: level 8 is the last store of the import, and writing the old
        // DEVMODE again when it was never replaced changes nothing.
        if (fullAccess && !oldLevel8.empty())
            WriteLevelDevMode(session.printer, 8, reinterpret_cast<DEVMODEW*>(oldLevel8.data()));
        if (papersWritten) RestoreValue(session.printer, u"CustomPaperData", oldPapers);
        if (devDModeWritten) WritePrivateDevMode(session.printer, *stored);
        if (listsWritten) {
            oldUserValues.Restore();
            oldOrder.Restore();
            // The snapshot of the shared watermarks was taken only with full access, and only then
            // were they written.
            if (fullAccess) oldShared.Restore(session.printer);
        }
        // These lists are written back without a flag, because they are saved before the first
        // step that can fail, so any undo comes after them.
        for (int d = 1; d <= kInterSheetLists; ++d)
            if (oldLists[d - 1])
                Mdl_SaveInterSheetList(nullptr, nullptr, Mdl_VendorWord(), printer, driver, d, oldLists[d - 1]);
    };
    // Every return after the old lists were loaded must use this, both for the undo and because
    // the old lists are freed here.
    auto finish = [&](int result) {
        if (result != kSprinstOk) undo();
        for (InterSheetList* list : oldLists) Mdl_FreeInterSheetList(list);
        return result;
    };

    // A list the image does not have is skipped, which leaves the stored one as it is.
    for (int d = 1; d <= kInterSheetLists; ++d)
        if (image->interSheet[d - 1])
            Mdl_SaveInterSheetList(nullptr, nullptr, Mdl_VendorWord(), printer, driver, d, image->interSheet[d - 1]);
    // The file's overlay forms replace the user's list (only form files that still pass the
    // header check), then its watermarks: the printer-wide list only with full access.
    listsWritten = true;
    // Counts the forms that were really taken over and stays 0 when the list cannot be opened. The
    // position check below uses it instead of the file's own count, so the record cannot point
    // past the list that was stored.
    DWORD formsAdded = 0;
    if (Es_IsHostFormModel()) {
        if (FormList* list = Ovl_OpenFormList(printer, driver)) {
            formsAdded = Es_RestoreFormList(list, nullptr, image->forms, image->formCount);
            Ovl_SaveFormList(list);
            Ovl_CloseFormList(list);
        }
    } else if (DeviceFormList* list = Ovl_OpenDeviceFormList(printer, driver)) {
        formsAdded = Es_RestoreFormList(nullptr, list, image->forms, image->formCount);
        Ovl_SaveDeviceFormList(list);
        Ovl_CloseDeviceFormList(list);
    }
    if (fullAccess) Wm_SaveSharedList(printer, image->sharedWatermarks, static_cast<LONG>(image->sharedWatermarkCount));
    Wm_SaveUserList(printer, driver, image->privateWatermarks, static_cast<LONG>(image->privateWatermarkCount));
    Wm_SaveDisplayOrder(printer, driver, image->order, static_cast<LONG>(image->orderCount));
    // This and the next call still change the DEVMODE in memory, so both must come before the
    // checksum and the level 9 and level 8 stores.
    Es_CheckListPositions(formsAdded, image->sharedWatermarkCount, image->privateWatermarkCount, session.oemdev);
    Dm_UpdateCmnDModeArea(session.DevMode(), session.oemdev, nullptr, nullptr, printer);
    if (fullAccess) {
        // The stored structure is read afresh and only its options are replaced, so its other
        // parts keep what the printer has now.
        auto current = std::make_unique<DevDMode>();
        if (!ReadPrivateDevMode(session.printer, current.get())) return finish(kSprinstDeviceOptions);
        current->devOption = image->devOption;
        // Set before the call because a failed write can leave some of the pieces already
        // replaced.
        devDModeWritten = true;
        if (!WritePrivateDevMode(session.printer, *current)) return finish(kSprinstDeviceOptions);
        std::u16string name = u"CustomPaperData";
        papersWritten = true;
        SetPrinterDataW(session.printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(&image->customPapers),
                        sizeof(CustomPaperData));
    }
    // The checksum covers the record as it will be stored, so it must come after the last change
    // and before the first DEVMODE store.
    Oem_StoreChecksum(*session.oemdev);
    level9Written = true;
    // The user's default goes first because it is stored with any access; the printer-wide one
    // follows only with full access.
    if (!WriteLevelDevMode(session.printer, 9, session.DevMode())) return finish(kSprinstStoreDevMode);
    if (fullAccess && !WriteLevelDevMode(session.printer, 8, session.DevMode())) return finish(kSprinstStoreDevMode);
    return finish(kSprinstOk);
}

// Stores a settings file as the printer's defaults: the record, the device options and the file's
// text go into three printer data values. No DEVMODE is written, and there is no fallback to lower
// access.
int SPRINST_DefaultSetting(LPCSTR printerName, LPCSTR path)
{
    Ui_EnsureAttachComplete();
    Session session;
    session.name = FromAnsi(printerName);
    const std::u16string file = FromAnsi(path);
    if (!session.Open(PRINTER_ALL_ACCESS)) return kSprinstNoPrinter;
    if (const int start = session.Start()) return start;
    // The file is read into a copy of the record, so the DEVMODE of the session stays as it was
    // fetched.
    auto record = std::make_unique<OEMDEV>(*session.oemdev);
    auto image = std::make_unique<SettingsImage>();
    ImageLists owner{image.get()};
    image->oemdev = record.get();
    // Starts from the model's default options, unlike the import, which starts from those stored
    // on the printer.
    image->devOption = *Mdl_DefaultDevOption();
    Document document;
    if (const int read = ReadFile(session.printer, file.c_str(), image.get(), &document)) return read;
    // Kind and name are cleared after reading, so the stored defaults carry neither from the file
    // nor from the current DEVMODE. The checksum has to follow this.
    record->byEasySetKind = 0;
    std::memset(record->szEasySetName, 0, sizeof record->szEasySetName);
    Oem_StoreChecksum(*record);
    DWORD bytes = 0;
    // Gives a block this function must release with GlobalFree, and its size in bytes, which is
    // what the store below is given.
    LPWSTR text = Es_FormatSettingsText(document.get(), &bytes);
    if (!text) return kSprinstStoreDefaults;
    std::u16string oem = u"DefaultOEMDEV", options = u"DefaultDevOption", set = u"DefaultEasySet";
    // The chain ends at the first store that fails, so the later ones are not tried; the text is
    // freed in either case.
    const bool written =
        SetPrinterDataW(session.printer, oem.data(), REG_BINARY, reinterpret_cast<BYTE*>(record.get()),
                        sizeof(OEMDEV)) == ERROR_SUCCESS &&
        SetPrinterDataW(session.printer, options.data(), REG_BINARY, reinterpret_cast<BYTE*>(&image->devOption),
                        sizeof(DevOption)) == ERROR_SUCCESS &&
        SetPrinterDataW(session.printer, set.data(), REG_BINARY, reinterpret_cast<BYTE*>(text), bytes) == ERROR_SUCCESS;
    GlobalFree(text);
    return written ? kSprinstOk : kSprinstStoreDefaults;
}

// Takes the section "FixSetting" as a list of key and value pairs, applies the output method and
// colour choice to the record, and stores both the DEVMODE and the list itself. Full access is
// required, since the result is printer-wide.
int SPRINST_FixSetting(LPCSTR printerName, LPCSTR path)
{
    Ui_EnsureAttachComplete();
    Session session;
    session.name = FromAnsi(printerName);
    const std::u16string file = FromAnsi(path);
    if (!session.Open(PRINTER_ALL_ACCESS)) return kSprinstNoPrinter;
    if (const int start = session.Start()) return start;
    auto fixed = std::make_unique<FixSettingList>();
    // The key list gives the order in which entries are stored, the indexed values give their
    // contents; both come from the same section.
    const std::vector<WCHAR> keys = SectionKeys(u"FixSetting", file.c_str());
    const SectionValues values(u"FixSetting", file.c_str());
    auto store = [&](const std::u16string& key, const WCHAR* value) {
        // The loop checks the count too, but one SelectColor key stores two entries. When it takes
        // the last free place, the second call ends here.
        if (fixed->count >= kFixSettingEntries) return;
        FixSettingEntry& entry = fixed->entry[fixed->count++];
        AnsiField(key, entry.key);
        // Key and value are each cut to 31 bytes, so the comparisons further down see the cut
        // texts.
        AnsiField(value, entry.value);
    };
    for (const WCHAR* key = keys.data(); *key && fixed->count < kFixSettingEntries; key += wstr::Length(key) + 1) {
        // The value as a read of the key gives it: at most 258 characters.
        const std::u16string value(values.Find(wstr::View(key)).substr(0, 258));
        // A key without a value takes up no entry.
        if (value.empty()) continue;
        store(std::u16string(wstr::View(key)), value.c_str());
        // The colour choice is recorded a second time under another key with the same value. Only
        // the entry named SelectColor changes the record below.
        if (SameIgnoringCase(wstr::View(key), u"SelectColor")) store(u"SelectColor_RB", value.c_str());
    }
    // With no usable entry the printer is left exactly as it was, and that counts as success.
    if (fixed->count == 0) return kSprinstOk;
    for (LONG i = 0; i < fixed->count; ++i) {
        const FixSettingEntry& entry = fixed->entry[i];
        if (lstrcmpiA(entry.key, "OutputMethod") == 0 && Ui_Model()) {
            // The value is looked up in the model's own table; one the table does not have leaves
            // the output method unchanged, though the entry is still stored in the list.
            if (const OptionValueItemWide* item = Mdl_FindItemByKey(Ui_Model()->OutputMethodTable, entry.value))
                session.oemdev->nOutputMethod = static_cast<BYTE>(item->id);
        } else if (lstrcmpiA(entry.key, "SelectColor") == 0) {
            // Any other value leaves the colour mode as it is.
            if (lstrcmpiA(entry.value, "FullColor") == 0)
                session.oemdev->nColorMode = ValueOf(ColorSelection::FullColor);
            else if (lstrcmpiA(entry.value, "Grayscale") == 0)
                session.oemdev->nColorMode = ValueOf(ColorSelection::Grayscale);
        }
    }
    Oem_StoreChecksum(*session.oemdev);
    if (!WriteLevelDevMode(session.printer, 9, session.DevMode()) ||
        !WriteLevelDevMode(session.printer, 8, session.DevMode()))
        return kSprinstStoreDevMode;
    std::u16string name = u"DD-FixSetting";
    // The structure is written in its full size, whatever number of entries is in use; `count`
    // tells how many are.
    if (SetPrinterDataW(session.printer, name.data(), REG_BINARY, reinterpret_cast<BYTE*>(fixed.get()),
                        sizeof(FixSettingList)) != ERROR_SUCCESS)
        return kSprinstStoreFixSetting;
    return kSprinstOk;
}

namespace {

// The keys of section "PersonalInfo", in the order a listed key is matched against them.
enum PersonalKey {
    kUserName,
    kUserKey,
    kSectionName,
    kSectionKey,
    kServerSetting,
    kTreeDomainName,
    kExpenseCode,
    kExpenseCodePassword,
    kSecurePrintId,
    kSecPassword,
    kBoxFileName,
    kBoxNum,
    // Not a key but their number, used as the size of the arrays that follow; it must stay last.
    kPersonalKeys
};
// Indexed by PersonalKey, so both orders must be changed together.
constexpr const char16_t* kPersonalKeyNames[kPersonalKeys] = {
    u"ZQUserName",  u"ZQUserKey",           u"ZQSectionName", u"ZQSectionKey", u"ServerSetting", u"TreeDomainName",
    u"ExpenseCode", u"ExpenseCodePassword", u"SecurePrintId", u"SecPassword",  u"BoxFileName",   u"BoxNum"};

// A password in code page 1252, in its stored form: the length (0 when it cannot be stored).
SHORT StorePassword(HANDLE printer, std::u16string_view text, BYTE* field, size_t capacity)
{
    // One byte more than the field and all zero. The conversion may fill at most capacity - 1
    // bytes, so a terminator always follows the text.
    std::vector<char> bytes(capacity + 1, 0);
    const std::u16string copy(text);
    WideCharToMultiByte(1252, 0, copy.c_str(), -1, bytes.data(), static_cast<int>(capacity) - 1, nullptr, nullptr);
    // Works in place: the buffer holds the plain text before the call and the stored form after
    // it.
    const int32_t length = Auth_EncryptPassword(printer, bytes.data(), static_cast<uint32_t>(capacity));
    // Cleared before the length is judged, so a failure leaves an empty field with length 0 and
    // not the previous password.
    std::memset(field, 0, capacity);
    if (length <= 0 || static_cast<size_t>(length) > capacity) return 0;
    std::memcpy(field, bytes.data(), static_cast<size_t>(length));
    return static_cast<SHORT>(length);
}

}  // namespace

// Puts the values of section "PersonalInfo" into the record and stores it for the current user. A
// value that breaks its rule is skipped and remembered while the others are still stored, and the
// result then tells that one was refused.
int SPRINST_PersonalInfoImport(LPCSTR printerName, LPCSTR path)
{
    Ui_EnsureAttachComplete();
    Session session;
    session.name = FromAnsi(printerName);
    const std::u16string file = FromAnsi(path);
    // Tells which keys the file names, apart from whether their values are accepted; the switches
    // for user authentication and account track depend on it.
    bool listed[kPersonalKeys] = {};
    const std::vector<WCHAR> keys = SectionKeys(u"PersonalInfo", file.c_str());
    for (const WCHAR* key = keys.data(); *key; key += wstr::Length(key) + 1) {
        const std::u16string_view own = wstr::View(key);
        for (int k = 0; k < kPersonalKeys; ++k) {
            const std::u16string_view known = kPersonalKeyNames[k];
            // A listed key may be shorter than the known name: ZQSection counts as ZQSectionName,
            // the first name it begins. This order also decides for ExpenseCode, which is the
            // start of two names. Values are still looked up by the full name.
            if (own.size() <= known.size() && SameIgnoringCase(own, known.substr(0, own.size()))) {
                listed[k] = true;
                break;
            }
        }
    }
    // Default access is enough, because the DEVMODE is stored only at level 9, the user's own.
    if (!session.Open(0)) return kSprinstNoPrinter;
    if (const int start = session.Start()) return start;
    OEMDEV& r = *session.oemdev;
    bool broken = false;
    // The section is read once; each key's value as a read of it gives it, cut to 299 characters.
    const SectionValues values(u"PersonalInfo", file.c_str());
    auto read = [&](int key, WCHAR(&text)[300]) {
        // At most 299 characters, so the 300-character buffer, cleared first, always keeps a
        // terminator.
        const std::u16string_view found = values.Find(kPersonalKeyNames[key]).substr(0, 299);
        std::fill(std::begin(text), std::end(text), u'\0');
        std::copy(found.begin(), found.end(), text);
    };
    // The value of a known key when present and within its rule; a broken rule is remembered.
    auto value = [&](int key, const char* rule, int maxLength, std::u16string* out) {
        WCHAR text[300] = {};
        read(key, text);
        // A missing or empty value is not an error: the field keeps what the record had.
        if (!text[0]) return false;
        // The length is tested before the rule. Either failure marks the import as broken but does
        // not stop it.
        if (static_cast<int>(wstr::Length(text)) > maxLength || !Ui_CheckImportedValue(rule, text, maxLength)) {
            broken = true;
            return false;
        }
        *out = std::u16string(wstr::View(text));
        return true;
    };
    // The field is cleared to its end first, so nothing of a longer old text remains. The sizes
    // passed are the greatest length plus one for the terminator, for example 81 for 80
    // characters.
    auto copyText = [](WCHAR* field, size_t chars, const std::u16string& text) {
        std::memset(field, 0, chars * sizeof(WCHAR));
        wstr::Copy(field, chars, text);
    };
    std::u16string text;
    if (value(kUserName, "RecipientUserName", 80, &text)) {
        // "Public", in exactly this spelling, means no named user, and the name in the record is
        // then left as it is.
        r.bNamedUser = text == u"Public" ? 0 : 1;
        if (r.bNamedUser) copyText(r.szUserName, 81, text);
    }
    {
        IniLineList lines;
        WCHAR key[300] = {};
        // The user key is not taken from the indexed values: it is read through the auth module's
        // own line list, in code page 1252.
        if (Auth_LoadIniLines(&lines, file.c_str(), 1252) && Auth_ReadPersonalUserKey(&lines, key, 300) > 0) {
            if (static_cast<int>(wstr::Length(key)) > 64 || !Ui_CheckImportedValue("RecipientPassword", key, 64))
                broken = true;
            else r.nUserPassLen = StorePassword(session.printer, wstr::View(key), r.abUserPass, sizeof r.abUserPass);
        }
        // Reached whether the file could be loaded or not, so the list is released on each path.
        Auth_DestroyIniLineList(&lines);
    }
    if (listed[kUserName]) {
        // Without a named user, authentication is switched on. With one it needs both a name and a
        // stored password, and when the file lists no user key the switch stays as it was.
        if (!r.bNamedUser) r.bUserAuthentication = 1;
        else if (listed[kUserKey]) r.bUserAuthentication = r.szUserName[0] && r.nUserPassLen > 0 ? 1 : 0;
    }
    if (value(kSectionName, "DepartmentName", 12, &text)) copyText(r.szDepartmentName, 13, text);
    if (value(kSectionKey, "DepartmentPassword", 8, &text))
        r.nDepartmentPassLen = StorePassword(session.printer, text, r.abDepartmentPass, sizeof r.abDepartmentPass);
    // Judged only when the file lists both keys, and then on what the record holds. After a
    // refused value the earlier name or password therefore still counts.
    if (listed[kSectionName] && listed[kSectionKey])
        r.bAccountTrackOn = r.szDepartmentName[0] && r.nDepartmentPassLen > 0 ? 1 : 0;
    {
        WCHAR number[300] = {};
        read(kServerSetting, number);
        if (number[0]) {
            long server = 0;
            bool digits = true;
            for (const WCHAR* p = number; *p; ++p) {
                // The limit on `server` keeps a long row of digits from overflowing: 12345 grows
                // to 123, which is above 100, so the next digit marks it as invalid. 20 passes as
                // 2 and then 20.
                if (*p < u'0' || *p > u'9' || server > 100) digits = false;
                else server = server * 10 + (*p - u'0');
            }
            // Only 1 to 20 is taken; anything else, such as 0, 21 or a text with letters, keeps
            // the old number and counts as a refused value.
            if (digits && server >= 1 && server <= 20) r.nServerSetting = static_cast<SHORT>(server);
            else broken = true;
        }
    }
    const ModelRecord* model = Ui_Model();
    // The model is asked first, so on a model without this field the key is ignored and even a bad
    // value does not count as refused.
    if (model && model->TreeDomainName && value(kTreeDomainName, "TreeDomainName", 80, &text))
        copyText(r.szTreeDomainName, 81, text);
    if (model && model->ExpenseCode && value(kExpenseCode, "ExpenseCode", 8, &text)) copyText(r.szExpenseCode, 9, text);
    if (model && model->ExpenseCodePassword && value(kExpenseCodePassword, "ExpenseCodePassword", 8, &text))
        r.nExpenseCodePassLen = StorePassword(session.printer, text, r.abExpenseCodePass, sizeof r.abExpenseCodePass);
    if (value(kSecurePrintId, "SecurePrintId", 16, &text)) copyText(r.szSecurePrintId, 17, text);
    if (value(kSecPassword, "SecPassword", 16, &text))
        r.nSecurePrintPassLen = StorePassword(session.printer, text, r.abSecurePrintPass, sizeof r.abSecurePrintPass);
    if (value(kBoxFileName, "BoxFileName", 30, &text)) copyText(r.szBoxFileName, 31, text);
    if (value(kBoxNum, "BoxNum", 16, &text)) copyText(r.szBoxNumber, 17, text);

    // All changes to the record are done at this point; the checksum must be in place before the
    // two stores below.
    Oem_StoreChecksum(r);
    if (!Auth_SaveAuthSetting(session.printer, &r)) return kSprinstStoreDevMode;
    if (!WriteLevelDevMode(session.printer, 9, session.DevMode())) return kSprinstStoreDevMode;
    // Refused values are reported only once everything else is stored; a failed store is told
    // before them.
    return broken ? kSprinstPersonalValue : kSprinstOk;
}
