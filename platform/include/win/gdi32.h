// Device-context calls of applications that the driver's printer-interface library makes during
// a document: the escape to the graphics driver. The platform hands it to the handler a test or
// the engine harness set for that device context (platform_control.h); without one it is refused.
#pragma once

#include "win/types.h"

// > 0 the driver's answer, 0 not handled, < 0 an error.
WINBASEAPI int ExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output);
