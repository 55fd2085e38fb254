// Library entry of QELMAR_U, the user-interface procedures. The process-wide state is built in a
// fixed order (each step uses what the ones before built); a piece that cannot be had is simply
// absent and the attach still succeeds. Process attach reads the description data once, whole,
// and builds the state up to the model record; the rest (the defaults, texts, rules and tables the
// dialogs and settings use) is built, in the same order, at the first call of one of the library's
// exports that uses it, and the message tables at their first use: a print job loads the library
// and asks it for nothing but the locale's default paper. All of it comes from the one reading of
// the data, kept until process detach releases it.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "cipher/ui_encryption_data.h"
#include "cst/cst_engine.h"
#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "model.h"
#include "auth/dvcx_messages.h"
#include "cst/cst_load.h"
#include "cst/cst_stop_texts.h"
#include "easyset/easyset_sprinst_texts.h"
#include "entry/page_hooks.h"
#include "proc/proc_perpage_work.h"
#include "ui/ui_edit_rules.h"
#include "ui/ui_tab_tips.h"
#include "proc/proc_state.h"
#include "proc/proc_text_lists.h"
#include "proc/proc_texts.h"
#include "sibling.h"
#include "win/wstr.h"
#include "xpd.h"

namespace {

HMODULE g_self = nullptr;
// The description data as attach read it, whole in memory; nullptr without it. Whatever happens to
// the file afterwards, every later reading of the library takes this one.
XpdFile* g_data = nullptr;
HMODULE g_resources = nullptr;
HMODULE g_dialogs = nullptr;
HGLOBAL g_messageTables[kMessageTableCount] = {};
// Each message table is read from the description data at its own first use rather than at
// attach: the six are 3.5 MB of slots, most processes that load the library (a print job among
// them) never show a message, and a sheet shows few. Each loaded at most once an attach, under the
// lock. A text asked for is read alone, through an index of where the table's texts lie, built
// at its first use: a sheet asks for a few texts of a table, and filling its slots would bring
// some dozens of pages into memory for them. The slots are made only when a caller asks for the
// table's block (which it may write into, and which is then read).
std::mutex g_messageLock;
bool g_messagesDue[kMessageTableCount] = {};
std::vector<DWORD> g_messageIndex[kMessageTableCount];
ConstraintFileHeader g_constraintHeader = {};
MediaListColumns* g_mediaListColumns = nullptr;
// `g_restDue`: the rest of the state is still to be built; set by attach, cleared once it is built
// and by detach. The lock is held while it is built; `g_building` tells a call back into an export
// during the build (on the building thread, which holds the recursive lock) that it must not start
// it again. `g_modelRead`: attach read the model record, so the rest of the description data is to
// be read.
std::atomic<bool> g_restDue{false};
std::recursive_mutex g_restLock;
bool g_building = false;
bool g_modelRead = false;

// The hint ids of the hint area, in table order; the row after the last has id 0. 194 is the
// overlay form manager's template with the driver's list only: its hints are placed and put away
// as those of 127, the manager's full template. 152 is the consumables dialog.
HintRow g_hintRows[] = {
    {200}, {201}, {202}, {203}, {204}, {205}, {206}, {207},  {208}, {100},  {101},  {110}, {2288},
    {104}, {196}, {161}, {156}, {157}, {199}, {132}, {2171}, {163}, {137},  {2297}, {139}, {153},
    {143}, {127}, {194}, {158}, {160}, {159}, {210}, {168},  {187}, {3154}, {3155}, {152}, {0},
};

constexpr TabPaperGeometry kBuiltInTabPaper = {9, 2100, 2970, 1860, 5, 34, 34, 10, 0};
TabPaperGeometry g_tabPaper = kBuiltInTabPaper;
WCHAR g_tabTextFace[32] = u"Arial";

const char* const kMessageEntries[kMessageTableCount] = {
    "MessageStr", "ChgMessageStr", "CstMessageStr", "ToolChipStr", "ViewTipsStr", "HintStr",
};

// The description data beside the library, opened; nullptr when it cannot be.
XpdFile* OpenDescriptionData(HMODULE self)
{
    WCHAR path[MAX_PATH];
    return Drv_SiblingPath(self, u"QELMAR_D.XPD", path, MAX_PATH) ? Xpd_Open(path, 0) : nullptr;
}

// The description data beside the library read whole into memory, to be kept; nullptr when it
// cannot be opened or read whole.
XpdFile* ReadDescriptionData(HMODULE self)
{
    XpdFile* file = OpenDescriptionData(self);
    if (file && !Xpd_KeepInMemory(file)) {
        Xpd_Close(file);
        return nullptr;
    }
    return file;
}

void FreeBlock(HGLOBAL& block)
{
    if (block) GlobalFree(block);
    block = nullptr;
}

// The face new per-page tab texts start with: the Japanese proportional gothic face for a data
// file in Japanese, else Arial.
void SetTabTextFace(const ModelRecord* model)
{
    static constexpr WCHAR kJapaneseFace[] = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
    wstr::Copy(g_tabTextFace, 32, model && model->LangId == 17 ? kJapaneseFace : u"Arial");
}

// The default tab-paper geometry from the model's tab paper of the locale default paper.
void SetTabPaperGeometry(const ModelRecord* model)
{
    const TabPaperSizeItem* item =
        model ? Mdl_FindItemById(model->TabPaperPaperSizeTable, Mdl_DefaultPaperId()) : nullptr;
    if (!item) return;
    const bool letter = item->id == 1;
    g_tabPaper = {item->id, item->layout[0],  item->layout[1],  item->layout[2],
                  5,        letter ? 15 : 34, letter ? 15 : 34, letter ? 5 : 10,
                  0};
}

// The model record from the open description data (g_modelRecord); false without one.
// The result-code texts of the settings import come along: the export that hands them out reads
// nothing else of the state.
bool ReadModelRecord(XpdFile* file)
{
    g_modelRecord = Xpd_ReadModelRecord(file);
    if (g_modelRecord) Es_LoadSprinstErrorTexts(file);
    return g_modelRecord != nullptr;
}

// The steps of the description data after the model record, from the same file, left open.
void LoadDescriptionRest(HMODULE self, XpdFile* file)
{
    Mdl_LoadUiVersions(file);
    Ui_LoadEditRules(file, g_modelRecord);
    const LPCSTR paperKey = Mdl_GetLocaleDefaultPaperKey(g_modelRecord);
    Mdl_BuildDefaultOEMDev(file, g_modelRecord, 1, paperKey, self);
    Mdl_ResetDefaultDevOption();
    Xpd_ReadDefaultDevOption(file, paperKey);
    Cst_SelectBindingEdgeFeature(g_modelRecord, &Mdl_DefaultOEMDev());
    Mdl_ApplyFinishPositions(g_modelRecord);
    Ui_LoadTexts(file);
    if (g_modelRecord->Dlg_ColorSetting == 3) Ui_LoadColorDestinationLists(file);
    Ui_LoadSheetTabTips(file);
    Auth_ReadUiEncryptionEntry(file);
    g_mediaListColumns = Mdl_CreateMediaListColumns(file, g_modelRecord);
    Dvcx_LoadMessageTable(file);
    Mdl_ApplyLocaleDefaultPaper(g_modelRecord, nullptr);
    SetTabTextFace(g_modelRecord);
    SetTabPaperGeometry(g_modelRecord);
}

void ProcessAttach(HINSTANCE instance)
{
    CstLibraryScope library;
    g_self = instance;
    Drv_SetModuleInstance(instance);
    Mdl_ResetVersionTexts();
    g_tabPaper = kBuiltInTabPaper;
    SetTabTextFace(nullptr);
    g_resources = Drv_LoadSibling(instance, u"QELMAR_R.DLL");
    g_dialogs = Drv_LoadSibling(instance, u"QELMAR_S.DLL");
    {
        std::lock_guard lock(g_messageLock);
        std::fill(std::begin(g_messagesDue), std::end(g_messagesDue), true);
    }
    for (HintRow* row = g_hintRows; row->hintId != 0; ++row) {
        row->messages = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHintMessageBytes);
        row->layout = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHintLayoutBytes);
    }
    Cst_ResetCachedRows();
    Ui_ResetTexts();
    // What detach frees is cleared here, so that a detach before the rest is built frees nothing
    // twice.
    std::memset(&g_constraintHeader, 0, sizeof g_constraintHeader);
    std::lock_guard lock(g_restLock);
    Xpd_Close(g_data);
    g_data = ReadDescriptionData(instance);
    g_modelRead = g_data && ReadModelRecord(g_data);
    g_restDue = true;
}

// The rest of attach, in its order, from the description data attach read when its model record
// was built.
void BuildRest(HINSTANCE instance)
{
    CstLibraryScope library;
    Mdl_LoadDescriptionData(instance);
    std::memset(&g_constraintHeader, 0, sizeof g_constraintHeader);
    Mdl_LoadConstraintFile(instance, &g_constraintHeader);
    Mdl_BindDeviceLibrary(instance);
    Ui_AllocPerPageWork(g_constraintHeader.ruleCount);
    Page_RegisterHooks();
    Cst_BuildFeatureControlTable();
    Cst_SelectBindingEdgeFeature(g_modelRecord, &Mdl_DefaultOEMDev());
    Cst_BindRules(&g_constraintHeader, g_modelRecord);
    Mdl_LoadDriverVersion(instance);
    Mdl_LoadCommandVersion(instance);
    Mdl_ApplyConstraintVersion(&g_constraintHeader);
}

void ProcessDetach()
{
    CstLibraryScope library;
    {
        std::lock_guard lock(g_restLock);
        g_restDue = false;
    }
    {
        std::lock_guard lock(g_messageLock);
        std::fill(std::begin(g_messagesDue), std::end(g_messagesDue), false);
        for (HGLOBAL& table : g_messageTables) FreeBlock(table);
        for (std::vector<DWORD>& index : g_messageIndex) index = {};
    }
    for (HintRow* row = g_hintRows; row->hintId != 0; ++row) {
        FreeBlock(row->messages);
        FreeBlock(row->layout);
        row->active = 0;
        row->messageCount = 0;
    }
    Cst_DestroyStopIconTips();
    Ui_FreePerPageWork();
    if (g_resources) FreeLibrary(g_resources);
    g_resources = nullptr;
    // QELMAR_S stays loaded until the process ends: dialogs created from its templates may
    // still be torn down after this library is gone.
    Mdl_FreeConstraintRules(&g_constraintHeader);
    Cst_FreeRuleBindings();
    Mdl_FreeDescriptionData();
    Cst_FreeFeatureControlTable();
    Es_FreeSprinstErrorTexts();
    Mdl_UnbindDeviceLibrary();
    // The library may be unloaded long before the process ends (QELMAR_X loads it for a moment
    // at its own attach): the built-in default record and lists go with it.
    Mdl_ResetDefaultOEMDev();
    Mdl_FreeFeatureLists();
    Txt_ResetColumns();
    Xpd_Close(g_data);
    g_data = nullptr;
}

}  // namespace

const char* Ui_MessageTableEntry(MessageTable table) { return kMessageEntries[static_cast<int>(table)]; }
HGLOBAL Ui_MessageTableHandle(MessageTable table)
{
    std::lock_guard lock(g_messageLock);
    const int t = static_cast<int>(table);
    if (g_messagesDue[t]) {
        g_messagesDue[t] = false;
        g_messageTables[t] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMessageTableBytes);
        // The texts come with the model: without a model record the table stays empty.
        if (g_modelRecord && g_data) Xpd_LoadMessageTable(g_data, kMessageEntries[t], g_messageTables[t]);
    }
    return g_messageTables[t];
}

namespace {

// The slot `number` of a table as its block holds it (`text` is cleared first): from the block
// where it was made, else read alone from the data; false outside an attach.
bool ReadMessageSlot(MessageTable table, int number, WCHAR (&text)[kMessageChars])
{
    std::lock_guard lock(g_messageLock);
    const int t = static_cast<int>(table);
    std::fill(std::begin(text), std::end(text), u'\0');
    if (const HGLOBAL block = g_messageTables[t]) {
        const auto* slots = static_cast<const WCHAR*>(GlobalLock(block));
        if (!slots) return false;
        std::memcpy(text, slots + static_cast<size_t>(number) * kMessageChars, sizeof text);
        GlobalUnlock(block);
        return true;
    }
    if (!g_messagesDue[t]) return false;
    std::vector<DWORD>& index = g_messageIndex[t];
    if (index.empty()) {
        index.assign(kMessageSlots, 0);
        // The texts come with the model: without a model record the table is empty.
        if (g_modelRecord && g_data) Xpd_IndexMessageTable(g_data, kMessageEntries[t], index.data());
    }
    if (index[number]) Xpd_ReadWString(g_data, index[number], text, kMessageChars);
    return true;
}

}  // namespace

size_t Ui_GetMessageText(MessageTable table, int number, WCHAR* out, size_t capacity)
{
    if (!out || capacity == 0) return 0;
    out[0] = 0;
    WCHAR text[kMessageChars];
    if (number < 0 || number >= kMessageSlots || !ReadMessageSlot(table, number, text)) return 0;
    size_t length = 0;
    while (length + 1 < capacity && length < kMessageChars - 1 && text[length] != 0) {
        out[length] = text[length];
        ++length;
    }
    out[length] = 0;
    return length;
}

HintRow* Ui_HintRows() { return g_hintRows; }
XpdFile* Ui_DescriptionData() { return g_data; }
HMODULE Ui_OwnModule() { return g_self; }
HMODULE Ui_ResourceLibrary() { return g_resources; }
HMODULE Ui_DialogLibrary() { return g_dialogs; }
ConstraintFileHeader* Ui_ConstraintHeader() { return &g_constraintHeader; }
MediaListColumns* Ui_MediaListColumns() { return g_mediaListColumns; }
const TabPaperGeometry& Ui_DefaultTabPaperGeometry() { return g_tabPaper; }
const WCHAR* Ui_DefaultTabTextFace() { return g_tabTextFace; }

void Mdl_LoadDescriptionData(HMODULE self)
{
    if (g_modelRead) LoadDescriptionRest(self, g_data);
}

void Ui_EnsureAttachComplete()
{
    if (!g_restDue.load(std::memory_order_acquire)) return;
    std::lock_guard lock(g_restLock);
    if (g_building || !g_restDue.load(std::memory_order_relaxed)) return;
    g_building = true;
    BuildRest(g_self);
    g_building = false;
    g_restDue.store(false, std::memory_order_release);
}

void Mdl_FreeDescriptionData()
{
    Mdl_FreeModel();
    Ui_FreeEditRules();
    Mdl_FreeMediaListColumns(g_mediaListColumns);
    g_mediaListColumns = nullptr;
    Dvcx_FreeMessageTable();
}

BOOL Mdl_LibraryEntry(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) ProcessAttach(instance);
    else if (reason == DLL_PROCESS_DETACH) ProcessDetach();
    return TRUE;
}

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    return Mdl_LibraryEntry(instance, reason, reserved);
}

// Exports kept for the interface; no library of the driver binds them.
DLLEXPORT int Popup_FaxSendToDlg() { return 2; }
namespace {
int StubExport() { return 0; }
}  // namespace
DLLEXPORT int Prc_DocCoverPageProc() { return StubExport(); }
DLLEXPORT int Prc_DocCoverPageProc_T2() { return StubExport(); }
DLLEXPORT int Prc_DocFaxProc() { return StubExport(); }
DLLEXPORT int Prc_DocFinishingProc_T1() { return StubExport(); }
DLLEXPORT int Prc_DocQualityProc() { return StubExport(); }
DLLEXPORT int Prc_DocQualityPrnMonoProc() { return StubExport(); }
DLLEXPORT int FPB_Request_Abbr() { return StubExport(); }
DLLEXPORT int SetChildInfo() { return StubExport(); }
