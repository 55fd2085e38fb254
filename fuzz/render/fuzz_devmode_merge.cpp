// Hands the input as an application's DEVMODE to the two places that fold one into the printer's
// settings: DrvConvertDevMode of QELMAR_C (loaded from the driver folder, as the spooler calls it)
// and the rendering core's preparation of a job's settings block with its merge of the public
// fields. The DEVMODE is a buffer of exactly the size it declares (dmSize + dmDriverExtra, at
// least up to dmFields), so nothing may be read beyond it. A converted DEVMODE must carry this
// driver's header; a prepared block must pass the checks a stored block passes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sanitizer/asan_interface.h>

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
        auto proc = module ? reinterpret_cast<ConvertDevModeProc>(GetProcAddress(module, "DrvConvertDevMode")) : nullptr;
        if (proc == nullptr) std::abort();
        return proc;
    }();
    return convert;
}

}  // namespace

// The sandbox, printer and libraries are made before the first input, so that no input's run
// carries them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_render::Printer();
    Convert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ConvertDevModeProc convert = Convert();
    const fuzz_render::FuzzPrinter& printer = fuzz_render::Printer();

    // The declared size, read from the input zero-padded up to dmFields.
    constexpr size_t kHeader = offsetof(DEVMODEW, dmFields);
    BYTE header[kHeader] = {};
    std::memcpy(header, data, std::min(size, kHeader));
    WORD dmSize = 0, dmDriverExtra = 0;
    std::memcpy(&dmSize, header + offsetof(DEVMODEW, dmSize), sizeof dmSize);
    std::memcpy(&dmDriverExtra, header + offsetof(DEVMODEW, dmDriverExtra), sizeof dmDriverExtra);
    const size_t declared = std::max<size_t>(kHeader, static_cast<size_t>(dmSize) + dmDriverExtra);
    // The DEVMODE lies at the start of an arena that stays mapped from input to input (a fresh
    // block of up to 128 KB per input would be mapped and faulted in each time); every byte past
    // the declared size is poisoned, so a read beyond it is reported as on a block of its own.
    alignas(16) static BYTE arena[std::size_t{0xFFFF} * 2];
    ASAN_UNPOISON_MEMORY_REGION(arena, sizeof arena);
    const size_t copied = std::min(size, declared);
    std::memcpy(arena, data, copied);
    std::memset(arena + copied, 0, declared - copied);
    ASAN_POISON_MEMORY_REGION(arena + declared, sizeof arena - declared);
    auto* application = reinterpret_cast<DEVMODEW*>(arena);

    // The spooler's output: exactly the size asked for, zeroed, as a fresh buffer reads.
    std::unique_ptr<BYTE[]> output(new BYTE[kDevModeWithExtraSize]());
    auto* out = reinterpret_cast<DEVMODEW*>(output.get());
    LONG outSize = static_cast<LONG>(kDevModeWithExtraSize);
    std::u16string name = printer.name;
    if (convert(name.data(), application, out, &outSize, CDM_CONVERT) &&
        (outSize != static_cast<LONG>(kDevModeWithExtraSize) || out->dmSize != kDevModePublicSize ||
         out->dmDriverExtra != kDevModeDriverExtra))
        std::abort();

    static DModeBlock prepared;
    if (Rnd_PrepareDevModeBlock(&prepared, application, printer.printer, printer.name.c_str()) &&
        !Rnd_IsValidDevModeBlock(&prepared))
        std::abort();
    return 0;
}
