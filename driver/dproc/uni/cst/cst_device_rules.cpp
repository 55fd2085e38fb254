// Calls into the rule functions of QELMAR_D.
#include "cst/cst_device_rules.h"

#include <cstring>

#include "proc/proc_state.h"

namespace {

// Searches the slot names on each call and casts the stored address without any check, so the
// alias a caller passes as Function must match the device function's signature exactly. No
// matching name gives nullptr, which every caller has to test before calling.
template <typename Function>
Function Bound(const char* name)
{
    for (int i = 0; i < kDeviceSlotCount; ++i)
        if (std::strcmp(Mdl_DeviceSlotName(i), name) == 0) return reinterpret_cast<Function>(Mdl_DeviceSlot(i));
    return nullptr;
}

}  // namespace

BOOL Cst_DeviceRefusesEntryPaper(LONG weight, LONG tray, LONG settingId, LONG messageKind, LONG* message, BYTE flag,
                                 BYTE weightUnit)
{
    using Check = int (*)(int, int, int, int, int*, BYTE, BYTE);
    // Cleared before the lookup, so an unbound function or an accepted paper leaves 0 rather than
    // the caller's old value.
    if (message) *message = 0;
    const Check check = Bound<Check>("DDProc_CheckStopEntryPaper");
    if (!check) return FALSE;
    int answer = 0;
    const int refused = check(weight, tray, settingId, messageKind, &answer, flag, weightUnit);
    // A refusal without a positive number still returns TRUE with *message 0, so test the return
    // value and not the message.
    if (refused && message && answer > 0) *message = answer;
    return refused ? TRUE : FALSE;
}

LONG Cst_DeviceCoverTrayChangesEntries(LONG tray)
{
    using Check = int (*)(int);
    const Check check = Bound<Check>("DDProc_CheckPPSSettingChangeCBTray");
    return check ? check(tray) : 0;
}

LONG Cst_DeviceMaxCoverTray(const DeviceOptionEntry* table, const LONG* selections)
{
    using Ask = int (*)(const DeviceOptionEntry*, const LONG*);
    const Ask ask = Bound<Ask>("DDProc_lGetMaxCheckValue");
    return ask ? ask(table, selections) : 0;
}

// An unbound function returns before anything is stored: messages6 and *ruleCode then keep what
// the caller put there. When given, messages6 must have room for six values.
BOOL Cst_DeviceCoverTrayRule(const PageContext* context, const InterSheetList* shownList, BYTE coverTray,
                             LONG messageKind, LONG settingId, LONG* messages6, LONG highestTray, LONG* ruleCode)
{
    using Ask = int (*)(const PageContext*, const InterSheetList*, BYTE, int, int, int*, int*, int*, int*, int*, int*,
                        int, int*);
    const Ask ask = Bound<Ask>("DDProc_CheckStopPBCoverTray");
    if (!ask) return FALSE;
    int out[6] = {};
    int code = 0;
    const int applies = ask(context, shownList, coverTray, messageKind, settingId, &out[0], &out[1], &out[2], &out[3],
                            &out[4], &out[5], highestTray, ruleCode ? &code : nullptr);
    // Zero and negative answers are stored as 0: answers of 12, 0 and -1 arrive as 12, 0 and 0.
    for (int i = 0; i < 6 && messages6; ++i) messages6[i] = out[i] > 0 ? out[i] : 0;
    if (ruleCode) *ruleCode = code;
    return applies ? TRUE : FALSE;
}

// The result 0 stands both for a staple that is not possible and for a function that is not bound;
// a caller cannot tell the two apart.
LONG Cst_DeviceStapleAvailable(const PageContext* context, LONG settingId, LONG savedPaper, LONG savedOutPaper)
{
    using Ask = int (*)(const PageContext*, int, int, int);
    const Ask ask = Bound<Ask>("DDProc_Chk_AvailableStaple");
    return ask ? ask(context, settingId, savedPaper, savedOutPaper) : 0;
}

LONG Cst_DevicePunchAvailable(const PageContext* context, LONG position, LONG savedPaper, LONG savedOutPaper,
                              LONG settingId, const DeviceOptionEntry* table)
{
    using Ask = int (*)(const PageContext*, int, int, int, int, const DeviceOptionEntry*);
    const Ask ask = Bound<Ask>("DDProc_Chk_AvailablePunch");
    return ask ? ask(context, position, savedPaper, savedOutPaper, settingId, table) : 0;
}

// Unbound gives 0, so no question is shown.
LONG Cst_DeviceStapleChangeMessage(const PageContext* context, LONG settingId, LONG savedPaper, LONG savedOutPaper)
{
    using Ask = int (*)(const PageContext*, int, int, int);
    const Ask ask = Bound<Ask>("DDProc_Chk_ChangeMessage_Staple");
    return ask ? ask(context, settingId, savedPaper, savedOutPaper) : 0;
}

LONG Cst_DevicePunchChangeMessage(const PageContext* context, LONG settingId, LONG savedPaper, LONG savedOutPaper)
{
    using Ask = int (*)(const PageContext*, int, int, int);
    const Ask ask = Bound<Ask>("DDProc_Chk_ChangeMessage_Punch");
    return ask ? ask(context, settingId, savedPaper, savedOutPaper) : 0;
}
