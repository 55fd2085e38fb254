// The constraint engine's state: the control table with its lookups, the rule bindings, the
// evaluation state of a call and the edit states the dialogs fill in, held in one object that
// every step of the engine reaches through Cst_Engine().
//
// Each property sheet owns an engine of its own, made from the library's engine (the one built at
// load from the model, the rules and the device options) at the sheet's first evaluation and
// released with the sheet. Two sheets open at once therefore keep their own locks, pending values,
// binding-edge feature, per-page edit state and evaluation records. Outside a sheet (at load and
// unload) the library's engine is the one served.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cst/cst_records.h"
#include "cst/cst_tables.h"
#include "proc/proc_context.h"

struct CstEngine {
    CstEngine() = default;
    CstEngine(const CstEngine&) = delete;
    CstEngine& operator=(const CstEngine&) = delete;

    // The control table (GlobalAlloc'ed, ended by a row with an empty feature) and its lookups.
    FeatureControlRow* table = nullptr;
    int remembered[static_cast<int>(RememberedRow::Count)] = {};
    int bindingEdgeRow = -1;  // -1: not searched yet
    BOOL paperSizeTwice = FALSE;
    // Found by a key in a buffer of the caller's as well as by a string.
    struct FeatureKeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, std::vector<int>, FeatureKeyHash, std::equal_to<>>
        rowsByFeature;  // upper-case feature -> rows
    bool indexValid = false;

    // The rules resolved to rows of this table (LocalAlloc'ed) and the index of the rules by kind.
    RuleBinding* bindings = nullptr;
    int bindingCount = 0;
    RuleGroupIndex groups = {
        {{kRuleRestriction, 0, 0}, {kRuleAvailability, 0, 0}, {kRuleHint, 0, 0}, {kRulePerPage, 0, 0}}};

    // The records of the call being evaluated and the copy of the administrator-fixed settings.
    CstEvalState eval;
    FixSettingList fixedCopy{};

    // What the dialogs fill in while they run.
    PerPageEditState perPageEdit;
    PaperDialogSavedMedia paperDialogMedia;

    // The layout options the booklet and poster checks mark ("Booklet", "2x2", "3x3", "4x4").
    struct LayoutItems {
        bool looked = false;
        BYTE* items[4] = {};
    } layout;

    // The library's load this engine's table and bindings were copied from.
    unsigned loadGeneration = 0;

    // The message numbers already in each stop icon's text, by the icon's place in the table.
    LONG stopNumbers[kStopIconCount][kStopIconMessageLimit] = {};
    int stopNumberCount[kStopIconCount] = {};
};

// The engine being served: the one of the sheet a CstSheetScope entered last (it stays served
// after the call, until another sheet is entered or the sheet releases it), else the library's.
CstEngine& Cst_Engine();

// The engine of the sheet `context` belongs to, made from the library's engine at the first call
// and kept in the sheet's work area until the sheet releases it; nullptr without a sheet or
// without memory. When the library was loaded again (or released) since, the sheet's table and
// bindings are taken again from the library's engine.
CstEngine* Cst_SheetEngine(const PageContext* context);

// Serves the engine of `context`'s sheet (the library's when the context has no sheet). A scope
// inside another gives the outer sheet's engine back at its end, so that a nested call for another
// sheet leaves the outer one's untouched.
class CstSheetScope {
public:
    explicit CstSheetScope(const PageContext* context);
    explicit CstSheetScope(HWND dialog);
    ~CstSheetScope();
    CstSheetScope(const CstSheetScope&) = delete;
    CstSheetScope& operator=(const CstSheetScope&) = delete;

private:
    CstEngine* previous_;
};

// Serves the library's engine while it lives: the load and release steps of the library work on
// it whichever sheet was served last, and the sheets take its table again at their next call.
class CstLibraryScope {
public:
    CstLibraryScope();
    ~CstLibraryScope();
    CstLibraryScope(const CstLibraryScope&) = delete;
    CstLibraryScope& operator=(const CstLibraryScope&) = delete;

private:
    CstEngine* previous_;
};
