// DrvEscape: the standard escapes QUERYESCSUPPORT and SETCOPYCOUNT and the private escapes of
// QELMAR_C. Each code has its minimum input and output sizes in one table; a call whose buffers
// are missing or short gets 0 and changes nothing, and so does a record that fails its checks.
#include <cstddef>
#include <cstring>

#include "oemdev_checksum.h"
#include "oemdev_values.h"
#include "pclxl/xl_session.h"
#include "pclxl/xl_stream.h"
#include "core/render_ddi.h"
#include "driver_escape.h"
#include "escape/render_escape_records.h"
#include "place/render_place.h"
#include "job/render_replay.h"
#include "paint/render_text.h"

namespace {

struct EscapeCall {
    RenderPdev* pdev;
    const BYTE* in;
    ULONG inSize;
    BYTE* out;
    ULONG outSize;
    ULONG code;
};

DWORD InputDword(const EscapeCall& call)
{
    DWORD value = 0;
    std::memcpy(&value, call.in, sizeof value);
    return value;
}

void OutputDword(const EscapeCall& call, DWORD value) { std::memcpy(call.out, &value, sizeof value); }

ULONG QueryEscSupport(const EscapeCall& call)
{
    // The code asked about is the input's first 16 bits, as callers that pass a 16-bit code expect.
    const DWORD code = static_cast<DWORD>(call.in[0]) | static_cast<DWORD>(call.in[1]) << 8;
    return code == DriverEscape::QueryEscSupport || code == DriverEscape::SetCopyCount ? 1 : 0;
}

ULONG SetCopyCount(const EscapeCall& call)
{
    if (call.in != nullptr && call.inSize >= 4) call.pdev->settings.copyCount = InputDword(call);
    if (call.out != nullptr && call.outSize >= 4) OutputDword(call, call.pdev->settings.copyCount);
    return 1;
}

ULONG GetJobInfo(const EscapeCall& call)
{
    Rnd_CopyJobDescription(call.pdev, call.out, call.code == DriverEscape::GetPageJobInfo);
    return 1;
}

ULONG GetSheetOrientation(const EscapeCall& call)
{
    RenderPdev* pdev = call.pdev;
    const bool latched = Rnd_IsNupOrBooklet(pdev) && pdev->orientationLatched != 0;
    call.out[0] = latched ? pdev->latchedOrientation : Rnd_GetSheetOrientation(pdev);
    return 1;
}

ULONG SetFlag(const EscapeCall& call)
{
    RenderPdev* pdev = call.pdev;
    const DWORD value = InputDword(call);
    switch (call.code) {
    case DriverEscape::SetWatermarkDraw:
        // The job description's flag and the writer's: drawing reads the writer's.
        pdev->watermarkDraw = value;
        pdev->xl.fWatermarkDraw = value != 0 ? TRUE : FALSE;
        break;
    case DriverEscape::SetTabMode: pdev->tabMode = value; break;
    case DriverEscape::SetTabIndex: pdev->tabIndex = value; break;
    default: pdev->tabFlags[call.code - DriverEscape::SetTabTextPage] = value; break;
    }
    return 1;
}

ULONG SetPageOrigin(const EscapeCall& call)
{
    RenderPdev* pdev = call.pdev;
    SHORT origin[2];
    std::memcpy(origin, call.in, sizeof origin);
    pdev->pageOriginX = pdev->xl.page.ptPageOriginX = origin[0];
    pdev->pageOriginY = pdev->xl.page.ptPageOriginY = origin[1];
    Xl_WriteSetPageOrigin(pdev->xl);
    return 1;
}

ULONG SetPageValue(const EscapeCall& call)
{
    RenderPdev* pdev = call.pdev;
    const DWORD index = InputDword(call);
    const BYTE value = call.in[4];
    if (index < static_cast<DWORD>(pdev->pageSegmentCount) && pdev->pageSegments != nullptr)
        static_cast<SpoolSegment*>(pdev->pageSegments)[index].settings.tabMark = value;
    else pdev->pageSettings[offsetof(PageSettings, tabMark)] = value;
    return 1;
}

ULONG SetUserSetting(const EscapeCall& call)
{
    if (!Rnd_AuthSettingLengthsFit(call.in)) return 0;
    OEMDEV& oem = call.pdev->currentBlock->oem;
    Rnd_UnpackAuthSetting(&oem, call.in);
    BYTE* bytes = reinterpret_cast<BYTE*>(&oem);
    bytes[603] = call.in[462];
    std::memcpy(bytes + 714, call.in + 464, 62);
    std::memcpy(bytes + 776, call.in + 526, 34);
    bytes[714 + 60] = bytes[714 + 61] = 0;
    bytes[776 + 32] = bytes[776 + 33] = 0;
    Rnd_ApplyForcedSecurePrint(call.pdev);
    Oem_StoreChecksum(oem);
    return 1;
}

ULONG SetUserAuth(const EscapeCall& call)
{
    if (!Rnd_UserAuthLengthsFit(call.in)) return 0;
    Rnd_UnpackUserAuth(&call.pdev->block.oem, call.in);
    Oem_StoreChecksum(call.pdev->block.oem);
    return 1;
}

ULONG SetDevAuthType(const EscapeCall& call)
{
    return Rnd_SetDevOptionIndex(&call.pdev->currentBlock->devDMode.devOption, "DevUserAuthentication",
                                 InputDword(call));
}

ULONG WriteOperator(const EscapeCall& call)
{
    Xl_WriteOperator(call.pdev->xl, call.code == DriverEscape::SetPageDefaultCtm ? XlOperator::SetPageDefaultCTM
                                                                                 : XlOperator::SetClipToPage);
    return 1;
}

// A stream name from the input: at most 63 characters, ending at the input's end or its NUL.
ULONG DefineStream(const EscapeCall& call)
{
    char name[64] = {};
    for (ULONG i = 0; i < call.inSize && i < sizeof name - 1 && call.in[i] != 0; ++i)
        name[i] = static_cast<char>(call.in[i]);
    return Rnd_DefineTabStream(call.pdev, name);
}

ULONG CopyText(const EscapeCall& call)
{
    RenderPdev* pdev = call.pdev;
    const bool jobId = call.code == DriverEscape::SetJobId;
    char* target = jobId ? pdev->driverJobId : pdev->dateStamp;
    const size_t size = jobId ? kDriverJobIdSize : kDateStampSize;
    std::memcpy(target, call.in, size);
    target[size - 1] = '\0';
    return 1;
}

ULONG ResetDrawState(const EscapeCall& call)
{
    call.pdev->drawnOnPage = 0;
    call.pdev->xl.dwPageContent = 0;
    return 1;
}

ULONG RunStep(const EscapeCall& call)
{
    RenderPdev* pdev = call.pdev;
    switch (call.code) {
    case DriverEscape::BeginSpoolSection: return Rnd_BeginSpoolSection(pdev);
    case DriverEscape::TabProcPost: Rnd_EndTabProcPost(pdev); break;
    case DriverEscape::ResetPageState: Rnd_ResetPageGraphicsState(pdev); break;
    case DriverEscape::RemoveFonts: Rnd_RemoveDownloadedFonts(pdev); break;
    case DriverEscape::EndSegment: Rnd_AppendPendingToLastPage(pdev); break;
    case DriverEscape::BeginTabPage: return Rnd_BeginInterSheet(pdev);
    case DriverEscape::EndTabPage: Rnd_EndInterSheet(pdev); break;
    case DriverEscape::ClearRemoteAuth: Rnd_ClearRemoteAuth(pdev); break;
    case DriverEscape::FreeInterSheetList: return Rnd_FreeInterSheetList(pdev);
    default: break;  // accepted, nothing to do
    }
    return 1;
}

ULONG SetFixSecurePrint(const EscapeCall& call)
{
    if (InputDword(call) != 0)
        Rnd_SetOutputMethodIfNotFixed(&call.pdev->block.oem.nOutputMethod, ValueOf(OutputMethodId::SecurePrint),
                                      call.pdev->printer);
    Oem_StoreChecksum(call.pdev->block.oem);
    return 1;
}

// The form file the recorded pages go to: taken only when the handle is a file of this process
// open for writing (an empty write tells), so that no other object or read-only file is written.
ULONG SetFormCapture(const EscapeCall& call)
{
    LONGLONG handle = 0;
    std::memcpy(&handle, call.in, sizeof handle);
    DWORD written = 0;
    if (handle == 0 || handle == -1 ||
        !WriteFile(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)), "", 0, &written, nullptr))
        return 0;
    call.pdev->formFile = handle;
    return 1;
}

ULONG Cancel(const EscapeCall& call)
{
    call.pdev->outputCancelled = 1;
    return 1;
}

ULONG QueryCancel(const EscapeCall& call)
{
    OutputDword(call, call.pdev->outputCancelled);
    return 1;
}

ULONG HasInterSheetList(const EscapeCall& call)
{
    OutputDword(call, call.pdev->interSheetList != nullptr ? 1 : 0);
    return 1;
}

ULONG SetInterSheetList(const EscapeCall& call) { return Rnd_StoreInterSheetList(call.pdev, call.in, call.inSize); }
ULONG SetOemDev(const EscapeCall& call) { return Rnd_ReplaceOemDev(call.pdev, call.in, call.inSize); }
ULONG SetDevOption(const EscapeCall& call) { return Rnd_ReplaceDevOption(call.pdev, call.in, call.inSize); }

ULONG SetMiddleServerAuth(const EscapeCall& call)
{
    std::memcpy(call.pdev->interimUi, call.in, kInterimUiSize);
    return 1;
}

struct EscapeEntry {
    ULONG code;
    ULONG minIn;   // 0: no input needed
    ULONG minOut;  // 0: no output needed
    ULONG (*handle)(const EscapeCall&);
};

namespace E = DriverEscape;

constexpr EscapeEntry kEscapes[] = {
    {E::QueryEscSupport, 2, 0, QueryEscSupport},
    {E::SetCopyCount, 0, 0, SetCopyCount},
    {E::GetJobInfo, 0, kJobDescriptionSize, GetJobInfo},
    {E::GetSheetOrientation, 0, 1, GetSheetOrientation},
    {E::GetPageJobInfo, 0, kJobDescriptionSize, GetJobInfo},
    {E::SetWatermarkDraw, 4, 0, SetFlag},
    {E::SetTabMode, 4, 0, SetFlag},
    {E::SetTabIndex, 4, 0, SetFlag},
    {E::SetPageOrigin, 4, 0, SetPageOrigin},
    {E::SetInterSheetList, kInterSheetHeaderSize, 0, SetInterSheetList},
    {E::SetPageValue, 5, 0, SetPageValue},
    {E::FreeInterSheetList, 0, 0, RunStep},
    {E::SetUserSetting, kAuthSettingRecordSize, 0, SetUserSetting},
    {E::HasInterSheetList, 0, 4, HasInterSheetList},
    {E::SetTabTextPage, 4, 0, SetFlag},
    {E::SetTabState2, 4, 0, SetFlag},
    {E::SetTabState3, 4, 0, SetFlag},
    {E::SetTabProcMode, 4, 0, SetFlag},
    {E::SetUserAuth, kUserAuthSize, 0, SetUserAuth},
    {E::SetDevAuthType, 4, 0, SetDevAuthType},
    {E::SetPageDefaultCtm, 0, 0, WriteOperator},
    {E::SetClipToPage, 0, 0, WriteOperator},
    {E::BeginSpoolSection, 1, 0, RunStep},
    {E::DefineStream, 1, 0, DefineStream},
    {E::TabProcPost, 0, 0, RunStep},
    {E::SetJobId, kDriverJobIdSize, 0, CopyText},
    {0x30008, 0, 0, RunStep},
    {0x30009, 0, 0, RunStep},
    {0x3000A, 0, 0, RunStep},
    {E::ResetDrawState, 0, 0, ResetDrawState},
    {E::ResetPageState, 0, 0, RunStep},
    {E::RemoveFonts, 0, 0, RunStep},
    {E::EndSegment, 0, 0, RunStep},
    {0x3000F, 0, 0, RunStep},
    {0x30010, 0, 0, RunStep},
    {E::SetDateStamp, kDateStampSize, 0, CopyText},
    {E::BeginTabPage, 0, 0, RunStep},
    {E::EndTabPage, 0, 0, RunStep},
    {E::ClearRemoteAuth, 0, 0, RunStep},
    {E::SetFixSecurePrint, 4, 0, SetFixSecurePrint},
    {E::SetFormCapture, 8, 0, SetFormCapture},
    {E::CancelJobAuth, 0, 0, Cancel},
    {E::CancelJobSetting, 0, 0, Cancel},
    {E::CancelJobForm, 0, 0, Cancel},
    {E::QueryCancelAuth, 0, 4, QueryCancel},
    {E::QueryCancelSetting, 0, 4, QueryCancel},
    {E::QueryCancelForm, 0, 4, QueryCancel},
    {E::SetOemDevAuth, kOemDevSize, 0, SetOemDev},
    {E::SetOemDevSetting, kOemDevSize, 0, SetOemDev},
    {E::SetMiddleServerAuth, kInterimUiSize, 0, SetMiddleServerAuth},
    {E::SetDevOption, kDevOptionSize, 0, SetDevOption},
};

}  // namespace

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    RenderPdev* pdev = Rnd_PdevOfSurface(pso);
    if (pdev == nullptr) return 0;
    for (const EscapeEntry& entry : kEscapes) {
        if (entry.code != iEsc) continue;
        if (entry.minIn != 0 && (pvIn == nullptr || cjIn < entry.minIn)) return 0;
        if (entry.minOut != 0 && (pvOut == nullptr || cjOut < entry.minOut)) return 0;
        const EscapeCall call{pdev,
                              static_cast<const BYTE*>(pvIn),
                              pvIn != nullptr ? cjIn : 0,
                              static_cast<BYTE*>(pvOut),
                              pvOut != nullptr ? cjOut : 0,
                              iEsc};
        return entry.handle(call);
    }
    return 0;
}
