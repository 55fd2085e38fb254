// The personal-information file reader.
#include "auth/personal_info.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "secret.h"
#include "win/kernel32.h"

namespace {

// Reads an INI-style file into a linked list of lines and looks up one value in it. Loading
// decodes the bytes to UTF-16, cuts them at each CR LF and appends one node per line; the lookup
// then walks the nodes to the section and on to the key. The list must be loaded before the lookup
// and owns its nodes, which wipe their text when they are deleted. Buffers that held file contents
// or values are wiped as well, because the value sought is a password.
bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// Folds the letters A to Z only; other characters, accented letters included, must match exactly.
WCHAR Folded(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; }

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

std::u16string_view Trimmed(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The capacity counts the terminator and must be at least 1, or capacity - 1 would wrap. With 260,
// at most 259 characters are copied.
void CopyCut(WCHAR* out, std::u16string_view text, size_t capacity)
{
    const size_t n = std::min(text.size(), capacity - 1);
    std::copy(text.begin(), text.begin() + n, out);
    out[n] = 0;
}

bool IsCommentLine(const IniLineNode* line)
{
    const WCHAR* p = line->text;
    while (IsBlank(*p)) ++p;
    return *p == u';';
}

}  // namespace

// Frees only its own text, not the next node; the list walks the chain. The wipe covers the
// characters up to the terminator and the terminator itself.
IniLineNode::~IniLineNode()
{
    if (text) {
        size_t n = 0;
        while (text[n]) ++n;
        Auth_WipeSecret(text, (n + 1) * sizeof(WCHAR));
        delete[] text;
    }
}

IniLineList::~IniLineList() { Auth_DestroyIniLineList(this); }

BOOL Auth_AppendIniLine(IniLineList* list, const WCHAR* text, DWORD length)
{
    // A null text is accepted with length 0 and gives an empty line.
    if (!list || (!text && length)) return FALSE;
    IniLineNode* node = new (std::nothrow) IniLineNode;
    if (!node) return FALSE;
    node->text = new (std::nothrow) WCHAR[static_cast<size_t>(length) + 1]();
    if (!node->text) {
        // The text is still null here, so the destructor has nothing to wipe.
        delete node;
        return FALSE;
    }
    std::copy(text, text + length, node->text);
    if (!list->first) list->first = node;
    if (list->last) list->last->next = node;
    list->last = node;
    return TRUE;
}

void Auth_DestroyIniLineList(IniLineList* list)
{
    if (!list) return;
    IniLineNode* node = list->first;
    while (node) {
        // The link is read before the node that holds it is deleted.
        IniLineNode* next = node->next;
        delete node;
        node = next;
    }
    list->first = list->last = nullptr;
}

BOOL Auth_LoadIniLines(IniLineList* list, const WCHAR* fileName, UINT)
{
    if (!list || !fileName) return FALSE;
    HANDLE file =
        CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // Files of 4 GB and more are refused, since the size is kept in one DWORD.
    if (size == INVALID_FILE_SIZE || high != 0) {
        CloseHandle(file);
        return FALSE;
    }
    std::vector<char> bytes(size);
    DWORD done = 0;
    while (done < size) {
        DWORD got = 0;
        // A read may deliver less than asked for, hence the loop. Zero bytes before the expected
        // size means the file ended early; without that test the loop would not end.
        if (!ReadFile(file, bytes.data() + done, size - done, &got, nullptr) || got == 0) {
            CloseHandle(file);
            Auth_WipeSecret(bytes.data(), bytes.size());
            return FALSE;
        }
        done += got;
    }
    CloseHandle(file);
    if (size == 0) return FALSE;
    const int chars = MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(size), nullptr, 0);
    if (chars <= 0) {
        Auth_WipeSecret(bytes.data(), bytes.size());
        return FALSE;
    }
    // The conversion gets an explicit length and writes no terminator, so one extra zero element
    // ends the text.
    std::vector<WCHAR> wide(static_cast<size_t>(chars) + 1, 0);
    MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(size), wide.data(), chars);
    Auth_WipeSecret(bytes.data(), bytes.size());
    std::u16string_view text(wide.data());  // ends at the first NUL
    BOOL ok = TRUE;
    while (ok) {
        const size_t end = text.find(u"\r\n");
        if (end == std::u16string_view::npos) {
            if (!text.empty()) ok = Auth_AppendIniLine(list, text.data(), static_cast<DWORD>(text.size()));
            break;
        }
        // An empty line is stored too: "a", CR LF, CR LF, "b" gives three nodes. This matters
        // because an empty line ends the key search.
        ok = Auth_AppendIniLine(list, text.data(), static_cast<DWORD>(end));
        text.remove_prefix(end + 2);
    }
    // Wiped only now, because the view that the lines were copied from points into this buffer.
    Auth_WipeSecret(wide.data(), wide.size() * sizeof(WCHAR));
    return ok;
}

BOOL Auth_IsIniSectionLine(const IniLineNode* line, const WCHAR* name)
{
    if (!line || !line->text) return FALSE;
    std::u16string_view text(line->text);
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    if (text.empty() || text.front() != u'[') return FALSE;
    text.remove_prefix(1);
    const size_t close = text.find(u']');
    if (close == std::u16string_view::npos) return FALSE;
    // The name is compared without trimming, so "[ PersonalInfo ]" is a different section.
    // Anything after the bracket is ignored.
    const std::u16string_view section = text.substr(0, close);
    if (!name) return section.empty() ? FALSE : TRUE;
    return SameIgnoringCase(section, name) ? TRUE : FALSE;
}

BOOL Auth_SplitIniKeyValue(const IniLineNode* line, WCHAR key[260], WCHAR value[260])
{
    if (!line || !line->text || !key || !value) return FALSE;
    std::u16string_view text(line->text);
    // The first equals sign divides the line, so a value may contain others: a=b=c gives key a and
    // value b=c.
    const size_t equals = text.find(u'=');
    if (equals == std::u16string_view::npos) return FALSE;
    CopyCut(key, Trimmed(text.substr(0, equals)), 260);
    std::u16string_view v = Trimmed(text.substr(equals + 1));
    // Trimming comes before the quotes are removed, so blanks inside the quotes survive.
    if (!v.empty() && v.front() == u'"' && v.back() == u'"') {
        v.remove_prefix(1);
        // A lone quote is both first and last character; once it is removed nothing is left to
        // cut.
        if (!v.empty()) v.remove_suffix(1);
    }
    CopyCut(value, v, 260);
    return TRUE;
}

IniLineNode* Auth_FindIniKeyInSection(IniLineList*, IniLineNode* sectionLine, const WCHAR* key, WCHAR* out,
                                      DWORD capacity)
{
    if (!sectionLine || !key) return nullptr;
    WCHAR name[260] = {};
    WCHAR value[260] = {};
    IniLineNode* found = nullptr;
    for (IniLineNode* line = sectionLine->next; line; line = line->next) {
        // The comment test must precede the split, since a comment line with an equals sign would
        // pass as a key line.
        if (Auth_IsIniSectionLine(line, nullptr) || IsCommentLine(line)) break;
        if (!Auth_SplitIniKeyValue(line, name, value)) break;
        // The first line with the key wins; later duplicates are not looked at.
        if (SameIgnoringCase(name, key)) {
            if (out && capacity) CopyCut(out, value, capacity);
            found = line;
            break;
        }
    }
    // Needed without a match too, as the buffer then holds the value of the last line that was
    // split.
    Auth_WipeSecret(value, sizeof value);
    return found;
}

DWORD Auth_ReadPersonalUserKey(IniLineList* list, WCHAR* out, DWORD capacity)
{
    if (!list || !out || capacity == 0) return 0;
    // Only the first section of that name is searched, even when the key is missing there and a
    // second one follows.
    IniLineNode* section = list->first;
    while (section && !Auth_IsIniSectionLine(section, u"PersonalInfo")) section = section->next;
    if (!section) return 0;
    if (!Auth_FindIniKeyInSection(list, section, u"ZQUserKey", out, capacity)) out[0] = 0;
    DWORD n = 0;
    while (n < capacity && out[n]) ++n;
    return n;
}
