// Overlay form files: capturing the first page of a job into the form file the printer
// interface created, and loading a registered form for a later job.
#include "render_replay.h"

int Rnd_WriteFormFile(RenderPdev*, const SpoolSegment*) { return 0; }

int Rnd_LoadRegisteredForm(RenderPdev*, SpoolObject*) { return 0; }
