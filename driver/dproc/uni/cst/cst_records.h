// The records the constraint engine's state is made of: the rows of the feature control table,
// the rule bindings and their index, the evaluation state of a call and the edit states the
// dialogs fill in. The engine (cst_engine.h) holds them; the steps that fill and read them declare
// their functions in their own headers.
#pragma once

#include <vector>

#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "model/device_options.h"
#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

constexpr int kControlListLength = 10;
constexpr int kFeatureChars = 32;

struct FeatureControlRow {
    LONG controlId;
    LONG relatedControls[kControlListLength];
    LONG stopIconId;
    LONG dialogIds[kControlListLength];
    LONG kind;
    WCHAR feature[kFeatureChars];
    WCHAR item[kFeatureChars];
    LONG deviceOptionRow;
    LONG itemsFromDeviceLib;
    void* value;        // the bound field; nullptr when unbound
    LONG widthCode;     // width of the bound field
    LONG pendingValue;  // -1 none
    LONG locked;
    LONG printerWide;
    LONG perPageRule;
    void* items;  // option records of any size, each starting with an OptionRecordHead
};

// Rows remembered by the build (0 = none).
enum class RememberedRow {
    PaperSize,
    OutPaperSize,
    Resolution,
    StapleOp,
    HolePunchOp,
    UserPaperWidth,
    UserPaperLength,
    OutUserPaperWidth,
    OutUserPaperLength,
    PerPageListStaple,
    PerPageListHolePunch,
    ColAdjSmoothing,
    HeaderFooter,
    Count
};

// Rule kinds and action codes of the rule set.
constexpr LONG kRuleRestriction = 1022;
constexpr LONG kRuleAvailability = 1023;
constexpr LONG kRuleHint = 1024;
constexpr LONG kRulePerPage = 1025;
constexpr LONG kActionLock = 1028;
constexpr LONG kActionPerPageMessage = 1029;
constexpr LONG kActionUnavailable = 1030;
constexpr LONG kActionStopIcon = 1031;
constexpr LONG kActionEvaluate = 1032;

struct RuleBinding {
    LONG conditionCount;
    LONG* conditionRows;  // per condition the row, -1 none
    LONG targetRow;       // -1 none
    LONG userPaper;
};

struct RuleGroup {
    LONG kind;
    LONG firstRule;
    LONG ruleCount;
};
// The four groups in the order 1022, 1023, 1024, 1025.
struct RuleGroupIndex {
    RuleGroup groups[4];
};
static_assert(sizeof(RuleGroupIndex) == 48);

// The document's media as the paper dialogs kept them when they opened (they fill it while they
// run); dialogOpen is 2 while the "Paper Setting" dialog is open, 1 for the per-tray media
// dialog, else 0, and the saved values count only while one is open.
struct PaperDialogSavedMedia {
    SHORT tray = 0;
    SHORT mediaType = 0;
    SHORT mediaWeight = 0;
    BYTE prePunched = 0;
    LONG dialogOpen = 0;
};

// The process-wide evaluation state (one DoConstraints call at a time, on the UI thread).
struct CstEvalState {
    LONG deviceOptionId = -1;
    LONG selectedColumn = -2;
    LONG paperListsBuilt = 0;
    const FixSettingList* fixedSettings = nullptr;
    // Printer context recorded before each pass.
    BOOL canAdminister = FALSE, rawOnly = FALSE, nt6 = FALSE, connection = FALSE, mono = FALSE;
    BOOL contextRecorded = FALSE, driverSheet = FALSE;
    // The records of the sheet being evaluated.
    const PageContext* context = nullptr;
    OEMDEV* oem = nullptr;
    DevOption* devOption = nullptr;
    BYTE* workArea = nullptr;
    // Per-page entry mode and the tray-changed signal of the per-page checks.
    BOOL perPageEntryMode = FALSE;
    BOOL trayChanged = FALSE;
    // The controls of the dialog being evaluated, sorted by id (the first of an id in the
    // dialog's order first), taken once per call.
    struct DialogControl {
        LONG id;
        HWND window;
    };
    HWND controlsOf = nullptr;
    std::vector<DialogControl> controls;
};

// The edit state of the per-page list dialog (one at a time, on the UI thread): the dialog fills
// it while it runs; the checks read it and raise its two flags.
struct PerPageEditState {
    LONG listShown = 0;    // 0 to 9
    LONG editedEntry = 0;  // 1-based; 0 none
    ISPerPage working{};   // the values shown in the edit area
    SHORT entryCorrected = 0;
    SHORT entryRefused = 0;
    InterSheetList* lists[kInterSheetLists] = {};  // the dialog's working lists
};

constexpr int kStopIconMessageLimit = 20;  // message numbers each icon remembers
