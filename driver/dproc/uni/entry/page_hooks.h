// The services the page framework calls back, handed to it when the library is loaded: they
// belong to rooms above the framework (the Finishing page's position marks, the Easy Set
// selection, My Tab's menu).
#pragma once

void Page_RegisterHooks();
