// The device's header/footer settings.
#include "auth/device_header_footers.h"

#include <cstring>
#include <vector>

#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/kernel32.h"

namespace sc = sheet_context;

namespace {

DeviceHeaderFooterSetting g_settings[kMaxDeviceHeaderFooters];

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

bool Prn_ConvertDeviceHeaderFooters(const DeviceHeaderFooterList* list, DeviceHeaderFooterSetting table[kMaxDeviceHeaderFooters])
{
    if (!list || !table) return false;
    const int count = list->count < 0 ? 0 : (list->count > kMaxDeviceHeaderFooters ? kMaxDeviceHeaderFooters : list->count);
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
    if (!list || size < sizeof(DeviceHeaderFooterList) || !Ui_WorkAreaField<LONG>(context, sc::kWorkAreaHeaderFooterListReceived)) return;
    const bool offered = Prn_ConvertDeviceHeaderFooters(list, g_settings);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaHeaderFooterNoPresets, offered ? 0 : 1);
}
