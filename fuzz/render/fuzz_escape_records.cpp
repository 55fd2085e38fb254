// Hands the input to the rendering core's escape handling as a run of escapes on one PDEV, as
// QELMAR_C and applications send them: each record is a byte choosing the escape, a 16-bit
// little-endian length and that many bytes of input (cut at the input's end). Each input buffer
// is a block of exactly its length, so nothing may be read beyond it. Then the records are used
// as the job uses them: the job description is copied, the job header is written with the
// per-page list the input left, and the tab entries of the first pages are looked up and their
// captions printed (once for all inputs that leave the PDEV as it was opened). The PDEV is put
// back as it was after every input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "fuzz_render_setup.h"
#include "pjl/pjl.h"
#include "driver_escape.h"
#include "render_tab_pages.h"

namespace {

namespace E = DriverEscape;

// The escapes that carry a record or set a value; the steps of a job (sections, tab pages,
// segments) and the form file handle are left to the print path.
constexpr ULONG kEscapes[] = {
    E::QueryEscSupport,  E::SetCopyCount,       E::GetJobInfo,       E::GetSheetOrientation, E::GetPageJobInfo,
    E::SetWatermarkDraw, E::SetTabMode,         E::SetTabIndex,      E::SetPageOrigin,       E::SetInterSheetList,
    E::SetPageValue,     E::FreeInterSheetList, E::SetUserSetting,   E::HasInterSheetList,   E::SetTabTextPage,
    E::SetTabState2,     E::SetTabState3,       E::SetTabProcMode,   E::SetUserAuth,         E::SetDevAuthType,
    E::DefineStream,     E::SetJobId,           E::SetDateStamp,     E::SetFixSecurePrint,   E::CancelJobAuth,
    E::QueryCancelAuth,  E::SetOemDevAuth,      E::SetOemDevSetting, E::SetMiddleServerAuth, E::SetDevOption,
};

constexpr int kRecordsMax = 16;
constexpr long kPagesLooked = 3;

// What the job makes of the records: the header with the per-page list they left, and the
// captions of the tab entries of the first pages.
void WriteHeaderAndCaptions(RenderPdev* pdev)
{
    Rnd_WriteJobHeader(pdev);
    for (long page = 1; page <= kPagesLooked; ++page)
        for (int printType = 0; printType <= 4; ++printType)
            if (Xl_FindInterSheetEntry(pdev, printType, page) > 0)
                Xl_PrintInterSheetTexts(pdev, false, 1, printType, page);
}

}  // namespace

// The sandbox, printer and PDEV are made before the first input, so that no input's run carries
// them.
//
// An input costs from a tenth of a millisecond (a job header alone) to several milliseconds (tab
// captions on every page looked at, each character drawn as an outline), so the run asks
// libFuzzer to weigh its choice of inputs by their run time: mutations go where they are cheap,
// and the slow inputs are still chosen, less often. The option goes first, so that one given on
// the command line overrides it ("-entropic_scale_per_exec_time=0" makes a run repeatable from
// its seed again).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> arguments;
    static char scaleByRunTime[] = "-entropic_scale_per_exec_time=1";
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, scaleByRunTime);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    fuzz_render::OpenPdev();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::engine::DriverSession* session = nullptr;
    RenderPdev* pdev = fuzz_render::OpenPdev(&session);
    static BYTE output[kJobDescriptionSize];

    size_t at = 0;
    for (int records = 0; records < kRecordsMax && size - at >= 3; ++records) {
        const ULONG code = kEscapes[data[at] % std::size(kEscapes)];
        const size_t length = std::min<size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
        at += 3;
        std::unique_ptr<BYTE[]> in(new BYTE[length ? length : 1]);
        if (length) std::memcpy(in.get(), data + at, length);
        at += length;
        session->Escape(code, static_cast<ULONG>(length), length ? in.get() : nullptr, sizeof output, output);
    }

    // Records that were all refused leave the PDEV as it was opened, and the header and captions
    // read nothing else an escape can change: they would be written exactly as for the first such
    // input, which wrote them. About a third of the inputs are of that kind, and the header is
    // most of an input's run.
    static bool wroteForOpenedPdev = false;
    const bool asOpened = fuzz_render::IsAsOpened(pdev);
    if (!asOpened || !wroteForOpenedPdev) WriteHeaderAndCaptions(pdev);
    wroteForOpenedPdev = wroteForOpenedPdev || asOpened;
    fuzz_render::RestorePdev(pdev);
    return 0;
}
