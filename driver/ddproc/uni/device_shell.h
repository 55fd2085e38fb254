// The shell of QELMAR_D: what the library keeps for the life of a process (its own module, the
// dialog-template library QELMAR_S, the model record and the media list columns built from
// QELMAR_D.XPD beside it at their first use) and the attach and detach that set and free it.
#pragma once

#include "first_use.h"
#include "model.h"
#include "win/kernel32.h"
#include "win/user32.h"

// Process attach and detach, in the order the library's entry runs them.
void Dev_ProcessAttach(HMODULE self);
void Dev_ProcessDetach();

// QELMAR_S, or null when it could not be loaded.
HMODULE Dev_TemplateLibrary();
// The media list columns of the media-type dialogs; null when the description data is missing.
MediaListColumns* Dev_MediaListColumns();

// Reads QELMAR_D.XPD beside `self` and builds the model record (g_modelRecord), the default
// private settings and device options, the dialog tables and the media list columns; nothing is
// built when the file cannot be read.
void Ddd_LoadDialogTables(HMODULE self);
// Frees what Ddd_LoadDialogTables built and clears both pointers.
void Ddd_FreeDialogTables();
// The device dialogs' dispatcher behind DDProc_DlgProc: answers 0 and leaves *handled untouched
// for every dialog id this library has no procedure for; builds the tables (Ddd_EnsureDialogTables)
// before it handles a message.
LRESULT Ddd_DispatchDlgProc(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* handled);
