// What the device library stand-in's DrawPrinterView saw at its last call, for the pane's tests.
#pragma once

#include "win/types.h"

struct PrinterViewCapture {
    int calls = 0;
    RECT rect{};
    unsigned char request[149] = {};
    POINT viewport{};  // the context's viewport origin during the call
};
using CapturePrinterViewFunction = void (*)(PrinterViewCapture*);
