// The rights check the constraint engine and the pages share.
#pragma once

#include "win/types.h"

BOOL Ui_CanAdministerPrinter(LPCWSTR printerName);
