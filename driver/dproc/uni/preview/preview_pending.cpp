// Entries of the preview pictures that are not drawn yet: each does nothing, so the pages that
// call them work before the pictures land.
#include "preview/preview.h"
