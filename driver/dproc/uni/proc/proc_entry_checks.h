// The duplicate checks of the two file-management dialogs (colour profiles and overlay forms):
// an entry being named must not take the file name and location of another entry, registered
// or available. They read only the dialogs' controls, by id.
#pragma once

#include "win/types.h"

// 0 when the file name in edit 1543 with the location (column 2) of the selected row of the
// driver's profile list 1538 equals another row of 1538 or any row of the available list 1533
// (file name in column 0; both compared without regard to case); 1 otherwise, and when no row of
// 1538 is selected or the dialog lacks the list.
BOOL Ui_IsProfileEntryUnique(HWND dialog);
// The same for the overlay-form file management dialog: edit 1572, registered list 1568,
// available list 1563.
BOOL Ui_IsFormEntryUnique(HWND dialog);
