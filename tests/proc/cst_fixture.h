// Test support for the constraint engine: QELMAR_U attached from a driver folder whose rule file
// is compiled from a case's own rules, and pages made from QELMAR_S templates with a sheet
// context (working settings, printer-wide settings, work area) in their window data.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "cst/cst_work_area.h"
#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "model/device_options.h"
#include "proc/proc_context.h"
#include "proc/proc_state.h"
#include "proc_fixture.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace cst_test {

// A sheet context as the printer interface library makes it, with the library's default settings.
struct Sheet {
    std::vector<BYTE> bytes = std::vector<BYTE>(sheet_context::kSize);
    std::unique_ptr<DModeBlock> block = std::make_unique<DModeBlock>();
    PageContext page{};

    explicit Sheet(bool printerSheet = false)
    {
        std::memset(block.get(), 0, sizeof(DModeBlock));
        block->oem = Mdl_DefaultOEMDev();
        block->devDMode.devOption = *Mdl_DefaultDevOption();
        DModeBlock* pointer = block.get();
        std::memcpy(bytes.data() + sheet_context::kDModeBlock, &pointer, sizeof pointer);
        const LONG mode = printerSheet ? 3 : 0, permission = 1;
        std::memcpy(bytes.data() + sheet_context::kMode, &mode, sizeof mode);
        std::memcpy(bytes.data() + sheet_context::kPermission, &permission, sizeof permission);
        if (printerSheet) bytes[1] = 1;  // kind 0x0100
        page.dwSize = sizeof page;
        page.lParam = reinterpret_cast<LPARAM>(bytes.data());
    }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    // The sheet releases what it owns when it goes, as the printer interface library does.
    ~Sheet() { sheet_context::ReleaseOwnedObject(workArea(), sheet_context::kWorkAreaConstraintEngine); }
    OEMDEV& oem() { return block->oem; }
    DevOption& devOption() { return block->devDMode.devOption; }
    BYTE* workArea() { return bytes.data() + sheet_context::kPageWorkArea; }
    // Installs `value` of the device option `option` (the model's device-option table); false when
    // the table has neither.
    bool Install(const char* option, const char* value)
    {
        const DeviceOptionEntry* entry = Mdl_FindItemByKey(g_deviceOptionTable, option);
        for (LONG i = 0; entry && entry->values && entry->values[i].key[0] != '\0'; ++i)
            if (std::strcmp(entry->values[i].key, value) == 0) {
                devOption().Option[entry->id] = i;
                return true;
            }
        return false;
    }
    void Fix(int index, const char* feature, const char* option)
    {
        FixSettingList list;
        std::memcpy(&list, workArea() + cst_work_area::kFixSettings, sizeof list);
        std::strncpy(list.entry[index].key, feature, 31);
        std::strncpy(list.entry[index].value, option, 31);
        if (list.count <= index) list.count = index + 1;
        std::memcpy(workArea() + cst_work_area::kFixSettings, &list, sizeof list);
    }
};

class CstTest : public proc_test::ProcTest {
protected:
    // Attaches QELMAR_U with these rules (the source after "layout rules").
    void LoadRules(const std::string& rules, proc_test::DeviceLibrary device = proc_test::DeviceLibrary::All)
    {
        proc_test::DriverFolder folder;
        folder.device = device;
        folder.ruleSource = "layout rules\n" + rules;
        Install(folder);
    }
    // A page from the QELMAR_S template `id`, carrying `sheet` and the id as its dialog id.
    HWND Page(int id, Sheet& sheet)
    {
        HWND page = CreateDialogParamW(
            Ui_DialogLibrary(), MAKEINTRESOURCEW(id), nullptr,
            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        if (!page) return nullptr;
        SetWindowLongPtrW(page, GWLP_ID, id);
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet.page));
        pages_.push_back(page);
        return page;
    }
    void TearDown() override
    {
        for (HWND page : pages_) DestroyWindow(page);
        pages_.clear();
        platform::SetMessageBoxScript(nullptr);
        proc_test::ProcTest::TearDown();
    }
    std::vector<HWND> pages_;
};

// The tip the tooltip window of stop icon `iconId` gives its icon; empty when the icon has no
// tooltip window or the window no tool.
inline std::u16string StopIconTip(LONG iconId)
{
    const StopIconEntry* entry = Cst_FindStopIcon(iconId);
    if (!entry || !entry->tooltip) return {};
    WCHAR text[600] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = text;
    if (!SendMessageW(entry->tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool))) return {};
    tool.lpszText = text;
    SendMessageW(entry->tooltip, TTM_GETTEXTW, 600, reinterpret_cast<LPARAM>(&tool));
    return std::u16string(wstr::View(text));
}

// Entry `number` of the "ToolChipStr" messages of the attached description data.
inline std::u16string ToolTipMessage(int number)
{
    WCHAR text[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::ToolTip, number, text, kMessageChars);
    return std::u16string(wstr::View(text));
}

// Row of a feature (and radio item) in the table; -1 when none.
inline int RowOf(const char* feature, const char* item = "")
{
    const FeatureControlRow* table = Cst_ControlTable();
    for (int i = 0; table && table[i].feature[0]; ++i)
        if (Cst_IsFeature(table[i], feature) && Cst_SameFeatureI(table[i].item, item)) return i;
    return -1;
}

// Rules of the collate and job-offset check boxes: collate off forces job offset off, with a
// question; job offset on makes "Collate off" unavailable (only in kCollateUnavailable).
inline constexpr const char* kCollateRules = R"(
rule restriction {
  target "JobOffset"
  value "JobOffset" = "JobOffsetOFF"
  when "Collate" = "CollateOFF"
  message 73
  lock
  stopicon 5
}
)";
inline constexpr const char* kCollateUnavailable = R"(
rule availability {
  target "Collate"
  value "Collate" = "CollateOFF"
  when "JobOffset" = "JobOffsetON"
  unavailable 1
}
)";

}  // namespace cst_test
