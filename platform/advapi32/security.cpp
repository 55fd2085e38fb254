// Users, security identifiers and tokens. The platform knows a list of users (name and identifier
// text), one of them the process user; a thread may impersonate another. The list and the process
// user are kept in the sandbox ("state/security/users"), impersonation lives only in the thread.
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "advapi32/identity.h"
#include "kernel32/handles.h"
#include "sandbox/sandbox.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform {
namespace {

// The user a fresh sandbox runs as until a test or the tool defines another.
const UserIdentity kDefaultUser{u"PrintUser", u"S-1-5-21-1180699209-877415012-3182924384-1001"};

// The lock guards the other three members. Functions whose names end in Locked expect the caller
// to hold it, and because std::mutex is not recursive they must not call the public functions that
// take it. Once loaded, users is not empty and processSid names one of its entries.
struct SecurityState {
    std::mutex lock;
    bool loaded = false;
    std::vector<UserIdentity> users;
    std::u16string processSid;
};

SecurityState& State()
{
    // Allocated once and not destroyed, so it stays usable while other static objects are torn
    // down at exit.
    static SecurityState* state = new SecurityState;
    return *state;
}

// Bumped at every sandbox reset so that impersonation set in an earlier sandbox is forgotten.
std::atomic<uint64_t> sandboxGeneration{1};

// Holds the identifier rather than a copy of the user, so a later change of name shows up.
// Generation 0 means no impersonation, because the sandbox counter starts at 1.
struct Impersonation {
    uint64_t generation = 0;
    std::u16string sid;
};
thread_local Impersonation impersonation;

std::string UsersFile() { return StateDirectory("security") + "/users"; }

// The result points into s.users: it is valid only while the lock is held and the list is
// unchanged. Callers that let go of the lock copy the user first.
const UserIdentity* FindUserLocked(SecurityState& s, std::u16string_view sid)
{
    for (const UserIdentity& u : s.users)
        if (wstr::EqualI(u.sid, sid)) return &u;
    return nullptr;
}

// Reads the stored list; lines are "user\t<sid>\t<name>" and "process\t<sid>". Lines that do not
// parse are skipped, so a damaged file costs at most the users it no longer names.
void LoadLocked(SecurityState& s)
{
    if (s.loaded) return;
    // Set before reading, so a missing file is not tried again on each call; the defaults below
    // then apply until the next reset.
    s.loaded = true;
    s.users.clear();
    s.processSid.clear();
    std::ifstream in(UsersFile());
    std::string line;
    std::string binary;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, sid, name;
        std::getline(fields, kind, '\t');
        std::getline(fields, sid, '\t');
        // The name is the last field and takes the rest of the line. On a "process" line it stays
        // empty.
        std::getline(fields, name);
        std::u16string sidText = wstr::FromUtf8(sid);
        if (!ParseSidText(sidText, binary)) continue;
        // The first line for an identifier wins and later duplicates are dropped. For "process" it
        // is the last valid line that counts.
        if (kind == "user" && !name.empty() && !FindUserLocked(s, sidText))
            s.users.push_back({wstr::FromUtf8(name), sidText});
        else if (kind == "process") s.processSid = sidText;
    }
    if (s.users.empty()) s.users.push_back(kDefaultUser);
    // Runs after the list is complete, so the order of lines in the file does not matter. A
    // process user that is missing or not in the list is replaced by the first user.
    if (!FindUserLocked(s, s.processSid)) s.processSid = s.users.front().sid;
}

void SaveLocked(SecurityState& s)
{
    std::string path = UsersFile();
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const UserIdentity& u : s.users) {
            std::string name = wstr::ToUtf8(u.name);
            // Tabs and line breaks separate fields and records in the file, so in a name they
            // become spaces. Only the stored copy changes: "A<tab>B" stays as it is in memory and
            // reads back as "A B" after a reload.
            for (char& c : name)
                if (c == '\n' || c == '\t' || c == '\r') c = ' ';
            out << "user\t" << wstr::ToUtf8(u.sid) << '\t' << name << '\n';
        }
        // Written last, after the users it refers to. Leaving this scope closes the stream before
        // the file is renamed into place.
        out << "process\t" << wstr::ToUtf8(s.processSid) << '\n';
        if (!out) return;
    }
    std::rename(temporary.c_str(), path.c_str());
}

void ResetState()
{
    SecurityState& s = State();
    std::lock_guard guard(s.lock);
    // Only marks the list as stale; the next LoadLocked reads the file again.
    s.loaded = false;
    s.users.clear();
    s.processSid.clear();
    // A reset cannot reach the thread_local impersonation of other threads. Raising the counter
    // makes their stored generation stop matching instead.
    ++sandboxGeneration;
}

// Called first by the entry points that use State(), so the reset handler is in place before
// anything is cached. It is registered once per process, however many threads arrive together.
void RegisterReset()
{
    static std::once_flag once;
    std::call_once(once, [] { OnSandboxReset(ResetState); });
}

// Returns a copy, so the caller may use it after releasing the lock.
UserIdentity ProcessUserLocked(SecurityState& s)
{
    LoadLocked(s);
    const UserIdentity* user = FindUserLocked(s, s.processSid);
    return user ? *user : kDefaultUser;
}

// A token is a snapshot of the user it was opened for.
class TokenObject : public KernelObject {
public:
    explicit TokenObject(UserIdentity user) : user_(std::move(user)) {}
    const UserIdentity& User() const { return user_; }

private:
    // A later DefineUser or sandbox reset does not alter a token that is already open.
    UserIdentity user_;
};

bool OutputPointer(HANDLE* token)
{
    if (token) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

}  // namespace

// The impersonated user of this thread if there is one, otherwise the process user.
UserIdentity EffectiveUser()
{
    RegisterReset();
    SecurityState& s = State();
    std::lock_guard guard(s.lock);
    LoadLocked(s);
    // Two conditions must hold: the impersonation was set in the current sandbox, and its user is
    // still in the list. If either fails, the process user is used without an error.
    if (impersonation.generation == sandboxGeneration.load()) {
        if (const UserIdentity* user = FindUserLocked(s, impersonation.sid)) return *user;
    }
    return ProcessUserLocked(s);
}

std::u16string EffectiveUserName() { return EffectiveUser().name; }
std::u16string EffectiveUserSid() { return EffectiveUser().sid; }

bool IsKnownUserSid(const std::u16string& sid)
{
    RegisterReset();
    SecurityState& s = State();
    std::lock_guard guard(s.lock);
    LoadLocked(s);
    return FindUserLocked(s, sid) != nullptr;
}

std::vector<UserIdentity> KnownUsers()
{
    RegisterReset();
    SecurityState& s = State();
    std::lock_guard guard(s.lock);
    LoadLocked(s);
    return s.users;
}

// Turns the text form into the binary layout: revision byte, sub-authority count byte, six
// authority bytes with the highest first, then four bytes per sub-authority with the lowest first.
// "S-1-5-21-7" becomes 01 02, 00 00 00 00 00 05, 15 00 00 00, 07 00 00 00, which is 16 bytes.
// After a false result binary may hold part of an identifier and must not be used.
bool ParseSidText(std::u16string_view text, std::string& binary)
{
    if (text.size() < 4 || (text[0] != u'S' && text[0] != u's') || text[1] != u'-') return false;
    std::vector<uint64_t> numbers;
    size_t i = 2;
    // The bound includes the end of the text so that a trailing dash gets one more round and fails
    // for want of digits. With a plain less-than, "S-1-5-21-" would be accepted.
    while (i <= text.size()) {
        uint64_t value = 0;
        size_t digits = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
            // Fifteen digits cannot overflow 64 bits and still cover the largest authority,
            // 281474976710655. Leading zeros count as digits.
            if (++digits > 15) return false;
            ++i;
        }
        if (digits == 0) return false;
        numbers.push_back(value);
        if (i == text.size()) break;
        if (text[i] != u'-') return false;
        ++i;
    }
    // revision, authority, then 1 to 15 sub-authorities
    if (numbers.size() < 3 || numbers.size() > 2u + SID_MAX_SUB_AUTHORITIES) return false;
    // The authority has only six bytes in the binary form, hence the 48-bit limit.
    if (numbers[0] != SID_REVISION || numbers[1] >= (uint64_t{1} << 48)) return false;
    binary.assign(8 + 4 * (numbers.size() - 2), '\0');
    binary[0] = static_cast<char>(SID_REVISION);
    binary[1] = static_cast<char>(numbers.size() - 2);
    // The authority is stored highest byte first, unlike the sub-authorities below.
    for (int b = 0; b < 6; ++b) binary[2 + b] = static_cast<char>((numbers[1] >> (8 * (5 - b))) & 0xFF);
    for (size_t n = 2; n < numbers.size(); ++n) {
        // 4294967295 still fits in a sub-authority; 4294967296 is refused.
        if (numbers[n] > 0xFFFFFFFFu) return false;
        for (int b = 0; b < 4; ++b) binary[8 + 4 * (n - 2) + b] = static_cast<char>((numbers[n] >> (8 * b)) & 0xFF);
    }
    return true;
}

// Adds a user, or renames the one that already has this identifier. An existing entry keeps its
// stored spelling of the identifier. False means an empty name or an identifier that does not
// parse.
bool DefineUser(std::u16string_view name, std::u16string_view sid)
{
    std::string binary;
    if (name.empty() || !ParseSidText(sid, binary)) return false;
    RegisterReset();
    SecurityState& s = State();
    std::lock_guard guard(s.lock);
    LoadLocked(s);
    for (UserIdentity& u : s.users) {
        if (wstr::EqualI(u.sid, sid)) {
            u.name = name;
            SaveLocked(s);
            return true;
        }
    }
    // Appended at the end, so the first user, which LoadLocked falls back on, stays the same.
    s.users.push_back({std::u16string(name), std::u16string(sid)});
    SaveLocked(s);
    return true;
}

bool SetProcessUser(std::u16string_view sid)
{
    RegisterReset();
    SecurityState& s = State();
    std::lock_guard guard(s.lock);
    LoadLocked(s);
    const UserIdentity* user = FindUserLocked(s, sid);
    if (!user) return false;
    // Takes the spelling from the list, which may differ from the caller's in case.
    s.processSid = user->sid;
    SaveLocked(s);
    return true;
}

std::u16string ProcessUserSid()
{
    RegisterReset();
    SecurityState& s = State();
    std::lock_guard guard(s.lock);
    return ProcessUserLocked(s).sid;
}

// Affects the calling thread only and is not saved. IsKnownUserSid takes and releases the lock
// itself, so it must not be held here.
bool ImpersonateUser(std::u16string_view sid)
{
    if (!IsKnownUserSid(std::u16string(sid))) return false;
    impersonation = {sandboxGeneration.load(), std::u16string(sid)};
    return true;
}

// The default generation of 0 does not match the sandbox counter, so EffectiveUser goes back to
// the process user.
void RevertImpersonation() { impersonation = {}; }

}  // namespace platform

using platform::TokenObject;

// Gives the process user even while the calling thread impersonates somebody else; OpenThreadToken
// is the one that reports impersonation.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token)
{
    if (!platform::OutputPointer(token)) return FALSE;
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    platform::RegisterReset();
    platform::SecurityState& s = platform::State();
    platform::UserIdentity user;
    {
        // The lock covers only the copying of the user and is released before the handle is added.
        std::lock_guard guard(s.lock);
        user = platform::ProcessUserLocked(s);
    }
    *token = platform::AddHandle(std::make_shared<TokenObject>(std::move(user)));
    return TRUE;
}

BOOL OpenThreadToken(HANDLE thread, DWORD desiredAccess, BOOL openAsSelf, HANDLE* token)
{
    if (!platform::OutputPointer(token)) return FALSE;
    *token = nullptr;
    if (thread != GetCurrentThread()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    platform::RegisterReset();
    // A thread without a current impersonation gets ERROR_NO_TOKEN, which callers commonly take as
    // the cue to use OpenProcessToken. The generation is tested first, so an identifier left from
    // an earlier sandbox is not looked up.
    if (platform::impersonation.generation != platform::sandboxGeneration.load() ||
        !platform::IsKnownUserSid(platform::impersonation.sid)) {
        SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    }
    *token = platform::AddHandle(std::make_shared<TokenObject>(platform::EffectiveUser()));
    return TRUE;
}

// Meant to be called twice: first without a buffer, which fails with ERROR_INSUFFICIENT_BUFFER but
// stores the needed size, then with a buffer of that size.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                         DWORD informationLength, LPDWORD returnLength)
{
    auto object = platform::FindHandleAs<TokenObject>(token);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!returnLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // TOKEN_USER and TOKEN_OWNER both start with the pointer to the identifier that follows them.
    size_t header = informationClass == TokenUser ? sizeof(TOKEN_USER) : sizeof(PSID);
    if (informationClass != TokenUser && informationClass != TokenOwner) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string sid;
    platform::ParseSidText(object->User().sid, sid);
    // The default user has five sub-authorities, so its identifier takes 8 + 4 * 5 = 28 bytes.
    // With 8-byte pointers that gives 16 + 28 = 44 for TokenUser and 8 + 28 = 36 for TokenOwner.
    DWORD needed = static_cast<DWORD>(header + sid.size());
    *returnLength = needed;
    if (!information || informationLength < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE* out = static_cast<BYTE*>(information);
    // Clears the attributes and padding of TOKEN_USER, which are not filled in otherwise.
    std::memset(out, 0, header);
    std::memcpy(out + header, sid.data(), sid.size());
    // Points into the caller's own buffer. A byte copy of the result would still refer to the
    // first buffer, which therefore has to stay alive.
    PSID sidPointer = out + header;
    std::memcpy(out, &sidPointer, sizeof(sidPointer));
    return TRUE;
}

// The token supplies only the identifier, which must still be in the user list. A token kept
// across a sandbox reset can therefore fail here, with the same error as a bad handle.
BOOL ImpersonateLoggedOnUser(HANDLE token)
{
    auto object = platform::FindHandleAs<TokenObject>(token);
    if (!object || !platform::ImpersonateUser(object->User().sid)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL RevertToSelf()
{
    platform::RevertImpersonation();
    return TRUE;
}

// Looks at the first two bytes only, so at least those must be readable. A count of zero passes
// here, although ParseSidText requires at least one sub-authority.
BOOL IsValidSid(PSID sid)
{
    if (!sid) return FALSE;
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return bytes[0] == SID_REVISION && bytes[1] <= SID_MAX_SUB_AUTHORITIES;
}

DWORD GetLengthSid(PSID sid)
{
    if (!IsValidSid(sid)) return 0;
    // Eight fixed bytes plus four per sub-authority; a count of 5 gives 28.
    return 8 + 4 * static_cast<const BYTE*>(sid)[1];
}

BOOL EqualSid(PSID sid1, PSID sid2)
{
    if (!IsValidSid(sid1) || !IsValidSid(sid2)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    DWORD length = GetLengthSid(sid1);
    // Lets the caller tell the two FALSE results apart: ERROR_SUCCESS means valid but different,
    // ERROR_INVALID_SID means that one could not be compared.
    SetLastError(ERROR_SUCCESS);
    // Lengths are compared first so that memcmp does not run past the shorter identifier.
    return length == GetLengthSid(sid2) && std::memcmp(sid1, sid2, length) == 0;
}

// The reverse of ParseSidText. The string comes from LocalAlloc and belongs to the caller, who
// releases it with LocalFree.
BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* stringSid)
{
    if (!stringSid || !IsValidSid(sid)) {
        SetLastError(stringSid ? ERROR_INVALID_SID : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    uint64_t authority = 0;
    // Gathers the six authority bytes highest first: 00 00 00 00 00 05 gives 5.
    for (int b = 0; b < 6; ++b) authority = (authority << 8) | bytes[2 + b];
    std::string text = "S-1-" + std::to_string(authority);
    for (int n = 0; n < bytes[1]; ++n) {
        DWORD sub;
        // Copied rather than read through a DWORD pointer, because the caller's bytes need not be
        // aligned.
        std::memcpy(&sub, bytes + 8 + 4 * n, 4);
        text += "-" + std::to_string(sub);
    }
    std::u16string wide = wstr::FromAscii(text);
    auto* out = static_cast<LPWSTR>(LocalAlloc(LPTR, (wide.size() + 1) * sizeof(WCHAR)));
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    wstr::Copy(out, wide.size() + 1, wide);
    *stringSid = out;
    return TRUE;
}

// The result has exactly the size GetLengthSid reports for it. The caller owns it and releases it
// with LocalFree.
BOOL ConvertStringSidToSidW(LPCWSTR stringSid, PSID* sid)
{
    std::string binary;
    if (!stringSid || !sid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!platform::ParseSidText(wstr::View(stringSid), binary)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    void* out = LocalAlloc(LMEM_FIXED, binary.size());
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(out, binary.data(), binary.size());
    *sid = out;
    return TRUE;
}

// Accepts only descriptors whose entries are all for the owner and refuses anything else. The
// descriptor handed out is a copy of the text itself, not the binary Windows layout, so code that
// reads it must expect UTF-16 text. The caller releases it with LocalFree.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor, PULONG size)
{
    if (!text || !descriptor || revision != SDDL_REVISION_1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // "D:" with optional flags, then one or more "(type;flags;rights;;;trustee)" entries, each for
    // the owner.
    const std::u16string_view view = wstr::View(text);
    bool ownerOnly = view.starts_with(u"D:");
    size_t entries = 0;
    // Goes from one opening parenthesis to the next and stops at the first entry that is not for
    // the owner. Flags before the first parenthesis are skipped without being checked.
    for (size_t at = view.find(u'('); ownerOnly && at != std::u16string_view::npos; at = view.find(u'(', at + 1)) {
        const size_t end = view.find(u')', at);
        if (end == std::u16string_view::npos) {
            ownerOnly = false;
            break;
        }
        const std::u16string_view entry = view.substr(at + 1, end - at - 1);
        // The trustee is the last field: in "D:P(A;;FA;;;OW)" the entry is "A;;FA;;;OW". OW stands
        // for owner rights and CO for creator owner.
        ownerOnly = entry.ends_with(u";OW") || entry.ends_with(u";CO");
        ++entries;
    }
    // The count is needed because "D:" without entries passes the prefix test and does not enter
    // the loop.
    if (!ownerOnly || entries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Includes the terminating zero: the 15 characters of "D:P(A;;FA;;;OW)" take 32 bytes.
    const size_t bytes = (view.size() + 1) * sizeof(char16_t);
    void* out = LocalAlloc(LMEM_FIXED, bytes);
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(out, text, bytes);
    *descriptor = out;
    if (size) *size = static_cast<ULONG>(bytes);
    return TRUE;
}
