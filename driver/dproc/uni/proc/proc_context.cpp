// Page context accessors over the sheet context of QELMAR_C. Fields are read by offset from the
// sheet's bytes; a context of the hosted plug-in layout (nonzero tag) is treated as no sheet.
#include "proc/proc_context.h"

#include <cstring>
#include <memory>

#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "model.h"
#include "oemdev_checksum.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/winspool.h"

namespace {

namespace sc = sheet_context;

PageContext g_emptyContext;
BYTE* EmptySheet()
{
    static const std::unique_ptr<BYTE[]> sheet(new BYTE[sc::kSize]());
    return sheet.get();
}

BYTE* Sheet(const PageContext* context)
{
    if (!context || !context->lParam) return nullptr;
    BYTE* sheet = reinterpret_cast<BYTE*>(context->lParam);
    return sheet[sc::kLayoutTag] == 0 ? sheet : nullptr;
}

template <typename T>
T Read(const BYTE* sheet, size_t offset)
{
    T value{};
    if (sheet) std::memcpy(&value, sheet + offset, sizeof value);
    return value;
}

DModeBlock* Block(const PageContext* context) { return Read<DModeBlock*>(Sheet(context), sc::kDModeBlock); }

OEMDEV* RecordAt(const PageContext* context, size_t offset)
{
    BYTE* sheet = Sheet(context);
    return sheet ? reinterpret_cast<OEMDEV*>(sheet + offset) : nullptr;
}

}  // namespace

PageContext* Mdl_GetPageContext(HWND window)
{
    if (auto* context = reinterpret_cast<PageContext*>(GetWindowLongPtrW(window, DWLP_USER))) return context;
    std::memset(&g_emptyContext, 0, sizeof g_emptyContext);
    std::memset(EmptySheet(), 0, sc::kSize);
    g_emptyContext.lParam = reinterpret_cast<LPARAM>(EmptySheet());
    return &g_emptyContext;
}

DEVMODEW* Mdl_GetCmnDMode(const PageContext* context)
{
    DModeBlock* block = Block(context);
    return block ? &block->devmode : nullptr;
}

OEMDEV* Mdl_GetOEMDev(const PageContext* context)
{
    DModeBlock* block = Block(context);
    return block ? &block->oem : nullptr;
}

DevOption* Mdl_GetDevOption(const PageContext* context)
{
    DModeBlock* block = Block(context);
    return block ? &block->devDMode.devOption : nullptr;
}

HANDLE Mdl_GetPrinterHandle(const PageContext* context)
{
    if (!context) return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
    return Read<HANDLE>(Sheet(context), sc::kPrinter);
}

BYTE* Mdl_GetPageWorkArea(const PageContext* context)
{
    BYTE* sheet = Sheet(context);
    return sheet ? sheet + sc::kPageWorkArea : nullptr;
}

OEMDEV* Mdl_GetOEMDevBackup(const PageContext* context) { return RecordAt(context, sc::kBackup); }
OEMDEV* Mdl_GetOEMDevViewCopy(const PageContext* context) { return RecordAt(context, sc::kViewCopy); }
LONG Mdl_IsSubDialogOpen(const PageContext* context) { return Read<LONG>(Sheet(context), sc::kSubDialogOpen); }

BYTE* Mdl_GetAcquiredDevInfo(const PageContext* context)
{
    BYTE* sheet = Sheet(context);
    return sheet ? sheet + sc::kAcquiredDevInfo : nullptr;
}

BOOL Mdl_CanChangeDocSettings(const PageContext* context) { return Read<LONG>(Sheet(context), sc::kPermission) != 0; }
BOOL Mdl_CanChangeDevSettings(const PageContext* context) { return Mdl_CanChangeDocSettings(context); }

BOOL Mdl_IsDocumentPropertiesMode(const PageContext* context)
{
    if (!Sheet(context)) return FALSE;
    const LONG mode = Read<LONG>(Sheet(context), sc::kMode);
    return mode == 0 || mode == 1;
}

DWORD Mdl_GetPluginSheetFlags(const PageContext*) { return 0; }
LONG Mdl_GetPluginModeFlag(const PageContext* context) { return Read<LONG>(Sheet(context), sc::kPluginMode); }
void* Mdl_GetNupItemList(const PageContext* context) { return context ? Mdl_FindFeatureList("Nup_op") : nullptr; }

BOOL Mdl_ReadDefaultOEMDev(HANDLE printer, OEMDEV* out)
{
    if (!printer) return FALSE;
    auto record = std::make_unique<OEMDEV>();
    DWORD type = 0, needed = 0;
    std::u16string name = u"DefaultOEMDEV";
    const DWORD status =
        GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(record.get()), sizeof(OEMDEV), &needed);
    // A record of another size, or one that fails its checks, is not this driver's record.
    if (status != ERROR_SUCCESS || needed != sizeof(OEMDEV) || !Oem_IsValidRecord(*record)) return FALSE;
    if (out) std::memcpy(out, record.get(), sizeof(OEMDEV));
    return TRUE;
}

OEMDEV* Mdl_GetDefaultOEMDev(const PageContext* context)
{
    HANDLE printer = Mdl_GetPrinterHandle(context);
    OEMDEV* slot = RecordAt(context, sc::kDefaultRecord);
    if (!slot) return nullptr;
    if (!Mdl_ReadDefaultOEMDev(printer, slot)) {
        Mdl_ApplyLocaleDefaultPaper(Ui_Model(), nullptr);
        std::memcpy(slot, &Mdl_DefaultOEMDev(), sizeof(OEMDEV));
        if (Mdl_IsMonoDriver(printer, nullptr)) {
            Mdl_SetOEMDevMono(slot);
            Oem_StoreChecksum(*slot);
        }
    } else {
        // The administrator's defaults may have been stored before their values were checked.
        Dm_NormalizeDMode(nullptr, slot, nullptr, nullptr);
    }
    return slot;
}

void Mdl_SetSubDialogOpen(const PageContext* context, LONG open)
{
    BYTE* sheet = Sheet(context);
    if (!sheet) return;
    std::memcpy(sheet + sc::kSubDialogOpen, &open, sizeof open);
    OEMDEV* working = Mdl_GetOEMDev(context);
    OEMDEV* view = Mdl_GetOEMDevViewCopy(context);
    if (open && working && view) std::memcpy(view, working, sizeof(OEMDEV));
}

namespace {
BOOL NotOnThisSheet() { return 0; }
}  // namespace

BOOL Mdl_SyncInstallableOptionItems(const PageContext*, const DevOption*) { return NotOnThisSheet(); }
BOOL Mdl_SaveFreeMem(const PageContext*) { return NotOnThisSheet(); }
BOOL Mdl_CallApplyNow(const PageContext*, void*, LONG) { return NotOnThisSheet(); }
BOOL Mdl_SetDrvOptItemSel(const PageContext*, LONG, LONG) { return NotOnThisSheet(); }
BOOL Mdl_SelectDrvOptItemParam(const PageContext*, LONG, ULONG_PTR) { return NotOnThisSheet(); }
BOOL Mdl_SetNupItemSelNt4(const PageContext*, void*, LONG) { return NotOnThisSheet(); }
BOOL Mdl_SelectCustomFormItem(const PageContext*) { return NotOnThisSheet(); }
BOOL Mdl_SetPluginCollateItem(const PageContext*, void*, LONG) { return NotOnThisSheet(); }
