// Hands the input as an application's DEVMODE to the rendering core's preparation of a job's
// settings block with its merge of the public fields. A prepared block must pass the checks a
// stored block passes.
#include <cstdint>
#include <cstdlib>

#include "fuzz_devmode_input.h"
#include "fuzz_render_setup.h"

// The sandbox and printer are made before the first input, so that no input's run carries them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_render::Printer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz_render::FuzzPrinter& printer = fuzz_render::Printer();
    DEVMODEW* application = fuzz_render::ApplicationDevMode(data, size);
    static DModeBlock prepared;
    if (Rnd_PrepareDevModeBlock(&prepared, application, printer.printer, printer.name.c_str()) &&
        !Rnd_IsValidDevModeBlock(&prepared))
        std::abort();
    return 0;
}
