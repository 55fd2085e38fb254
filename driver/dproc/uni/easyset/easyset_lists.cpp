// The sheet's Easy Set list lives in its page work area; every document page uses it. Applying a
// set reads its private settings into the working record and replaces the sheet's lists the set
// restores.
#include "easyset/easyset_lists.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "devmode/user_registry.h"
#include "easyset/easyset_forms.h"
#include "easyset/easyset_sprinst.h"
#include "model/device_options.h"
#include "oemdev_checksum.h"
#include "oemdev_values.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "pagekit/perpage_lists.h"
#include "papers/entry_papers.h"
#include "printer_facts.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "settings_file/oemdev_section.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "ui/ui_watermark_store.h"
#include "ui/ui_watermarks.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "xpd/xpd_version.h"

namespace sc = sheet_context;

// RestoreWatermarks reads the image's order data as an array of this struct, so a change of its
// size has to stop the build.
static_assert(sizeof(WatermarkOrderEntry) == kWatermarkOrderEntryBytes);

namespace {

// Releases the parsed text on every way out of a function, the early returns included.
struct DocumentDeleter {
    void operator()(SettingsText* d) const { Es_FreeSettingsText(d); }
};
using Document = std::unique_ptr<SettingsText, DocumentDeleter>;

// For images that own their lists, as those from Es_LoadEasySetImage do here: the lists go first,
// while the block that points to them still exists. Es_BuildEasySetRecord must not use it, since
// its image only borrows lists.
struct ImageDeleter {
    void operator()(SettingsImage* image) const
    {
        Es_FreeSettingsImageLists(image);
        GlobalFree(image);
    }
};

// Slots are reached by byte offset and copied with memcpy, which needs no alignment and breaks no
// aliasing rule. The type given must be the one stored at that offset; nothing checks it.
template <typename T>
T ReadSlot(const BYTE* area, size_t offset)
{
    T value{};
    std::memcpy(&value, area + offset, sizeof value);
    return value;
}
template <typename T>
void WriteSlot(BYTE* area, size_t offset, T value)
{
    std::memcpy(area + offset, &value, sizeof value);
}

// Fills what identifies the set and the driver that made it; the import check compares these same
// fields. A null name or comment becomes empty. Restore flags, icon and default mark are left
// alone, so the header must come in zeroed and the caller adds them afterwards.
void FillHeader(EasySetHeader* h, LPCWSTR name, LPCWSTR comment, HANDLE printer)
{
    std::memcpy(h->magic, kEasySetMagic, 4);
    h->versionnum = 1;
    wstr::Copy(h->name, 32, name ? wstr::View(name) : u"");
    wstr::Copy(h->comment, 256, comment ? wstr::View(comment) : u"");
    wstr::Copy(h->model, 32, wstr::View(Ui_GetDriverNameOfPrinter(printer)));
    // The driver version of the version data ("1.2.6" without it), as every header of this driver.
    wstr::Copy(h->version, 16, wstr::View(Mdl_VersionTexts()->driver));
    wstr::Copy(h->system, 32, u"Windows NT x64");
    wstr::Copy(h->language, 8, wstr::View(Ui_GetLanguageCode()));
}

LPCWSTR DefaultName() { return Ui_TextSettings().easySetDefaultName; }

// Copies `count` of the set's records into a sheet list of `capacity`, each after the face check;
// the number copied.
LONG CopyWatermarks(const WatermarkInfo* from, DWORD count, WatermarkInfo* to, LONG capacity)
{
    LONG copied = 0;
    // Stops at whichever comes first, the set's count or the sheet's capacity, and copies nothing
    // from a null list. `copied` is never negative, so the cast is exact.
    for (; from && copied < capacity && static_cast<DWORD>(copied) < count; ++copied) {
        to[copied] = from[copied];
        Ui_CheckWatermarkFont(&to[copied]);
    }
    return copied;
}

// The set's watermarks into the sheet: its own list, the printer-wide list too when `shared`, and
// the display order: the set's entries that name a watermark of the sheet, then the watermarks no
// placed entry names. The sheet's lists keep their capacity whatever the set holds, so that the
// watermark dialog can add to them; what a set brings beyond it is left out.
void RestoreWatermarks(const PageContext* context, const SettingsImage& image, bool shared)
{
    SheetWatermarks lists = Ui_OwnSheetWatermarks(context);
    // A sheet without an order table is left entirely as it was.
    if (!lists.order) return;
    // When the printer-wide list is not restored, the sheet keeps its own, and those watermarks
    // still take part in the order built below.
    if (shared)
        lists.sharedCount =
            CopyWatermarks(image.sharedWatermarks, image.sharedWatermarkCount, lists.shared, kSheetSharedWatermarks);
    lists.userCount =
        CopyWatermarks(image.privateWatermarks, image.privateWatermarkCount, lists.user, kSheetUserWatermarks);
    const auto* entries = reinterpret_cast<const WatermarkOrderEntry*>(image.order);
    // Captures the lists by reference, so it sees the counts just set above.
    const auto listOf = [&](LONG isShared, LONG* count) {
        *count = isShared ? lists.sharedCount : lists.userCount;
        return isShared ? lists.shared : lists.user;
    };
    // An entry names a watermark only if it also belongs to the same list, so one present in both
    // the shared and the user list is looked for separately in each.
    const auto named = [&](const WatermarkInfo& info, LONG isShared) {
        for (LONG i = 0; i < lists.orderCount; ++i)
            if (lists.order[i].shared == isShared && Ui_WatermarkOrderMatches(&lists.order[i], &info)) return true;
        return false;
    };
    lists.orderCount = 0;
    // An entry that matches no watermark of the sheet is dropped, for example one for a record
    // that did not fit the capacity.
    for (DWORD i = 0; entries && i < image.orderCount && lists.orderCount < kSheetWatermarkOrder; ++i) {
        LONG n = 0;
        const WatermarkInfo* list = listOf(entries[i].shared, &n);
        for (LONG w = 0; w < n; ++w)
            if (Ui_WatermarkOrderMatches(&entries[i], &list[w])) {
                lists.order[lists.orderCount++] = entries[i];
                break;
            }
    }
    // Equal numbers mean that nothing is left to add. With 3 shared and 2 user watermarks but only
    // 4 entries placed, the fifth is found by `named` and goes to the end. Shared ones are added
    // before the user's own.
    if (lists.orderCount != lists.sharedCount + lists.userCount) {
        for (LONG isShared = 1; isShared >= 0; --isShared) {
            LONG n = 0;
            const WatermarkInfo* list = listOf(isShared, &n);
            for (LONG w = 0; w < n && lists.orderCount < kSheetWatermarkOrder; ++w)
                if (!named(list[w], isShared))
                    Ui_MakeWatermarkOrderEntry(&lists.order[lists.orderCount++], &list[w], isShared);
        }
    }
    // Until this call the new counts stand only in the local `lists`.
    Ui_SetSheetWatermarks(context, lists);
}

}  // namespace

// Points a temporary image at the lists and lets Es_RecordFromImage make the record from it. With
// a page's work area the sheet's present lists are used; otherwise the default watermarks and
// freshly initialised inter-sheet lists, without forms. Null when there is no OEMDEV. The record
// passes to the caller, and Es_BuildList releases one it cannot use with LocalFree.
EasySetRecord* Es_BuildEasySetRecord(LPCWSTR name, LPCWSTR comment, const BYTE restoreFlags[8], WORD defaultSet,
                                     WORD iconOn, WORD iconNumber, HANDLE printer, OEMDEV* oemdev,
                                     const PageContext* context)
{
    if (!oemdev) return nullptr;
    // Value-initialised, so header fields and lists not set below are zero. The plain deleter is
    // intended: the image must not free lists it only borrows.
    auto image = std::make_unique<SettingsImage>();
    FillHeader(&image->header, name, comment, printer);
    if (restoreFlags) std::memcpy(image->header.restoreFlags, restoreFlags, 8);
    image->header.defaultSet = defaultSet;
    image->header.iconOn = iconOn;
    image->header.iconNumber = iconNumber;
    image->oemdev = oemdev;
    // Declared outside the branches because the image keeps pointers into them until the record
    // has been made at the end.
    std::vector<InterSheetList> freshLists;
    std::vector<WatermarkInfo> builtIn;
    std::vector<SettingsFormEntry> forms;
    if (const BYTE* area = context ? Mdl_GetPageWorkArea(context) : nullptr) {
        for (int d = 0; d < kInterSheetLists; ++d)
            image->interSheet[d] =
                ReadSlot<InterSheetList*>(area, sc::kWorkAreaSheetLists + d * sizeof(InterSheetList*));
        const SheetWatermarks lists = Ui_GetSheetWatermarks(context);
        image->sharedWatermarks = lists.shared;
        // A negative count becomes 0 before the cast; -1 would otherwise turn into 4294967295
        // records.
        image->sharedWatermarkCount = lists.shared ? static_cast<DWORD>(std::max<LONG>(lists.sharedCount, 0)) : 0;
        image->privateWatermarks = lists.user;
        image->privateWatermarkCount = lists.user ? static_cast<DWORD>(std::max<LONG>(lists.userCount, 0)) : 0;
        image->order = lists.order;
        image->orderCount = lists.order ? static_cast<DWORD>(std::max<LONG>(lists.orderCount, 0)) : 0;
        if (Es_IsHostFormModel()) forms = Es_FormEntries(ReadSlot<FormList*>(area, sc::kWorkAreaFormList), nullptr);
        else forms = Es_FormEntries(nullptr, ReadSlot<DeviceFormList*>(area, sc::kWorkAreaDeviceFormList));
    } else {
        const WatermarkInfo* defaults = Ui_DefaultWatermarks();
        // The defaults end at the first empty key, or at the full count if there is none.
        for (int i = 0; i < kDefaultWatermarkCount && defaults[i].szKey[0]; ++i) builtIn.push_back(defaults[i]);
        image->sharedWatermarks = builtIn.empty() ? nullptr : builtIn.data();
        image->sharedWatermarkCount = static_cast<DWORD>(builtIn.size());
        // Sized once before any address is taken: growing the vector later would move the lists
        // and leave the image's pointers dangling.
        freshLists.resize(kInterSheetLists);
        for (int d = 0; d < kInterSheetLists; ++d) {
            freshLists[d] = InterSheetList{};
            // The lists are numbered from 1, the slots from 0, so slot 0 holds list 1.
            Dlg_InitInterSheetList(&freshLists[d], d + 1);
            image->interSheet[d] = &freshLists[d];
        }
    }
    image->forms = forms.empty() ? nullptr : forms.data();
    image->formCount = static_cast<DWORD>(forms.size());
    return Es_RecordFromImage(image.get());  // the lists belong to the sheet or to this call
}

// Reads the default set stored with the printer as settings text. Null means that there is none or
// that it cannot be used, and Es_BuildList then makes one from the default settings.
EasySetRecord* Es_ReadDefaultEasySet(HANDLE printer)
{
    if (!printer) return nullptr;
    // A string of its own, since GetPrinterDataW takes the value's name as a pointer to characters
    // that are not const.
    std::u16string name = u"DefaultEasySet";
    DWORD type = 0, needed = 0;
    // The first call has no buffer and serves only to learn the size. Any answer but
    // ERROR_MORE_DATA counts as no stored set, including success for a value without data.
    if (GetPrinterDataW(printer, name.data(), &type, nullptr, 0, &needed) != ERROR_MORE_DATA) return nullptr;
    std::vector<BYTE> bytes(needed);
    if (GetPrinterDataW(printer, name.data(), &type, bytes.data(), needed, &needed) != ERROR_SUCCESS) return nullptr;
    // Bytes are halved into characters and an odd last byte is dropped: 101 bytes give 50
    // characters.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    Document document(Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size())));
    if (!document) return nullptr;
    EasySetHeader header{};
    FillHeader(&header, DefaultName(), u"", printer);
    header.defaultSet = 1;
    if (!Es_SerializeDriverInfo(1, document.get(), nullptr, &header, nullptr)) return nullptr;
    return Es_RecordFromDocument(header, document.get());
}

// Counts the sheet's forms and watermarks and has the record's positions checked against these
// numbers. It must therefore run after the lists have been replaced; before that, positions would
// be judged by the old lengths. Without a work area the number of forms is 0.
int Es_ValidateListPositions(const PageContext* context, OEMDEV* record)
{
    DWORD forms = 0;
    if (const BYTE* area = Mdl_GetPageWorkArea(context)) {
        const bool hostForms = Ui_Model() && (Ui_Model()->Overlay_DlgType == 1 || Ui_Model()->Overlay_DlgType == 2);
        if (hostForms) {
            if (const auto* list = ReadSlot<FormList*>(area, sc::kWorkAreaFormList))
                for (const FormListNode* node = list->first; node; node = node->next) ++forms;
        } else if (const auto* list = ReadSlot<DeviceFormList*>(area, sc::kWorkAreaDeviceFormList)) {
            for (const DeviceFormEntry* form = list->first; form; form = form->next) ++forms;
        }
    }
    const SheetWatermarks lists = Ui_GetSheetWatermarks(context);
    return Es_CheckListPositions(forms, static_cast<DWORD>(std::max<LONG>(lists.sharedCount, 0)),
                                 static_cast<DWORD>(std::max<LONG>(lists.userCount, 0)), record);
}

// Brings a set's settings into `target`, which need not be the working record:
// Es_SetMatchesSettings passes a copy in order to try a set out. The dependent settings, the
// current watermark and the list positions are brought into line only after all values have been
// read, since they follow from them.
BOOL Es_ApplySetSettings(const PageContext* context, const EasySetRecord* record, OEMDEV* target)
{
    if (!context || !record || !target) return FALSE;
    // bodyLength counts bytes and the parser takes characters: 200 bytes are 100 characters.
    Document document(Es_ParseSettingsText(record->body, record->header.bodyLength / sizeof(WCHAR)));
    if (!document) return FALSE;
    const BYTE* area = Mdl_GetPageWorkArea(context);
    const FixSettingList* fixed =
        area ? reinterpret_cast<const FixSettingList*>(area + sc::kWorkAreaFixSettings) : nullptr;
    // A set stored before its values were checked may hold one the model does not take: that field
    // keeps its value and the rest of the set applies.
    OemSectionRefusal refused;
    // A failure that names a key is a refused value and does not stop the set; one that names none
    // ends the call with FALSE.
    if (!Es_SerializeOEMDev(0, document.get(), 0, target, record->header.restoreFlags, fixed, Ui_Model(), &refused) &&
        refused.key.empty())
        return FALSE;
    Ui_AdjustDependentSettings(context, target);
    Ui_SyncCurrentWatermark(context, target);
    Es_ValidateListPositions(context, target);
    return TRUE;
}

// Applies the set to one copy of the working record and compares it with another byte by byte. As
// both start from the same record, a setting that the set does not restore cannot make them
// differ.
BOOL Es_SetMatchesSettings(const PageContext* context, const EasySetRecord* record)
{
    const OEMDEV* working = context ? Mdl_GetOEMDev(context) : nullptr;
    if (!working || !record) return FALSE;
    auto mine = std::make_unique<OEMDEV>(*working);
    auto theirs = std::make_unique<OEMDEV>(*working);
    if (!Es_ApplySetSettings(context, record, theirs.get())) return FALSE;
    // The same three steps, in the same order, that Es_ApplySetSettings ends with. Without them a
    // mere adjustment would show up as a difference from the set.
    Ui_AdjustDependentSettings(context, mine.get());
    Ui_SyncCurrentWatermark(context, mine.get());
    Es_ValidateListPositions(context, mine.get());
    return std::memcmp(mine.get(), theirs.get(), sizeof(OEMDEV)) == 0;
}

// Clears each tray's paper reference that no longer names a valid entry paper, so that the record
// does not keep pointing to one.
void Es_ValidateEntryPaperRefs(const PageContext* context, OEMDEV* record)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (!area || !record) return;
    // The list is built at the first page's start, before the page's own start-up checks read the
    // device's registered papers: a sheet that holds none yet reads the user's cache of them, so
    // that the references are judged against the papers the user chose them from.
    if (Prn_EntryPaperCount(area + sc::kWorkAreaEntryPapers) == 0)
        Prn_LoadEntryPaperCache(const_cast<PageContext*>(context));
    TrayEntryNameSet& set = record->TrayEntryNameSetInfo;
    // Index 0 is cleared without asking for validity, which resets whatever else such a reference
    // may hold.
    for (EntryPaperRef* reference :
         {&set.InTaryEntryName, &set.PBTaryEntryName, &set.FCTaryEntryName, &set.BCTaryEntryName})
        if (reference->nEntryNameIndex == 0 || !Prn_IsEntryPaperRefValid(area, reference))
            Prn_ClearEntryPaperRef(reference);
}

// Makes a set the sheet's current one. The lists are replaced first, then the record is marked
// with the set's kind and name, and the adjustments come last, because the position check counts
// the lists as they are by then. If the image cannot be loaded, the lists and the set's name stay
// as they were.
void Es_ApplySet(const EasySetRecord* record, const PageContext* context)
{
    OEMDEV* working = context ? Mdl_GetOEMDev(context) : nullptr;
    if (!record || !working) return;
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    std::unique_ptr<SettingsImage, ImageDeleter> image(Es_LoadEasySetImage(printer, record, working));
    if (!image) return;
    const BYTE* flags = record->header.restoreFlags;
    BYTE* area = Mdl_GetPageWorkArea(context);
    // The restore flags decide list by list what the set may replace: 3 stands for the forms, 4
    // for the inter-sheet lists, 5 for the watermarks and 6 for the printer-wide watermarks among
    // them.
    if (flags[4] && area) {
        for (int d = 0; d < kInterSheetLists; ++d) {
            if (!image->interSheet[d]) continue;
            // The image frees its own lists on return, so the sheet needs a copy. It is made
            // before the old list is freed; if copying fails, the sheet keeps what it had.
            InterSheetList* copy = Mdl_CopyInterSheetList(image->interSheet[d]);
            if (!copy) continue;
            const size_t slot = sc::kWorkAreaSheetLists + d * sizeof(InterSheetList*);
            Mdl_FreeInterSheetList(ReadSlot<InterSheetList*>(area, slot));
            WriteSlot(area, slot, copy);
        }
    }
    if (flags[3] && area) {
        if (Es_IsHostFormModel())
            Es_RestoreFormList(ReadSlot<FormList*>(area, sc::kWorkAreaFormList), nullptr, image->forms,
                               image->formCount);
        else
            Es_RestoreFormList(nullptr, ReadSlot<DeviceFormList*>(area, sc::kWorkAreaDeviceFormList), image->forms,
                               image->formCount);
    }
    WCHAR printerName[MAX_PATH] = {};
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    // Flag 6 has no effect without flag 5. The printer-wide list also needs the right to
    // administer the printer; without it, only the user's own watermarks and the order are
    // restored.
    if (flags[5]) RestoreWatermarks(context, *image, flags[6] && Ui_CanAdministerPrinter(printerName));
    // Cleared first because the default set is recorded with an empty name, and because the copy
    // below writes only 31 characters, which leaves the zeros after them in place.
    std::memset(working->szEasySetName, 0, sizeof working->szEasySetName);
    if (record->isDefault) {
        working->byEasySetKind = 0;
        const FixSettingList* fixed =
            area ? reinterpret_cast<const FixSettingList*>(area + sc::kWorkAreaFixSettings) : nullptr;
        const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
        // The default set brings back the default output method, unless secure print is forced,
        // which then takes precedence. Other sets do not come through here.
        if (Mdl_IsSecurePrintForced(Ui_Model(), Mdl_GetDevOption(context), g_deviceOptionTable, fixed))
            working->nOutputMethod = ValueOf(OutputMethodId::SecurePrint);
        else if (defaults) working->nOutputMethod = defaults->nOutputMethod;
    } else {
        // The kind recorded is 0 for the default set, 1 for a shared and 2 for a private one.
        working->byEasySetKind = record->isPrivate ? 2 : 1;
        std::memcpy(working->szEasySetName, record->header.name, 31 * sizeof(WCHAR));
    }
    if (Ui_Model() && Ui_Model()->EntryPaperName) Es_ValidateEntryPaperRefs(context, working);
    Ui_AdjustDependentSettings(context, working);
    Ui_SyncCurrentWatermark(context, working);
    Es_ValidateListPositions(context, working);
    // Comes last so that the common DEVMODE area is updated from the finished record. A sheet
    // without a DEVMODE block skips this step.
    if (DModeBlock* block = reinterpret_cast<DModeBlock*>(
            ReadSlot<void*>(reinterpret_cast<const BYTE*>(context->lParam), sc::kDModeBlock)))
        Dm_UpdateCmnDModeArea(&block->devmode, working, nullptr, nullptr, printerName);
}

// Looks up the set the working record belongs to. With `verify` it remains current only if its
// settings still match, and it is then applied, so that the sheet's lists follow it as well;
// otherwise no set is current. Without `verify` the set found is taken as it is.
void Es_FindCurrentSet(const PageContext* context, EasySetList* list, int verify)
{
    const OEMDEV* working = context ? Mdl_GetOEMDev(context) : nullptr;
    if (!list || !working) return;
    list->current = Es_FindSetOfSettings(list, working, DefaultName());
    if (verify && list->current) {
        if (Es_SetMatchesSettings(context, list->current)) Es_ApplySet(list->current, context);
        else list->current = nullptr;
    }
}

// Builds the list in a fixed sequence: the default set, the shared sets, the private sets, then
// the user's order, which can only be applied once all are loaded. A list without a default set is
// not returned; the result is null instead. The caller releases the list with Es_FreeList.
EasySetList* Es_BuildList(const PageContext* context, LPCWSTR vendorWord)
{
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR printerName[MAX_PATH] = {}, driverName[MAX_PATH] = {};
    if (!Mdl_GetPrinterName(printer, printerName, MAX_PATH) || !Mdl_GetPrinterDriverName(printer, driverName, nullptr))
        return nullptr;
    auto* list = static_cast<EasySetList*>(LocalAlloc(LPTR, sizeof(EasySetList)));
    if (!list) return nullptr;
    // LPTR zeroes the block, and 0 would be a valid position, so "no item" has to be set
    // explicitly.
    list->hotItem = -1;
    auto defaults = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    Mdl_ReadDefaultOEMDev(printer, defaults.get());
    EasySetRecord* first = Es_ReadDefaultEasySet(printer);
    if (!first) {
        // With no restore flag set, applying this set replaces none of the sheet's lists. The null
        // context makes the record from default watermarks and fresh lists.
        const BYTE none[8] = {};
        first = Es_BuildEasySetRecord(DefaultName(), u"", none, 1, 0, 0, printer, defaults.get(), nullptr);
    }
    if (first) first->isDefault = 1;
    if (!first || !Es_AppendSet(list, first, 0)) {
        // LocalFree accepts null, so this one path serves both a record that could not be made and
        // one that could not be appended. After a successful append the record belongs to the
        // list.
        LocalFree(first);
        LocalFree(list);
        return nullptr;
    }
    Es_LoadSharedSets(list, printer);
    Es_LoadPrivateSets(list, vendorWord, printerName, driverName);
    auto order = std::make_unique<EasySetOrderTable>();
    Es_LoadOrder(order.get(), vendorWord, printerName, driverName);
    Es_ApplyOrder(list, order.get());
    // Verification is on, so building the list can already apply the matching set to the working
    // record and the sheet.
    Es_FindCurrentSet(context, list, 1);
    return list;
}

void Es_FreeList(EasySetList* list)
{
    if (!list) return;
    // The sets are freed while the list that leads to them still exists.
    Es_FreeSets(list);
    LocalFree(list);
}

int Es_GetEasySetIconCount()
{
    HBITMAP strip = LoadBitmapW(Ui_ResourceLibrary(), reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(480)));
    if (!strip) return 0;
    const SIZE size = Ui_GetBitmapSize(strip);
    DeleteObject(strip);
    // The icons lie in one strip of 16-pixel squares. Taking the longer side works for a row as
    // well as a column: 160 by 16 pixels give 10 icons, and so do 16 by 160. A remainder under 16
    // pixels is not counted.
    return std::max(size.cx, size.cy) / 16;
}
