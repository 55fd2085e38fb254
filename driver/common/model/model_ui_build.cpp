// The model as QELMAR_U builds it: it knows the switch value "Enable_JALocale" and the binding ids
// of "BindingEdge_MFP".
#include "model/model_build.h"

bool Mdl_IsUiBuild() { return true; }
