// The constraint engine's state: the control table with its lookups, the rule bindings, the
// evaluation state of a call and the edit states the dialogs fill in, held in one object that
// every step of the engine reaches through Cst_Engine().
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "cst/cst_conditions.h"
#include "cst/cst_control_table.h"
#include "cst/cst_perpage.h"
#include "cst/cst_rule_binding.h"
#include "cst/cst_stop_texts.h"
#include "cst/cst_tables.h"

struct CstEngine {
    CstEngine() = default;
    CstEngine(const CstEngine&) = delete;
    CstEngine& operator=(const CstEngine&) = delete;

    // The control table (GlobalAlloc'ed, ended by a row with an empty feature) and its lookups.
    FeatureControlRow* table = nullptr;
    int remembered[static_cast<int>(RememberedRow::Count)] = {};
    int bindingEdgeRow = -1;  // -1: not searched yet
    BOOL paperSizeTwice = FALSE;
    std::unordered_map<std::string, std::vector<int>> rowsByFeature;  // upper-case feature -> rows
    bool indexValid = false;

    // The rules resolved to rows of this table (LocalAlloc'ed) and the index of the rules by kind.
    RuleBinding* bindings = nullptr;
    int bindingCount = 0;
    RuleGroupIndex groups = {{{kRuleRestriction, 0, 0}, {kRuleAvailability, 0, 0}, {kRuleHint, 0, 0}, {kRulePerPage, 0, 0}}};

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

    // The message numbers already in each stop icon's text, by the icon's place in the table.
    LONG stopNumbers[kStopIconCount][kStopIconMessageLimit] = {};
    int stopNumberCount[kStopIconCount] = {};
};

// The engine of this library, built at load and released at unload.
CstEngine& Cst_Engine();
