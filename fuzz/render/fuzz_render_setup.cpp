// The printer and PDEV the rendering fuzz targets share (see fuzz_render_setup.h).
#include "fuzz_render_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include <sanitizer/lsan_interface.h>

#include "print_setup.h"
#include "render_escape_records.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace fuzz_render {
namespace {

std::string g_sandbox;

// At exit, before the loader goes: the libraries unloaded and this process's model data freed
// (so that no model data is left for the leak check), and the sandbox removed.
void CleanUp()
{
    platform::UnloadAllModules();
    qelprint::FreeModelData();
    std::error_code ec;
    std::filesystem::remove_all(g_sandbox, ec);
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz set-up: %s\n", what.c_str());
    std::abort();
}

// The set-up's blocks are held for the life of the process. The driver libraries' model records
// keep their tables in packed fields at odd offsets, where the leak checker finds no pointer, so
// a check during fuzzing (libFuzzer makes one after an input that allocates more than it frees,
// as a cache filling does) would report them: what the set-up allocates is not counted.
struct SetUpAllocations {
    SetUpAllocations() { __lsan_disable(); }
    ~SetUpAllocations() { __lsan_enable(); }
    SetUpAllocations(const SetUpAllocations&) = delete;
    SetUpAllocations& operator=(const SetUpAllocations&) = delete;
};

qelprint::JobOptions Options()
{
    qelprint::JobOptions options;
    options.model = "8840P";
    // A per-page list in use, so that the list an input hands over is read by the job header.
    options.pageSettingsFile = "in use";
    return options;
}

FuzzPrinter MakePrinter()
{
    const SetUpAllocations setUp;
    std::string pattern = (std::filesystem::temp_directory_path() / "render-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("no temporary folder");
    g_sandbox = pattern;
    platform::SetSandboxRoot(pattern);
    // This process alone works in the sandbox: its state is kept in memory, so that the state
    // reads of every driver call cost no file locks.
    platform::SetStateInMemory(true);
    platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
    // Every driver library stays loaded for the life of the process: the fuzzer keeps counters in
    // each library it saw, and one unloaded after a call would take them with it. Libraries that
    // others load come first, so that no load in between maps one and unloads it again.
    for (const char16_t letter : std::u16string_view(u"FUJDRSWCXG")) {
        const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_" + letter + u".DLL";
        if (LoadLibraryW(path.c_str()) == nullptr) Fail("cannot load a driver library");
    }
    std::atexit(CleanUp);  // after the loader's first use, so it runs before the loader is destroyed
    std::string error;
    const qelprint::JobOptions options = Options();
    if (!qelprint::LoadModelData(error) || !qelprint::EnsurePrinter(options, QELMAR_DRIVER_DIR, error)) Fail(error);
    FuzzPrinter made;
    made.name = qelprint::PrinterName(*qelprint::FindModel(options.model));
    if (!qelprint::BuildDevMode(options, made.devmode, error)) Fail(error);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(made.name.data(), &made.printer, &defaults)) Fail("cannot open the printer");
    return made;
}

struct OpenedPdev {
    std::unique_ptr<platform::engine::DriverSession> session;
    RenderPdev* pdev = nullptr;
    std::unique_ptr<BYTE[]> snapshot;
};

OpenedPdev& Opened()
{
    static OpenedPdev opened = [] {
        const SetUpAllocations setUp;
        const FuzzPrinter& printer = Printer();
        OpenedPdev made;
        made.session = std::make_unique<platform::engine::DriverSession>();
        const std::u16string driver = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_G.DLL";
        auto& session = *made.session;
        if (!session.Load(driver) ||
            !session.EnablePdev(reinterpret_cast<const DEVMODEW*>(printer.devmode.data()), printer.name,
                                printer.printer) ||
            !session.EnableSurface() || !session.StartDoc(u"fuzz", 1))
            Fail(session.FailedCall() + ": " + session.Error());
        made.pdev = reinterpret_cast<RenderPdev*>(session.Pdev());
        made.snapshot.reset(new BYTE[sizeof(RenderPdev)]);
        std::memcpy(made.snapshot.get(), made.pdev, sizeof(RenderPdev));
        return made;
    }();
    return opened;
}

}  // namespace

// The address sanitizer holds freed blocks back in a quarantine of 256 MB by default; a driver
// call allocates and frees megabytes, so with that default every input runs in fresh memory and
// pays a page fault per page. A smaller quarantine still holds a freed block through many inputs.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

const FuzzPrinter& Printer()
{
    static const FuzzPrinter printer = MakePrinter();
    return printer;
}

RenderPdev* OpenPdev(platform::engine::DriverSession** session)
{
    OpenedPdev& opened = Opened();
    if (session != nullptr) *session = opened.session.get();
    return opened.pdev;
}

void RestorePdev(RenderPdev* pdev)
{
    Rnd_FreeInterSheetList(pdev);
    std::memcpy(static_cast<void*>(pdev), Opened().snapshot.get(), sizeof(RenderPdev));
}

bool IsAsOpened(const RenderPdev* pdev) { return std::memcmp(pdev, Opened().snapshot.get(), sizeof(RenderPdev)) == 0; }

}  // namespace fuzz_render
