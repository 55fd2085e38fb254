// A stand-in for QELMAR_U with the entries QELMAR_D's dialogs bind by name: the modal-dialog
// function opens the template as a plain dialog box, and the constraint engine answers the
// result a test names for one control (0 for every other), noting each call.
#include <cstring>

#include "win/user32.h"

namespace {
int g_refusedControl = 0;
int g_answer = 0;
int g_constraintCalls = 0;
int g_lastHint = 0;
int g_hintCalls = 0;
}  // namespace

extern "C" {
DLLEXPORT void StandIn_Answer(int control, int answer)
{
    g_refusedControl = control;
    g_answer = answer;
}
DLLEXPORT int StandIn_ConstraintCalls() { return g_constraintCalls; }
DLLEXPORT int StandIn_HintCalls() { return g_hintCalls; }
DLLEXPORT int StandIn_LastHint() { return g_lastHint; }

DLLEXPORT INT_PTR MyDialogBox(HINSTANCE module, HWND owner, int templateId, DLGPROC procedure, LPARAM parameter)
{
    return DialogBoxParamW(module, MAKEINTRESOURCEW(templateId), owner, procedure, parameter);
}
DLLEXPORT int DoConstraints(int, HWND, HWND, WORD controlId, int)
{
    ++g_constraintCalls;
    return controlId != 0 && controlId == g_refusedControl ? g_answer : 0;
}
DLLEXPORT void DispHintControl(HWND, void*, int number)
{
    ++g_hintCalls;
    g_lastHint = number;
}
DLLEXPORT HWND CreateToolWnd(HWND) { return nullptr; }
DLLEXPORT void StoreStopIconRectExp(HWND) {}
DLLEXPORT int ReplaceDlgDispString(HWND, const void*) { return 1; }
DLLEXPORT int ReplaceDlgDispStringCmnItem(HWND, const void*) { return 1; }
DLLEXPORT HINSTANCE GetImgResInst() { return nullptr; }
}
