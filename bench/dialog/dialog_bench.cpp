// Template 200 of QELMAR_S (the first paper page, 65 controls): made headless from its template
// by the dialog manager and destroyed again, and painted (WM_PRINT: the dialog's face and every
// control by its own painting code into pixels, text through the packaged fonts). A long text
// typed into an edit of it through the queue, as a script's "type" step types it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "dialog_picture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"

namespace {

INT_PTR CALLBACK QuietProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

struct Template200 {
    Template200()
    {
        platform::SetSandboxRoot((std::filesystem::temp_directory_path() / "qelmar-dialog-bench").string());
        platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
        module = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_S.DLL").c_str());
        HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(200), RT_DIALOG) : nullptr;
        bytes = found ? static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, found))) : nullptr;
        parent = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 1000, 1000, nullptr, nullptr, module, nullptr);
    }
    HWND Make() const { return CreateDialogIndirectParamW(module, bytes, parent, &QuietProcedure, 0); }
    HMODULE module = nullptr;
    LPCDLGTEMPLATEW bytes = nullptr;
    HWND parent = nullptr;
};

const Template200& Page()
{
    static const Template200* page = new Template200;
    return *page;
}

void CreateTemplate200(benchmark::State& state)
{
    const Template200& page = Page();
    for (auto _ : state) {
        HWND dialog = page.Make();
        if (!dialog) {
            state.SkipWithError("template 200 cannot be made");
            break;
        }
        DestroyWindow(dialog);
    }
}
BENCHMARK(CreateTemplate200)->Unit(benchmark::kMicrosecond);

void PaintTemplate200(benchmark::State& state)
{
    const Template200& page = Page();
    HWND dialog = page.Make();
    if (!dialog) {
        state.SkipWithError("template 200 cannot be made");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(qeldialog::DrawDialogPicture(dialog));
    DestroyWindow(dialog);
}
BENCHMARK(PaintTemplate200)->Unit(benchmark::kMicrosecond);

// A text typed at once: every character is queued as keyboard input, then the queue runs (the time
// should grow with the text's length, not its square).
void TypeIntoAnEdit(benchmark::State& state)
{
    const Template200& page = Page();
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 200, 20, page.parent,
                                nullptr, page.module, nullptr);
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    const std::u16string text(static_cast<size_t>(state.range(0)), u'a');
    for (auto _ : state) {
        SetWindowTextW(edit, u"");
        SetFocus(edit);
        platform::TypeText(nullptr, text);
        if (GetWindowTextLengthW(edit) != state.range(0)) {
            state.SkipWithError("the text did not arrive whole");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
    DestroyWindow(edit);
}
BENCHMARK(TypeIntoAnEdit)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
