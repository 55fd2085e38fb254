// Hands the input as an application's DEVMODE to DrvConvertDevMode of QELMAR_C (loaded from the
// driver folder, as the spooler calls it), which folds it into the printer's settings. A
// converted DEVMODE must carry this driver's header and sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_devmode_input.h"
#include "fuzz_render_setup.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

using ConvertDevModeProc = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
constexpr DWORD CDM_CONVERT = 1;

ConvertDevModeProc Convert()
{
    static const ConvertDevModeProc convert = [] {
        fuzz_render::Printer();
        const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_C.DLL";
        HMODULE module = LoadLibraryW(path.c_str());
        auto proc =
            module ? reinterpret_cast<ConvertDevModeProc>(GetProcAddress(module, "DrvConvertDevMode")) : nullptr;
        if (proc == nullptr) std::abort();
        return proc;
    }();
    return convert;
}

}  // namespace

// The sandbox, printer and library are made before the first input, so that no input's run
// carries them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Convert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ConvertDevModeProc convert = Convert();
    DEVMODEW* application = fuzz_render::ApplicationDevMode(data, size);

    // The spooler's output: exactly the size asked for (a write beyond it reaches the array's
    // red zone), zeroed, as a fresh buffer reads.
    alignas(16) static BYTE output[kDevModeWithExtraSize];
    std::memset(output, 0, sizeof output);
    auto* out = reinterpret_cast<DEVMODEW*>(output);
    LONG outSize = static_cast<LONG>(kDevModeWithExtraSize);
    std::u16string name = fuzz_render::Printer().name;
    if (convert(name.data(), application, out, &outSize, CDM_CONVERT) &&
        (outSize != static_cast<LONG>(kDevModeWithExtraSize) || out->dmSize != kDevModePublicSize ||
         out->dmDriverExtra != kDevModeDriverExtra))
        std::abort();
    return 0;
}
