// The result-message table and the test login.
#include "auth/dvcx_messages.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// Turns the outcome of a device login into a message text, and performs a test login that yields
// such an outcome as a result code and an error name. The table g_messages is the shared state:
// the loader fills its text pointers from a file, the two lookups read them and the free function
// clears them. Until a load has succeeded, the result lookup answers with an empty string and the
// id lookup with null.
enum : BYTE { kMatchCode = 1, kMatchName = 2 };

// The flags say which of resultCode and errorName must match; with no flag set, the entry matches
// every result. Each entry owns its text, which comes from new[].
struct ApiMessageEntry {
    BYTE flags;
    LONG resultCode;
    const char* errorName;
    LONG messageId;
    WCHAR* text;
};

// The order matters. Code entries come first, so code 0 gives 420 whatever the error name is. The
// entry for 422 has no flags and ends every search by result, so the entries after it are reached
// by message id alone.
ApiMessageEntry g_messages[] = {
    {kMatchCode, 0, nullptr, 420, nullptr},
    {kMatchCode, 1, nullptr, 424, nullptr},
    {kMatchCode, 6, nullptr, 424, nullptr},
    {kMatchName, 0, "AuthIllegalAccount", 425, nullptr},
    {kMatchName, 0, "AuthAccessDenied", 426, nullptr},
    {kMatchName, 0, "AuthIllegalPassword", 427, nullptr},
    {kMatchName, 0, "AuthServerSettingError", 428, nullptr},
    {kMatchName, 0, "AuthDnsServerError", 429, nullptr},
    {kMatchName, 0, "AuthServerNotFound", 430, nullptr},
    {kMatchName, 0, "AuthServerAuthFailure", 431, nullptr},
    {kMatchName, 0, "AuthServerBusy", 433, nullptr},
    {kMatchName, 0, "AuthServerError", 431, nullptr},
    {kMatchName, 0, "AuthNotAllowedAuthSetting", 434, nullptr},
    {kMatchName, 0, "AuthNotFoundTrack", 435, nullptr},
    {kMatchName, 0, "AuthAccessDeniedTrack", 436, nullptr},
    {kMatchName, 0, "AuthIllegalPasswordTrack", 437, nullptr},
    {kMatchName, 0, "AuthNotAllowedFunctionTrack", 424, nullptr},
    {kMatchName, 0, "AuthServerErrorTrack", 424, nullptr},
    {0, 0, nullptr, 422, nullptr},
    {0, 0, nullptr, 8, nullptr},
    {0, 0, nullptr, 442, nullptr},
    {0, 0, nullptr, 350, nullptr},
};
static_assert(std::size(g_messages) == 22);

constexpr DWORD kMessageChars = 290;

// The number that starts at the item name's first decimal digit; 0 without a digit.
LONG ItemNumber(const char* name)
{
    while (*name && !std::isdigit(static_cast<unsigned char>(*name))) ++name;
    LONG number = 0;
    // The bound is tested before the multiplication, so the number stays at or below 999999999 and
    // fits a LONG.
    while (std::isdigit(static_cast<unsigned char>(*name)) && number < 100000000)
        number = number * 10 + (*name++ - '0');
    return number;
}

// Both names present and equal without regard to letter case over the longer one's length.
bool SameName(const char* a, const char* b)
{
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
        // Reached only when both characters agree, so both names end here together; a shorter name
        // has already failed at its terminator.
        if (*a == 0) return true;
    }
}

void LineBreaks(WCHAR* text)
{
    for (WCHAR* p = text; p[0]; ++p)
        if (p[0] == u'\\' && p[1] == u'n') {
            // Two characters replace two, so the text keeps its length and can be changed in
            // place.
            p[0] = u' ';
            p[1] = u'\n';
        }
}

const WCHAR kEmpty[] = u"";

}  // namespace

void Dvcx_FreeMessageTable()
{
    for (ApiMessageEntry& entry : g_messages) {
        delete[] entry.text;
        entry.text = nullptr;
    }
}

BOOL Dvcx_LoadMessageTable(XpdFile* file)
{
    // Carries a failed allocation out of the callback, so the load fails whatever the visit itself
    // returns.
    bool failed = false;
    const BOOL found = file ? Xpd_VisitTextItems(file, "MessageStr",
                                                 [&](const char* key, const XpdTextItem& item) {
                                                     const LONG number = ItemNumber(key);
                                                     // The loop goes on after a match because ids repeat:
                                                     // 424 stands in four entries and 431 in two. Each
                                                     // gets its own copy, so that freeing the table
                                                     // deletes no text twice.
                                                     for (ApiMessageEntry& entry : g_messages) {
                                                         if (entry.messageId != number) continue;
                                                         WCHAR* text = new (std::nothrow) WCHAR[kMessageChars]();
                                                         if (!text) {
                                                             failed = true;
                                                             return false;
                                                         }
                                                         Xpd_ReadWString(file, item.text, text, kMessageChars);
                                                         LineBreaks(text);
                                                         // The old text goes only once its successor is
                                                         // ready. When an id occurs twice in the file, the
                                                         // later item wins.
                                                         delete[] entry.text;
                                                         entry.text = text;
                                                     }
                                                     return true;
                                                 })
                            : FALSE;
    // A null file also ends here, so a failed load drops the texts of an earlier successful one
    // too.
    if (!found || failed) {
        Dvcx_FreeMessageTable();
        return FALSE;
    }
    return TRUE;
}

// The pointer belongs to the table and is valid until the next load or free.
const WCHAR* Dvcx_GetMessageById(LONG messageId)
{
    for (const ApiMessageEntry& entry : g_messages)
        if (entry.messageId == messageId) return entry.text;
    return nullptr;
}

const WCHAR* Dvcx_GetResultMessage(LONG resultCode, const char* errorName)
{
    for (const ApiMessageEntry& entry : g_messages) {
        if ((entry.flags & kMatchCode) && entry.resultCode != resultCode) continue;
        if ((entry.flags & kMatchName) && !SameName(entry.errorName, errorName)) continue;
        if (entry.text) return entry.text;
        // The first match decides even without a text: the search stops and message 424 is tried
        // instead of a later entry.
        break;
    }
    const WCHAR* fallback = Dvcx_GetMessageById(424);
    return fallback ? fallback : kEmpty;
}

LONG Auth_TestLogin(HMODULE ownModule, HANDLE printer, const char* deviceAddress, OEMDEV* dev, char errorName[260],
                    const void*, int useSavedAnswers)
{
    if (!deviceAddress || !deviceAddress[0]) return 1;
    using Connect = DvcxSession* (*)(HANDLE, OEMDEV*, const char*, int, int);
    using Cleanup = void (*)(DvcxSession*);
    auto connect = reinterpret_cast<Connect>(GetProcAddress(ownModule, "DVCX_Hidden_StartupAndConnect"));
    auto cleanup = reinterpret_cast<Cleanup>(GetProcAddress(ownModule, "DVCX_Cleanup"));
    if (!connect || !cleanup) return 1;
    DvcxSession* session = connect(printer, dev, deviceAddress, useSavedAnswers, 0);
    // The table maps code 1 to message 424, so a failed connection gets the same text as the
    // general fallback. On these early returns errorName is not written.
    if (!session) return 1;
    if (errorName) {
        std::memset(errorName, 0, 260);
        // Copying at most 259 characters into the cleared buffer keeps the last byte zero, so a
        // longer name is cut but still terminated.
        if (session->errorName) std::strncpy(errorName, session->errorName, 259);
    }
    // The code and the name are taken out before the cleanup, after which the session is not
    // touched.
    const LONG code = static_cast<LONG>(session->lastResult);
    cleanup(session);
    return code;
}
