// Helpers of the pages that read the sheet's printer and the dialogs' shared state: the device
// address that device queries use, the custom paper selected on the user-paper page, and the font
// tests of the watermark pages.
#include <cstring>

#include "model/device_options.h"
#include "port_address.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "sheet_context.h"

namespace {

constexpr int kUserPaperList = 1547;
int g_userPaperRow = -1;  // the user-paper page's current row, -1 for none

}  // namespace

void Mdl_GetDeviceAddress(void*, HANDLE printer, const DevOption* devOption, char* out)
{
    if (!devOption || !out) return;
    if (devOption->CustomAcquisition == kAddressFromPort) {
        // The port's address when it has one; an address too long for the field is none (the
        // query writes nothing then), so the field is never left with what it held.
        char address[kDeviceAddressBytes] = {};
        WCHAR name[MAX_PATH];
        int length = 0;
        const bool found = Mdl_GetPrinterName(printer, name, MAX_PATH) &&
                           Prn_GetPrinterPortAddress(name, address, kDeviceAddressBytes, &length);
        if (!found) std::memset(address, 0, sizeof address);
        address[kDeviceAddressBytes - 1] = 0;
        std::memcpy(out, address, kDeviceAddressBytes);
    } else if (devOption->CustomAcquisition == kAddressManual) {
        // The host of the manual address: no user part, port or path.
        std::u16string host = Prn_HostOfManualAddress(devOption);
        if (host.size() > kDeviceAddressBytes - 1) host.resize(kDeviceAddressBytes - 1);
        char address[kDeviceAddressBytes] = {};
        if (WideCharToMultiByte(CP_ACP, 0, host.c_str(), -1, address, kDeviceAddressBytes, nullptr, nullptr) <= 0)
            address[0] = 0;
        address[kDeviceAddressBytes - 1] = 0;
        std::memcpy(out, address, kDeviceAddressBytes);
    }
}

void Mdl_RefreshDeviceAddress(void*, const PageContext* context)
{
    BYTE* workArea = Mdl_GetPageWorkArea(context);
    if (!workArea) return;
    Mdl_GetDeviceAddress(nullptr, Mdl_GetPrinterHandle(context), Mdl_GetDevOption(context),
                         reinterpret_cast<char*>(workArea + sheet_context::kWorkAreaDeviceAddress));
}

void Ui_SetSelectedUserPaperRow(int row) { g_userPaperRow = row < 0 ? -1 : row; }

LRESULT Mdl_GetSelectedUserPaper(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kUserPaperList);
    if (!list || g_userPaperRow < 0) return 0;
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(g_userPaperRow), 0);
    return data == LB_ERR ? 0 : data;
}

BOOL Mdl_TestWatermarkTile(HDC dc, const WatermarkTiling&, LPCWSTR text)
{
    return Mdl_CanMeasureText(dc, text, nullptr, nullptr);
}

BOOL Mdl_TestWatermarkTiling(HDC dc, const WatermarkTiling& tiling, LPCWSTR text)
{
    // Whole and partial tiles that start on the page, across and down.
    const auto tiles = [](LONGLONG extent, LONGLONG step) -> LONGLONG {
        return extent > 0 && step > 0 ? (extent + step - 1) / step : 0;
    };
    const LONGLONG across = tiles(tiling.page.right - tiling.page.left, tiling.tile.cx);
    const LONGLONG down = tiles(tiling.page.bottom - tiling.page.top, tiling.tile.cy);
    BOOL measured = TRUE;
    for (LONGLONG tile = 0; tile < across * down && measured; ++tile)
        measured = Mdl_CanMeasureText(dc, text, nullptr, nullptr);
    return measured;
}
