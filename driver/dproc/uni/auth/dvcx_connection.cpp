// Device connections through QELMAR_O.
#include "auth/dvcx_connection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "auth/auth_cache.h"
#include "auth/auth_settings.h"
#include "model.h"
#include "password.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "secret.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/kernel32.h"
#include "win/user32.h"

namespace {

constexpr const char* kApiNames[16] = {
    "DVCXConfigurationCheck",
    "DVCXAccessInit",
    "DVCXGetAuthCapability",
    "DVCXGetMiddleServerSetting",
    "DVCXLogin",
    "DVCXGetDevicePermanentSetting",
    "DVCXGetFileInfo",
    "DVCXGetPrinterEncryptionSetting",
    "DVCXGetErrorDetail",
    "DVCXLogout",
    "DVCXAccessEnd",
    "DVCXAccessWarmUp",
    "DVCXGetDeviceInfo",
    "DVCXGetDeviceInfoDetail",
    "DVCXGetAbbrConfiguration",
    "DVCXGetAbbr",
};
static_assert(sizeof(DvcxApi) == sizeof(FARPROC) * 16);

// The library and its use count; a connection that finds the library being loaded waits on the
// lock, not on the counter.
std::mutex g_apiLock;
HMODULE g_apiLibrary = nullptr;
LONG g_apiUseCount = 0;
DvcxApi g_api{};

const char kNoError[] = "";

// QELMAR_O's path: QELMAR_U's own file name with its last twelve characters replaced.
bool ApiLibraryPath(WCHAR* out)
{
    static constexpr char16_t kName[] = u"QELMAR_O.DLL";
    constexpr DWORD kNameChars = 12;
    const DWORD length = GetModuleFileNameW(Ui_OwnModule(), out, MAX_PATH);
    if (length < kNameChars || length >= MAX_PATH) return false;
    for (DWORD i = 0; i < kNameChars; ++i) out[length - kNameChars + i] = kName[i];
    return true;
}

const char* ErrorDetail(DvcxSession* session, DWORD code)
{
    if (code != 4) return kNoError;
    const char* name = g_api.getErrorDetail ? g_api.getErrorDetail(session ? session->apiHandle : nullptr) : nullptr;
    return name ? name : kNoError;
}

void Keep(DvcxSession* session, DWORD code)
{
    session->lastResult = code;
    session->errorName = ErrorDetail(session, code);
}

bool ModelHasMiddleServer() { return Ui_Model() && Ui_Model()->InterimAuthenticSetting != 0; }

// A text of at most `limit` bytes that ends on a character boundary.
void CutUtf8(std::string& text, size_t limit)
{
    if (text.size() <= limit) return;
    size_t keep = limit;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    Auth_WipeSecret(text.data() + keep, text.size() - keep);
    text.resize(keep);
}

std::string WideToUtf8(const WCHAR* text, size_t chars, size_t limit)
{
    size_t n = 0;
    while (n < chars && text[n]) ++n;
    std::string out;
    if (n == 0) return out;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return out;
    out.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), bytes, nullptr, nullptr);
    CutUtf8(out, limit);
    return out;
}

// A stored password decrypted and converted from Windows-1252 to UTF-8 (at most `limit` bytes,
// 243 at most); every copy is wiped.
std::string PasswordUtf8(HANDLE printer, const BYTE* stored, size_t field, SHORT length, size_t limit)
{
    SecretBuffer<96> work;
    std::memcpy(work.bytes, stored, field);
    const uint32_t plain = length > 0 ? Auth_DecryptPassword(printer, reinterpret_cast<char*>(work.bytes),
                                                             static_cast<uint32_t>(length), static_cast<int32_t>(field))
                                      : 0;
    if (plain == 0) return {};
    SecretBuffer<244> utf8;
    const int capacity = static_cast<int>(std::min(limit + 1, sizeof utf8.bytes));
    if (!Mdl_Cp1252ToUtf8(static_cast<int>(plain), reinterpret_cast<char*>(utf8.bytes), capacity,
                          reinterpret_cast<const char*>(work.bytes)))
        return {};
    return std::string(reinterpret_cast<const char*>(utf8.bytes));
}

void Wipe(std::string& text)
{
    Auth_WipeSecret(text.data(), text.size());
    text.clear();
}

// The login texts of the stored settings, wiped when they go.
struct Credentials {
    Credentials(HANDLE printer, const OEMDEV* dev)
    {
        if (!dev) return;
        userType = dev->bNamedUser;
        serverNumber = dev->nServerSetting;
        name = WideToUtf8(dev->szUserName, std::size(dev->szUserName), 243);
        password = PasswordUtf8(printer, dev->abUserPass, sizeof dev->abUserPass, dev->nUserPassLen, 243);
        department = WideToUtf8(dev->szDepartmentName, std::size(dev->szDepartmentName), 39);
        departmentPassword =
            PasswordUtf8(printer, dev->abDepartmentPass, sizeof dev->abDepartmentPass, dev->nDepartmentPassLen, 219);
    }
    ~Credentials()
    {
        Wipe(name);
        Wipe(password);
        Wipe(department);
        Wipe(departmentPassword);
    }
    BYTE userType = 0;
    SHORT serverNumber = 1;
    std::string name, password, department, departmentPassword;
};

// The saved answers of the working copy, as a login answer list.
struct SavedAnswers {
    explicit SavedAnswers(HANDLE printer) : block(new (std::nothrow) InterimUI{})
    {
        if (!block || !Auth_ReadInterimUITmp(printer, block.get())) return;
        present = true;
        list = Dvcx_BuildAnswerList(printer, block.get());
        std::memcpy(serverName, block->serverName, 31);
    }
    ~SavedAnswers()
    {
        Dvcx_FreeAnswerList(list);
        if (block) Auth_WipeSecret(block.get(), sizeof *block);
    }
    std::unique_ptr<InterimUI> block;
    bool present = false;
    AnswerList* list = nullptr;
    char serverName[32] = {};
};

BOOL PublicLogin(DvcxSession* session, const Credentials& c)
{
    return Dvcx_Login(session, 1, 0, "", "", c.department.c_str(), c.departmentPassword.c_str(), c.serverNumber,
                      nullptr, nullptr);
}

// The middle-server form refresh of a new connection; true when the cache was confirmed.
bool RefreshMiddleServerForm(HANDLE printer, DvcxSession* session, bool* failed)
{
    std::unique_ptr<MiddleServerSetting> setting(new (std::nothrow) MiddleServerSetting);
    if (!setting) {
        *failed = true;
        return false;
    }
    std::memset(setting.get(), 0, sizeof *setting);
    const DWORD renewal = session->capability.renewalFlag;
    DWORD stored = 0;
    if (Auth_ReadControlInfo(printer, nullptr) && Auth_ReadRenewalFlag(printer, &stored) && stored == renewal)
        return true;
    char language[32] = {};
    Dvcx_GetServerLanguage(language);
    const DWORD code = g_api.getMiddleServerSetting(session->apiHandle, language, setting.get());
    if (code != 0) {
        Keep(session, code);
        return false;
    }
    DWORD oldRenewal = 0, reset = 0;
    LONG count = 0;
    Auth_ReadRenewalFlag(printer, &oldRenewal);
    Auth_ReadResetFlag(printer, &reset);
    const bool haveCount = Auth_ReadUpdateCount(printer, &count) != FALSE;
    if (!haveCount) count = 0;
    Auth_WriteControlInfo(printer, renewal, setting.get());
    Auth_WriteRenewalFlag(printer, renewal);
    bool resetAnswers = false;
    if (!haveCount || oldRenewal != renewal) {
        const long long next = static_cast<long long>(count) + 1;
        Auth_WriteUpdateCount(printer, next >= 2147483647LL ? 1 : static_cast<LONG>(next));
        resetAnswers = true;
    } else {
        resetAnswers = reset == 0;
    }
    if (resetAnswers) {
        Auth_DeleteMiddleServerValue(printer, u"InterimUI");
        Auth_DeleteMiddleServerValue(printer, u"InterimUITmp");
        Auth_StoreDefaultAnswers(printer, nullptr, setting.get());
        Auth_WriteResetFlag(printer, 1);
    }
    return true;
}

char* Duplicate(const char* text, size_t width)
{
    size_t n = 0;
    while (n < width && text[n]) ++n;
    char* copy = new (std::nothrow) char[n + 1]();
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void Free(char* text)
{
    if (!text) return;
    Auth_WipeSecret(text, std::strlen(text));
    delete[] text;
}

template <size_t N, size_t P>
std::string Decrypted(HANDLE printer, EncText<N, P>& text)
{
    if (text.length <= 0 || static_cast<size_t>(text.length) > N) {
        Auth_WipeSecret(text.bytes, N);
        return {};
    }
    const int32_t n = Auth_DecryptCacheText(printer, text.bytes, static_cast<uint32_t>(text.length), N);
    std::string plain(text.bytes, n > 0 ? static_cast<size_t>(n) : 0);
    Auth_WipeSecret(text.bytes, N);
    return plain;
}

std::string DecryptedSlot(HANDLE printer, char* bytes, SHORT length)
{
    EncText<17, 1> slot{};
    std::memcpy(slot.bytes, bytes, 17);
    slot.length = length;
    std::string plain = Decrypted(printer, slot);
    Auth_WipeSecret(bytes, 17);
    return plain;
}

std::string DateField(const std::string& text, int digits)
{
    if (text.empty()) return {};
    char out[24] = {};
    std::snprintf(out, sizeof out, "%0*d", digits, std::atoi(text.c_str()));
    return out;
}

// The date/time value of a kind-4 answer.
std::string DateAnswer(HANDLE printer, AnswerDate& date)
{
    std::string f[7];
    f[0] = DecryptedSlot(printer, date.year, date.yearLength);
    for (int s = 0; s < 6; ++s) f[s + 1] = DecryptedSlot(printer, date.slots[s].bytes, date.slots[s].length);
    const std::string year = DateField(f[0], 4), month = DateField(f[1], 2), day = DateField(f[2], 2),
                      hour = DateField(f[3], 2), minute = DateField(f[4], 2);
    switch (date.dateKind) {
    case 1: return year + "," + month + "," + day + "," + hour + "," + minute + ",,";
    case 2: return year + "," + month + "," + day + ",,,,";
    case 3: return ",,," + hour + "," + minute + ",,";
    case 4: {
        std::string zoneHours, zoneMinutes;
        bool negative = false;
        if (!f[5].empty()) {
            const int hours = std::atoi(f[5].c_str());
            negative = hours < 0 || (hours == 0 && f[5][0] == '-');
            char text[16] = {};
            std::snprintf(text, sizeof text, "%s%02d", hours < 0 ? "-" : "", std::abs(hours));
            zoneHours = text;
        }
        if (!f[6].empty()) {
            const int minutes = std::atoi(f[6].c_str());
            char text[16] = {};
            std::snprintf(text, sizeof text, "%s%02d", negative && minutes != 0 ? "-" : "", std::abs(minutes));
            zoneMinutes = text;
        }
        return year + "," + month + "," + day + "," + hour + "," + minute + "," + zoneHours + "," + zoneMinutes;
    }
    default: return {};
    }
}

constexpr const char* kLanguages[] = {
    "Ja", "En", "De", "Fr", "It", "Nl", "Es", "Da", "Cs", "Pt", "Sv", "No", "Fi", "Hu", "El",    "Tr", "Zh_Tw", "Zh_Cn",
    "Ko", "Ru", "Hr", "Uk", "Ro", "Sl", "Ar", "Th", "Ms", "Pl", "aa", "ab", "af", "am", "as",    "ay", "az",    "ba",
    "be", "bg", "bh", "bi", "bn", "bo", "br", "ca", "co", "cy", "dz", "eo", "et", "eu", "fa",    "fj", "fo",    "fy",
    "ga", "gd", "gl", "gn", "gu", "ha", "he", "hi", "hy", "ia", "id", "ie", "ik", "is", "iu",    "jw", "ka",    "kk",
    "kl", "km", "kn", "ks", "ku", "ky", "la", "ln", "lo", "lt", "lv", "mg", "mi", "mk", "ml",    "mn", "mo",    "mr",
    "mt", "my", "na", "ne", "oc", "om", "or", "pa", "ps", "qu", "rm", "rn", "rw", "sa", "sd",    "sg", "sh",    "si",
    "sk", "sm", "sn", "so", "sq", "sr", "ss", "st", "su", "sw", "ta", "te", "tg", "ti", "tk",    "tl", "tn",    "to",
    "ts", "tt", "tw", "ug", "ur", "uz", "vi", "vo", "wo", "xh", "yi", "yo", "za", "zu", "Other",
};
static_assert(std::size(kLanguages) == 141);

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int x = std::tolower(static_cast<unsigned char>(*a)), y = std::tolower(static_cast<unsigned char>(*b));
        if (x != y) return false;
        if (x == 0) return true;
    }
}

SHORT TypeOf(const char* text, size_t width, const char* const* names, size_t count)
{
    // Byte for byte including the terminating NUL, within the field.
    for (size_t i = 0; i < count; ++i) {
        const size_t n = std::strlen(names[i]) + 1;
        if (n <= width && std::memcmp(text, names[i], n) == 0) return static_cast<SHORT>(i + 1);
    }
    return 0;
}

}  // namespace

HMODULE Dvcx_LoadApiLibrary()
{
    std::lock_guard<std::mutex> hold(g_apiLock);
    if (g_apiLibrary) {
        ++g_apiUseCount;
        return g_apiLibrary;
    }
    WCHAR path[MAX_PATH] = {};
    if (!ApiLibraryPath(path)) return nullptr;
    HMODULE library = IsolationAwareLoadLibraryW(path);
    if (!library) return nullptr;
    FARPROC bound[16] = {};
    for (int i = 0; i < 16; ++i) {
        bound[i] = GetProcAddress(library, kApiNames[i]);
        if (!bound[i]) {
            FreeLibrary(library);
            return nullptr;
        }
    }
    std::memcpy(&g_api, bound, sizeof g_api);
    g_apiLibrary = library;
    g_apiUseCount = 1;
    return library;
}

void Dvcx_ReleaseApiLibrary()
{
    std::lock_guard<std::mutex> hold(g_apiLock);
    if (g_apiUseCount <= 0) return;
    if (--g_apiUseCount == 0) {
        FreeLibrary(g_apiLibrary);
        g_apiLibrary = nullptr;
        g_api = {};
    }
}

const DvcxApi& Dvcx_Api() { return g_api; }

LONG Dvcx_ApiLibraryUseCount()
{
    std::lock_guard<std::mutex> hold(g_apiLock);
    return g_apiUseCount;
}

DvcxSession* DVCX_StartupAndGetAuth(HANDLE printer, const char* deviceAddress)
{
    Ui_EnsureAttachComplete();
    DWORD updateFlag = 1;
    if (!Auth_ReadMiddleServerValue(printer, u"UpdateFlag", &updateFlag, sizeof updateFlag)) updateFlag = 1;
    // A refresh the Basics page asked for (flag 2) either confirms the cached form or drops it, on
    // every path: a stale form must not outlive a connection that could not be opened.
    auto dropUnconfirmedForm = [&] {
        if (updateFlag == 2) Auth_DeleteMiddleServerValue(printer, u"ControlInfo");
    };
    DvcxSession* session = new (std::nothrow) DvcxSession{};
    if (session) {
        session->errorName = kNoError;
        session->library = Dvcx_LoadApiLibrary();
    }
    if (!session || !session->library) {
        dropUnconfirmedForm();
        delete session;
        return nullptr;
    }
    const char* address = deviceAddress ? deviceAddress : "";
    bool confirmed = false;
    DvcxSession* result = nullptr;
    const DWORD check = g_api.configurationCheck(0.0, 42.05, address, &session->check);
    if (check != 0) {
        session->lastResult = check;
        session->errorName = ErrorDetail(nullptr, check);
        session->checkValue = static_cast<SHORT>(50001);
        session->checkByte = 0;
    } else if (session->check.refused == 0) {
        session->checkValue = session->check.value;
        session->checkByte = session->check.byte;
        session->apiHandle = g_api.accessInit(0.0, 0, 0, address, session->checkValue, session->checkByte);
        if (session->apiHandle) {
            const DWORD code = g_api.getAuthCapability(session->apiHandle, &session->capability);
            if (code != 0) {
                Keep(session, code);
            } else {
                result = session;
                if (ModelHasMiddleServer() && updateFlag != 0 && DVCX_GetAuthType(session) == 4) {
                    bool failed = false;
                    confirmed = RefreshMiddleServerForm(printer, session, &failed);
                    if (failed) result = nullptr;
                }
            }
        }
    }
    if (!confirmed) dropUnconfirmedForm();
    if (!result) DVCX_Cleanup(session);
    return result;
}

SHORT DVCX_GetAuthType(const DvcxSession* session)
{
    Ui_EnsureAttachComplete();
    static constexpr const char* kTypes[] = {"None", "Server", "Device", "MiddleServer"};
    return session ? TypeOf(session->capability.authType, sizeof session->capability.authType, kTypes, 4) : 0;
}

SHORT Dvcx_GetAccountTrackType(const DvcxSession* session)
{
    static constexpr const char* kTypes[] = {"None", "AccountPassword", "Password", "OnWithUserAuthentication"};
    return session ? TypeOf(session->capability.accountTrack, sizeof session->capability.accountTrack, kTypes, 4) : 0;
}

void DVCX_Cleanup(DvcxSession* session)
{
    Ui_EnsureAttachComplete();
    if (!session) return;
    if (session->library) {
        if (session->loggedIn && session->apiHandle) g_api.logout(session->apiHandle);
        if (session->apiHandle) g_api.accessEnd(session->apiHandle);
        Dvcx_ReleaseApiLibrary();
    }
    delete session;
}

BOOL Dvcx_Login(DvcxSession* session, int publicLogin, BYTE userType, const char* name, const char* password,
                const char* department, const char* departmentPassword, SHORT serverNumber, const char* serverName,
                const AnswerList* answers)
{
    if (!session || !session->apiHandle) return FALSE;
    static char empty[1] = "";
    LoginRecord record{};
    record.kind = userType == 1 ? 0 : 2;
    record.userName = const_cast<char*>(name ? name : "");
    record.userPassword = const_cast<char*>(password ? password : "");
    record.department = const_cast<char*>(department ? department : "");
    record.departmentPassword = const_cast<char*>(departmentPassword ? departmentPassword : "");
    record.serverNumber = serverNumber;
    record.empty = empty;
    const bool sendRecord = !(publicLogin && session->capability.publicNoRecord != 0);
    DWORD code = 0;
    if (answers && !publicLogin) code = g_api.login(session->apiHandle, nullptr, serverName, answers);
    else code = g_api.login(session->apiHandle, sendRecord ? &record : nullptr, nullptr, nullptr);
    Keep(session, code);
    if (code != 0) return FALSE;
    session->loggedIn = 1;
    return TRUE;
}

DvcxSession* Dvcx_ConnectAndLogin(int showErrors, HWND owner, HANDLE printer, OEMDEV* dev, const char* deviceAddress,
                                  int useSavedAnswers, int* messageShown)
{
    DvcxSession* session = DVCX_StartupAndGetAuth(printer, deviceAddress);
    if (!session) return nullptr;
    const Credentials c(printer, dev);
    if (!useSavedAnswers || c.userType == 0) {
        if (PublicLogin(session, c)) return session;
    }
    // A login through the middle server needs the user's saved answers: without them it fails
    // rather than falling back to the credential record the middle server would refuse.
    std::unique_ptr<SavedAnswers> saved;
    if (useSavedAnswers) saved = std::make_unique<SavedAnswers>(printer);
    const bool canLogin = !saved || saved->present;
    const BOOL ok = canLogin && Dvcx_Login(session, 0, c.userType, c.name.c_str(), c.password.c_str(),
                                           c.department.c_str(), c.departmentPassword.c_str(), c.serverNumber,
                                           saved ? saved->serverName : nullptr, saved ? saved->list : nullptr);
    saved.reset();
    if (ok) return session;
    if (showErrors) {
        Ui_MsgBoxNum(owner, 8, 441, 0, MB_OK | MB_ICONINFORMATION, 0, 0);
        if (messageShown) *messageShown = 1;
    }
    DVCX_Cleanup(session);
    return nullptr;
}

DvcxSession* DVCX_StartupAndConnect(HWND owner, HANDLE printer, OEMDEV* dev, const char* deviceAddress,
                                    int useSavedAnswers, int* messageShown)
{
    Ui_EnsureAttachComplete();
    return Dvcx_ConnectAndLogin(1, owner, printer, dev, deviceAddress, useSavedAnswers, messageShown);
}

DvcxSession* DVCX_Hidden_StartupAndConnect(HANDLE printer, OEMDEV* dev, const char* deviceAddress, int useSavedAnswers,
                                           int publicOnly)
{
    Ui_EnsureAttachComplete();
    DvcxSession* session = DVCX_StartupAndGetAuth(printer, deviceAddress);
    if (!session) return nullptr;
    const Credentials c(printer, dev);
    std::unique_ptr<SavedAnswers> saved;
    if (useSavedAnswers && c.userType == 1) {
        saved = std::make_unique<SavedAnswers>(printer);
        if (!saved->present) {
            saved.reset();
            DVCX_Cleanup(session);
            return nullptr;
        }
    }
    if (publicOnly || (useSavedAnswers && c.userType == 0)) {
        PublicLogin(session, c);
    } else {
        const SHORT authType = DVCX_GetAuthType(session);
        const BYTE userType = authType == 2 || authType == 3 ? c.userType : 1;
        Dvcx_Login(session, 0, userType, c.name.c_str(), c.password.c_str(), c.department.c_str(),
                   c.departmentPassword.c_str(), c.serverNumber, saved ? saved->serverName : nullptr,
                   saved ? saved->list : nullptr);
    }
    // The login result is the caller's to read.
    return session;
}

BOOL DVCX_AccessWarmUp()
{
    Ui_EnsureAttachComplete();
    WCHAR path[MAX_PATH] = {};
    if (!ApiLibraryPath(path)) return FALSE;
    HMODULE library = IsolationAwareLoadLibraryW(path);
    if (!library) return FALSE;
    auto warmUp = reinterpret_cast<DvcxWarmUpFn>(GetProcAddress(library, "DVCXAccessWarmUp"));
    if (warmUp) warmUp();
    return FreeLibrary(library);
}

AnswerList* Dvcx_BuildAnswerList(HANDLE printer, const InterimUI* answers)
{
    if (!answers) return nullptr;
    std::unique_ptr<InterimUI> copy(new (std::nothrow) InterimUI(*answers));
    AnswerList* list = new (std::nothrow) AnswerList{};
    if (!copy || !list) {
        delete list;
        if (copy) Auth_WipeSecret(copy.get(), sizeof *copy);
        return nullptr;
    }
    bool failed = false;
    list->trailingText = Duplicate(copy->trailingText, sizeof copy->trailingText);
    failed = !list->trailingText;
    const int count = std::clamp<int>(copy->answerCount, 0, kMaxFormItems);
    for (int i = 0; i < count && !failed; ++i) {
        InterimAnswer& answer = copy->answers[i];
        AnswerEntry& entry = list->entries[i];
        list->count = static_cast<SHORT>(i + 1);
        entry.key = Duplicate(answer.key, sizeof answer.key);
        std::string value;
        bool hasValue = true;
        switch (answer.kind) {
        case kFormItemText:
        case kFormItemFixedText:
        case kFormItemText9:
        case kFormItemText10: value = Decrypted(printer, answer.u.text); break;
        case kFormItemList: value = Decrypted(printer, answer.u.list.key); break;
        case kFormItemNumber: {
            std::string text = Decrypted(printer, answer.u.number);
            value = std::to_string(std::atol(text.c_str()));
            Wipe(text);
            break;
        }
        case kFormItemChoice: {
            std::string text = Decrypted(printer, answer.u.number);
            value = std::atoi(text.c_str()) != 0 ? "true" : "false";
            Wipe(text);
            break;
        }
        case kFormItemDateTime: value = DateAnswer(printer, answer.u.date); break;
        default: hasValue = false; break;
        }
        entry.valueCount = hasValue ? 1 : 0;
        if (hasValue) entry.values[0] = Duplicate(value.c_str(), value.size());
        failed = !entry.key || (hasValue && !entry.values[0]);
        Wipe(value);
    }
    Auth_WipeSecret(copy.get(), sizeof *copy);
    if (failed) {
        Dvcx_FreeAnswerList(list);
        return nullptr;
    }
    return list;
}

void Dvcx_FreeAnswerList(AnswerList* list)
{
    if (!list) return;
    Free(list->trailingText);
    for (AnswerEntry& entry : list->entries) {
        Free(entry.key);
        for (char*& value : entry.values) {
            Free(value);
            value = nullptr;
        }
    }
    Auth_WipeSecret(list, sizeof *list);
    delete list;
}

void Dvcx_ServerLanguageOf(const char* code, char out[32])
{
    std::memset(out, 0, 32);
    if (!code) return;
    const char* name = code;
    if (EqualsIgnoringCase(code, "ZH-TW")) name = "Zh_Tw";
    else if (EqualsIgnoringCase(code, "ZH-CN")) name = "Zh_Cn";
    else
        for (const char* entry : kLanguages)
            if (EqualsIgnoringCase(code, entry)) {
                name = entry;
                break;
            }
    std::strncpy(out, name, 31);
}

void Dvcx_GetServerLanguage(char out[32])
{
    char code[64] = {};
    LPCWSTR wide = Ui_GetLanguageCode();
    if (wide) WideCharToMultiByte(CP_ACP, 0, wide, -1, code, sizeof code - 1, nullptr, nullptr);
    Dvcx_ServerLanguageOf(code, out);
}

SHORT Dvcx_ParseEncryptionKind(const char* kindText)
{
    if (!kindText) return 0;
    if (EqualsIgnoringCase(kindText, "FactoryDefault")) return 1;
    if (EqualsIgnoringCase(kindText, "UserDefined")) return 2;
    if (EqualsIgnoringCase(kindText, "Unidentified")) return 3;
    return 0;
}

BOOL Dvcx_RequestHeaderFooterList(DvcxSession* session, DeviceHeaderFooterList* buffer)
{
    if (!session || !session->apiHandle || !buffer) return FALSE;
    const DWORD code = g_api.getDevicePermanentSetting(session->apiHandle, 5, buffer);
    Keep(session, code);
    return code == 0 ? TRUE : FALSE;
}

BOOL Dvcx_RequestFileInfo(DvcxSession* session, LONG kind, LONG maximum, void* buffer)
{
    if (!session || !session->apiHandle || !buffer) return FALSE;
    FileInfoRequest request{};
    request.first = 1;
    request.maximum = maximum;
    const DWORD code = g_api.getFileInfo(session->apiHandle, kind, &request, buffer);
    Keep(session, code);
    return code == 0 ? TRUE : FALSE;
}

BOOL Dvcx_RequestOverlayList(DvcxSession* session, DeviceOverlayList* buffer)
{
    return Dvcx_RequestFileInfo(session, 9, kMaxDeviceOverlays, buffer);
}

DWORD DVCX_Sizeof_HeaderFooter() { return sizeof(DeviceHeaderFooterList); }
DWORD DVCX_Sizeof_OverlayList() { return sizeof(DeviceOverlayList); }

namespace {

// The "ResetFlag" before a connection, when the sheet's copy of the middle-server answers may have
// to follow it (0 when missing or not wanted).
DWORD ResetFlagBefore(HANDLE printer, const BYTE* workArea)
{
    DWORD reset = 0;
    if (workArea && ModelHasMiddleServer() && !Auth_ReadResetFlag(printer, &reset)) reset = 0;
    return reset;
}

// After a list request: the connection may have taken a new middle-server form, which counts
// "UpdateCount" up, or reset the answers to the form's defaults, which sets "ResetFlag". Either way
// the sheet's copy of the answers is read again, with the count it was read at.
void RefreshSheetAnswers(HANDLE printer, BYTE* workArea, DWORD resetBefore)
{
    if (!workArea || !ModelHasMiddleServer()) return;
    LONG count = 0;
    if (!Auth_ReadUpdateCount(printer, &count)) count = 0;
    DWORD reset = 0;
    if (!Auth_ReadResetFlag(printer, &reset)) reset = 0;
    LONG seen = 0;
    std::memcpy(&seen, workArea + sheet_context::kWorkAreaInterimUpdateCount, sizeof seen);
    if (count == seen && !(resetBefore == 0 && reset == 1)) return;
    std::memcpy(workArea + sheet_context::kWorkAreaInterimUpdateCount, &count, sizeof count);
    Auth_ReadInterimUI(printer, reinterpret_cast<InterimUI*>(workArea + sheet_context::kWorkAreaInterimAnswers));
}

template <typename List>
BOOL RequestList(BOOL showErrors, HWND owner, HANDLE printer, OEMDEV* dev, const char* address, BOOL useSavedAnswers,
                 DWORD bufferSize, BYTE* buffer, DWORD* needed, BYTE* workArea, int* messageShown,
                 BOOL (*fetch)(DvcxSession*, List*))
{
    if (needed) *needed = sizeof(List);
    if (bufferSize < sizeof(List) || !buffer) return FALSE;
    const DWORD resetBefore = ResetFlagBefore(printer, workArea);
    DvcxSession* session =
        Dvcx_ConnectAndLogin(showErrors, owner, printer, dev, address, useSavedAnswers, messageShown);
    if (!session) return FALSE;
    // Only a logged-in connection is asked for data.
    const BOOL fetched =
        session->loggedIn && session->lastResult == 0 ? fetch(session, reinterpret_cast<List*>(buffer)) : FALSE;
    if (fetched) RefreshSheetAnswers(printer, workArea, resetBefore);
    DVCX_Cleanup(session);
    return fetched;
}

}  // namespace

DLLEXPORT BOOL DVCX_Request_HeaderFooter(BOOL showErrors, HWND owner, HANDLE printer, OEMDEV* settings,
                                         const char* address, BOOL middleServer, DWORD bufferSize, BYTE* buffer,
                                         DWORD* needed, BYTE* workArea, int* errorShown)
{
    Ui_EnsureAttachComplete();
    return RequestList<DeviceHeaderFooterList>(showErrors, owner, printer, settings, address, middleServer, bufferSize,
                                               buffer, needed, workArea, errorShown, Dvcx_RequestHeaderFooterList);
}

DLLEXPORT BOOL DVCX_Request_OverlayList(BOOL showErrors, HWND owner, HANDLE printer, OEMDEV* settings,
                                        const char* address, BOOL middleServer, DWORD bufferSize, BYTE* buffer,
                                        DWORD* needed, BYTE* workArea, int* errorShown)
{
    Ui_EnsureAttachComplete();
    return RequestList<DeviceOverlayList>(showErrors, owner, printer, settings, address, middleServer, bufferSize,
                                          buffer, needed, workArea, errorShown, Dvcx_RequestOverlayList);
}

BOOL DVCX_Request_Data(int showErrors, HWND owner, HANDLE printer, OEMDEV* dev, const char* deviceAddress,
                       int useSavedAnswers, DvcxDataRequest* request, BYTE* workArea)
{
    Ui_EnsureAttachComplete();
    if (!request) return FALSE;
    request->resultBits = 0;
    const DWORD resetBefore = ResetFlagBefore(printer, workArea);
    if ((request->requestBits & 3) == 0) return TRUE;
    int shown = 0;
    DvcxSession* session =
        Dvcx_ConnectAndLogin(showErrors, owner, printer, dev, deviceAddress, useSavedAnswers, &shown);
    if (!session) return FALSE;
    if ((request->requestBits & 1) && request->headerFooter &&
        request->headerFooterSize >= sizeof(DeviceHeaderFooterList) &&
        Dvcx_RequestHeaderFooterList(session, request->headerFooter))
        request->resultBits |= 1;
    if ((request->requestBits & 2) && request->overlay && request->overlaySize >= sizeof(DeviceOverlayList) &&
        Dvcx_RequestOverlayList(session, request->overlay))
        request->resultBits |= 2;
    RefreshSheetAnswers(printer, workArea, resetBefore);
    DVCX_Cleanup(session);
    return request->resultBits != 0 ? TRUE : FALSE;
}
