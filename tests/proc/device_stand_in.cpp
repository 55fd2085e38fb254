// A stand-in for QELMAR_D with the 34 exports QELMAR_U binds by name (optionally without the
// dialog hook, or with a hook that takes over the start of a page), each answering a number of its own so that a test can tell the slots apart.
#include "win/types.h"

#define STAND_IN(name, answer) \
    DLLEXPORT int name() { return answer; }

STAND_IN(DrawPrinterView, 1)
STAND_IN(MIB_IsAccessOK, 2)
STAND_IN(MIB_IsModelOK, 3)
STAND_IN(MIB_OptionRequest, 4)
STAND_IN(MIB_MrkSupRequest, 5)
STAND_IN(MIB_OverlayRequest, 6)
STAND_IN(MIB_FreeOverlayInfo, 7)
STAND_IN(MIB_ProfileRequest, 8)
STAND_IN(MIB_FreeProfileInfo, 9)
STAND_IN(GET_MrkSupItemList, 10)
STAND_IN(DrawLogoImage, 11)
STAND_IN(DrawLogoVersionTab, 12)
STAND_IN(DDProc_DeviceCapabilities, 13)
#if defined(STAND_IN_HOOK_TAKES_INIT)
// A hook that takes over the start of every page (WM_INITDIALOG) and answers 77.
DLLEXPORT long long DDProc_DlgProc(int, void*, unsigned message, unsigned long long, long long, int* handled)
{
    if (message != 0x0110) return 0;
    *handled = 1;
    return 77;
}
#elif !defined(STAND_IN_WITHOUT_DLGPROC)
STAND_IN(DDProc_DlgProc, 14)
#endif
STAND_IN(DDProc_FeatureNameItemTable, 15)
STAND_IN(DDProc_FeatureNameValuePtr, 16)
STAND_IN(DDProc_GetPrinterIPAddress, 17)
STAND_IN(DDProc_InfinitePaperStatus, 18)
STAND_IN(DDProc_EntryPaperNameStatus, 19)
STAND_IN(DDProc_CheckStopEntryPaper, 20)
STAND_IN(DDProc_CheckPPSSettingChangeCBTray, 21)
STAND_IN(DDProc_IsEnableBdcLib, 22)
STAND_IN(DDProc_GetPrinterInfo_MIB, 23)
STAND_IN(DDProc_GetPrinterStatus_USB, 24)
STAND_IN(DDProc_DeletePrinterStatus_USB, 25)
STAND_IN(DDProc_IsSupportModel_USB, 26)
STAND_IN(DDProc_OptionRequest_USB, 27)
STAND_IN(DDProc_InputTrayStatus_USB, 28)
STAND_IN(DDProc_Chk_ChangeMessage_Staple, 29)
STAND_IN(DDProc_Chk_ChangeMessage_Punch, 30)
STAND_IN(DDProc_Chk_AvailablePunch, 31)
STAND_IN(DDProc_Chk_AvailableStaple, 32)
STAND_IN(DDProc_CheckStopPBCoverTray, 33)
STAND_IN(DDProc_lGetMaxCheckValue, 34)
