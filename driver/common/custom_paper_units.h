// The one rounding of a registered custom paper's size: its record ("CustomPaperData") keeps it in
// thousandths of a millimetre, and the document's settings, the pages, the preview and the job
// read it in tenths. All of them take the nearest tenth through this, so that a size entered in
// inches reads alike everywhere (19.173 in is 486,994 thousandths: 487.0 mm).
#pragma once

#include "win/types.h"

constexpr LONG CustomPaperTenths(LONG thousandths) { return (thousandths + 50) / 100; }
static_assert(CustomPaperTenths(486994) == 4870 && CustomPaperTenths(95021) == 950);
