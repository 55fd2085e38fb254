// Forms: the built-in paper sizes and the forms users add, in thousandths of a millimetre. User
// forms are the values of HKLM\SYSTEM\CurrentControlSet\Control\Print\Forms, each six 32-bit
// numbers: width, height and the imageable area's left, top, right and bottom.
#include "winspool/spooler.h"
#include "win/wstr.h"

namespace platform::spooler {
namespace {

struct BuiltinForm {
    const char16_t* name;
    LONG width;
    LONG height;
};

// In the order of their paper numbers (DMPAPER_*), as the spooler lists them.
constexpr BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope Monarch", 98425, 190500},
    {u"Japanese Postcard", 100000, 148000},
    {u"A6", 105000, 148000},
    {u"B6 (JIS)", 128000, 182000},
};

constexpr size_t kMaxFormName = 63;

struct Form {
    std::u16string name;
    DWORD flags;
    SIZEL size;
    RECTL area;
};

const BuiltinForm* FindBuiltin(std::u16string_view name)
{
    for (const BuiltinForm& form : kBuiltinForms)
        if (wstr::EqualI(form.name, name)) return &form;
    return nullptr;
}

LONG OpenFormsKey(RegKey& key, bool create)
{
    if (create)
        return RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFormsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(),
                               nullptr);
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFormsKey, 0, KEY_ALL_ACCESS, key.out());
}

bool DecodeUserForm(const std::u16string& name, const std::vector<BYTE>& bytes, Form& out)
{
    LONG numbers[6];
    if (bytes.size() != sizeof(numbers)) return false;
    std::memcpy(numbers, bytes.data(), sizeof(numbers));
    out = {name, FORM_USER, {numbers[0], numbers[1]}, {numbers[2], numbers[3], numbers[4], numbers[5]}};
    return true;
}

std::vector<Form> ReadForms()
{
    std::vector<Form> forms;
    for (const BuiltinForm& f : kBuiltinForms)
        forms.push_back({f.name, FORM_BUILTIN, {f.width, f.height}, {0, 0, f.width, f.height}});
    RegKey key;
    if (OpenFormsKey(key, false) != ERROR_SUCCESS) return forms;
    WCHAR name[kMaxFormName + 1];
    for (DWORD index = 0;; ++index) {
        DWORD length = std::size(name), size = 0;
        LONG result = RegEnumValueW(key.get(), index, name, &length, nullptr, nullptr, nullptr, &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        Form form;
        std::u16string formName(name, length);
        if (result == ERROR_SUCCESS && DecodeUserForm(formName, ReadBytes(key.get(), formName.c_str()), form))
            forms.push_back(form);
    }
    return forms;
}

// The built-in forms and the users' forms, in the order the spooler lists them.
std::shared_ptr<const std::vector<Form>> AllForms()
{
    static auto* kept = new KeptRecords<std::vector<Form>>;
    std::shared_ptr<const std::vector<Form>> forms;
    kept->Get(u"", forms, [](std::vector<Form>& read) -> DWORD {
        read = ReadForms();
        return ERROR_SUCCESS;
    });
    return forms;
}

DWORD CheckForm(const FORM_INFO_1W& info)
{
    std::u16string_view name = wstr::View(info.pName);
    if (name.empty() || name.size() > kMaxFormName) return ERROR_INVALID_FORM_NAME;
    const RECTL& a = info.ImageableArea;
    if (info.Size.cx <= 0 || info.Size.cy <= 0 || a.left < 0 || a.top < 0 || a.left >= a.right || a.top >= a.bottom ||
        a.right > info.Size.cx || a.bottom > info.Size.cy)
        return ERROR_INVALID_FORM_SIZE;
    return ERROR_SUCCESS;
}

DWORD StoreForm(const FORM_INFO_1W& info)
{
    RegKey key;
    if (LONG error = OpenFormsKey(key, true)) return error;
    LONG numbers[6] = {info.Size.cx,
                       info.Size.cy,
                       info.ImageableArea.left,
                       info.ImageableArea.top,
                       info.ImageableArea.right,
                       info.ImageableArea.bottom};
    std::u16string name(wstr::View(info.pName));
    return WriteBytes(key.get(), name.c_str(), numbers, sizeof(numbers));
}

BOOL Result(DWORD error)
{
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

BOOL PackForms(const std::vector<Form>& forms, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    return PackInto(buffer, size, needed, forms.size() * sizeof(FORM_INFO_1W), [&](Packer& p, BYTE* records) {
        for (size_t i = 0; i < forms.size(); ++i) {
            FORM_INFO_1W info{forms[i].flags, p.Text(forms[i].name), forms[i].size, forms[i].area};
            PutRecord(records, i, info);
        }
    });
}

// The form a caller names, for a change: level 1 record read in place, name checks done.
DWORD ChangeableForm(HANDLE printer, DWORD level, LPBYTE form, FORM_INFO_1W& info)
{
    if (!FindPrinter(printer, true)) return ERROR_INVALID_HANDLE;
    if (level != 1) return ERROR_INVALID_LEVEL;
    if (!form) return ERROR_INVALID_PARAMETER;
    std::memcpy(&info, form, sizeof(info));
    return CheckForm(info);
}

}  // namespace
}  // namespace platform::spooler

namespace spool = platform::spooler;

BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed, LPDWORD returned)
{
    std::lock_guard guard(spool::Lock());
    if (!spool::FindPrinter(printer, true)) return FALSE;
    if (level != 1) return spool::Result(ERROR_INVALID_LEVEL);
    if (!returned) return spool::Result(ERROR_INVALID_PARAMETER);
    *returned = 0;
    const auto forms = spool::AllForms();
    if (!spool::PackForms(*forms, buffer, bufferSize, needed)) return FALSE;
    *returned = static_cast<DWORD>(forms->size());
    return TRUE;
}

BOOL GetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed)
{
    std::lock_guard guard(spool::Lock());
    if (!spool::FindPrinter(printer, true)) return FALSE;
    if (level != 1) return spool::Result(ERROR_INVALID_LEVEL);
    const auto forms = spool::AllForms();
    for (const spool::Form& form : *forms)
        if (wstr::EqualI(form.name, wstr::View(formName))) return spool::PackForms({form}, buffer, bufferSize, needed);
    return spool::Result(ERROR_INVALID_FORM_NAME);
}

BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form)
{
    std::lock_guard guard(spool::Lock());
    FORM_INFO_1W info;
    if (DWORD error = spool::ChangeableForm(printer, level, form, info)) return spool::Result(error);
    const auto forms = spool::AllForms();
    for (const spool::Form& existing : *forms)
        if (wstr::EqualI(existing.name, wstr::View(info.pName))) return spool::Result(ERROR_FILE_EXISTS);
    return spool::Result(spool::StoreForm(info));
}

BOOL SetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form)
{
    std::lock_guard guard(spool::Lock());
    FORM_INFO_1W info;
    if (DWORD error = spool::ChangeableForm(printer, level, form, info)) return spool::Result(error);
    std::u16string_view name = wstr::View(formName);
    if (spool::FindBuiltin(name)) return spool::Result(ERROR_INVALID_PARAMETER);
    if (!wstr::EqualI(name, wstr::View(info.pName))) return spool::Result(ERROR_INVALID_PARAMETER);
    const auto forms = spool::AllForms();
    for (const spool::Form& existing : *forms)
        if (wstr::EqualI(existing.name, name)) return spool::Result(spool::StoreForm(info));
    return spool::Result(ERROR_INVALID_FORM_NAME);
}

BOOL DeleteFormW(HANDLE printer, LPWSTR formName)
{
    std::lock_guard guard(spool::Lock());
    if (!spool::FindPrinter(printer, true)) return FALSE;
    std::u16string_view name = wstr::View(formName);
    if (spool::FindBuiltin(name)) return spool::Result(ERROR_INVALID_PARAMETER);
    spool::RegKey key;
    if (spool::OpenFormsKey(key, false) != ERROR_SUCCESS) return spool::Result(ERROR_INVALID_FORM_NAME);
    std::u16string value(name);
    return spool::Result(RegDeleteValueW(key.get(), value.c_str()) == ERROR_SUCCESS ? ERROR_SUCCESS
                                                                                    : ERROR_INVALID_FORM_NAME);
}
