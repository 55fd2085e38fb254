// The sheet's My Tab record, kept in the sheet's work area.
#include "proc/proc_mytab_record.h"

#include "sheet_context.h"

namespace sc = sheet_context;

MyTabRecord* Ui_GetMyTabRecord(HWND page, const PageContext* context)
{
    if (!context) context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
    if (!context) return nullptr;
    return Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord);
}

BOOL Ui_IsInMyTab(const PageContext* context)
{
    const MyTabRecord* record = context ? Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord) : nullptr;
    return record && record->tag != 0;
}

BOOL Ui_HasMyTabPage(HWND page)
{
    const auto* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
    return context && Ui_WorkAreaField<LONG>(context, sc::kWorkAreaHasMyTab) != 0;
}
