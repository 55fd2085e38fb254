// The sets of the Easy Set Edit dialog's list as the stop icons and the hint area read them.
#include "cst/cst_easyset_rows.h"

#include <cstring>

#include "win/user32.h"

namespace {
constexpr int kSetList = 1907;
}  // namespace

const EasySetRecord* Cst_EasySetRowRecord(HWND dialog, LRESULT index)
{
    HWND list = GetDlgItem(dialog, kSetList);
    if (!list || index < 0) return nullptr;
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // LB_ERR answers an index past the last row, and zero is a row that carries no item data.
    if (data == LB_ERR || data == 0) return nullptr;
    const EasySetRecord* record = nullptr;
    // Only the pointer at the head of the item is copied out, not the record, so the result is
    // good only while the list's item keeps that record.
    std::memcpy(&record, reinterpret_cast<const void*>(data), sizeof record);
    return record;
}

const EasySetRecord* Cst_SelectedEasySet(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kSetList);
    if (!list) return nullptr;
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    return selected < 0 ? nullptr : Cst_EasySetRowRecord(dialog, selected);
}

void Cst_CountEasySetRows(HWND dialog, int* shared, int* privateSets)
{
    int s = 0, p = 0;
    HWND list = GetDlgItem(dialog, kSetList);
    const LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
    // A row without a record counts on neither side: five rows with two private records and one
    // missing give 2 shared, 2 private. A missing list leaves both at 0.
    for (LRESULT i = 0; i < count; ++i)
        if (const EasySetRecord* record = Cst_EasySetRowRecord(dialog, i)) (record->isPrivate ? p : s) += 1;
    if (shared) *shared = s;
    if (privateSets) *privateSets = p;
}
