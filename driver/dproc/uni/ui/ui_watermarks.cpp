// The sheet's watermark lists, the current-watermark bookkeeping, the watermark preview's state
// and the watermark font list, kept in the sheet's work area.
#include "ui/ui_watermarks.h"

#include <algorithm>
#include <cstring>

#include "printer_facts.h"
#include "proc/proc_rights.h"
#include "proc/proc_texts.h"
#include "ui/ui_watermark_store.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "sheet_context.h"

namespace sc = sheet_context;

namespace {

template <typename T>
T* Pointer(const PageContext* context, size_t offset)
{
    return Ui_WorkAreaField<T*>(context, offset);
}

const WatermarkInfo* ListOf(const SheetWatermarks& lists, const WatermarkOrderEntry& entry, LONG* count)
{
    *count = entry.shared ? lists.sharedCount : lists.userCount;
    return entry.shared ? lists.shared : lists.user;
}

// Texts of the packed records compared up to their end, read without assuming their alignment.
bool SameText(const void* a, const void* b, size_t count)
{
    const BYTE* x = static_cast<const BYTE*>(a);
    const BYTE* y = static_cast<const BYTE*>(b);
    for (size_t i = 0; i < count; ++i) {
        WCHAR p, q;
        std::memcpy(&p, x + i * sizeof(WCHAR), sizeof p);
        std::memcpy(&q, y + i * sizeof(WCHAR), sizeof q);
        if (p != q) return false;
        if (!p) return true;
    }
    return true;
}
#define SAME_TEXT(a, b) SameText((a), (b), sizeof(a) / sizeof(WCHAR))

// Two records name the same watermark as it prints; the three placement flags do not count.
bool SameWatermark(const WatermarkInfo& a, const WatermarkInfo& b)
{
    return std::strncmp(a.szKey, b.szKey, sizeof a.szKey) == 0 && SAME_TEXT(a.szWmkTitle, b.szWmkTitle) &&
           SAME_TEXT(a.szWmkStr, b.szWmkStr) && SAME_TEXT(a.szFontName, b.szFontName) && a.nStyle == b.nStyle &&
           a.wSize == b.wSize && a.crColor == b.crColor && a.nAngle == b.nAngle && a.ptWmkPos.x == b.ptWmkPos.x &&
           a.ptWmkPos.y == b.ptWmkPos.y && a.ptStrPOS.x == b.ptStrPOS.x && a.ptStrPOS.y == b.ptStrPOS.y &&
           a.wFrame == b.wFrame;
}

WatermarkInfo FaceChecked(const WatermarkInfo& record)
{
    WatermarkInfo copy = record;
    Ui_CheckWatermarkFont(&copy);
    return copy;
}

int CALLBACK AddTrueTypeFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM data)
{
    if (!font || !(fontType & TRUETYPE_FONTTYPE) || (fontType & DEVICE_FONTTYPE)) return 1;
    const auto* full = reinterpret_cast<const ENUMLOGFONTW*>(font);
    const WCHAR first = font->lfFaceName[0];
    if (first == u'@' || first == u'&' || first == u'$') return 1;
    Wm_AddFontName(reinterpret_cast<FontNameList*>(data), full->elfFullName, font);
    return 1;
}

}  // namespace

// ---- The sheet's watermark lists ----

SheetWatermarks Ui_GetSheetWatermarks(const PageContext* context)
{
    SheetWatermarks lists;
    lists.orderCount = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaWatermarkOrderCount);
    lists.order = Pointer<WatermarkOrderEntry>(context, sc::kWorkAreaWatermarkOrder);
    lists.sharedCount = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaSharedWatermarkCount);
    lists.shared = Pointer<WatermarkInfo>(context, sc::kWorkAreaSharedWatermarks);
    lists.userCount = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaUserWatermarkCount);
    lists.user = Pointer<WatermarkInfo>(context, sc::kWorkAreaUserWatermarks);
    if (!lists.order) lists.orderCount = 0;
    if (!lists.shared) lists.sharedCount = 0;
    if (!lists.user) lists.userCount = 0;
    return lists;
}

void Ui_SetSheetWatermarks(const PageContext* context, const SheetWatermarks& lists)
{
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaWatermarkOrderCount, lists.orderCount);
    Ui_SetWorkAreaField(context, sc::kWorkAreaWatermarkOrder, lists.order);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaSharedWatermarkCount, lists.sharedCount);
    Ui_SetWorkAreaField(context, sc::kWorkAreaSharedWatermarks, lists.shared);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaUserWatermarkCount, lists.userCount);
    Ui_SetWorkAreaField(context, sc::kWorkAreaUserWatermarks, lists.user);
}

void Ui_LoadSheetWatermarks(const PageContext* context)
{
    if (!Mdl_GetPageWorkArea(context) || Ui_GetSheetWatermarks(context).order) return;
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR printerName[MAX_PATH] = {}, driverName[MAX_PATH] = {};
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    Mdl_GetPrinterDriverName(printer, driverName, nullptr);

    SheetWatermarks lists;
    WatermarkInfo* stored = nullptr;
    DWORD type = 0, needed = 0, storedCount = 0;
    WCHAR countName[] = u"WMInfoCnt";
    const bool everStored = GetPrinterDataW(printer, countName, &type, reinterpret_cast<BYTE*>(&storedCount),
                                            sizeof storedCount, &needed) == ERROR_SUCCESS;
    if (everStored) {
        const LONG count = std::min(Wm_LoadSharedList(printer, &stored), kSheetSharedWatermarks);
        lists.shared = new WatermarkInfo[kSheetSharedWatermarks]{};
        for (LONG i = 0; i < count; ++i) lists.shared[i] = FaceChecked(stored[i]);
        lists.sharedCount = count;
        if (stored) LocalFree(stored);
    } else {
        const WatermarkInfo* builtIn = Ui_DefaultWatermarks();
        lists.shared = new WatermarkInfo[kSheetSharedWatermarks]{};
        for (int i = 0; i < kDefaultWatermarkCount && lists.sharedCount < kSheetSharedWatermarks; ++i)
            if (builtIn[i].szKey[0]) lists.shared[lists.sharedCount++] = FaceChecked(builtIn[i]);
    }
    stored = nullptr;
    const LONG userCount = std::min(Wm_LoadUserList(printerName, driverName, &stored), kSheetUserWatermarks);
    lists.user = new WatermarkInfo[kSheetUserWatermarks]{};
    for (LONG i = 0; i < userCount; ++i) lists.user[i] = FaceChecked(stored[i]);
    lists.userCount = userCount;
    if (stored) LocalFree(stored);

    WatermarkOrderEntry* order = nullptr;
    const LONG orderCount = std::min(Wm_LoadDisplayOrder(printerName, driverName, lists.sharedCount, lists.shared,
                                                         lists.userCount, lists.user, &order),
                                     kSheetWatermarkOrder);
    lists.order = new WatermarkOrderEntry[kSheetWatermarkOrder]{};
    for (LONG i = 0; i < orderCount; ++i) lists.order[i] = order[i];
    lists.orderCount = orderCount;
    if (order) LocalFree(order);
    Ui_SetSheetWatermarks(context, lists);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaWatermarkListsOwned, 1);
}

BOOL Ui_SaveSheetWatermarks(const PageContext* context)
{
    if (!Mdl_GetPageWorkArea(context)) return FALSE;
    const SheetWatermarks lists = Ui_GetSheetWatermarks(context);
    if (!lists.shared && !lists.user && !lists.order) return TRUE;
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR printerName[MAX_PATH] = {}, driverName[MAX_PATH] = {};
    if (!Mdl_GetPrinterName(printer, printerName, MAX_PATH)) return FALSE;
    Mdl_GetPrinterDriverName(printer, driverName, nullptr);
    BOOL ok = TRUE;
    const bool connectionPreferences = Mdl_IsDocumentPropertiesMode(context) && Mdl_IsPrinterConnection(printer);
    if (!connectionPreferences && Ui_CanAdministerPrinter(printerName))
        ok &= Wm_SaveSharedList(printerName, lists.shared, lists.sharedCount);
    ok &= Wm_SaveUserList(printerName, driverName, lists.user, lists.userCount);
    ok &= Wm_SaveDisplayOrder(printerName, driverName, lists.order, lists.orderCount);
    return ok;
}

void Ui_FreeSheetWatermarks(const PageContext* context)
{
    if (!Ui_WorkAreaField<LONG>(context, sc::kWorkAreaWatermarkListsOwned)) return;
    const SheetWatermarks lists = Ui_GetSheetWatermarks(context);
    delete[] lists.order;
    delete[] lists.shared;
    delete[] lists.user;
    Ui_SetSheetWatermarks(context, SheetWatermarks{});
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaWatermarkListsOwned, 0);
}

SheetWatermarks Ui_OwnSheetWatermarks(const PageContext* context)
{
    if (!Mdl_GetPageWorkArea(context)) return SheetWatermarks{};
    const SheetWatermarks held = Ui_GetSheetWatermarks(context);
    const bool owned = Ui_WorkAreaField<LONG>(context, sc::kWorkAreaWatermarkListsOwned) != 0;
    if (owned && held.shared && held.user && held.order) return held;
    // Every list this library makes for a sheet has the full capacity, so that the watermark
    // dialog and an Easy Set can fill it in place.
    SheetWatermarks lists;
    lists.shared = new WatermarkInfo[kSheetSharedWatermarks]{};
    lists.sharedCount = std::clamp<LONG>(held.sharedCount, 0, kSheetSharedWatermarks);
    std::copy_n(held.shared, lists.sharedCount, lists.shared);
    lists.user = new WatermarkInfo[kSheetUserWatermarks]{};
    lists.userCount = std::clamp<LONG>(held.userCount, 0, kSheetUserWatermarks);
    std::copy_n(held.user, lists.userCount, lists.user);
    lists.order = new WatermarkOrderEntry[kSheetWatermarkOrder]{};
    lists.orderCount = std::clamp<LONG>(held.orderCount, 0, kSheetWatermarkOrder);
    std::copy_n(held.order, lists.orderCount, lists.order);
    if (owned) {
        delete[] held.shared;
        delete[] held.user;
        delete[] held.order;
    }
    Ui_SetSheetWatermarks(context, lists);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaWatermarkListsOwned, 1);
    return lists;
}

const WatermarkInfo* Ui_FindOrderedWatermark(const PageContext* context, const WatermarkOrderEntry* entry)
{
    if (!entry) return nullptr;
    const SheetWatermarks lists = Ui_GetSheetWatermarks(context);
    LONG count = 0;
    const WatermarkInfo* list = ListOf(lists, *entry, &count);
    for (LONG i = 0; list && i < count; ++i)
        if (Ui_WatermarkOrderMatches(entry, &list[i])) return &list[i];
    return nullptr;
}

void Ui_SyncCurrentWatermark(const PageContext* context, OEMDEV* record)
{
    if (!record) return;
    const SheetWatermarks lists = Ui_GetSheetWatermarks(context);
    if (record->bWmk && lists.orderCount > 0) {
        const WatermarkInfo current = FaceChecked(record->WmkInfo);
        for (LONG i = 0; i < lists.orderCount; ++i) {
            LONG count = 0;
            const WatermarkInfo* list = ListOf(lists, lists.order[i], &count);
            for (LONG r = 0; list && r < count; ++r) {
                if (!Ui_WatermarkOrderMatches(&lists.order[i], &list[r])) continue;
                const WatermarkInfo candidate = FaceChecked(list[r]);
                if (!SameWatermark(candidate, current)) continue;
                record->wWmkListPos = static_cast<WORD>(i);
                record->WmkInfo = candidate;
                return;
            }
        }
    }
    const LONG index = record->wWmkListPos < lists.orderCount ? record->wWmkListPos : 0;
    if (index >= lists.orderCount) return;
    const WatermarkInfo* found = Ui_FindOrderedWatermark(context, &lists.order[index]);
    if (!found) return;
    record->WmkInfo = FaceChecked(*found);
    record->wWmkListPos = static_cast<WORD>(index);
}

// ---- The watermark preview ----

WatermarkPreview* Ui_GetWatermarkPreview(const PageContext* context)
{
    return Pointer<WatermarkPreview>(context, sc::kWorkAreaWatermarkPreview);
}

void Wm_SetPreviewPage(WatermarkPreview* preview, LONG width, LONG length)
{
    if (!preview) return;
    preview->pageWidth = width;
    preview->pageLength = length;
    preview->pageWidthHundredths = (width * 100 + 127) / 254;
    preview->pageLengthHundredths = (length * 100 + 127) / 254;
    preview->pageWidthPoints = preview->pageWidthHundredths * 72 / 100;
    preview->pageLengthPoints = preview->pageLengthHundredths * 72 / 100;
    std::memset(preview->reserved, 0, sizeof preview->reserved);
}

// ---- The faces offered for the watermark font ----

FontNameList::~FontNameList() { Clear(); }

void FontNameList::Clear()
{
    while (head_) {
        Node* next = head_->next;
        delete head_;
        head_ = next;
    }
}

int FontNameList::Count() const
{
    int count = 0;
    for (const Node* node = head_; node; node = node->next) ++count;
    return count;
}

void FontNameList::Add(LPCWSTR fullName, const LOGFONTW& font)
{
    if (!fullName) return;
    WCHAR name[65] = {};
    for (int i = 0; i < 64 && fullName[i]; ++i) name[i] = fullName[i];
    Node** tail = &head_;
    for (; *tail; tail = &(*tail)->next)
        if (SAME_TEXT((*tail)->name, name)) return;
    *tail = new Node{};
    std::memcpy((*tail)->name, name, sizeof name);
    (*tail)->font = font;
}

void Wm_AddFontName(FontNameList* list, LPCWSTR fullName, const LOGFONTW* font)
{
    if (list && font) list->Add(fullName, *font);
}

void Wm_DestroyFontNameList(FontNameList* list)
{
    if (list) list->Clear();
}

FontNameList* Ui_GetFontNameList(const PageContext* context)
{
    return Pointer<FontNameList>(context, sc::kWorkAreaFontNameList);
}

FontNameList* Ui_EnsureFontNameList(const PageContext* context, HDC dc)
{
    if (!Mdl_GetPageWorkArea(context)) return nullptr;
    if (FontNameList* fonts = Ui_GetFontNameList(context)) return fonts;
    auto* fonts = new FontNameList;
    if (dc) EnumFontFamiliesW(dc, nullptr, AddTrueTypeFace, reinterpret_cast<LPARAM>(fonts));
    Ui_SetWorkAreaField(context, sc::kWorkAreaFontNameList, fonts);
    return fonts;
}

void Ui_ReleaseFontNameList(const PageContext* context)
{
    // A Stamp page still open uses the list; the last of those pages frees it.
    if (Ui_StampPageCount(context) > 0) return;
    delete Ui_GetFontNameList(context);
    Ui_SetWorkAreaField<FontNameList*>(context, sc::kWorkAreaFontNameList, nullptr);
}

// ---- What a Stamp page window holds of the sheet ----

void Ui_AttachStampPage(const PageContext* context, HDC dc)
{
    if (!Mdl_GetPageWorkArea(context)) return;
    Ui_EnsureFontNameList(context, dc);
    for (int i = 0; i < 16; ++i)
        Ui_SetWorkAreaField<COLORREF>(context, sc::kWorkAreaCustomColors + i * sizeof(COLORREF), 0xFFFFFF);
    const LONG count = Ui_StampPageCount(context);
    if (!Ui_GetWatermarkPreview(context))
        Ui_SetWorkAreaField(context, sc::kWorkAreaWatermarkPreview, new WatermarkPreview{});
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaStampPageCount, count + 1);
}

void Ui_DetachStampPage(const PageContext* context)
{
    const LONG count = Ui_StampPageCount(context);
    if (count <= 0) return;
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaStampPageCount, count - 1);
    if (count > 1) return;
    delete Ui_GetFontNameList(context);
    Ui_SetWorkAreaField<FontNameList*>(context, sc::kWorkAreaFontNameList, nullptr);
    delete Ui_GetWatermarkPreview(context);
    Ui_SetWorkAreaField<WatermarkPreview*>(context, sc::kWorkAreaWatermarkPreview, nullptr);
}

LONG Ui_StampPageCount(const PageContext* context)
{
    return Ui_WorkAreaField<LONG>(context, sc::kWorkAreaStampPageCount);
}
