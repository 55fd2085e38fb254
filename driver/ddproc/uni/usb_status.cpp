// Reading a USB printer's status answer: the supported models, the nine installable options by
// their status keys, and the size, orientation and media type of each input tray.
#include "usb_status.h"
#include "first_use.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

using std::string_view;

struct Condition {
    const char* key;
    const char* value;
};

struct UsbOptionRow {
    Condition conditions[4];
    int used;
    const char* keyword;
};

struct UsbOptionFeature {
    const char* feature;
    const UsbOptionRow* rows;
    int count;
};

// Each model its own engine: the 8840 and 8471 take no perfect binder, the 8840P and 8471P do.
constexpr UsbOptionRow kMachine[] = {{{{"MODEL", "8840P"}}, 1, "OpMachine1"},
                                     {{{"MODEL", "8840"}}, 1, "OpMachine1NoBinder"},
                                     {{{"MODEL", "8471P"}}, 1, "OpMachine2"},
                                     {{{"MODEL", "8471"}}, 1, "OpMachine2NoBinder"}};
constexpr UsbOptionRow kInTrayUnit[] = {{{{"PFUNIT", "ZE-941"}}, 1, "OpInTrayUnit1"},
                                        {{{"PFUNIT", "ZE-942"}}, 1, "OpInTrayUnit2"},
                                        {{{"PFUNIT", "ZE-942x2"}}, 1, "OpInTrayUnit4"},
                                        {{{"PFUNIT", "ZE-942+ZE-941"}}, 1, "OpInTrayUnit3"},
                                        {{}, 0, "DisOpInTrayUnit"}};
constexpr UsbOptionRow kPunchKit[] = {{{{"PUNCHKIT", "TW-817(3H)"}}, 1, "OpPunchKit1"},
                                      {{{"PUNCHKIT", "TW-817(4H)"}}, 1, "OpPunchKit2"},
                                      {{}, 0, "DisOpPunchKit"}};
constexpr UsbOptionRow kSaddleKit[] = {{{{"SADDLEKIT", "ENABLE"}}, 1, "SaddleKit1"}, {{}, 0, "DisSaddleKit"}};
constexpr UsbOptionRow kStacker[] = {{{{"LARGESTACKERKIT", "HJ-472"}}, 1, "OpStacker1"},
                                     {{{"LARGESTACKERKIT", "HJ-472x2"}}, 1, "OpStacker3"},
                                     {{}, 0, "DisOpStacker"}};
constexpr UsbOptionRow kStaplerUnit[] = {{{{"STAPLEKIT", "ENABLE"}}, 1, "OpStaplerUnit1"}, {{}, 0, "DisOpStaplerUnit"}};
constexpr UsbOptionRow kPerfectBinder[] = {{{{"PERFECTBINDKIT", "ENABLE"}}, 1, "OpPerfectBinder1"},
                                           {{}, 0, "DisOpPerfectBinder"}};
constexpr UsbOptionRow kStreamPunch[] = {{{{"SMARTPUNCHUNIT", "ENABLE"}}, 1, "OpStreamPunch1"},
                                         {{}, 0, "DisOpStreamPunch"}};
constexpr UsbOptionRow kPIInTrayUnit[] = {{{{"PIPFUNIT", "ENABLE"}}, 1, "OpPIInTrayUnit1"},
                                          {{}, 0, "DisOpPIInTrayUnit"}};

template <size_t N>
constexpr UsbOptionFeature Feature(const char* name, const UsbOptionRow (&rows)[N])
{
    return {name, rows, static_cast<int>(N)};
}
constexpr UsbOptionFeature kFeatures[] = {
    Feature("OpMachine", kMachine),
    Feature("OpInTrayUnit", kInTrayUnit),
    Feature("OpPunchKit", kPunchKit),
    Feature("OpSaddleKit", kSaddleKit),
    Feature("OpStacker", kStacker),
    Feature("OpStaplerUnit", kStaplerUnit),
    Feature("OpPerfectBinder", kPerfectBinder),
    Feature("OpStreamPunch", kStreamPunch),
    Feature("OpPIInTrayUnit", kPIInTrayUnit),
};

// A tray and the number n of its TRAYn... status keys.
struct UsbTrayRow {
    const char* tray;
    int statusTray;
};
constexpr UsbTrayRow kTrays[] = {{"InTray1", 1}, {"InTray2", 2}, {"InTray3", 3},   {"InTray4", 4},
                                 {"InTray5", 5}, {"InTray6", 6}, {"InTrayLCT", 5}, {"InTrayManual", 6}};

struct ValueKeyword {
    const char* value;
    const char* keyword;
};
constexpr ValueKeyword kSizes[] = {
    {"A3", "A3"},
    {"A4", "A4"},
    {"A5", "A5"},
    {"A6", "A6"},
    {"JISB4", "B4_JIS"},
    {"JISB5", "B5_JIS"},
    {"JISB6", "B6"},
    {"B5", "B5_ISO"},
    {"C5", "EnvelopeC5"},
    {"P220MMX330MM", "220330mm"},
    {"P12X18", "12x18inch"},
    {"LEDGER", "11x17inch"},
    {"LEGAL", "8half14"},
    {"8HALFX13", "8half13"},
    {"LETTER", "8half11"},
    {"P8QUATX13", "8qtr13"},
    {"8EIGHTHX13QUAT", "8hq13qtr"},
    {"P8X13", "8x13"},
    {"EXECUTIVE", "7qtr10half"},
    {"INVOICE", "5half8half"},
    {"ROC8K", "8K"},
    {"ROC16K", "16K"},
    {"DL", "EnvelopeDL"},
    {"MONARCH", "EnvelopeMonarch"},
    {"COM10", "Envelope10"},
    {"JPOST", "JpnPostcard"},
    {"POST4X6", "4x6PostCard"},
    {"WIDEA3", "A3W"},
    {"WIDEA4", "A4W"},
    {"WIDEA5", "A5W"},
    {"WIDEJISB4", "B4W"},
    {"WIDEJISB5", "B5W"},
    {"WIDEP11X17", "11x17W"},
    {"WIDEP8HALFX11", "8half11W"},
    {"WIDEP5HALFX8HALF", "5half8halfW"},
};
constexpr ValueKeyword kDirections[] = {{"LEF", "MediaTypeList_Portrait"}, {"SEF", "MediaTypeList_Landscape"}};

// Type, colour and second-side values; nullptr: any value.
struct MediaTypeRow {
    const char* type;
    const char* colour;
    const char* secondSide;
    const char* keyword;
};
constexpr MediaTypeRow kMediaTypes[] = {
    {"PAPER", "ON", nullptr, "Color"},
    {"PAPER", nullptr, "ON", "PlainPaper2nd"},
    {"PAPER", nullptr, nullptr, "Plain"},
    {"SPECIAL", nullptr, nullptr, "Special"},
    {"ENVELOPE", nullptr, nullptr, "Envelope"},
    {"LETTERHEAD", nullptr, nullptr, "Letterhead"},
    {"SINGLESIDEDONLY", nullptr, nullptr, "SingleSided"},
    {"THICK", nullptr, "ON", "Thick1_2nd"},
    {"THICK", nullptr, nullptr, "Thick1"},
    {"THICK2", nullptr, "ON", "Thick2_2nd"},
    {"THICK2", nullptr, nullptr, "Thick2"},
    {"THICK3", nullptr, "ON", "Thick3_2nd"},
    {"THICK3", nullptr, nullptr, "Thick3"},
    {"THICK4", nullptr, "ON", "Thick4_2nd"},
    {"THICK4", nullptr, nullptr, "Thick4"},
    {"TRANSPARENCY", nullptr, nullptr, "OHP"},
};

constexpr const char* kSupportedModels[] = {"8840P", "8840", "8471P", "8471"};

// The value of the first entry keyed exactly `key`; nullptr when there is none.
const char* Value(const UsbPrinterStatus* status, string_view key)
{
    for (uint64_t i = 0; i < status->count; ++i)
        if (key == status->entries[i].key) return status->entries[i].value;
    return nullptr;
}

// Some entry has exactly this key and value.
bool Holds(const UsbPrinterStatus* status, string_view key, string_view value)
{
    for (uint64_t i = 0; i < status->count; ++i)
        if (key == status->entries[i].key && value == status->entries[i].value) return true;
    return false;
}

bool EqualI(string_view a, string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

void Put(char (&field)[32], const char* keyword)
{
    std::memset(field, 0, sizeof field);
    if (keyword) std::memcpy(field, keyword, strnlen(keyword, sizeof field - 1));
}

const char* Lookup(const ValueKeyword* table, size_t count, const char* value)
{
    if (!value) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].value, value) == 0) return table[i].keyword;
    return nullptr;
}

// A condition on a key the record lacks does not hold.
bool ConditionHolds(const char* wanted, const char* value)
{
    return !wanted || (value && std::strcmp(wanted, value) == 0);
}

std::string TrayKey(int tray, const char* suffix) { return "TRAY" + std::to_string(tray) + suffix; }

}  // namespace

UsbPrinterStatus* Dev_MakeUsbStatus(const std::vector<std::pair<std::string, std::string>>& entries)
{
    const size_t bytes = sizeof(UsbPrinterStatus) + entries.size() * sizeof(UsbStatusEntry);
    auto* status = static_cast<UsbPrinterStatus*>(std::calloc(1, bytes));
    if (!status) return nullptr;
    status->entries = reinterpret_cast<UsbStatusEntry*>(status + 1);
    status->count = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        UsbStatusEntry& entry = status->entries[i];
        std::memcpy(entry.key, entries[i].first.data(), std::min(entries[i].first.size(), sizeof entry.key - 1));
        std::memcpy(entry.value, entries[i].second.data(), std::min(entries[i].second.size(), sizeof entry.value - 1));
    }
    return status;
}

void Dev_FreeUsbStatus(UsbPrinterStatus* status) { std::free(status); }

BOOL Dev_IsSupportedUsbModel(const UsbPrinterStatus* status)
{
    if (!status) return FALSE;
    const char* model = Value(status, "MODEL");
    if (!model) return FALSE;
    for (const char* supported : kSupportedModels)
        if (std::strcmp(model, supported) == 0) return TRUE;
    return FALSE;
}

BOOL Dev_MapUsbOptions(const UsbPrinterStatus* status, int count, OptionRequestItem* items)
{
    if (!Dev_IsSupportedUsbModel(status)) return FALSE;
    if (count <= 0) return TRUE;
    if (!items) return FALSE;
    for (int i = 0; i < count; ++i) {
        OptionRequestItem& item = items[i];
        std::memset(item.value, 0, sizeof item.value);
        const string_view feature(item.feature, strnlen(item.feature, sizeof item.feature));
        for (const UsbOptionFeature& known : kFeatures) {
            if (!EqualI(feature, known.feature)) continue;
            for (int r = 0; r < known.count; ++r) {
                const UsbOptionRow& row = known.rows[r];
                bool matches = true;
                for (int c = 0; c < row.used && matches; ++c)
                    if (row.conditions[c].key[0])
                        matches = Holds(status, row.conditions[c].key, row.conditions[c].value);
                if (!matches) continue;
                Put(item.value, row.keyword);
                break;
            }
            break;
        }
    }
    return TRUE;
}

BOOL Dev_MapUsbTrays(const UsbPrinterStatus* status, int count, TrayMediaStatus* trays)
{
    if (!Dev_IsSupportedUsbModel(status)) return FALSE;
    if (count <= 0) return TRUE;
    if (!trays) return FALSE;
    for (int i = 0; i < count; ++i) {
        TrayMediaStatus& tray = trays[i];
        std::memset(reinterpret_cast<char*>(&tray) + sizeof tray.trayKey, 0, sizeof tray - sizeof tray.trayKey);
        Put(tray.paperSize, "MediaTypeList_Size_Unknown");
        Put(tray.orientation, "MediaTypeList_Orient_Unknown");
        Put(tray.mediaType, "MediaTypeList_Type_Unknown");
        Put(tray.weight, "MediaTypeList_Weight_Unknown");
        Put(tray.colour, "MediaTypeList_Color_Unknown");
        Put(tray.punch, "MediaTypeList_Hole_Unknown");
        const string_view key(tray.trayKey, strnlen(tray.trayKey, sizeof tray.trayKey));
        const UsbTrayRow* row = nullptr;
        for (const UsbTrayRow& known : kTrays)
            if (EqualI(key, known.tray)) row = &known;
        if (!row || status->count == 0) continue;
        const int n = row->statusTray;
        Put(tray.paperSize, Lookup(kSizes, std::size(kSizes), Value(status, TrayKey(n, "PAPERSIZE"))));
        Put(tray.orientation, Lookup(kDirections, std::size(kDirections), Value(status, TrayKey(n, "PAPERDIRECTION"))));
        const char* type = Value(status, TrayKey(n, "PAPERTYPE"));
        const char* colour = Value(status, TrayKey(n, "PAPERCOLOR"));
        const char* secondSide = Value(status, TrayKey(n, "PAPERSECONDSIDE"));
        const char* media = nullptr;
        for (const MediaTypeRow& candidate : kMediaTypes)
            if (ConditionHolds(candidate.type, type) && ConditionHolds(candidate.colour, colour) &&
                ConditionHolds(candidate.secondSide, secondSide)) {
                media = candidate.keyword;
                break;
            }
        Put(tray.mediaType, media);
        Put(tray.weight, "NoSettingW");
        Put(tray.colour, "ColorNoSet");
        Put(tray.punch, "Punch_OFF");
        tray.trayValue = 1;
    }
    return TRUE;
}

DLLEXPORT void DDProc_DeletePrinterStatus_USB(void* status)
{
    Ddd_EnsureDialogTables();
    Dev_FreeUsbStatus(static_cast<UsbPrinterStatus*>(status));
}

DLLEXPORT BOOL DDProc_IsSupportModel_USB(HANDLE, void* status)
{
    Ddd_EnsureDialogTables();
    return Dev_IsSupportedUsbModel(static_cast<const UsbPrinterStatus*>(status));
}

DLLEXPORT BOOL DDProc_OptionRequest_USB(HANDLE, void* status, int count, void* items)
{
    Ddd_EnsureDialogTables();
    return Dev_MapUsbOptions(static_cast<const UsbPrinterStatus*>(status), count,
                             static_cast<OptionRequestItem*>(items));
}

DLLEXPORT BOOL DDProc_InputTrayStatus_USB(HANDLE, void* status, int count, void* trays)
{
    Ddd_EnsureDialogTables();
    return Dev_MapUsbTrays(static_cast<const UsbPrinterStatus*>(status), count, static_cast<TrayMediaStatus*>(trays));
}
