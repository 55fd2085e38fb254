// The model as QELMAR_X, QELMAR_C and QELMAR_D build it.
#include "model/model_build.h"

bool Mdl_IsUiBuild() { return false; }
