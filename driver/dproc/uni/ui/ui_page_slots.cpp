// Page registration and the settings-changed notice. The registered-control lists live in the
// sheet's work area, so that two sheets open in one process never free or overwrite each other's.
#include "ui/ui_page_slots.h"

#include <initializer_list>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "model/model_record.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/prsht.h"

namespace sc = sheet_context;

namespace {

constexpr LONG kEnd = -1, kPageEnd = -2;

// Groups of each page; a group is a run of ids whose first id names it.
constexpr LONG kCatalogue[] = {
    200,  1063,     1211, 1020, 1023, kEnd, 1001, 1000, kEnd, 1036,     1141, 1040,     kEnd, 1178,     1115, 1227,
    1228, 1033,     1206, 1067, kEnd, 1008, 1006, 1110, kEnd, 1005,     1003, 1108,     kEnd, 1898,     kEnd, 1136,
    1138, 1140,     1285, kEnd, 2170, 2504, kEnd, 1064, 1011, 1012,     1126, 2260,     kEnd, 1014,     1111, 1203,
    kEnd, 1018,     2242, 1145, 3051, kEnd, 1193, 1195, kEnd, 1287,     kEnd, kPageEnd, 101,  1779,     1112, 1025,
    1124, 1125,     kEnd, 1296, 2210, 1031, kEnd, 1289, kEnd, 1290,     2279, kEnd,     1294, 2211,     1035, 1147,
    kEnd, 1204,     kEnd, 1065, 1286, 1113, kEnd, 1230, 2209, kEnd,     1128, kEnd,     1049, 1046,     2223, kEnd,
    1288, 1052,     2224, kEnd, 1291, 2212, 1212, kEnd, 2306, 2307,     kEnd, kPageEnd, 110,  1026,     2197, 1047,
    kEnd, 1780,     2200, kEnd, 1029, 2198, 1050, kEnd, 1037, 2199,     1053, kEnd,     1781, 2201,     kEnd, 1044,
    2202, kEnd,     1182, 2203, 1021, 1184, 1185, 1186, kEnd, 1177,     2204, 1179,     kEnd, 1142,     2205, 1144,
    kEnd, 2117,     2206, 2118, kEnd, 1183, 2207, kEnd, 1055, 2208,     kEnd, 2304,     2303, 2305,     kEnd, kPageEnd,
    104,  1208,     2216, 1280, 2215, 1255, kEnd, 3103, 3105, 3104,     1326, 3106,     3107, kEnd,     1276, 2533,
    kEnd, 1205,     1219, 1326, 1279, kEnd, 1164, 1166, 2191, kEnd,     2113, 2192,     2114, 2193,     2115, kEnd,
    1202, 2116,     1162, 2194, kEnd, 2338, 2339, 2340, kEnd, kPageEnd, 105,  1292,     1060, 1061,     kEnd, 1832,
    2280, 1833,     kEnd, 1834, 1835, 2220, kEnd, 2355, 2356, 2354,     kEnd, 1295,     kEnd, 1019,     1117, 1028,
    1007, 1119,     kEnd, 1165, 1297, 1013, kEnd, 3156, 3159, kEnd,     3157, 3160,     3158, kEnd,     1304, 1307,
    kEnd, 1299,     2544, 1300, kEnd, 1298, 2213, kEnd, 1009, 1167,     kEnd, 1301,     kEnd, kPageEnd, 187,  2263,
    2264, kEnd,     2261, 2262, kEnd, 1218, 1880, 2501, kEnd, 2527,     2528, kEnd,     2592, 2591,     kEnd, 1865,
    kEnd, kPageEnd, 0,
};

constexpr MyTabPageSlot kSlots[kMyTabSlots + 1] = {
    {200, "Prc_DocPaper1Proc", "Property_1"},
    {101, "Prc_DocPaper2Proc", "Property_2"},
    {110, "Prc_DocFinishingProc_T2", "Property_12"},
    {105, "Prc_DocQualityProc", "Property_6"},
    {104, "Prc_DocWOProc", "Property_4"},
    {187, "Prc_DocOtherProc", "Property_Other"},
    {0, nullptr, nullptr},
};

constexpr int kMyTabPageResource = 800;

MyTabCtrlRect* SlotList(const PageContext* context, int index)
{
    return Ui_WorkAreaField<MyTabCtrlRect*>(context, sc::kWorkAreaMyTabSlotLists + index * sizeof(MyTabCtrlRect*));
}

void SetSlotList(const PageContext* context, int index, MyTabCtrlRect* list)
{
    Ui_SetWorkAreaField(context, sc::kWorkAreaMyTabSlotLists + index * sizeof(MyTabCtrlRect*), list);
}

// The catalogue entry of a page key: its first group's first id; null when the key has none.
const LONG* CatalogueEntry(LONG key)
{
    for (const LONG* at = kCatalogue; *at != 0;) {
        if (*at == key) return at + 1;
        while (*at != kPageEnd) ++at;
        ++at;
    }
    return nullptr;
}

// Whether the page's registration applies: the sheet has My Tab, the page runs on its own, and a
// slot has its key.
int RegistrationSlot(HWND page, const PageContext* context, LONG key)
{
    if (!Ui_HasMyTabPage(page) || Ui_IsInMyTab(context)) return -1;
    return Ui_FindMyTabSlot(key);
}

bool On(LONG value) { return value != 0; }

PageHooks g_hooks;

}  // namespace

void Ui_RegisterPageHooks(const PageHooks& hooks) { g_hooks = hooks; }

const MyTabPageSlot* Ui_MyTabPageSlots() { return kSlots; }
const LONG* Ui_MyTabCatalogue() { return kCatalogue; }

int Ui_FindMyTabSlot(LONG key)
{
    for (int i = 0; kSlots[i].key != 0; ++i)
        if (kSlots[i].key == key) return i;
    return -1;
}

const MyTabCtrlRect* Ui_MyTabSlotControls(const PageContext* context, int index)
{
    if (index < 0 || index >= kMyTabSlots) return nullptr;
    return SlotList(context, index);
}

void Ui_NotifyPageChanged(HWND page, const PageContext* context)
{
    const MyTabRecord* record = Ui_GetMyTabRecord(page, context);
    if (record && record->tag == kMyTabTag)
        SendMessageW(GetAncestor(page, GA_ROOT), PSM_CHANGED, 0, reinterpret_cast<LPARAM>(context));
    else SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void Ui_SetPageMsgResult(HWND page, const PageContext* context)
{
    SetWindowLongPtrW(Ui_IsInMyTab(context) ? GetParent(page) : page, DWLP_MSGRESULT, 1);
}

void Ui_MyTabRegisterPage(HWND page, const PageContext* context, LONG key)
{
    const int slot = RegistrationSlot(page, context, key);
    const LONG* entry = CatalogueEntry(key);
    if (slot < 0 || !entry) return;
    size_t count = 0;
    for (const LONG* id = entry; *id != kPageEnd; ++id)
        if (*id != kEnd && Ui_IsControlSupported(context, *id)) ++count;
    if (MyTabCtrlRect* earlier = SlotList(context, slot)) GlobalFree(earlier);
    auto* list =
        static_cast<MyTabCtrlRect*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (count + 1) * sizeof(MyTabCtrlRect)));
    SetSlotList(context, slot, list);
    if (!list) return;
    size_t at = 0;
    for (const LONG* id = entry; *id != kPageEnd; ++id) {
        if (*id == kEnd || !Ui_IsControlSupported(context, *id)) continue;
        list[at].id = *id;
        if (HWND control = GetDlgItem(page, *id)) {
            GetWindowRect(control, &list[at].box);
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&list[at].box), 2);
        }
        ++at;
    }
}

void Ui_MyTabUnregisterPage(HWND page, const PageContext* context, LONG key)
{
    // A page on its own frees its list whichever page is current when it goes: a sheet closed on My
    // Tab marks every page as inside My Tab by then. Only My Tab's panel, which registers nothing,
    // is left out.
    const MyTabRecord* record = Ui_GetMyTabRecord(page, context);
    if (!Ui_HasMyTabPage(page) || (record && record->panel == page)) return;
    const int slot = Ui_FindMyTabSlot(key);
    if (slot < 0) return;
    if (MyTabCtrlRect* list = SlotList(context, slot)) GlobalFree(list);
    SetSlotList(context, slot, nullptr);
}

BOOL Ui_MyTabPageContextMenu(HWND page, LONG key, HWND clicked, LPARAM point)
{
    if (!Ui_HasMyTabPage(page)) return FALSE;
    const auto* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
    if (!Ui_GetMyTabRecord(page, context)) {
        // Showing My Tab once creates its page and its record; then back to this page.
        HWND sheet = GetParent(page);
        if (SendMessageW(sheet, PSM_SETCURSELID, 0, kMyTabPageResource)) {
            const LRESULT index = SendMessageW(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0);
            SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        }
    }
    const int slot = Ui_FindMyTabSlot(key);
    if (slot < 0) return FALSE;
    POINT at{static_cast<SHORT>(LOWORD(point)), static_cast<SHORT>(HIWORD(point))};
    ScreenToClient(page, &at);
    HWND target = clicked;
    if (const MyTabCtrlRect* list = SlotList(context, slot)) {
        for (; list->id != 0; ++list)
            if (at.x >= list->box.left && at.x < list->box.right && at.y >= list->box.top && at.y < list->box.bottom) {
                if (HWND control = GetDlgItem(page, list->id)) target = control;
                break;
            }
    }
    return g_hooks.showMyTabMenu && g_hooks.showMyTabMenu(page, target, point) != 0;
}

BOOL Ui_IsControlSupported(const PageContext* context, int id)
{
    const ModelRecord* m = Ui_Model();
    if (!m) return TRUE;
    const auto in = [id](std::initializer_list<int> ids) {
        for (int candidate : ids)
            if (candidate == id) return true;
        return false;
    };
    const bool overlayBoth = On(m->Overlay) && m->Overlay_DlgType == 2;
    if (in({1003, 1005})) return !On(m->MediaTypeDetail);
    if (in({1898})) return On(m->MediaTypeDetail);
    if (in({1009, 1167})) return On(m->Dnst_TonerSave);
    if (in({1013, 1165, 1297})) return Mdl_CountItems(m->ResolutionTable) > 1;
    if (in({1014, 1111, 1203})) return On(m->Collate);
    if (in({1136, 1138, 1140, 1285})) return On(m->JobRetention);
    if (in({1018, 1145, 2242})) return On(m->JobOffset);
    if (in({1021, 1182, 1184, 1185, 1186, 2203})) return On(m->DivideOutput);
    if (in({1026, 1047, 2197})) return On(m->Staple);
    if (in({1029, 1050, 2198})) return On(m->HolePunch);
    if (in({1031, 1296, 2210})) return On(m->Engine2in1);
    if (in({1035, 1147, 1294, 2211})) return On(m->Chapter);
    if (in({1037, 1053, 2199})) return On(m->Folding);
    if (in({1044, 2202})) return On(m->Trim);
    if (in({1052, 1288, 2224})) return On(m->BindingShift);
    if (in({1055, 2208})) return On(m->Tandem);
    if (in({1108})) {
        if (!On(m->PaperSourceTraySetting)) return On(m->MediaTypeDetail);
        const OEMDEV* record = Mdl_GetOEMDev(context);
        return record && record->nDefaultSource != 7;
    }
    if (in({1128})) return On(m->BookletPrint);
    if (in({1142, 1144, 2205})) return On(m->OutputOrder);
    if (in({1154, 1155, 1214, 1321, 1322})) return On(m->OHP_Interleave);
    if (in({1319, 1320})) return On(m->OHP_Interleave) && On(m->OHP_Interleave_op);
    if (in({1157, 1216, 1325, 1328, 2277, 2278})) return On(m->PICover);
    if (in({1159, 1215, 1222, 2214})) return On(m->PerPageSetting);
    if (in({1162, 1202, 2116, 2194})) return On(m->HeaderFooterNumberIsHeaderFooter);
    if (in({2338, 2339, 2340})) return On(m->HeaderFooterNumberIsNumber);
    if (in({1164, 1166, 2191})) return On(m->CopyProtect);
    if (in({1177, 1179, 2204})) return On(m->OutputTray);
    if (in({1183, 2207})) return On(m->PileMode);
    if (in({1193, 1195})) return On(m->PaperOption1);
    if (in({1194, 1196})) return On(m->PaperOption2);
    if (in({1204})) return On(m->PrintPosition);
    if (in({1205, 1219, 1279})) return On(m->Overlay) && m->Overlay_DlgType != 2;
    if (in({1276})) return On(m->Overlay) && m->Overlay_DlgType == 1;
    if (in({3103, 3104, 3105, 3106, 3107})) return overlayBoth;
    if (in({2533})) return !overlayBoth;
    if (in({1326})) return On(m->Overlay);
    if (in({1210})) return On(m->PrinterOverlay_DLMgr);
    if (in({1212, 1291, 2212})) return On(m->ImageShift);
    if (in({1230, 2209})) return On(m->AdhesiveBind);
    if (in({1218, 1233, 1880, 2501})) return On(m->EmailNotify);
    if (in({1229})) return On(m->AccountTrackSetting);
    if (in({1220})) return On(m->AccountTrackSetting) && On(m->MultiDepartmentMng);
    if (in({1868, 1869, 1875})) return On(m->AccountTrackSetting) && !On(m->MultiDepartmentMng);
    if (in({1866, 1867})) return On(m->UserAuthentication);
    if (in({2170, 2504})) return On(m->UserAuthentication) || On(m->AccountTrackSetting);
    if (in({1287})) return On(m->PaperSourceTraySetting);
    if (in({1290, 2279})) return TRUE;
    if (in({1295})) return On(m->Dlg_ColorAdjust);
    if (in({1299, 1300, 2544})) return On(m->ImageCompression);
    if (in({1304, 1307})) return On(m->PatternQuality);
    if (in({1780, 2200})) return On(m->CenterStaple);
    if (in({1781, 2201})) return On(m->CenterErase);
    if (in({2113, 2114, 2115, 2192, 2193})) return On(m->DateTimePage);
    if (in({2117, 2118, 2206})) return On(m->PaperArrangement);
    if (in({2263, 2264})) return On(m->ExcelJobCtrl);
    if (id >= 2289 && id <= 2296) return On(m->PICover_InsertPage);
    if (in({2303, 2304, 2305})) return On(m->PerfectBinding);
    if (in({2306, 2307})) return On(m->TABImageShift);
    if (in({2343, 2344})) return On(m->Smoothing);
    if (in({2345})) return On(m->Smoothing) && On(m->Smoothing_op);
    if (in({2349, 2350})) return On(m->Dnst_DraftPrint);
    if (in({2351, 2352})) return On(m->Thinning);
    if (in({2353})) return On(m->Thinning) && On(m->Thinning_op);
    if (in({2354, 2355, 2356})) return On(m->PrintWithBlack);
    if (in({2527, 2528})) return On(m->RectOutMode);
    if (in({2591, 2592})) return FALSE;
    if (in({3010, 3014, 3020, 3023, 3100, 3101, 3102})) return On(m->EntryPaperName);
    if (in({3051})) return On(m->OffsetSetting);
    return TRUE;
}

BOOL Ui_RefreshPageOnActivate(HWND page, PageContext* context, int pageKey, BOOL showHint, BOOL recheck, UINT adjust)
{
    const MyTabRecord* record = Ui_GetMyTabRecord(page, context);
    if (record && (record->flags & kMyTabRefreshing)) return TRUE;
    if (g_hooks.clearFinishPictures) g_hooks.clearFinishPictures();
    Cst_CreateStopIconTooltips(page);
    HWND tooltip = Cst_CreateTooltipWindow(page);
    DoConstraints(0, page, tooltip, 0, -1);
    if (showHint) Cst_DispHint(page, context, pageKey, TRUE);
    OEMDEV* oem = Mdl_GetOEMDev(context);
    // The rules that change nothing on the sheet (bits 0x01 and 0x02) are not run here.
    struct Fix {
        UINT bit;
        BOOL (*run)(PageContext*, OEMDEV*);
        bool finishing;  // the Easy Set is marked only when the one shown asks for it
    };
    static constexpr Fix kFixes[] = {
        {kAdjustSheetBinding, [](PageContext* c, OEMDEV*) { return Ui_AdjustSheetBinding(c); }, false},
        {kAdjustPageLayout, [](PageContext*, OEMDEV* o) { return o ? Ui_AdjustPageLayout(o) : FALSE; }, false},
        {kAdjustBookletOrder, [](PageContext*, OEMDEV* o) { return o ? Ui_AdjustBookletOrder(o) : FALSE; }, false},
        {kAdjustLayoutMode, [](PageContext*, OEMDEV* o) { return o ? Ui_AdjustLayoutMode(o) : FALSE; }, false},
        {kAdjustStapleMode, [](PageContext* c, OEMDEV*) { return Ui_AdjustStapleMode(c); }, true},
        {kAdjustPunchNum, [](PageContext*, OEMDEV* o) { return o ? Ui_AdjustPunchNum(o) : FALSE; }, true},
    };
    for (const Fix& fix : kFixes) {
        if (!(adjust & fix.bit) || !fix.run(context, oem)) continue;
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        const bool mark =
            !fix.finishing || (g_hooks.shownSetRestoresFinishing && g_hooks.shownSetRestoresFinishing(context));
        if (mark && g_hooks.markSettingsUntitled) g_hooks.markSettingsUntitled(page, oem);
    }
    if (recheck) DoConstraints(0, page, tooltip, 0, -1);
    if (g_hooks.setFinishPictures) g_hooks.setFinishPictures(page, context);
    if (recheck) Cst_DispHint(page, context, pageKey, TRUE);
    return TRUE;
}
