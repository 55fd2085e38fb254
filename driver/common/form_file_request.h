// The request with which QELMAR_C (and QELMAR_U's own overlay dialogs) ask QELMAR_U's
// GetFormFileName for an overlay form file: an existing one to import, or a new one that a job
// records into. The caller owns the record and the texts it points to; the fields sit on 4-byte
// boundaries, so the pointers are not 8-byte aligned.
#pragma once

#include <cstddef>

#include "win/types.h"

#pragma pack(push, 4)
struct FormFileRequest {
    LONG import;          // 1: open an existing file; 0: choose a new one
    const WCHAR* vendor;  // the vendor word of the per-user registry path
    const WCHAR* printerName;
    const WCHAR* driverName;
    HWND owner;          // or nullptr
    WCHAR path[260];     // in: a proposed file (empty for none); out: the chosen full path
    WCHAR formName[64];  // out, for a new file: the form name the user typed
};
#pragma pack(pop)

static_assert(sizeof(FormFileRequest) == 684);
static_assert(offsetof(FormFileRequest, vendor) == 4);
static_assert(offsetof(FormFileRequest, printerName) == 12);
static_assert(offsetof(FormFileRequest, driverName) == 20);
static_assert(offsetof(FormFileRequest, owner) == 28);
static_assert(offsetof(FormFileRequest, path) == 36);
static_assert(offsetof(FormFileRequest, formName) == 556);

// TRUE when the user chose a file (path, and for a new file the form name, filled in); FALSE when
// the user cancelled, the request is null or the dialog failed.
using GetFormFileNameProc = BOOL (*)(FormFileRequest* request);
