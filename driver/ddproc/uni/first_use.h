// QELMAR_D builds its model record and dialog tables from the description data at the first call
// of one of its exports rather than at attach: a print job loads the library and calls none of
// them. Every export but the library's entry calls this first, except where the export's answer
// needs none of it (the printer's address, the checks answered from their arguments alone, a
// dialog procedure's message for a dialog this library does not handle); the attach and the
// building are in device_shell.cpp.
#pragma once

// Builds the model record, the default settings and the dialog tables once after each attach;
// later calls return at once.
void Ddd_EnsureDialogTables();
