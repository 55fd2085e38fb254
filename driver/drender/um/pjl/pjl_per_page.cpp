// Per-page settings at print time: the handlers of the templates "Embeded_1" and "Embeded_2".
#include "pjl_header.h"

void Rnd_EmitPerPageSets(RenderPdev*, unsigned) {}
void Rnd_EmitPerPageSetsMulti(RenderPdev*, unsigned) {}
