// The device's header/footer settings.
#include "auth/device_header_footers.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "model/option_lists.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/kernel32.h"

namespace sc = sheet_context;

namespace {

DeviceHeaderFooterSetting g_settings[kMaxDeviceHeaderFooters];

// The presets as the description data named them, kept when the texts are loaded so that a device
// naming fewer presets leaves none of another device's names behind.
struct KeptPresets {
    const void* table = nullptr;
    WCHAR names[kMaxDeviceHeaderFooters][kOptionNameChars] = {};
    BYTE present[kMaxDeviceHeaderFooters] = {};
};

std::mutex& PresetLock()
{
    static std::mutex lock;
    return lock;
}

template <size_t N>
bool Is(const char (&field)[N], const char* text)
{
    const size_t n = std::strlen(text) + 1;
    return n <= N && std::memcmp(field, text, n) == 0;
}

// UTF-8 text of a field into at most `chars` - 1 characters. The setting record is packed, so its
// texts may lie at odd addresses: they are written bytewise.
template <size_t N>
void FromUtf8(const char (&field)[N], void* out, int chars)
{
    std::memset(out, 0, static_cast<size_t>(chars) * sizeof(WCHAR));
    char text[N + 1] = {};
    std::memcpy(text, field, N);
    std::vector<WCHAR> wide(N + 1, 0);
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
    if (n <= 0) return;
    size_t length = 0;
    while (length + 1 < static_cast<size_t>(chars) && wide[length]) ++length;
    std::memcpy(out, wide.data(), length * sizeof(WCHAR));
}

}  // namespace

DeviceHeaderFooterSetting* Prn_DeviceHeaderFooterSettings() { return g_settings; }

OptionListItemByte* Prn_HeaderFooterPresets()
{
    return static_cast<OptionListItemByte*>(Mdl_FindFeatureList("HFE_SelectDevSetting"));
}

namespace {

KeptPresets g_kept;

// The rows are packed: names are copied bytewise.
void Keep(const OptionListItemByte* presets)
{
    g_kept = KeptPresets{};
    g_kept.table = presets;
    for (int i = 0; presets && i < kMaxDeviceHeaderFooters && presets[i].item.key[0]; ++i) {
        std::memcpy(g_kept.names[i], presets[i].item.name, sizeof g_kept.names[i]);
        g_kept.present[i] = presets[i].extra;
    }
}

}  // namespace

void Prn_KeepHeaderFooterPresets()
{
    std::lock_guard<std::mutex> hold(PresetLock());
    Keep(Prn_HeaderFooterPresets());
}

void Prn_TakeDevicePresetNames(const DeviceHeaderFooterList* list, OptionListItemByte* presets)
{
    if (!presets) return;
    std::lock_guard<std::mutex> hold(PresetLock());
    if (g_kept.table != presets) {
        Keep(presets);
    } else {
        for (int i = 0; i < kMaxDeviceHeaderFooters && presets[i].item.key[0]; ++i) {
            std::memcpy(presets[i].item.name, g_kept.names[i], sizeof g_kept.names[i]);
            presets[i].extra = g_kept.present[i];
        }
    }
    if (!list) return;
    const int count =
        list->count < 0 ? 0 : (list->count > kMaxDeviceHeaderFooters ? kMaxDeviceHeaderFooters : list->count);
    for (int i = 0; i < count; ++i) {
        const DeviceHeaderFooterEntry& e = list->entries[i];
        if (!Is(e.registered, "On")) continue;
        // The table ends at its first row without a key: from there on nothing is renamed.
        if (!presets[i].item.key[0]) break;
        FromUtf8(e.name, presets[i].item.name, static_cast<int>(kOptionNameChars));
        presets[i].extra = 1;
    }
}

bool Prn_ConvertDeviceHeaderFooters(const DeviceHeaderFooterList* list,
                                    DeviceHeaderFooterSetting table[kMaxDeviceHeaderFooters])
{
    if (!list || !table) return false;
    const int count =
        list->count < 0 ? 0 : (list->count > kMaxDeviceHeaderFooters ? kMaxDeviceHeaderFooters : list->count);
    for (int i = 0; i < count; ++i) {
        const DeviceHeaderFooterEntry& e = list->entries[i];
        DeviceHeaderFooterSetting& s = table[i];
        s.present = 0;
        if (!Is(e.registered, "On")) continue;
        s = DeviceHeaderFooterSetting{};
        s.present = 1;
        FromUtf8(e.name, s.name, 32);
        static constexpr const char* kDates[] = {"Date1", "Date2", "Date3", "Date4", "Date5"};
        for (SHORT d = 0; d < 5; ++d)
            if (Is(e.dateFormat, kDates[d])) s.dateFormat = d;
        s.timeFormat = Is(e.timeFormat, "Time1") ? 1 : Is(e.timeFormat, "Time2") ? 2 : 0;
        FromUtf8(e.header, s.header, 128);
        FromUtf8(e.footer, s.footer, 128);
        for (int k = 0; k < 4; ++k) {
            s.headerSwitches[k] = Is(e.headerSwitches[k], "On") ? 1 : 0;
            s.footerSwitches[k] = Is(e.footerSwitches[k], "On") ? 1 : 0;
        }
    }
    return list->count > 0;
}

void Prn_LoadDeviceHeaderFooters(HWND, PageContext* context)
{
    if (!context) return;
    const auto* list = Ui_WorkAreaField<const DeviceHeaderFooterList*>(context, sc::kWorkAreaHeaderFooterList);
    const DWORD size = Ui_WorkAreaField<DWORD>(context, sc::kWorkAreaHeaderFooterListSize);
    if (!list || size < sizeof(DeviceHeaderFooterList) ||
        !Ui_WorkAreaField<LONG>(context, sc::kWorkAreaHeaderFooterListReceived))
        return;
    const bool offered = Prn_ConvertDeviceHeaderFooters(list, g_settings);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaHeaderFooterNoPresets, offered ? 0 : 1);
    Prn_TakeDevicePresetNames(list, Prn_HeaderFooterPresets());
}
