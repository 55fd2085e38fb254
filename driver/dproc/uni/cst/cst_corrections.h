// Changes that are allowed but drag other settings along: a binding edge the chosen staple or
// punch position does not fit, EMF spooling or a watermark on a printer connection with overlays,
// a registered paper the device will not feed from its tray, a perfect-binding cover tray that
// conflicts with the paper. Their consequences join the question text of the restriction rules
// and come with a list of corrections made when the user agrees; a second list holds corrections
// made without asking, because the setting cannot stand on a printer connection at all.
#pragma once

#include <vector>

#include "cst/cst_conditions.h"

struct Correction {
    LONG controlId;  // the control the correction is shown on
    void* field;     // where the new value is stored
    LONG widthCode;
    LONG value;
    LONG row;  // FeatureControlRow index of the control, 0 none
};

LONG Cst_CheckStapleChange(const ModelRecord* model, LONG stapleId, LONG bindingPosition, LONG* newValue,
                           const PageContext* context, WORD changedControl);
LONG Cst_CheckPunchChange(const ModelRecord* model, LONG punchId, LONG bindingPosition, LONG* newValue,
                          const PageContext* context, WORD changedControl);
BOOL Cst_IsPunchInUse(const PageContext* context);
// Whether the evaluator asks these questions for a change of that control.
bool Cst_HasChangeQuestions(HWND dialog, WORD changedControl);
BOOL Cst_BuildChangeQuestions(HWND dialog, WORD changedControl, std::vector<Correction>& corrections,
                              WCHAR* questionText, int capacity, BOOL displayConstMsg, BOOL* hasCorrections);
int Cst_BuildSilentCorrections(HWND dialog, WORD changedControl, std::vector<Correction>& corrections,
                               BOOL* hasCorrections);
BOOL Cst_ApplyCorrections(HWND dialog, WORD changedControl, const std::vector<Correction>& corrections);
