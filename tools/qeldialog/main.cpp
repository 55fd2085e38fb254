// qeldialog: lists the dialog templates of QELMAR_S, and draws any of them as a PNG: the dialog
// is made headless by the dialog manager and paints itself (WM_PRINT), controls with their
// template texts and states in the template's font.
//   qeldialog [--driver-dir DIR] --list
//   qeldialog [--driver-dir DIR] ID OUT.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialog_picture.h"
#include "user32/dialog.h"
#include "user32/dialog_template.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

void Usage()
{
    std::fprintf(stderr,
                 "usage: qeldialog [--driver-dir DIR] --list\n"
                 "       qeldialog [--driver-dir DIR] ID OUT.png\n"
                 "Lists the dialog templates of QELMAR_S.DLL, or draws template ID as a PNG picture.\n"
                 "  --driver-dir DIR  folder holding the driver libraries (default %s)\n",
                 QELMAR_DRIVER_DIR);
}

// The dialog templates of a module, in the order of its resource table.
std::vector<const MODULE_RESOURCE*> Templates(HMODULE module)
{
    auto tableOf = reinterpret_cast<MODULE_RESOURCE_TABLE_PROC>(GetProcAddress(module, MODULE_RESOURCE_TABLE_EXPORT));
    std::vector<const MODULE_RESOURCE*> found;
    ULONG count = 0;
    const MODULE_RESOURCE* table = tableOf ? tableOf(&count) : nullptr;
    for (ULONG i = 0; table && i < count; ++i)
        if (table[i].type == 5) found.push_back(&table[i]);
    return found;
}

int List(HMODULE module)
{
    int failures = 0;
    for (const MODULE_RESOURCE* entry : Templates(module)) {
        platform::ui::DialogTemplateRecord record;
        std::string error;
        if (!platform::ui::ReadDialogTemplate(entry->data, entry->size, record, error)) {
            std::printf("%5u  unreadable: %s\n", entry->id, error.c_str());
            ++failures;
            continue;
        }
        std::printf("%5u  %3d x %3d  %3zu items  %s  \"%s\"\n", entry->id, record.cx, record.cy, record.items.size(),
                    record.extended ? "extended" : "classic ", wstr::ToUtf8(record.title).c_str());
    }
    return failures == 0 ? 0 : 1;
}

INT_PTR CALLBACK QuietProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

int Draw(HMODULE module, unsigned id, const std::string& output)
{
    for (const MODULE_RESOURCE* entry : Templates(module)) {
        if (entry->id != id) continue;
        platform::ui::DialogTemplateRecord record;
        std::string error;
        if (!platform::ui::ReadDialogTemplate(entry->data, entry->size, record, error)) {
            std::fprintf(stderr, "qeldialog: template %u: %s\n", id, error.c_str());
            return 1;
        }
        // A page template (a child dialog) is made inside a plain parent without its caption and
        // frame, as a property sheet shows it.
        HWND parent = nullptr;
        if (record.style & WS_CHILD) {
            parent = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 1000, 1000, nullptr, nullptr, module, nullptr);
            record.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME);
        }
        HWND dialog = platform::ui::CreateDialogFromRecord(module, record, parent, &QuietProcedure, 0);
        if (!dialog) {
            std::fprintf(stderr, "qeldialog: template %u: the dialog cannot be made (error %u)\n", id, GetLastError());
            return 1;
        }
        auto picture = qeldialog::DrawDialogPicture(dialog);
        DestroyWindow(dialog);
        if (parent) DestroyWindow(parent);
        if (!picture || !platform::gdi::WriteSurfacePng(*picture, output)) {
            std::fprintf(stderr, "qeldialog: %s cannot be written\n", output.c_str());
            return 1;
        }
        std::printf("%s: template %u \"%s\", %d x %d pixels\n", output.c_str(), id, wstr::ToUtf8(record.title).c_str(),
                    platform::gdi::SurfaceWidth(*picture), platform::gdi::SurfaceHeight(*picture));
        return 0;
    }
    std::fprintf(stderr, "qeldialog: QELMAR_S.DLL has no template %u\n", id);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string driverDir = QELMAR_DRIVER_DIR;
    bool list = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--driver-dir" && i + 1 < argc) driverDir = argv[++i];
        else if (arg == "--list") list = true;
        else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            Usage();
            return 2;
        } else positional.push_back(arg);
    }
    char* end = nullptr;
    const unsigned long id = positional.empty() ? 0 : std::strtoul(positional[0].c_str(), &end, 10);
    if (list ? !positional.empty() : (positional.size() != 2 || *end != '\0' || id == 0 || id > 0xFFFF)) {
        Usage();
        return 2;
    }
    // A sandbox of its own, so that nothing of a user's sandbox is touched.
    const std::filesystem::path sandbox =
        std::filesystem::temp_directory_path() / ("qeldialog-" + std::to_string(getpid()));
    platform::SetSandboxRoot(sandbox.string());
    platform::MountDirectory(platform::kPrinterDriverDirectory, std::filesystem::absolute(driverDir).string());
    HMODULE module = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_S.DLL").c_str());
    int result = 2;
    if (!module) {
        std::fprintf(stderr, "qeldialog: QELMAR_S.DLL cannot be loaded from %s (error %u)\n", driverDir.c_str(),
                     GetLastError());
    } else {
        result = list ? List(module) : Draw(module, static_cast<unsigned>(id), positional[1]);
        platform::UnloadAllModules();
    }
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    return result;
}
