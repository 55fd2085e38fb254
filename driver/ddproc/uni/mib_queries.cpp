// The MIB queries of QELMAR_D: whether a device answers, its installable options, consumable
// levels, overlay forms and colour profiles, each through its own SNMP session of GetRequests
// with one binding. Failures answer 0 or null with the last error set where the cause is known.
#include "mib_queries.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "model.h"
#include "snmp_layer.h"
#include "win/advapi32.h"
#include "win/errors.h"
#include "first_use.h"

namespace {

// ---- The read community ----
char g_defaultCommunity[kReadCommunityChars + 1] = "tamrok";
// While this is empty, Dev_ReadCommunity leaves the registry alone and uses the default community.
char g_vendorName[128] = "";

// ---- Objects ----
constexpr const char* kSysObjectId0 = ".1.3.6.1.2.1.1.2.0";
constexpr const char* kSupplyCapacity = ".1.3.6.1.2.1.43.11.1.1.8";
constexpr const char* kSupplyLevel = ".1.3.6.1.2.1.43.11.1.1.9";
// The trailing dot lets the walks add a column digit and then an index: with "3" and ".7" the name
// of overlay 7 is asked as this text followed by "3.7".
constexpr const char* kOverlayColumn = ".1.3.6.1.4.1.52906.1.1.1.1.6.12.1.1.";
constexpr const char* kProfileColumn = ".1.3.6.1.4.1.52906.1.1.1.1.6.13.1.1.";

// ---- The option-request table ----
constexpr OptionRequestValue kMachine[] = {
    {"OpMachine1", ".1.3.6.1.2.1.1.1", ".0", 2, "VARDEN TESSORA orvanta 6610"},
    {"OpMachine2", ".1.3.6.1.2.1.1.1", ".0", 2, "VARDEN TESSORA orvanta 6620"},
    {"OpMachine3", ".1.3.6.1.2.1.1.1", ".0", 2, "VARDEN TESSORA orvanta 6630"},
    {"OpMachine4", ".1.3.6.1.2.1.1.1", ".0", 2, "VARDEN TESSORA orvanta 6640"},
    {"OpMachine5", ".1.3.6.1.2.1.1.1", ".0", 2, "VARDEN TESSORA orvanta 6650"},
};
// Each row asks the same object again and compares it with its own operand, so a device reporting
// 512 is matched by the fourth row, after four GETs.
constexpr OptionRequestValue kMemory[] = {
    {"128MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", 1, "128"}, {"256MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", 1, "256"},
    {"384MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", 1, "384"}, {"512MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", 1, "512"},
    {"640MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", 1, "640"}, {"768MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", 1, "768"},
    {"896MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", 1, "896"}, {"1024MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", 1, "1024"},
};
// Order matters in this table, since the first row that matches gives the keyword. The row with an
// empty object identifier matches without asking, so it has to stay last as the fallback.
constexpr OptionRequestValue kMemoryCard[] = {
    {"EnaOpMemoryCard1COK", ".1.3.6.1.2.1.25.2.3.1.2", ".3", 3, "1.3.6.1.2.1.25.2.1.5"},
    {"EnaOpMemoryCard1COK", ".1.3.6.1.2.1.25.2.3.1.2", ".5", 3, "1.3.6.1.2.1.25.2.1.5"},
    {"EnaOpMemoryCard1CNG", ".1.3.6.1.2.1.25.2.3.1.2", ".2", 3, "1.3.6.1.2.1.25.2.1.5"},
    {"EnaOpMemoryCard1CNG", ".1.3.6.1.2.1.25.2.3.1.2", ".4", 3, "1.3.6.1.2.1.25.2.1.5"},
    {"EnaOpMemoryCard1", ".1.3.6.1.2.1.25.2.3.1.2", ".2", 3, "1.3.6.1.2.1.25.2.1.5"},
    {"EnaOpMemoryCard1", ".1.3.6.1.2.1.25.2.3.1.2", ".3", 3, "1.3.6.1.2.1.25.2.1.5"},
    {"DisOpMemoryCard1", "", "", 0, ""},
};
// A device that answers with an error status, or with another storage type, falls through to
// DisOpHDD. A failed exchange gives no keyword at all, so "not installed" and "not known" stay
// distinct.
constexpr OptionRequestValue kHdd[] = {
    {"EnaOpHDD", ".1.3.6.1.2.1.25.2.3.1.2", ".2", 3, "1.3.6.1.2.1.25.2.1.4"},
    {"DisOpHDD", "", "", 0, ""},
};
// Kind 0 tests only that the object exists: error status 0 selects EnaOpInTray2 whatever the value
// is, and a nonzero status moves on to the fallback row.
constexpr OptionRequestValue kInTray2[] = {{"EnaOpInTray2", ".1.3.6.1.2.1.43.8.2.1.2", ".1.2", 0, ""},
                                           {"DisOpInTray2", "", "", 0, ""}};
constexpr OptionRequestValue kInTray3[] = {{"EnaOpInTray3", ".1.3.6.1.2.1.43.8.2.1.2", ".1.3", 0, ""},
                                           {"DisOpInTray3", "", "", 0, ""}};
constexpr OptionRequestValue kInTray4[] = {{"EnaOpInTray4", ".1.3.6.1.2.1.43.8.2.1.2", ".1.4", 0, ""},
                                           {"DisOpInTray4", "", "", 0, ""}};
constexpr OptionRequestValue kInTray5[] = {{"EnaOpInTray5", ".1.3.6.1.2.1.43.8.2.1.2", ".1.5", 0, ""},
                                           {"DisOpInTray5", "", "", 0, ""}};
constexpr OptionRequestValue kDuplex[] = {{"EnaOpDuplex", ".1.3.6.1.2.1.43.13.4.1.2", ".1.2", 0, ""},
                                          {"DisOpDuplex", "", "", 0, ""}};
constexpr OptionRequestValue kOutTray1[] = {{"EnaOpOutTray1", ".1.3.6.1.4.1.52906.1.1.1.5.6.3.1.5", ".1", 1, "11"},
                                            {"DisOpOutTray1", "", "", 0, ""}};
// With the fallback as its only row, this feature is answered without a request to the device.
constexpr OptionRequestValue kOutTray2[] = {{"DisOpOutTray2", "", "", 0, ""}};
constexpr OptionRequestValue kOutTray3[] = {{"DisOpOutTray3", "", "", 0, ""}};
constexpr OptionRequestValue kOutTray4[] = {{"DisOpOutTray4", "", "", 0, ""}};

template <size_t N>
constexpr OptionRequestRow Row(const char (&feature)[N], const OptionRequestValue* values, int32_t count)
{
    // The row starts zeroed and the loop copies the terminator as well, so a short name is padded
    // with zeros. The feature field must hold at least N characters.
    OptionRequestRow row{};
    for (size_t i = 0; i < N; ++i) row.feature[i] = feature[i];
    row.count = count;
    row.values = values;
    return row;
}
// The count is taken from the array itself, so adding or removing a value row needs no second
// edit. It works only on real arrays, not on pointers.
#define ROW(feature, values) Row(feature, values, static_cast<int32_t>(std::size(values)))
const OptionRequestRow kRows[] = {
    ROW("OpMachine", kMachine),   ROW("OpMemory", kMemory),     ROW("OpMemoryCard1", kMemoryCard),
    ROW("OpHDD", kHdd),           ROW("OpInTray2", kInTray2),   ROW("OpInTray3", kInTray3),
    ROW("OpInTray4", kInTray4),   ROW("OpInTray5", kInTray5),   ROW("OpDuplex", kDuplex),
    ROW("OpOutTray1", kOutTray1), ROW("OpOutTray2", kOutTray2), ROW("OpOutTray3", kOutTray3),
    ROW("OpOutTray4", kOutTray4),
};
#undef ROW
const OptionRequestTable kOptionRequestTable{static_cast<int32_t>(std::size(kRows)), kRows};

// GET_MrkSupItemList hands this table out without a count, so the last row, with its empty name,
// marks the end. That row also matches an item whose name is empty; its kind 999 is one
// ReadConsumable refuses, so such an item comes back cleared.
constexpr ConsumableRow kConsumables[] = {
    {"Consumable1", 0, 0, 0, "", 0},
    {"Consumable2", 1, 1, 0, ".1.1", 0x00FFFF00},
    {"Consumable3", 1, 1, 0, ".1.2", 0x00FF00FF},
    {"Consumable4", 1, 1, 0, ".1.3", 0x0000FFFF},
    {"Consumable5", 1, 1, 0, ".1.4", 0},
    {"Consumable6", 3, 0, 0, "", 0},
    {"Consumable7", 3, 1, 0, "", 0},
    {"Consumable8", 3, 1, 0, "", 0},
    {"Consumable9", 3, 1, 0, "", 0},
    {"Consumable10", 3, 1, 0, "", 0},
    {"Consumable11", 2, 0, 1, ".1.8", 0},
    {"Consumable12", 3, 0, 0, "", 0},
    {"", 999, 0, 0, "", 0},
};

// ---- Text helpers ----
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The first text comes from a fixed field of the caller that may be filled without a terminator,
// so its length is bounded by the capacity. Only ASCII letters are folded, independent of the
// locale.
bool SameIgnoringCase(const char* a, size_t aCapacity, const char* b)
{
    const size_t length = strnlen(a, aCapacity);
    if (length != std::strlen(b)) return false;
    for (size_t i = 0; i < length; ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}
template <size_t N>
void CopyText(char (&out)[N], const std::string& text)
{
    // Zeroing the whole field first supplies the terminator and leaves no stale bytes behind a
    // shorter text. Text longer than N - 1 characters is cut.
    std::memset(out, 0, N);
    std::memcpy(out, text.data(), std::min(text.size(), N - 1));
}

// These are the types whose value Get reads from the number member of the ASN value; any other
// type leaves GetAnswer::number at 0.
bool IsNumber(BYTE type)
{
    return type == ASN_INTEGER || type == ASN_COUNTER32 || type == ASN_GAUGE32 || type == ASN_TIMETICKS;
}
bool IsText(BYTE type)
{
    return type == ASN_OCTETSTRING || type == ASN_IPADDRESS || type == ASN_OPAQUE || type == 0x03 ||
           type == ASN_SEQUENCE;
}

// ---- One session ----
struct GetAnswer {
    // The error status and index the device sent back. A transport failure does not show here but
    // as a false result of Get.
    LONG status = 0;
    LONG index = 0;
    BYTE type = ASN_NULL;
    LONG number = 0;
    std::string text;
    std::vector<UINT> arcs;
    bool Clean() const { return status == 0 && index == 0; }
};

// Each query builds one session on its stack and sends all its GETs through it, so the handle is
// closed on every return path. The silent_ and answered_ flags collect what happened across those
// GETs, and the queries use them to decide when to stop and whether to fail.
class MibSession {
public:
    MibSession(const char* host, int timeoutMs, int retries) : t_(Dev_SnmpFunctions())
    {
        Dev_ReadCommunity(community_);
        // A failed open leaves the handle null. Callers must check Open() before the first Get,
        // which passes the handle on unchecked.
        handle_ = t_.open(host, community_, timeoutMs, retries);
    }
    // Closing keeps the last error of the query for the caller.
    ~MibSession()
    {
        const DWORD error = GetLastError();
        if (handle_) t_.close(handle_);
        SetLastError(error);
        std::memset(community_, 0, sizeof community_);
    }
    // A copy would close the same handle a second time in its destructor.
    MibSession(const MibSession&) = delete;
    MibSession& operator=(const MibSession&) = delete;
    bool Open() const { return handle_ != nullptr; }
    // The device left a request unanswered through all its sends: it is not asked again in this
    // session, and every later GET fails at once with the same error.
    bool Silent() const { return silent_; }
    // Some GET of the session was answered (an error status counts as an answer).
    bool Answered() const { return answered_; }

    // One GET of `oid` + `suffix`; false when the text does not convert or the exchange fails.
    bool Get(const std::string& oid, const std::string& suffix, GetAnswer& answer)
    {
        // The reset comes first, so an answer object that is reused never shows values of an
        // earlier GET after a failure.
        answer = GetAnswer{};
        if (silent_) {
            // Calls made since the time-out may have changed the last error, so it is set again
            // for the caller.
            SetLastError(kSnmpNoAnswer);
            return false;
        }
        const std::string text = oid + suffix;
        if (text.size() > 255) return false;
        SnmpVarBindList list{};
        // The binding comes from the SNMP layer's own allocator because varBindListFree below
        // releases it together with the list.
        list.list = static_cast<SnmpVarBind*>(t_.memAlloc(sizeof(SnmpVarBind)));
        if (!list.list) return false;
        list.len = 1;
        bool done = false;
        if (t_.strToOid(text.c_str(), &list.list[0].name)) {
            // A GetRequest carries a null value for each name; the response fills in the real one.
            list.list[0].value.asnType = ASN_NULL;
            if (t_.request(handle_, SNMP_PDU_GET, &list, &answer.status, &answer.index)) {
                // This records that the exchange took place, not that the object exists: an error
                // status still gives true. Callers must look at Clean() before they use the value.
                done = true;
                // This refers to memory inside the list, so text and arcs have to be copied out
                // before varBindListFree runs.
                const AsnAny& value = list.list[0].value;
                answer.type = value.asnType;
                if (IsNumber(value.asnType)) {
                    answer.number = value.asnValue.number;
                } else if (IsText(value.asnType) && value.asnValue.string.stream) {
                    // The length comes from the device, so it is capped at 255 bytes before
                    // copying. The text then ends at its first null byte: the five bytes "ab",
                    // null, "cd" become "ab".
                    const UINT length = std::min<UINT>(value.asnValue.string.length, 255);
                    answer.text.assign(reinterpret_cast<const char*>(value.asnValue.string.stream), length);
                    answer.text = answer.text.substr(0, answer.text.find('\0'));
                } else if (value.asnType == ASN_OBJECTIDENTIFIER && value.asnValue.object.ids) {
                    answer.arcs.assign(value.asnValue.object.ids,
                                       value.asnValue.object.ids + value.asnValue.object.idLength);
                }
            }
        }
        // The error is taken before the list is freed, as the free may change it, and both the
        // silence test and the caller depend on it.
        const DWORD error = GetLastError();
        t_.varBindListFree(&list);
        answered_ = answered_ || done;
        // Only the no-answer error silences the session. After any other failure the next GET is
        // still sent.
        if (!done && error == kSnmpNoAnswer) silent_ = true;
        SetLastError(error);
        return done;
    }
    // A number: false when the exchange failed; *valid when the answer is a clean number.
    bool GetNumber(const std::string& oid, const std::string& suffix, LONG& number, bool& valid)
    {
        GetAnswer answer;
        if (!Get(oid, suffix, answer)) return false;
        // An error status or a non-numeric type gives true with valid false and number -1. As -1
        // is also a value a device may report, callers have to test valid rather than the number.
        valid = answer.Clean() && IsNumber(answer.type);
        number = valid ? answer.number : -1;
        return true;
    }
    // A text of at most 127 characters; empty unless the answer is a clean text.
    bool GetText(const std::string& oid, const std::string& suffix, std::string& text)
    {
        GetAnswer answer;
        if (!Get(oid, suffix, answer)) return false;
        // An error status gives an empty text and still returns true. The overlay and profile
        // walks rely on this: asking one index past the last entry yields an empty name, which
        // ends the walk.
        text = answer.Clean() && IsText(answer.type) ? answer.text.substr(0, 127) : std::string();
        return true;
    }

private:
    const SnmpFunctionTable& t_;
    char community_[kReadCommunityChars + 1] = {};
    SnmpSessionHandle handle_ = nullptr;
    bool silent_ = false;
    bool answered_ = false;
};

bool SameArcs(const std::vector<UINT>& arcs, const char* operand)
{
    // The operand is parsed into a temporary identifier that must be freed whether or not it
    // matches. The lengths are compared first, so std::equal does not read past its arcs.
    AsnObjectIdentifier oid{};
    if (!Dev_SnmpStrToOid(operand, &oid)) return false;
    const bool same = arcs.size() == oid.idLength && std::equal(arcs.begin(), arcs.end(), oid.ids);
    Dev_SnmpOidFree(&oid);
    return same;
}

// The value keyword a row finds, or empty.
std::string MatchOption(MibSession& session, const OptionRequestRow& row)
{
    // Rows are tried in table order and the first match wins. If the exchange itself fails the
    // search stops with an empty text, so that the fallback row is not reported for a device that
    // could not be asked.
    for (int32_t i = 0; i < row.count; ++i) {
        const OptionRequestValue& v = row.values[i];
        if (v.oid[0] == '\0') return v.value;
        if (v.suffix[0] == '\0') return {};
        GetAnswer answer;
        if (!session.Get(v.oid, v.suffix, answer)) return {};
        bool match = false;
        // The kind selects the comparison: 0 needs only error status 0, 1 compares the number in
        // decimal, 2 the exact text with case, and 3 the object identifier arc by arc.
        switch (v.kind) {
        case 0: match = answer.status == 0; break;
        // The number is compared as text, so 256 matches "256" but an operand with leading zeros
        // would never match.
        case 1: match = answer.Clean() && IsNumber(answer.type) && std::to_string(answer.number) == v.operand; break;
        case 2: match = answer.Clean() && IsText(answer.type) && answer.text == v.operand; break;
        case 3:
            match = answer.Clean() && answer.type == ASN_OBJECTIDENTIFIER && SameArcs(answer.arcs, v.operand);
            break;
        default: break;
        }
        if (match) return v.value;
    }
    // Reached by tables without a fallback row, such as kMachine when the device describes itself
    // as a model not listed there.
    return {};
}

LONG RoundedPercent(LONG level, LONG capacity)
{
    // The product is formed in 64 bits, since a level above 21474836 would overflow a LONG. Adding
    // half the capacity before dividing rounds to nearest: level 1 of 8 gives (100 + 4) / 8 = 13.
    // The capacity must not be zero.
    const long long scaled = static_cast<long long>(level) * 100;
    const long long half = capacity / 2;
    return static_cast<LONG>(scaled >= 0 ? (scaled + half) / capacity : (scaled - half) / capacity);
}

// The Printer MIB's special values of a supply's level and capacity: -1 "other" (no limit),
// -2 "unknown" and, for a level, -3 "some remaining". None of them is an amount to divide.
constexpr LONG kMibOther = -1, kMibUnknown = -2, kMibSomeRemaining = -3;

// A level that cannot be shown as a percentage: a special level, or an amount above nothing of a
// capacity the printer does not know. The state it is shown as, or 0 for a measured level.
int32_t UnmeasuredState(LONG level, LONG capacity)
{
    // The level's special values are tested before the capacity, so they decide the state on their
    // own. Level 40 of an unknown capacity shows as some remaining, while level 0 of it returns 0
    // and goes on to be shown as 0 percent.
    if (level == kMibSomeRemaining) return kConsumableSomeRemaining;
    if (level == kMibOther || level == kMibUnknown) return kConsumableAmountUnknown;
    if ((capacity == kMibOther || capacity == kMibUnknown) && level > 0) return kConsumableSomeRemaining;
    return 0;
}

// Fills one consumable; false when it is to be cleared.
bool ReadConsumable(MibSession& session, const ConsumableRow& row, ConsumableItem& item)
{
    // Such a row is reported without a request, which is why MIB_MrkSupRequest does not count it
    // as asked.
    if (row.kind == 3) {
        item.kind = 3;
        return true;
    }
    if (row.kind != 1 && row.kind != 2) return false;
    LONG capacity = 0, level = 0;
    bool valid = false;
    // The capacity must be a clean number for kind 2 rows as well, though only their level is used
    // further down.
    if (!session.GetNumber(kSupplyCapacity, row.suffix, capacity, valid) || !valid) return false;
    if (!session.GetNumber(kSupplyLevel, row.suffix, level, valid) || !valid) return false;
    if (row.kind == 1) {
        if (const int32_t state = UnmeasuredState(level, capacity)) {
            // Kind 2 tells the caller that value holds a state code and not a percentage. The
            // colour stays 0 as the caller set it.
            item.kind = 2;
            item.value = state;
            return true;
        }
        // Only a positive capacity is divided by; otherwise any positive level counts as full.
        // Level 30 of 120 gives 25. Level 130 of 100 gives 130, is refused below, and the item is
        // cleared.
        LONG value = capacity > 0 ? RoundedPercent(level, capacity) : (level > 0 ? 100 : 0);
        if (value < 0 || value > 100) return false;
        item.kind = 1;
        item.value = value;
        item.colour = row.colour;
        return true;
    }
    item.kind = 2;
    // The row's flag picks which pair of state codes stands for levels 0 and 1. Levels of -3 or
    // from 2 up give 5 in both cases, and other negative levels give 0.
    if (level == 0) item.value = row.stateFlag ? 4 : 1;
    else if (level == 1) item.value = row.stateFlag ? 3 : 2;
    else if (level == -3 || level >= 2) item.value = 5;
    else item.value = 0;
    return true;
}

// An upper bound for the table walks, so that a device answering every index with a name cannot
// keep a query running without end.
constexpr int kMaxWalk = 32767;

const char* ProfileStorage(LONG storage)
{
    switch (storage) {
    case 3: return "Prof_Memory";
    case 4: return "Prof_HDD";
    case 5: return "Prof_MemoryCard1";
    case 1: return "internalROM";
    case 2: return "internalHD";
    // A null result makes MIB_ProfileRequest leave the profile out of its lists.
    default: return nullptr;
    }
}

// One allocation: the header and then the records.
template <typename List, typename Record>
List* Allocate(size_t header, size_t records)
{
    // The records follow the header in the same block, which lets the caller release everything
    // with one MIB_Free call. With no records the header alone is allocated, so an empty result is
    // still distinct from a null failure.
    const size_t bytes = header + records * sizeof(Record);
    return static_cast<List*>(LocalAlloc(LPTR, bytes));
}

// Time-outs and retries of the sessions: the access check answers quickly, the queries wait longer.
constexpr int kAccessTimeoutMs = 1000, kAccessRetries = 1;
constexpr int kQueryTimeoutMs = 2000, kQueryRetries = 3;
// Variables rather than the constants, because Dev_SetSnmpTimeouts can replace them.
int g_accessTimeoutMs = kAccessTimeoutMs, g_queryTimeoutMs = kQueryTimeoutMs;
int AccessTimeoutMs() { return g_accessTimeoutMs; }
int QueryTimeoutMs() { return g_queryTimeoutMs; }

// The start of every query: the SNMP layer ready and the arguments given (else the last error
// says they are not).
bool QueryArgumentsReady(bool given)
{
    if (!Dev_IsSnmpReady()) return false;
    if (!given) SetLastError(ERROR_INVALID_PARAMETER);
    return given;
}

}  // namespace

void Dev_SetSnmpTimeouts(int accessMs, int queryMs)
{
    // Zero or a negative value restores the built-in time. Sessions already open keep the time
    // they were opened with.
    g_accessTimeoutMs = accessMs > 0 ? accessMs : kAccessTimeoutMs;
    g_queryTimeoutMs = queryMs > 0 ? queryMs : kQueryTimeoutMs;
}

void Dev_SetDefaultReadCommunity(const char* community)
{
    // The old text is wiped first, so a null argument leaves an empty community, not the built-in
    // one. A longer text is cut, and the extra byte of the array remains as terminator.
    std::memset(g_defaultCommunity, 0, sizeof g_defaultCommunity);
    if (community) std::memcpy(g_defaultCommunity, community, strnlen(community, kReadCommunityChars));
}

void Dev_SetVendorName(const char* vendor)
{
    std::memset(g_vendorName, 0, sizeof g_vendorName);
    if (vendor) std::memcpy(g_vendorName, vendor, strnlen(vendor, sizeof g_vendorName - 1));
}

void Dev_ReadCommunity(char (&out)[kReadCommunityChars + 1])
{
    // The default is stored first, so each early return below leaves a complete community in out.
    std::memcpy(out, g_defaultCommunity, sizeof out);
    if (g_vendorName[0] == '\0') return;
    std::u16string path = u"SOFTWARE\\";
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a
    // different UTF-16 unit.
    for (const char* c = g_vendorName; *c; ++c) path += static_cast<char16_t>(static_cast<unsigned char>(*c));
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    // The size passed to the registry is one character less than the buffer, because a stored
    // string may lack its terminator. The last zero then always ends the text. A value too long
    // for the buffer fails the read, and the default stays.
    WCHAR value[kReadCommunityChars + 2] = {};
    DWORD type = 0, bytes = sizeof value - sizeof(WCHAR);
    const LONG read =
        RegQueryValueExW(key, u"SnmpReadCommunity", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ || value[0] == 0) return;
    char narrow[kReadCommunityChars + 1] = {};
    for (size_t i = 0; i < kReadCommunityChars && value[i]; ++i) {
        // One character outside the range rejects the whole value and not just that character; out
        // still holds the default, as it is overwritten only after the loop.
        if (value[i] > 0x7E || value[i] < 0x20) return;  // a community is printable ASCII
        narrow[i] = static_cast<char>(value[i]);
    }
    std::memcpy(out, narrow, sizeof out);
}

DLLEXPORT BOOL MIB_IsAccessOK(LPCSTR host)
{
    Ddd_EnsureDialogTables();
    if (!QueryArgumentsReady(host && *host)) return FALSE;
    MibSession session(host, AccessTimeoutMs(), kAccessRetries);
    if (!session.Open()) return FALSE;
    GetAnswer answer;
    // Any answer proves access, even one with an error status, so the content is not examined.
    return session.Get(kSysObjectId0, "", answer) ? TRUE : FALSE;
}

DLLEXPORT BOOL MIB_OptionRequest(LPCSTR host, int count, OptionRequestItem* items)
{
    Ddd_EnsureDialogTables();
    if (!QueryArgumentsReady(host && items)) return FALSE;
    MibSession session(host, QueryTimeoutMs(), kQueryRetries);
    if (!session.Open()) return FALSE;
    // The values are cleared only once the session is open; an earlier failure leaves the caller's
    // items as they were. After that, a feature not in the table simply stays empty and the query
    // goes on.
    for (int i = 0; i < count; ++i) std::memset(items[i].value, 0, sizeof items[i].value);
    for (int i = 0; i < count; ++i) {
        OptionRequestItem& item = items[i];
        for (const OptionRequestRow& row : kRows) {
            if (!SameIgnoringCase(item.feature, sizeof item.feature, row.feature)) continue;
            CopyText(item.value, MatchOption(session, row));
            break;
        }
        // A device that did not answer is not asked for the other items: they stay cleared, and
        // the query fails with the no-answer error.
        if (session.Silent()) return FALSE;
    }
    return TRUE;
}

DLLEXPORT BOOL MIB_MrkSupRequest(LPCSTR host, int count, ConsumableItem* items)
{
    Ddd_EnsureDialogTables();
    if (!QueryArgumentsReady(host && items)) return FALSE;
    MibSession session(host, QueryTimeoutMs(), kQueryRetries);
    if (!session.Open()) return FALSE;
    bool asked = false;
    for (int i = 0; i < count; ++i) {
        ConsumableItem& item = items[i];
        item.kind = 0;
        item.value = 0;
        item.colour = 0;
        const ConsumableRow* found = nullptr;
        for (const ConsumableRow& row : kConsumables)
            if (SameIgnoringCase(item.name, sizeof item.name, row.name)) {
                found = &row;
                break;
            }
        // An unknown name ends the whole query, unlike a supply that cannot be read, which is only
        // cleared. Items before it keep their results.
        if (!found) return FALSE;
        if (found->kind == 0) continue;
        asked = asked || found->kind == 1 || found->kind == 2;
        if (!ReadConsumable(session, *found, item)) {
            item.kind = 0;
            item.value = 0;
            item.colour = 0;
        }
        // A device that did not answer is not asked for the other supplies: they stay cleared,
        // and the query fails with the no-answer error.
        if (session.Silent()) {
            // The main loop has not reached these items yet, so they still hold whatever the
            // caller passed in.
            for (int rest = i + 1; rest < count; ++rest) {
                items[rest].kind = 0;
                items[rest].value = 0;
                items[rest].colour = 0;
            }
            return FALSE;
        }
    }
    // A device that answered none of the requests (its port refused them, say) gave no levels:
    // the query fails with the last error of the exchange.
    return asked && !session.Answered() ? FALSE : TRUE;
}

DLLEXPORT MibOverlayList* MIB_OverlayRequest(LPCSTR host, int set)
{
    Ddd_EnsureDialogTables();
    if (!QueryArgumentsReady(host != nullptr)) return nullptr;
    MibSession session(host, QueryTimeoutMs(), kQueryRetries);
    if (!session.Open()) return nullptr;
    if (set != 0 && set != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Set 0 selects the overlays whose storage number is 1, and set 1 those with 2.
    const LONG accepted = set == 0 ? 1 : 2;
    const std::string column = kOverlayColumn;
    std::vector<MibOverlayRecord> records;
    for (int i = 1; i <= kMaxWalk; ++i) {
        const std::string index = "." + std::to_string(i);
        std::string name;
        if (!session.GetText(column + "3", index, name)) return nullptr;
        // An empty name marks the end of the table, whereas an entry in the other storage is
        // skipped and the walk continues. A failed exchange drops everything gathered so far and
        // returns null.
        if (name.empty()) break;
        LONG storage = 0;
        bool valid = false;
        if (!session.GetNumber(column + "2", index, storage, valid)) return nullptr;
        if (!valid || storage != accepted) continue;
        std::string description;
        if (!session.GetText(column + "4", index, description)) return nullptr;
        MibOverlayRecord record{};
        CopyText(record.description, description);
        CopyText(record.name, name);
        CopyText(record.storage, "OvlForm_HDD");
        records.push_back(record);
    }
    auto* list = Allocate<MibOverlayList, MibOverlayRecord>(sizeof(MibOverlayList), records.size());
    if (!list) return nullptr;
    list->count = static_cast<int32_t>(records.size());
    // The pointer leads into the same block, so it is valid only until the caller frees the list.
    list->records = reinterpret_cast<MibOverlayRecord*>(list + 1);
    if (!records.empty()) std::memcpy(list->records, records.data(), records.size() * sizeof(MibOverlayRecord));
    return list;
}

DLLEXPORT MibProfileList* MIB_ProfileRequest(LPCSTR host)
{
    Ddd_EnsureDialogTables();
    if (!QueryArgumentsReady(host != nullptr)) return nullptr;
    MibSession session(host, QueryTimeoutMs(), kQueryRetries);
    if (!session.Open()) return nullptr;
    // The classes each of the three lists accepts. They overlap: class 4 belongs to the first and
    // second list, class 3 to the second and third.
    static const std::vector<LONG> kClassFilters[3] = {{1, 2, 4}, {3, 4}, {3}};
    const std::string column = kProfileColumn;
    std::vector<MibProfileRecord> lists[3];
    // Without a model record the device-link profiles count as unsupported, and entries of class 4
    // are dropped below.
    const bool deviceLink = g_modelRecord && g_modelRecord->UseDeviceLinkProfile;
    for (int i = 1; i <= kMaxWalk; ++i) {
        const std::string index = "." + std::to_string(i);
        std::string name;
        if (!session.GetText(column + "4", index, name)) return nullptr;
        if (name.empty()) break;
        bool member[3] = {};
        for (int l = 0; l < 3; ++l)
            for (LONG accepted : kClassFilters[l]) {
                LONG cls = 0;
                bool valid = false;
                // The class is asked again for each comparison. An entry of class 3 costs three
                // GETs for the first list and one for each of the other two.
                if (!session.GetNumber(column + "5", index, cls, valid)) return nullptr;
                if (valid && cls == accepted) {
                    member[l] = true;
                    break;
                }
            }
        if (!member[0] && !member[1] && !member[2]) continue;
        std::string description;
        LONG storage = 0, kind = 0;
        bool storageValid = false, kindValid = false;
        if (!session.GetText(column + "3", index, description)) return nullptr;
        if (!session.GetNumber(column + "2", index, storage, storageValid)) return nullptr;
        if (!session.GetNumber(column + "6", index, kind, kindValid)) return nullptr;
        if (!deviceLink) {
            LONG cls = 0;
            bool valid = false;
            if (!session.GetNumber(column + "5", index, cls, valid)) return nullptr;
            if (valid && cls == 4) continue;
        }
        const char* storageKey = storageValid ? ProfileStorage(storage) : nullptr;
        // An entry with an unlisted storage, an unreadable kind or a kind other than 6 or 10 is
        // skipped without ending the walk.
        if (!storageKey || !kindValid || (kind != 6 && kind != 10)) continue;
        MibProfileRecord record{};
        CopyText(record.description, description);
        CopyText(record.name, name);
        CopyText(record.storage, storageKey);
        record.kind = kind;
        for (int l = 0; l < 3; ++l)
            if (member[l]) lists[l].push_back(record);
    }
    // A profile that belongs to two lists is stored twice, so the total counts copies and not
    // distinct profiles.
    const size_t total = lists[0].size() + lists[1].size() + lists[2].size();
    auto* result = Allocate<MibProfileList, MibProfileRecord>(sizeof(MibProfileList), total);
    if (!result) return nullptr;
    auto* at = reinterpret_cast<MibProfileRecord*>(result + 1);
    for (int l = 0; l < 3; ++l) {
        result->lists[l].count = static_cast<int32_t>(lists[l].size());
        // The lists lie back to back in one block. With sizes 2, 1 and 0 they start at records 0,
        // 2 and 3, so the pointer of an empty list is not null and may stand at the end of the
        // block; readers must go by count.
        result->lists[l].records = at;
        if (!lists[l].empty()) std::memcpy(at, lists[l].data(), lists[l].size() * sizeof(MibProfileRecord));
        at += lists[l].size();
    }
    return result;
}

// This and the two functions below return static tables, which the caller must not free.
DLLEXPORT const ConsumableRow* GET_MrkSupItemList() { return kConsumables; }
DLLEXPORT const OptionRequestValue* MIB_ModelCheckInfo() { return kMachine; }
DLLEXPORT const OptionRequestTable* MIB_OptionReqInfo() { return &kOptionRequestTable; }
