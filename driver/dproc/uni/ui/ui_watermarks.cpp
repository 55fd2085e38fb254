// The sheet's watermark lists, the current-watermark bookkeeping, the watermark preview's state
// and the watermark font list, kept in the sheet's work area.
#include "ui/ui_watermarks.h"

#include <cstring>

#include "proc/proc_texts.h"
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
    const WatermarkInfo* builtIn = Ui_DefaultWatermarks();
    int count = 0;
    for (int i = 0; i < kDefaultWatermarkCount; ++i)
        if (builtIn[i].szKey[0]) ++count;
    if (count == 0) return;
    SheetWatermarks lists;
    lists.shared = new WatermarkInfo[count];
    lists.order = new WatermarkOrderEntry[count];
    for (int i = 0; i < kDefaultWatermarkCount; ++i) {
        if (!builtIn[i].szKey[0]) continue;
        lists.shared[lists.sharedCount] = FaceChecked(builtIn[i]);
        Ui_MakeWatermarkOrderEntry(&lists.order[lists.sharedCount], &lists.shared[lists.sharedCount], 1);
        ++lists.sharedCount;
    }
    lists.orderCount = lists.sharedCount;
    Ui_SetSheetWatermarks(context, lists);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaWatermarkListsOwned, 1);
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

void Wm_SetPreviewFromRecord(WatermarkPreview* preview, const WatermarkInfo* record)
{
    if (preview && record) preview->record = *record;
}

// ---- The faces offered for the watermark font ----

FontNameList::~FontNameList()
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

FontNameList* Ui_GetFontNameList(const PageContext* context)
{
    return Pointer<FontNameList>(context, sc::kWorkAreaFontNameList);
}

// ---- What a Stamp page window holds of the sheet ----

void Ui_AttachStampPage(const PageContext* context, HDC dc)
{
    if (!Mdl_GetPageWorkArea(context)) return;
    if (!Ui_GetFontNameList(context)) {
        auto* fonts = new FontNameList;
        if (dc) EnumFontFamiliesW(dc, nullptr, AddTrueTypeFace, reinterpret_cast<LPARAM>(fonts));
        Ui_SetWorkAreaField(context, sc::kWorkAreaFontNameList, fonts);
    }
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
