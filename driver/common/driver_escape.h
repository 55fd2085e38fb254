// The private escapes between the printer interface entry QELMAR_C and the renderer: the codes
// and the sizes of the records they carry. QELMAR_C sends them through ExtEscape on the job's
// printer DC; the renderer answers them at DrvEscape. Both sides take the codes from here.
#pragma once

#include "win/types.h"

namespace DriverEscape {
// Standard escapes the renderer answers.
constexpr ULONG QueryEscSupport = 8;
constexpr ULONG SetCopyCount = 17;

constexpr ULONG GetJobInfo = 0x10001;
constexpr ULONG GetSheetOrientation = 0x10004;
constexpr ULONG GetPageJobInfo = 0x10005;
constexpr ULONG SetWatermarkDraw = 0x20001;
constexpr ULONG SetTabMode = 0x20002;
constexpr ULONG SetTabIndex = 0x20004;
constexpr ULONG SetPageOrigin = 0x20009;
constexpr ULONG SetInterSheetList = 0x2000A;
constexpr ULONG SetPageValue = 0x2000D;
constexpr ULONG FreeInterSheetList = 0x2000E;
constexpr ULONG SetUserSetting = 0x2000F;
constexpr ULONG HasInterSheetList = 0x20010;
constexpr ULONG SetTabTextPage = 0x20011;
constexpr ULONG SetTabState2 = 0x20012;
constexpr ULONG SetTabState3 = 0x20013;
constexpr ULONG SetTabProcMode = 0x20014;
constexpr ULONG SetUserAuth = 0x20015;
constexpr ULONG SetDevAuthType = 0x20016;
constexpr ULONG SetPageDefaultCtm = 0x30002;
constexpr ULONG SetClipToPage = 0x30003;
constexpr ULONG BeginSpoolSection = 0x30004;
constexpr ULONG DefineStream = 0x30005;
constexpr ULONG TabProcPost = 0x30006;
constexpr ULONG SetJobId = 0x30007;
constexpr ULONG ResetDrawState = 0x3000B;
constexpr ULONG ResetPageState = 0x3000C;
constexpr ULONG RemoveFonts = 0x3000D;
constexpr ULONG EndSegment = 0x3000E;
constexpr ULONG SetDateStamp = 0x30011;
constexpr ULONG BeginTabPage = 0x30012;
constexpr ULONG EndTabPage = 0x30013;
constexpr ULONG ClearRemoteAuth = 0x30014;
constexpr ULONG SetFixSecurePrint = 0x30019;
constexpr ULONG SetFormCapture = 0x40001;
constexpr ULONG CancelJobAuth = 0x40002;
constexpr ULONG QueryCancelAuth = 0x40003;
constexpr ULONG SetOemDevAuth = 0x40004;
constexpr ULONG SetMiddleServerAuth = 0x40005;
constexpr ULONG SetOemDevSetting = 0x40010;
constexpr ULONG CancelJobSetting = 0x40011;
constexpr ULONG QueryCancelSetting = 0x40012;
constexpr ULONG SetDevOption = 0x40020;
constexpr ULONG CancelJobForm = 0x40030;
constexpr ULONG QueryCancelForm = 0x40031;
}  // namespace DriverEscape

// Record sizes.
constexpr ULONG kJobDescriptionSize = 35984;
constexpr ULONG kInterSheetHeaderSize = 118;
constexpr ULONG kInterSheetEntrySize = 1048;
constexpr ULONG kAuthSettingRecordSize = 560;
constexpr ULONG kUserAuthSize = 604;
constexpr ULONG kOemDevSize = 8984;
constexpr ULONG kInterimUiSize = 4472;
constexpr ULONG kDevOptionSize = 3556;
constexpr ULONG kDriverJobIdSize = 27;
constexpr ULONG kDateStampSize = 9;
