// qelprint: the project's command-line printer tool. It sets up a sandbox with the driver
// directory mounted where the spooler keeps printer drivers, loads the driver's libraries and
// reports what was loaded.
#include <cstdio>
#include <cstring>
#include <string>

#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

const char16_t* const kDeliverables[] = {
    u"QELMAR_G.DLL", u"QELMAR_X.DLL", u"QELMAR_C.DLL", u"QELMAR_U.DLL", u"QELMAR_D.DLL",
    u"QELMAR_J.DLL", u"QELMAR_F.DLL", u"QELMAR_R.DLL", u"QELMAR_S.DLL", u"QELMAR_W.DLL",
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: qelprint [--sandbox DIR] [--driver-dir DIR] --list-libraries\n"
                 "  --sandbox DIR     sandbox folder (default: $WINPLAT_SANDBOX or ~/.winplat-sandbox)\n"
                 "  --driver-dir DIR  folder holding the driver libraries and data files\n");
}

int ListLibraries()
{
    int failures = 0;
    for (const char16_t* name : kDeliverables) {
        std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + name;
        HMODULE module = LoadLibraryW(path.c_str());
        if (!module) {
            std::printf("%s: not loaded (error %u)\n", wstr::ToUtf8(name).c_str(), GetLastError());
            ++failures;
        }
    }
    for (const platform::LoadedModule& m : platform::LoadedModules())
        std::printf("%-60s references %d%s\n", wstr::ToUtf8(m.path).c_str(), m.references, m.builtin ? " (platform)" : "");
    platform::UnloadAllModules();
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string sandbox;
    std::string driverDir = QELMAR_DRIVER_DIR;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--sandbox" && i + 1 < argc) sandbox = argv[++i];
        else if (arg == "--driver-dir" && i + 1 < argc) driverDir = argv[++i];
        else if (arg == "--list-libraries") list = true;
        else {
            Usage();
            return 2;
        }
    }
    if (!sandbox.empty() && !platform::SetSandboxRoot(sandbox)) {
        std::fprintf(stderr, "qelprint: cannot use sandbox %s\n", sandbox.c_str());
        return 1;
    }
    platform::MountDirectory(platform::kPrinterDriverDirectory, driverDir);
    if (list) return ListLibraries();
    Usage();
    return 2;
}
