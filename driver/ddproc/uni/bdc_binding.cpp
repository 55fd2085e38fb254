// QELMAR_B's binding and the conversation QELMAR_D holds through it. QELMAR_B is loaded only by
// its full path in QELMAR_D's own folder, never by bare name, so that no other copy of it can be
// picked up from the search path. The device's answers are read only within their records: list
// counts are capped and their sizes computed with overflow checks, and every text is taken only
// up to the end of its field.
#include "bdc_binding.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "sibling.h"
#include "win/errors.h"
#include "first_use.h"

namespace {

const char* const kFunctionNames[kBdcFunctionCount] = {
    "BdcGetLibVersion",        "BdcGetDevIpAddress",          "BdcGetDevCommInfo",        "BdcGetDevName",
    "BdcGetDevNameEx",         "BdcGetDevMemoryCapacity",     "BdcGetDevFirmwareVersion", "BdcGetDevOptionInfo",
    "BdcGetDevInputTrayInfo",  "BdcGetDevInputTrayInfoEx",    "BdcGetDevEntryPaperName",  "BdcGetDevEntryCustomPaper",
    "BdcGetDevOutputTrayInfo", "BdcGetDevMediaPathInfo",      "BdcGetDevFinisherInfo",    "BdcGetDevStatus",
    "BdcBeginDevEventNotify",  "BdcEndDevEventNotify",        "BdcBeginNotifyPrint",      "BdcGetDevJobHistoryList",
    "BdcEndNotifyPrint",       "BdcBeginNotifyJobCompletion", "BdcGetReceiveAddress",     "BdcEndNotifyJobCompletion",
};
enum Function {
    kGetLibVersion = 0,
    kGetDevCommInfo = 2,
    kGetDevNameEx = 4,
    kGetDevMemoryCapacity = 5,
    kGetDevFirmwareVersion = 6,
    kGetDevOptionInfo = 7,
    kGetDevInputTrayInfoEx = 9,
    kGetDevEntryPaperName = 10,
    kGetDevEntryCustomPaper = 11,
    kGetDevOutputTrayInfo = 12,
    kGetDevMediaPathInfo = 13,
    kGetDevFinisherInfo = 14,
};

using VersionCall = int (*)(int* status, void* buffer);
using CommInfoCall = int (*)(const char* address, int* status, void* buffer);
using NameCall = int (*)(const BdcDeviceDescriptor* descriptor, int kind, int* status, void* buffer);
using ListCall = int (*)(const BdcDeviceDescriptor* descriptor, int* count, int* status, void* records);
using KindListCall = int (*)(const BdcDeviceDescriptor* descriptor, int* count, int kind, int* status, void* records);
using BufferCall = int (*)(const BdcDeviceDescriptor* descriptor, int* status, void* buffer);

template <typename Call>
Call Bound(const BdcSession* session, int index)
{
    return reinterpret_cast<Call>(session->functions.functions[index]);
}

constexpr const char* kModels[] = {"VARDEN TESSORA norvik 8840P", "VARDEN TESSORA norvik 8840",
                                   "VARDEN TESSORA norvik 8471P", "VARDEN TESSORA norvik 8471"};

constexpr size_t kOptionRecord = 76;
constexpr size_t kInputTrayRecord = 556;
constexpr size_t kFinisherRecord = 140;

// A text field of a record: the bytes up to the first zero or the end of the field.
std::string_view Field(const BYTE* record, size_t offset, size_t capacity)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string_view(text, strnlen(text, capacity));
}
int32_t I32(const BYTE* record, size_t offset)
{
    int32_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}
uint16_t U16(const BYTE* record, size_t offset)
{
    uint16_t value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

template <size_t N>
void CopyKeyword(char (&out)[N], std::string_view keyword)
{
    std::memset(out, 0, N);
    std::memcpy(out, keyword.data(), std::min(keyword.size(), N - 1));
}

// A list query: the count first, then the records; false leaves the list empty.
bool AskList(const BdcSession* session, std::vector<BYTE>& records, int32_t& count, size_t recordSize,
             const std::function<int(int*, void*)>& call)
{
    records.clear();
    count = 0;
    int asked = 0;
    if (call(&asked, nullptr) < 0 || asked <= 0) return false;
    if (asked > kBdcMaxRecords) asked = kBdcMaxRecords;
    size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(asked), recordSize, &bytes)) return false;
    std::vector<BYTE> buffer(bytes, 0);
    int filled = asked;
    const int result = call(&filled, buffer.data());
    if (result < 0 || result == 1) return false;
    // The device may say it filled fewer records, never more than the buffer holds.
    if (filled < 0) return false;
    count = std::min<int32_t>(filled, asked);
    records = std::move(buffer);
    return true;
}

struct OptionUnitRow {
    int32_t number;
    int32_t optionClass;
    const char* unit;
    int32_t expected;
    uint32_t bit;
};
constexpr OptionUnitRow kOptionUnits[] = {
    {1, 3, "ZE-941", 1, 0x1},         {2, 3, "ZE-942", 1, 0x2},       {3, 3, "ZE-942", 1, 0x4},
    {4, 5, "TW-817", 1, 0x100},       {5, 5, "HJ-472", 1, 0x10000},   {6, 5, "VU-385", 1, 0x1000},
    {7, 5, "XN-264", 1, 0x100000},    {8, 5, "HJ-472", 1, 0x20000},   {9, 5, "CY-618/619", 1, 0x1000000},
    {10, 5, "RB-339", 1, 0x10000000}, {11, 6, "ZE-942(PI)", 1, 0x10},
};

struct DecisionRow {
    int32_t model;
    uint32_t options;
    uint32_t finishers;
    const char* keyword;
};
struct DecisionFeature {
    const char* feature;
    std::initializer_list<DecisionRow> rows;
};
const DecisionFeature kDecisions[] = {
    // Each model its own engine: the 8840 and 8471 (models 2 and 4) take no perfect binder.
    {"OpMachine",
     {{1, 0, 0, "OpMachine1"},
      {2, 0, 0, "OpMachine1NoBinder"},
      {3, 0, 0, "OpMachine2"},
      {4, 0, 0, "OpMachine2NoBinder"}}},
    {"OpInTrayUnit",
     {{0, 6, 0, "OpInTrayUnit4"},
      {0, 5, 0, "OpInTrayUnit3"},
      {0, 2, 0, "OpInTrayUnit2"},
      {0, 1, 0, "OpInTrayUnit1"},
      {0, 0, 0, "DisOpInTrayUnit"}}},
    {"OpPunchKit", {{0, 0x100, 0x2, "OpPunchKit1"}, {0, 0x100, 0x4, "OpPunchKit2"}, {0, 0, 0, "DisOpPunchKit"}}},
    {"OpSaddleKit", {{0, 0x1000, 0, "SaddleKit1"}, {0, 0, 0, "DisSaddleKit"}}},
    {"OpStacker", {{0, 0x20000, 0, "OpStacker3"}, {0, 0x10000, 0, "OpStacker1"}, {0, 0, 0, "DisOpStacker"}}},
    {"OpStaplerUnit", {{0, 0x100000, 0, "OpStaplerUnit1"}, {0, 0, 0, "DisOpStaplerUnit"}}},
    {"OpPerfectBinder", {{0, 0x1000000, 0, "OpPerfectBinder1"}, {0, 0, 0, "DisOpPerfectBinder"}}},
    {"OpPIInTrayUnit", {{0, 0x10, 0, "OpPIInTrayUnit1"}, {0, 0, 0, "DisOpPIInTrayUnit"}}},
    {"OpStreamPunch", {{0, 0x10000000, 0, "OpStreamPunch1"}, {0, 0, 0, "DisOpStreamPunch"}}},
};

struct Code {
    int32_t code;
    const char* keyword;
};
constexpr Code kPaperSizes[] = {
    {259, "A3"},          {260, "A4"},           {261, "A5"},           {262, "A6"},
    {516, "B4_JIS"},      {517, "B5_JIS"},       {518, "B6"},           {772, "B4_ISO"},
    {2323, "SRA3"},       {2324, "SRA4"},        {3137, "9x11inch"},    {8964, "B4W_ISO"},
    {8965, "B5W_ISO"},    {9732, "12x18W"},      {16644, "A4TAB"},      {17935, "8half11TAB"},
    {1540, "12x18inch"},  {1541, "11x17inch"},   {1547, "8half14"},     {1551, "8half11"},
    {1559, "7qtr10half"}, {1560, "5half8half"},  {2051, "8K"},          {2052, "16K"},
    {773, "B5_ISO"},      {1029, "EnvelopeC5"},  {2826, "EnvelopeDL"},  {3073, "EnvelopeMonarch"},
    {3074, "Envelope10"}, {3587, "JpnPostcard"}, {3602, "4x6PostCard"}, {1556, "8x13"},
    {1553, "8qtr13"},     {1549, "8half13"},     {1285, "220330mm"},    {1554, "8hq13qtr"},
    {8451, "A3W"},        {8452, "A4W"},         {8453, "A5W"},         {8708, "B4W"},
    {8709, "B5W"},        {9733, "11x17W"},      {9743, "8half11W"},    {9752, "5half8halfW"},
};
static_assert(std::size(kPaperSizes) == 44);
constexpr Code kOrientations[] = {{2, "MediaTypeList_Portrait"}, {3, "MediaTypeList_Landscape"}};
constexpr Code kMediaTypes[] = {{1, "Plain"},    {24, "Fine"},     {65, "OHP"},      {88, "CoatedA"},
                                {89, "CoatedB"}, {97, "BookNews"}, {98, "Embossed"}, {99, "BlankInsert"}};
constexpr Code kWeights[] = {{-1, "None"},          {18, "Weight40_49"},   {17, "Weight50_61"},   {0, "Weight62_71"},
                             {33, "Weight72_91"},   {34, "Weight92_130"},  {35, "Weight131_161"}, {36, "Weight162_209"},
                             {37, "Weight210_244"}, {38, "Weight245_300"}, {65, "Weight301_350"}};
constexpr Code kColours[] = {{0, "None"}, {1, "White"}, {2, "Clear"}, {3, "Yellow"},
                             {4, "Pink"}, {5, "Blue"},  {6, "Green"}, {15, "None"}};
constexpr Code kPunches[] = {{-1, "None"}, {0, "Punch_OFF"}, {1, "Punch_ON"}};

template <size_t N>
const char* Look(const Code (&table)[N], int32_t code)
{
    for (const Code& row : table)
        if (row.code == code) return row.keyword;
    return nullptr;
}

// The media type: the type code's row, or for type 0 the colour's row.
const char* MediaTypeOf(int32_t type, int32_t colour)
{
    if (const char* keyword = Look(kMediaTypes, type)) return keyword;
    if (type == 0 && colour >= 1 && colour <= 6) return Look(kColours, colour);
    return nullptr;
}

template <size_t N>
void Put(char (&out)[N], const char* keyword)
{
    if (keyword) CopyKeyword(out, keyword);
    else std::memset(out, 0, N);
}

}  // namespace

bool Dev_BdcLibraryPath(HMODULE self, WCHAR (&path)[MAX_PATH])
{
    return Drv_SiblingPath(self, u"QELMAR_B.DLL", path, MAX_PATH) != FALSE;
}

BOOL Dev_LoadBdcLibrary(LPCWSTR path, BdcFunctionTable* table)
{
    if (!table) return FALSE;
    *table = BdcFunctionTable{};
    if (!path || !path[0]) return FALSE;
    HMODULE module = LoadLibraryW(path);
    if (!module) return FALSE;
    bool complete = true;
    for (int i = 0; i < kBdcFunctionCount; ++i) {
        table->functions[i] = GetProcAddress(module, kFunctionNames[i]);
        if (table->functions[i]) continue;
        complete = false;
        if (i == kGetDevInputTrayInfoEx) OutputDebugStringW(u"BdcGetDevInputTrayInfoExTH");
        if (i == kGetDevEntryPaperName) OutputDebugStringW(u"BdcGetDevEntryPaperNameTH");
        if (i == kGetDevEntryCustomPaper) OutputDebugStringW(u"BdcGetDevEntryCustomPaperTH");
    }
    if (!complete) {
        FreeLibrary(module);
        *table = BdcFunctionTable{};
        return FALSE;
    }
    table->module = module;
    return TRUE;
}

BOOL Dev_IsBdcUsable()
{
    WCHAR path[MAX_PATH];
    if (!Dev_BdcLibraryPath(Drv_ModuleInstance(), path)) return FALSE;
    BdcFunctionTable table;
    if (!Dev_LoadBdcLibrary(path, &table)) return FALSE;
    bool usable = true;
    for (const char16_t* name : {u"KERNEL32.DLL", u"WS2_32.DLL", u"WSOCK32.DLL"}) {
        HMODULE system = LoadLibraryW(name);
        if (!system) usable = false;
        else FreeLibrary(system);
        if (!usable) break;
    }
    FreeLibrary(table.module);
    return usable ? TRUE : FALSE;
}

BdcSession* Dev_BdcOpenSession(LPCSTR address, LPCWSTR libraryPath)
{
    if (!address || !libraryPath) return nullptr;
    auto* session = new (std::nothrow) BdcSession;
    if (!session) return nullptr;
    if (!Dev_LoadBdcLibrary(libraryPath, &session->functions)) {
        delete session;
        return nullptr;
    }
    CopyKeyword(session->address, std::string_view(address, strnlen(address, sizeof session->address - 1)));
    char community[kReadCommunityChars + 1];
    Dev_ReadCommunity(community);
    CopyKeyword(session->community, community);
    std::memset(community, 0, sizeof community);
    BdcDeviceDescriptor& d = session->descriptor;
    d = BdcDeviceDescriptor{};
    d.one1 = 1;
    d.one2 = 1;
    std::memcpy(d.address, session->address, sizeof d.address);
    std::memcpy(d.community, session->community, sizeof d.community);
    return session;
}

void Dev_BdcCloseSession(BdcSession* session)
{
    if (!session) return;
    if (session->functions.module) FreeLibrary(session->functions.module);
    std::memset(session->community, 0, sizeof session->community);
    std::memset(session->descriptor.community, 0, sizeof session->descriptor.community);
    delete session;
}

BOOL Dev_BdcAskDevice(BdcSession* session)
{
    int status = session->statusSeed;
    if (Bound<VersionCall>(session, kGetLibVersion)(&status, session->version) < 0) return FALSE;
    status = session->statusSeed;
    const int comm = Bound<CommInfoCall>(session, kGetDevCommInfo)(session->address, &status, session->commInfo);
    if (comm < 0 || comm == 1) return FALSE;
    session->descriptor.commValue = I32(session->commInfo, 72);
    status = session->statusSeed;
    const int name = Bound<NameCall>(session, kGetDevNameEx)(&session->descriptor, 2, &status, session->deviceName);
    return name < 0 || name == 1 ? FALSE : TRUE;
}

void Dev_BdcAskLists(BdcSession* session)
{
    const BdcDeviceDescriptor* d = &session->descriptor;
    auto list = [&](int index) {
        return [session, d, index](int* count, void* records) {
            int status = session->statusSeed;
            return Bound<ListCall>(session, index)(d, count, &status, records);
        };
    };
    int32_t ignored = 0;
    AskList(session, session->firmware, ignored, 132, list(kGetDevFirmwareVersion));
    AskList(session, session->memory, ignored, 12, list(kGetDevMemoryCapacity));
    AskList(session, session->options, session->optionCount, kOptionRecord, list(kGetDevOptionInfo));
    AskList(session, session->inputTrays, session->inputTrayCount, kInputTrayRecord,
            [session, d](int* count, void* records) {
                int status = session->statusSeed;
                return Bound<KindListCall>(session, kGetDevInputTrayInfoEx)(d, count, 2, &status, records);
            });
    AskList(session, session->outputTrays, ignored, 144, list(kGetDevOutputTrayInfo));
    int status = session->statusSeed;
    Bound<BufferCall>(session, kGetDevMediaPathInfo)(d, &status, session->mediaPath);
    AskList(session, session->finishers, session->finisherCount, kFinisherRecord, list(kGetDevFinisherInfo));
}

BOOL Dev_BdcIsSupportedModel(const BdcSession* session)
{
    const std::string_view first = Field(session->deviceName, 4, 256);
    const std::string_view second = Field(session->deviceName, 260, 64);
    bool firstKnown = false, secondKnown = false;
    for (const char* model : kModels) {
        firstKnown |= first == model;
        secondKnown |= second == model;
    }
    return firstKnown && secondKnown;
}

void Dev_BdcMapOptions(const BdcSession* session, int count, OptionRequestItem* items)
{
    if (!items) return;
    const std::string_view first = Field(session->deviceName, 4, 256);
    int32_t model = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kModels)) && model == 0; ++i)
        if (SameIgnoringCase(first, kModels[i])) model = i + 1;
    uint32_t optionBits = 0;
    int32_t inTray = 0;
    for (const OptionUnitRow& row : kOptionUnits) {
        int32_t counted = 0;
        for (int32_t r = 0; r < session->optionCount; ++r) {
            const BYTE* record = session->options.data() + static_cast<size_t>(r) * kOptionRecord;
            if (I32(record, 4) != row.number || I32(record, 8) != row.optionClass ||
                !SameIgnoringCase(Field(record, 12, 64), row.unit))
                continue;
            ++counted;
            if (row.number == 1) inTray = 1;
            else if (row.number == 2) inTray = inTray == 1 ? 3 : 2;
            else if (row.number == 3) inTray = 4;
        }
        if (counted == row.expected) optionBits |= row.bit;
    }
    uint32_t finisherBits = 0;
    constexpr struct {
        uint32_t mask, bit;
    } kFinisherCapabilities[] = {{0x10, 0x1}, {0x20, 0x2}, {0x40, 0x4}};
    for (const auto& row : kFinisherCapabilities)
        for (int32_t r = 0; r < session->finisherCount; ++r) {
            const uint32_t capability =
                static_cast<uint32_t>(I32(session->finishers.data() + static_cast<size_t>(r) * kFinisherRecord, 136));
            if ((capability & row.mask) == row.mask) {
                finisherBits |= row.bit;
                break;
            }
        }
    for (int i = 0; i < count; ++i) {
        OptionRequestItem& item = items[i];
        std::memset(item.value, 0, sizeof item.value);
        const std::string_view feature(item.feature, strnlen(item.feature, sizeof item.feature));
        for (const DecisionFeature& decision : kDecisions) {
            if (!SameIgnoringCase(feature, decision.feature)) continue;
            for (const DecisionRow& row : decision.rows) {
                const std::string_view keyword = row.keyword;
                bool optionHolds;
                if (keyword.size() == 13 && keyword.substr(0, 12) == "OpInTrayUnit")
                    optionHolds = inTray == keyword[12] - '0';
                else optionHolds = row.options == 0 || (row.options & optionBits) != 0;
                const bool modelHolds = row.model == 0 || row.model == model;
                const bool finisherHolds = row.finishers == 0 || (row.finishers & finisherBits) != 0;
                if (modelHolds && optionHolds && finisherHolds) {
                    CopyKeyword(item.value, keyword);
                    break;
                }
            }
            break;
        }
    }
}

void Dev_BdcMapTrays(const BdcSession* session, int count, TrayMediaStatus* trays)
{
    if (!trays) return;
    for (int i = 0; i < count; ++i) {
        TrayMediaStatus& tray = trays[i];
        const std::string_view key(tray.trayKey, strnlen(tray.trayKey, sizeof tray.trayKey));
        std::memset(reinterpret_cast<BYTE*>(&tray) + sizeof tray.trayKey, 0, sizeof tray - sizeof tray.trayKey);
        CopyKeyword(tray.paperSize, "MediaTypeList_Size_Unknown");
        CopyKeyword(tray.orientation, "MediaTypeList_Orient_Unknown");
        CopyKeyword(tray.mediaType, "MediaTypeList_Type_Unknown");
        CopyKeyword(tray.weight, "MediaTypeList_Weight_Unknown");
        CopyKeyword(tray.colour, "MediaTypeList_Color_Unknown");
        CopyKeyword(tray.punch, "MediaTypeList_Hole_Unknown");
        for (int32_t r = 0; r < session->inputTrayCount; ++r) {
            const BYTE* record = session->inputTrays.data() + static_cast<size_t>(r) * kInputTrayRecord;
            const int32_t number = I32(record, 4);
            if (number < 1 || number > 8) continue;
            const std::string trayKey = "InTray" + std::to_string(number);
            if (!SameIgnoringCase(key, trayKey)) continue;
            Put(tray.paperSize, Look(kPaperSizes, U16(record, 12)));
            Put(tray.orientation, Look(kOrientations, I32(record, 88)));
            Put(tray.mediaType, MediaTypeOf(I32(record, 16), I32(record, 96)));
            Put(tray.weight, Look(kWeights, I32(record, 92)));
            Put(tray.colour, Look(kColours, I32(record, 96)));
            Put(tray.punch, Look(kPunches, I32(record, 100)));
            tray.trayValue = U16(record, 20);
            std::memcpy(tray.trayName, record + 172, sizeof tray.trayName);
            tray.trayName[127] = 0;
            const std::string_view entry = Field(record, 428, 128);
            CopyKeyword(tray.entryPaperName, entry);
            break;
        }
    }
}

DLLEXPORT BOOL DDProc_IsEnableBdcLib() { return Dev_IsBdcUsable(); }

DLLEXPORT BOOL DDProc_GetPrinterInfo_MIB(LPCSTR address, int* modelFlag, int optionCount, OptionRequestItem* options,
                                         int trayCount, TrayMediaStatus* trays)
{
    Ddd_EnsureDialogTables();
    if (modelFlag) *modelFlag = 0;
    if (!address) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WCHAR path[MAX_PATH];
    if (!Dev_BdcLibraryPath(Drv_ModuleInstance(), path)) return FALSE;
    BdcSession* session = Dev_BdcOpenSession(address, path);
    if (!session) return FALSE;
    if (!Dev_BdcAskDevice(session)) {
        Dev_BdcCloseSession(session);
        return FALSE;
    }
    if (Dev_BdcIsSupportedModel(session)) {
        if (modelFlag) *modelFlag = 1;
        Dev_BdcAskLists(session);
        if (options) Dev_BdcMapOptions(session, optionCount, options);
        if (trays) Dev_BdcMapTrays(session, trayCount, trays);
    }
    Dev_BdcCloseSession(session);
    return TRUE;
}

namespace {

constexpr size_t kEntryPaperRecord = 280;
constexpr size_t kCustomPaperRecord = 144;
constexpr int kMaxEntryPapers = 256;
constexpr Code kEntryMediaTypes[] = {{1, "Plain"},     {24, "Fine"},        {65, "OHP"},
                                     {88, "CoatedA"},  {89, "CoatedB"},     {97, "BookNews"},
                                     {98, "Embossed"}, {99, "BlankInsert"}, {-1, "None"}};
constexpr Code kEntryWeights[] = {{18, "Weight40_49"},   {17, "Weight50_61"},   {0, "Weight62_71"},
                                  {33, "Weight72_91"},   {34, "Weight92_130"},  {35, "Weight131_161"},
                                  {36, "Weight162_209"}, {37, "Weight210_244"}, {38, "Weight245_300"},
                                  {65, "Weight301_350"}, {-1, "None"}};
constexpr Code kEntryColours[] = {{1, "White"}, {2, "Clear"}, {3, "Yellow"}, {4, "Pink"},
                                  {5, "Blue"},  {6, "Green"}, {-1, "None"}};
constexpr Code kEntryPunches[] = {{0, "Punch_OFF"}, {1, "Punch_ON"}, {-1, "None"}};

// A keyword from its table; a code in no row leaves the caller's field.
template <size_t N, size_t M>
void PutKnown(char (&out)[N], const Code (&table)[M], int32_t code)
{
    if (const char* keyword = Look(table, code)) CopyKeyword(out, keyword);
}

// A session for the entry-paper lists: opened without asking the device anything else.
BdcSession* OpenForLists(LPCSTR address)
{
    WCHAR path[MAX_PATH];
    if (!Dev_BdcLibraryPath(Drv_ModuleInstance(), path)) return nullptr;
    return Dev_BdcOpenSession(address, path);
}

}  // namespace

BOOL Dev_BdcEntryPaperNames(LPCSTR address, int* count, DeviceEntryPaperName* papers)
{
    if (!address || !count || !papers) return FALSE;
    BdcSession* session = OpenForLists(address);
    if (!session) return FALSE;
    std::vector<BYTE> records;
    int32_t available = 0;
    AskList(session, records, available, kEntryPaperRecord, [session](int* asked, void* buffer) {
        int status = session->statusSeed;
        return Bound<ListCall>(session, kGetDevEntryPaperName)(&session->descriptor, asked, &status, buffer);
    });
    int written = 0;
    for (int32_t r = 0; r < available && written < kMaxEntryPapers; ++r) {
        const BYTE* record = records.data() + static_cast<size_t>(r) * kEntryPaperRecord;
        WCHAR name[128];
        std::memcpy(name, record + 8, sizeof name);
        name[127] = 0;
        bool seen = false;
        for (int w = 0; w < written && !seen; ++w)
            seen = std::u16string_view(papers[w].name) == std::u16string_view(name);
        if (seen) continue;
        DeviceEntryPaperName& paper = papers[written++];
        CopyKeyword(paper.id, std::to_string(I32(record, 4)));
        std::memcpy(paper.name, name, sizeof paper.name);
        PutKnown(paper.mediaType, kEntryMediaTypes, I32(record, 264));
        PutKnown(paper.weight, kEntryWeights, I32(record, 268));
        PutKnown(paper.colour, kEntryColours, I32(record, 272));
        PutKnown(paper.punch, kEntryPunches, I32(record, 276));
    }
    *count = written;
    Dev_BdcCloseSession(session);
    return TRUE;
}

BOOL Dev_BdcInfinitePapers(LPCSTR address, int* count, DeviceCustomPaper* papers)
{
    if (!address || !count || !papers) return FALSE;
    const int capacity = *count > 0 ? *count : 0;
    BdcSession* session = OpenForLists(address);
    if (!session) return FALSE;
    std::vector<BYTE> records;
    int32_t available = 0;
    AskList(session, records, available, kCustomPaperRecord, [session](int* asked, void* buffer) {
        int status = session->statusSeed;
        return Bound<ListCall>(session, kGetDevEntryCustomPaper)(&session->descriptor, asked, &status, buffer);
    });
    int written = 0;
    for (int32_t r = 0; r < available && written < capacity; ++r) {
        const BYTE* record = records.data() + static_cast<size_t>(r) * kCustomPaperRecord;
        DeviceCustomPaper& paper = papers[written++];
        CopyKeyword(paper.name, Field(record, 8, 127));
        paper.length = I32(record, 136);
        paper.width = I32(record, 140);
        paper.displayOrder = I32(record, 4);
    }
    *count = written;
    Dev_BdcCloseSession(session);
    return TRUE;
}

DLLEXPORT BOOL DDProc_EntryPaperNameStatus(LPCSTR address, int* count, DeviceEntryPaperName* papers)
{
    Ddd_EnsureDialogTables();
    return Dev_BdcEntryPaperNames(address, count, papers);
}

DLLEXPORT BOOL DDProc_InfinitePaperStatus(LPCSTR address, int* count, DeviceCustomPaper* papers)
{
    Ddd_EnsureDialogTables();
    return Dev_BdcInfinitePapers(address, count, papers);
}
