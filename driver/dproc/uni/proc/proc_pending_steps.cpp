// The steps whose owners are not part of the library yet: each keeps its place in the load and
// release order and does nothing.
#include "proc/proc_pending_steps.h"
