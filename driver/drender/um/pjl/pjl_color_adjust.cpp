// Colour adjustment commands of the job header.
#include "pjl_header.h"

int Rnd_EmitColorAdjustment(RenderPdev*, const char*, unsigned) { return 1; }
