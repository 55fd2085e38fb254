// The process-wide state of QELMAR_U: what its entry builds at process attach, in a fixed order,
// and releases at process detach. Pages and dialogs read it while the library is attached; nothing
// of it is rebuilt in between.
#pragma once

#include "model/model_record.h"
#include "win/kernel32.h"
#include "xpd/xpd_rules.h"

struct MediaListColumns;
struct XpdFile;

// The model record of the description data (nullptr without it): the one way the pages, dialogs
// and the constraint engine read the model. Only the library's load and release steps write it,
// and the Quality page its resolution (below).
inline const ModelRecord* Ui_Model() { return g_modelRecord; }
// The one value a page keeps in the model record: the resolution the Quality page chose, which the
// watermark's stop icon on the Stamp page names (the watermark dialog's OK clears it with 0, 0).
// Nothing without a model.
inline void Ui_KeepQualityResolution(LONG horizontal, LONG vertical)
{
    if (!g_modelRecord) return;
    g_modelRecord->QualityResolutionH = horizontal;
    g_modelRecord->QualityResolutionV = vertical;
}

// ---- The six message tables ----
enum class MessageTable { Message, Change, Constraint, ToolTip, ViewTip, Hint };
constexpr int kMessageTableCount = 6;
constexpr int kMessageSlots = 999;  // message numbers 0 to 998
constexpr int kMessageChars = 290;  // per slot, with the terminator
constexpr DWORD kMessageTableBytes = kMessageSlots * kMessageChars * sizeof(WCHAR);
static_assert(kMessageTableBytes == 579420);

// The data-file entry of each table, in allocation (and load) order.
const char* Ui_MessageTableEntry(MessageTable table);
// The table's moveable block, allocated and read from the description data at the table's first
// call after the library's attach (empty without a model); nullptr outside an attach.
HGLOBAL Ui_MessageTableHandle(MessageTable table);
// Copies text `number` of a table into `out` (capacity units, cut and terminated). A number
// outside 0 to 998 or an absent table reads as the empty text. Returns the length copied.
size_t Ui_GetMessageText(MessageTable table, int number, WCHAR* out, size_t capacity);

// ---- Hint rows of the hint area ----
struct HintRow {
    LONG hintId;       // 0 ends the table
    LONG active;       // set while the rules collected messages for the row
    HGLOBAL messages;  // up to 100 LONG "HintStr" numbers
    LONG messageCount;
    HGLOBAL layout;  // HintAreaLayout, 36 bytes
};
constexpr DWORD kHintMessageBytes = 400;
constexpr DWORD kHintLayoutBytes = 36;
// The static table: 38 rows and the end row.
HintRow* Ui_HintRows();

// ---- Sibling libraries ----
HMODULE Ui_OwnModule();
HMODULE Ui_ResourceLibrary();  // QELMAR_R, nullptr when it could not be loaded
HMODULE Ui_DialogLibrary();    // QELMAR_S, nullptr when it could not be loaded

// ---- The device library QELMAR_D ----
constexpr int kDeviceSlotCount = 34;
// Export name of slot `index` (0 to 33), in binding order.
const char* Mdl_DeviceSlotName(int index);
// The bound export of slot `index`; nullptr when QELMAR_D is missing or lacks it.
FARPROC Mdl_DeviceSlot(int index);
// A function of the device library by its export name; nullptr when it is not bound.
FARPROC Cst_DeviceFunction(const char* name);
HMODULE Mdl_DeviceLibrary();
// The device library's hook of a dialog, which sees every message first: true when it took the
// message, with its answer in `result`.
bool Page_DeviceDialogHook(int dialogNumber, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
void Mdl_BindDeviceLibrary(HMODULE self);
void Mdl_UnbindDeviceLibrary();

// ---- Defaults of new per-page tab sheets ----
struct TabPaperGeometry {
    LONG paper, width, length, tabOffset, tabCount, spaceAbove, spaceBelow, gap, textPosition;
};
const TabPaperGeometry& Ui_DefaultTabPaperGeometry();
const WCHAR* Ui_DefaultTabTextFace();  // at most 31 characters

// ---- The rest of the state ----
ConstraintFileHeader* Ui_ConstraintHeader();
MediaListColumns* Ui_MediaListColumns();

// ---- Entry and description data ----
BOOL Mdl_LibraryEntry(HINSTANCE instance, DWORD reason, LPVOID reserved);
// Builds what attach left for later (everything after the model record, in attach's order) when
// it is still to be built; every export that reads the library's state calls it first. A call
// from inside that build, or after detach, does nothing.
void Ui_EnsureAttachComplete();
// The steps of the description data after the model record (versions, defaults, texts, device
// options, lists), from the data attach read and kept; nothing when attach read no model record.
// Run once, by the build of the rest of the state.
void Mdl_LoadDescriptionData(HMODULE self);
void Mdl_FreeDescriptionData();
// The description data as the library's attach read it, whole in memory, until detach; nullptr
// without it. Every later reading of the data in the library takes it from here, so that all of
// it comes from one reading of the file whatever happens to the file meanwhile. Read only, by any
// thread; callers never close it.
XpdFile* Ui_DescriptionData();
