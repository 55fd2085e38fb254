// Hands the input to the rendering core as its command template file: the file is checked as a
// whole as the job start checks it, and a file that passes is read into the PDEV's template lists
// and expanded for the printer's settings: the job header, the page start of the first page and
// the job trailer. The file is read in memory; the PDEV is put back as it was after every input.
#include <cstdint>

#include "fuzz_input_file.h"
#include "fuzz_render_setup.h"
#include "pclxl/xl_session.h"
#include "pjl/pjl.h"
#include "xpd/xpd_template_check.h"

// The sandbox, printer and PDEV are made before the first input, so that no input's run carries
// them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_render::OpenPdev();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RenderPdev* pdev = fuzz_render::OpenPdev();
    std::string reason;
    if (!Xpd_CheckTemplateFile(data, size, reason)) return 0;
    XpdFile* file = fuzz_xpd::OpenInMemory(data, size);
    if (file == nullptr) return 0;
    // The lists the job start loaded stay with the saved PDEV; the input's own replace them.
    pdev->beginPageTemplates = pdev->pjlStartTemplates = pdev->pjlEndTemplates = nullptr;
    Rnd_LoadCommandTemplatesFrom(pdev, file);
    Xpd_Close(file);
    Rnd_WriteJobHeader(pdev);
    Xl_StartPage(pdev->xl);
    Rnd_WriteJobTrailer(pdev);
    Rnd_FreeCommandTemplates(pdev);
    fuzz_render::RestorePdev(pdev);
    return 0;
}
