// The constraint engine's state object. The load step builds its table and bindings and the
// release step frees them (cst_load.cpp); what is left at process end goes with the process.
#include "cst/cst_engine.h"

namespace {

CstEngine g_engine;

}  // namespace

CstEngine& Cst_Engine() { return g_engine; }
