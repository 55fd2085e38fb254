// The built-in option lists in compact form: keys and ids of every value, in list order.
#include <iterator>

#include "model/option_list_specs.h"

namespace option_list_specs {

// On/off switches: "<feature>OFF" 0 and "<feature>ON" 1.
const char* const kOnOffFeatures[] = {
    "JobOffset", "PaperOption1", "PaperOption2", "FullBleed", "HidePassword", "Nup", "Combination",
    "AdhesiveBind", "BindingShift", "ImageShift", "Rotate180", "SaveBlankPaper", "Chapter", "BorderLine",
    "PosterMarginLine", "BookletBorder", "BindShift_Same", "ImgShiftMFP_Auto", "Staple", "HolePunch",
    "CenterStaple", "CenterErase", "Folding", "Trim", "DivideOutput", "PileMode", "Tandem", "PerfectBinding",
    "PBCoverDuplex", "PBCoverTriming", "FrontCover", "BackCover", "SeparatePage", "OHP_Interleave",
    "PIFrontCover", "PIBackCover", "Overlay", "Ovl_Create", "DevOvlSameSurface", "Watermark",
    "WM_Transparent", "WM_FirstPage", "WM_Repeat", "HeaderFooter", "CopyProtect", "HF_Numbering",
    "HF_DateTime", "HF_PageNumber", "HFE_PrintHeader", "HFE_PrintFooter", "CP_StampText", "CP_DateTime",
    "CP_SerialNumber", "DPE_DateTime", "DPE_PageNumber", "Dnst_TonerSave", "Dnst_DraftPrint", "Smoothing",
    "Thinning", "PrintWithBlack", "AutoTrapping", "BlackOverPrint", "Point4Character", "DiminBarcode",
    "ColorSeparation", "GlossyMode", "ColAdj_MatchPaperColor", "Img_Edge", "Text_Edge", "Graph_Edge",
    "MatchPaperColor", "UserAuthentication", "AccountTrack", "DepartmentPassword", "ExcelJobCtrl",
    "OverlayForPPT", "RectOutMode", "EmailNotify", "EncryptionKey", "EMFSpool", "VerifyAuthentic",
    "PopupAuthenticDlg", "FixSecurePrint", "PopupUserSettingDlg", "DateTime", "PageNumber", "Numbering",
};

// The lists of the index: first the features with the on/off records under keys of their own.
const ListSpec kIndexLists[] = {
    {"PerPageSetting", RecordKind::Switch, "PerPageOFF=0;PerPageON=1"},
    {"DevOvlSurfacePrint", RecordKind::Switch, "DevOvlSurfacePrint_OFF=0;DevOvlSurfacePrint_ON=1"},
    {"DevOvlBackPrint", RecordKind::Switch, "DevOvlBackPrint_OFF=0;DevOvlBackPrint_ON=1"},
    {"CPE_DistributionNumber", RecordKind::Switch, "CPE_DistributionNumOFF=0;CPE_DistributionNumON=1"},
    {"DisplayConstMsg", RecordKind::Switch, "Off=0;On=1"},
    {"UseServerForm", RecordKind::Switch, "Off=0;On=1"},

    // Every other list of the index.
    {"Orientation", RecordKind::Switch, "Portrait=1;Landscape=2"},
    {"Zoom", RecordKind::Switch, "ZoomAuto=1;ZoomManual=0"},
    {"JobName", RecordKind::Switch, "JobNameAuto=0;JobNameCustom=1"},
    {"ServerSetting", RecordKind::ItemByte, "Server{01..20}=1"},
    {"Nup_op", RecordKind::ItemShort, "2up=1;4up=2;6up=3;9up=4;16up=5;2x2=7;3x3=8;4x4=9"},
    {"DoubleSides", RecordKind::DoubleSides, "Simplex=1;Duplex=2;Booklet=3;Booklet_Noreduction=4"},
    {"BindingEdge", RecordKind::Item, "LongEdgeLeft=0;LongEdgeRight=1;LongEdgeTop=2;LongEdgeBottom=3;ShortEdgeLeft=4;ShortEdgeRight=5;"
     "ShortEdgeTop=6;ShortEdgeBottom=7;AutoBinding=14;LeftBinding=15;RightBinding=16;TopBinding=17;"
     "LongEdge=12;ShortEdge=13"},
    {"NupStyle", RecordKind::Item, "LeftToRight=0;RightToLeft=1;TopToBottom=2;BottomToTop=3;UpperLeft_Rows=4;UpperLeft_Colum=5;"
     "UpperRight_Rows=6;UpperRight_Colum=7"},
    {"BorderLine_op", RecordKind::Item, "BorderLine_Frame=1;BorderLine_Line=2"},
    {"BindShift_Mode", RecordKind::Switch, "BindShift_Parallel=0;BindShift_Auto=1"},
    {"BindShift_Unit", RecordKind::Switch, "BindShift_MM=0;BindShift_Inch=1"},
    {"ImgShiftMFP_Setup", RecordKind::Switch, "ImgShiftMFP_Driver=0;ImgShiftMFP_Printer=1"},
    {"ImgShiftMFP_FrontH_op", RecordKind::Switch, "ImgShiftMFP_FrontL=0;ImgShiftMFP_FrontR=1"},
    {"ImgShiftMFP_FrontV_op", RecordKind::Switch, "ImgShiftMFP_FrontT=0;ImgShiftMFP_FrontB=1"},
    {"ImgShiftMFP_BackH_op", RecordKind::Switch, "ImgShiftMFP_BackL=0;ImgShiftMFP_BackR=1"},
    {"ImgShiftMFP_BackV_op", RecordKind::Switch, "ImgShiftMFP_BackT=0;ImgShiftMFP_BackB=1"},
    {"ImgShiftMFP_Unit", RecordKind::Switch, "ImgShiftMFP_MM=0;ImgShiftMFP_Inch=1"},
    {"PrintPosition", RecordKind::Switch, "PrnPos_TopEdge=0;PrnPos_Center=1;PrnPos_BackEdge=2"},
    {"PBCoverMode", RecordKind::Item, "Cover_Blank=1;Cover_Print_1=2;Cover_Print_2=3;Cover_Print_3=4"},
    {"PBCoverTray", RecordKind::Item, "Cover_Tray_{1..8}=1;Cover_Tray_PI{1..5}=9;Cover_Tray_PB=14"},
    {"PerfectBinding_Unit", RecordKind::Switch, "PerfectBinding_MM=0;PerfectBinding_Inch=1"},
    {"TABImageShift_Unit", RecordKind::Switch, "TABImageShift_MM=0;TABImageShift_Inch=1"},
    {"FrontCover_op", RecordKind::Item, "Blank_FCover=1;Print_S_FCover=2;Print_D_FCover=3"},
    {"BackCover_op", RecordKind::Item, "Blank_BCover=1;Print_S_BCover=2;Print_D_BCover=3"},
    {"SeparatePage_op", RecordKind::Item, "HeaderEachJob=1;HeaderEachCopy=2;TrailerEachCopy=3"},
    {"PerPageListTabPaper", RecordKind::Item, "PPSTabNotUse=0;PPSTabUse_TAB1=1;PPSTabUse_TAB2=2"},
    {"PerPageListStapleEnd", RecordKind::Item, "PPSStapling_OFF=0;PPSStapling_ON=1"},
    {"PerPageListHolePunch", RecordKind::Item, "PPSHolePunchSameAsBody=255;PPSHolePunch_OFF=0;PPSHolePunch_ON=1"},
    {"Overlay_op", RecordKind::Switch, "Ovl_None=0"},
    {"Ovl_Pages", RecordKind::Item, "Ovl_AllPage=2;Ovl_FirstPage=3;Ovl_EvenPage=4;Ovl_OddPage=5"},
    {"Ovl_Placement", RecordKind::Item, "Ovl_Back=0;Ovl_Front=1"},
    {"Overlay_Switch", RecordKind::Item, "Ovl_Nosetting=0;Ovl_Host_Create=1;Ovl_Host_Print=2;Ovl_Device_Print=3"},
    {"DevOvlSurfaceSelName", RecordKind::Item, "DevOvlDevSetting{01..100}=1"},
    {"DevOvlSurfaceSelColor", RecordKind::Item, "DevOvlSurfaceDevSetting=0;DevOvlSurfaceFull=1;DevOvlSurfaceBlack=2;DevOvlSurfaceRed=3;"
     "DevOvlSurfaceGreen=4;DevOvlSurfaceBlue=5;DevOvlSurfaceYellow=6;DevOvlSurfaceMagenta=7;"
     "DevOvlSurfaceCyan=8"},
    {"DevOvlSurfaceSelPlacement", RecordKind::Item, "DevOvlSurfacePlacement=0;DevOvlSurfaceBack=1;DevOvlSurfaceFront=2"},
    {"DevOvlBackSelName", RecordKind::Item, "DevOvlDevSetting{01..100}=1"},
    {"DevOvlBackSelColor", RecordKind::Item, "DevOvlBackDevSetting=0;DevOvlBackFull=1;DevOvlBackBlack=2;DevOvlBackRed=3;DevOvlBackGreen=4;"
     "DevOvlBackBlue=5;DevOvlBackYellow=6;DevOvlBackMagenta=7;DevOvlBackCyan=8"},
    {"DevOvlBackSelPlacement", RecordKind::Item, "DevOvlBackPlacement=0;DevOvlBackBack=1;DevOvlBackFront=2"},
    {"DevOvlPages", RecordKind::Item, "DevOvlAllPage=0;DevOvlFirstPage=1"},
    {"Watermark_op", RecordKind::Switch, "WM_None=0"},
    {"WM_Sharing", RecordKind::Switch, "WM_Public=1;WM_Private=0"},
    {"WM_Style", RecordKind::Item, "WM_Style_R=1;WM_Style_I=2;WM_Style_B=3;WM_Style_BI=4"},
    {"WM_Color", RecordKind::Item, "WM_Red=255;WM_Yellow=65535;WM_Blue=16711680;WM_Green=65280;WM_Magenta=16711935;WM_Cyan=16776960;"
     "WM_Black=0;WM_ColorSetting=-1"},
    {"WM_Box", RecordKind::Item, "WM_NoBox=1;WM_Circle=2;WM_Square=3"},
    {"NME_Type", RecordKind::Item, "NME_Type_Stamp=0;NME_Type_WM=1"},
    {"NME_PagetoPrint", RecordKind::Item, "NME_PTP_AllPages=0;NME_PTP_1stPageOnly=1"},
    {"NME_Color", RecordKind::Item, "NME_Color_Black=0;NME_Color_Red=1;NME_Color_Blue=2"},
    {"HF_Type", RecordKind::Item, "Type_Stamp=0;Type_WM=1"},
    {"HF_PagetoPrint", RecordKind::Item, "NumAllPages=0;1stPageOnly=1"},
    {"HF_Color", RecordKind::Item, "NumberingColor_Black=0;NumberingColor_Red=1;NumberingColor_Blue=2"},
    {"HF_DatePagetoPrint", RecordKind::Item, "DateAllPages=0;DateFCoverOnly=1"},
    {"HF_PrintPage", RecordKind::Item, "PageAllPages=0;PageNotFCover=1;PageNotFBCover=2"},
    {"HFE_SelectDevSetting", RecordKind::ItemByte, "HFE_DevSetting{01..20}=1"},
    {"HFE_PagetoPrint", RecordKind::Item, "HFE_AllPages=0;HFE_1stPageOnly=1"},
    {"HFE_TextColor", RecordKind::Item, "HFE_Black=1;HFE_Red=2;HFE_Green=3;HFE_Blue=4;HFE_Yellow=5;HFE_Magenta=6;HFE_Cyan=7"},
    {"HFE_HeaderPosition", RecordKind::Item, "HFE_HeaderLeft=1;HFE_HeaderCenter=2;HFE_HeaderRight=3"},
    {"HFE_FooterPosition", RecordKind::Item, "HFE_FooterLeft=1;HFE_FooterCenter=2;HFE_FooterRight=3"},
    {"CP_StampType", RecordKind::Switch, "CP_FixedStamp=0;CP_RecordStamp=1"},
    {"CP_FixedStamp_op", RecordKind::Item, "FixedDuplication=1;FixedCopy=2;FixedInvalidity=3;FixedSecret=4;FixedConfidential=5;FixedDraft=6;"
     "FixedTopSecret=7;FixedAttention=8"},
    {"CP_RegistStamp_op", RecordKind::Item, "RecordStamp_{101..108}=1"},
    {"CP_Date", RecordKind::Item, "DateYYMMDD=0;DateMDDYYYY=1;DateMMDDYY=2;DateDDMYYYY=3;DateDDMMYY=4"},
    {"CP_Time", RecordKind::Item, "TimeNone=0;TimeHMMI=1;TimeHHMM=2"},
    {"CP_Color", RecordKind::Item, "ProtectBlack=1;ProtectMagenta=6;ProtectCyan=7"},
    {"CP_Pattern", RecordKind::Item, "PatternFloat=0;PatternWhiteOut=1"},
    {"CP_PatternSize", RecordKind::Item, "PatternSizeS=0;PatternSizeN=1;PatternSizeL=3"},
    {"CP_PatternOverWrite", RecordKind::Item, "PatternOW_ON=0;PatternOW_OFF=1"},
    {"CP_Angle", RecordKind::Item, "AngleP45=0;Angle0=1;AngleM45=2"},
    {"DPE_DateTimePagetoPrint", RecordKind::Item, "DPE_DateTimeAllPages=1;DPE_DateTime1stPageOnly=2"},
    {"DPE_PN_PageNumFormat", RecordKind::Item, "DPE_PN_PageNum_Pn=0;DPE_PN_PageNum_n_n=1;DPE_PN_PageNum_n=2;DPE_PN_PageNum_-n-=3;"
     "DPE_PN_PageNum_n-n=4"},
    {"SelectColor_RB", RecordKind::Switch, "FullColor=0;Grayscale=1"},
    {"ColorSetting", RecordKind::Item, "Color_Auto=0;Color_Doc=1;Color_Photo=2;Color_Presen=3;Color_DTP=4;Color_Web=5;Color_CAD=6;"
     "Color_ICM=7;Color_Custom=8"},
    {"PrintWithBlack_op", RecordKind::Item, "PrnBk_Text=2;PrnBk_TextAndGraphics=0;PrnBk_All=1"},
    {"BlackOverPrint_op", RecordKind::Item, "BlackOverPrintText=0;BlackOverPrintTextAndGraphics=1"},
    {"SelectColor", RecordKind::Item, "FullColor=0;ForcedFullColor=3;Grayscale=1;2Color=2"},
    {"TwoColors", RecordKind::Item, "BlackRed=0;BlackGreen=1;BlackBlue=2;BlackCyan=3;BlackMagenta=4;BlackYellow=5"},
    {"Pattern", RecordKind::Item, "Pattern_Fine=0;Pattern_Coarse=1"},
    {"ImageCompression", RecordKind::Item, "Comp_DeltaRow=3;Comp_JPEG=4"},
    {"ColAdj_Object", RecordKind::Switch, "ColAdj_AllObject=0;ColAdj_EachObject=1"},
    {"ColAdj_EachObject_op", RecordKind::Item, "CM_ObjectText=0;CM_ObjectPhoto=1;CM_ObjectFigure=2"},
    {"ColAdj_ColorMatchType", RecordKind::Item, "CM_TypeAuto=0;CM_TypeVivid=1;CM_TypePhoto=2;CM_TypeColor=3"},
    {"ColAdj_PureBlack", RecordKind::Item, "OT_Auto=0;OT_PureBlack_OFF=1;OT_PureBlack_ON=2"},
    {"ColAdj_Screen", RecordKind::Item, "OT_ScreenAuto=0;OT_ScreenGrad=1;OT_ScreenReso=2;OT_ScreenHiReso=3"},
    {"ColAdj_Smoothing", RecordKind::Item, "OT_SmoothAuto=0;OT_Smooth_OFF=1;OT_SmoothDark=2;OT_SmoothMedium=3;OT_SmoothLight=4"},
    {"ColAdj_MatchBalance", RecordKind::Item, "Each_MB_Auto=1;Each_MB_Text=2;Each_MB_Photo=3"},
    {"ColAdj_ScreenSmooth", RecordKind::Item, "Each_SS_Auto=1;Each_SS_Text=2;Each_SS_Photo=3"},
    {"ColAdj_RGBProf", RecordKind::Profile, "ColAdj_DeviceRGB=0;ColAdj_sRGB=1;ColAdj_AppleRGB=129;ColAdj_AdobeRGB1998=128;"
     "ColAdj_ColorMatchRGB=131;ColAdj_BlueAdjust=141;ColAdj_RGBProf_DL{01..10}=256"},
    {"ColAdj_DestinationProf", RecordKind::Profile, "ColAdj_DestAuto=0;ColAdj_DestProf_DL{01..10}=128"},
    {"ColAdj_SimulationProf", RecordKind::Profile, "ColAdj_Simu_None=0;ColAdj_Simu_SWOP=1;ColAdj_Simu_Euroscale=2;ColAdj_Simu_CommercialPress=3;"
     "ColAdj_Simu_TOYO=4;ColAdj_Simu_DIC=5;ColAdj_SimuProf_DL{01..10}=128"},
    {"ColAdj_Simu_CMYKGray", RecordKind::Item, "ColAdj_Simu_4Color=0;ColAdj_Simu_BandG=1;ColAdj_Simu_BlackOnly=2"},
    {"FontDownload", RecordKind::Item, "FontDownloadAuto=0;OutlineDownload=1;BitmapDownload=2;NativeTTDownload=3"},
    {"FontSubstitute", RecordKind::Switch, "FontSubstituteOFF=1;FontSubstituteON=0"},
    {"ICM_Method", RecordKind::Switch, "ICM_Host=2;ICM_Printer=3;ICM_PrinterCalib=4"},
    {"ICM_Intent", RecordKind::Switch, "ICM_Pictures=2;ICM_Graphics=1;ICM_Proof=3;ICM_Match=4"},
    {"Img_RGBProf", RecordKind::Item, "Img_DeviceRGB=0;Img_sRGB=1"},
    {"Img_RGBColorMatch", RecordKind::Item, "Img_Vivid=0;Img_Photographic=1;Img_Proof=2;Img_Match=3"},
    {"Img_RGBGray", RecordKind::Item, "Img_4Color=0;Img_BandG=1;Img_BlackOnly=2"},
    {"Img_Halftone", RecordKind::Item, "Img_UltraDetail=0;Img_Detail=1;Img_Smooth=2"},
    {"Text_RGBProf", RecordKind::Item, "Text_DeviceRGB=0;Text_sRGB=1"},
    {"Text_RGBColorMatch", RecordKind::Item, "Text_Vivid=0;Text_Photographic=1;Text_Proof=2;Text_Match=3"},
    {"Text_RGBGray", RecordKind::Item, "Text_4Color=0;Text_BandG=1;Text_BlackOnly=2"},
    {"Text_Halftone", RecordKind::Item, "Text_UltraDetail=0;Text_Detail=1;Text_Smooth=2"},
    {"Graph_RGBProf", RecordKind::Item, "Graph_DeviceRGB=0;Graph_sRGB=1"},
    {"Graph_RGBColorMatch", RecordKind::Item, "Graph_Vivid=0;Graph_Photographic=1;Graph_Proof=2;Graph_Match=3"},
    {"Graph_RGBGray", RecordKind::Item, "Graph_4Color=0;Graph_BandG=1;Graph_BlackOnly=2"},
    {"Graph_Halftone", RecordKind::Item, "Graph_HalftoneText=3;Graph_HalftoneImage=4;Graph_UltraDetail=0;Graph_Detail=1;Graph_Smooth=2"},
    {"SimulationProf", RecordKind::Item, "Simu_None=0;Simu_SWOP=1;Simu_Euroscale=2;Simu_CommercialPress=3;Simu_TOYO=4;Simu_DIC=5"},
    {"DestinationProf", RecordKind::Item, "Dest_Auto=0"},
    {"Simu_CMYKGray", RecordKind::Item, "Simu_4Color=0;Simu_BandG=1;Simu_BlackOnly=2"},
    {"RGBProf", RecordKind::Item, "DeviceRGB=0;sRGB=1"},
    {"Img_Destination", RecordKind::Item, "Img_DestAuto=0"},
    {"Text_Destination", RecordKind::Item, "Text_DestAuto=0"},
    {"Graph_Destination", RecordKind::Item, "Graph_DestAuto=0"},
    {"Graphics", RecordKind::Switch, "Graph_MatchText=0;Graph_MatchImage=1"},
    {"UserAuthentication_RB", RecordKind::Switch, "PublicUser=0;RecipientUser=1"},
    {"SelectEntryPaperName", RecordKind::Item, "EntryNameNoSet=0"},
    {"SelectViewName", RecordKind::Column, "SelectList_No=42;SelectList_Name=120;SelectList_Type=120;SelectList_Weight=110;SelectList_Color=48;"
     "SelectList_Hole=60;SelectList_Tray=40"},
    {"Paper_Unit", RecordKind::Switch, "Paper_MM=0;Paper_Inch=1"},
    {"CPE_CompositeMethod", RecordKind::Switch, "CPE_CopyProtect=1;CPE_Stamp=0"},
    {"CPE_SS_Color", RecordKind::Item, "CPE_SS_Black=1;CPE_SS_Magenta=6;CPE_SS_Cyan=7"},
    {"DPE_DateTimeColor", RecordKind::Item, "DPE_DateTimeBlack=1;DPE_DateTimeRed=2;DPE_DateTimeGreen=3;DPE_DateTimeBlue=4;DPE_DateTimeYellow=5;"
     "DPE_DateTimeMagenta=6;DPE_DateTimeCyan=7"},
    {"DPE_PageNumColor", RecordKind::Item, "DPE_PageNumBlack=1;DPE_PageNumRed=2;DPE_PageNumGreen=3;DPE_PageNumBlue=4;DPE_PageNumYellow=5;"
     "DPE_PageNumMagenta=6;DPE_PageNumCyan=7"},
};

// Lists the dialogs use directly, by the entry that names their values.
const ListSpec kOutsideLists[] = {
    {"InterimSSC", RecordKind::Item, "InterimSSCNone=0"},
    {"BindingEdge_MFP", RecordKind::Item, "AutoBinding=14;LeftBinding=15;RightBinding=16;TopBinding=17"},
    {"BookletBinding_Port", RecordKind::Item, "BookletLeft=1;BookletRight=2"},
    {"BookletBinding_Land", RecordKind::Item, "BookletTop=3;BookletBottom=4"},
    {"FrontCover", RecordKind::Item, "Blank_FCover_PJL=4;Print_FCover_PJL=5"},
    {"BackCover", RecordKind::Item, "Blank_BCover_PJL=4;Print_BCover_PJL=5"},
    {"PerPageSetting", RecordKind::Item, "PerPageList{1..10}=1"},
    {"TabPaperNumofTab", RecordKind::Item, "TabNumber{1..15}=1"},
    {"PerPageTabPosition", RecordKind::Item, "TabContinue=0"},
    {"TabTextOrientation", RecordKind::Item, "TabNormal=0;TabFlipped=1;Tabvertical=2"},
    {"TabTextPositionV", RecordKind::Item, "TabCenterV=1;TabTop=0;TabBottom=2"},
    {"TabTextPositionH", RecordKind::Item, "TabCenterH=1;TabRight=2;TabLeft=0"},
    {"TabTextFontStyle", RecordKind::Item, "TabTextRegular=0;TabTextBold=1;TabTextItalic=2;TabTextBoldItalic=3"},
    {"TabIndexType", RecordKind::Item, "TabIndexTypeTAB1=0;TabIndexTypeTAB2=1"},
    {"DateFormat", RecordKind::Item, "DateFormat_YYMMDD=0;DateFormat_DDMYYYY=3;DateFormat_MDDYYYY=1;DateFormat_DDMMYY=4;"
     "DateFormat_MMDDYY=2"},
    {"TimeFormat", RecordKind::Item, "TimeFormat_HMMI=1;TimeFormat_HHMM=2"},
    {"DPE_DateTimePosition", RecordKind::Item, "DPE_DateTimeTopLeft=1;DPE_DateTimeTop=2;DPE_DateTimeTopRight=3;DPE_DateTimeLeft=4;"
     "DPE_DateTimeCenter=5;DPE_DateTimeRight=6;DPE_DateTimeBottomLeft=7;DPE_DateTimeBottom=8;"
     "DPE_DateTimeBottomRight=9"},
    {"DPE_PageNumSkipPages", RecordKind::Item, "DPE_PageNumSkipNoPages=0;DPE_PageNumSkip1st=1;DPE_PageNumSkip1stLast=2"},
    {"DPE_PageNumPrintCover", RecordKind::Item, "DPE_PageNumPrintFBCover=1;DPE_PageNumPrintBCover=2"},
    {"DPE_PageNumPosition", RecordKind::Item, "DPE_PageNumTopLeft=1;DPE_PageNumTop=2;DPE_PageNumTopRight=3;DPE_PageNumLeft=4;DPE_PageNumCenter=5;"
     "DPE_PageNumRight=6;DPE_PageNumBottomLeft=7;DPE_PageNumBottom=8;DPE_PageNumBottomRight=9"},
    {"CPE_CP_Color", RecordKind::Item, "CPE_CP_Black=1;CPE_CP_Magenta=6;CPE_CP_Cyan=7"},
    {"CPE_SS_Color", RecordKind::Item, "CPE_SS_Black=1;CPE_SS_Magenta=6;CPE_SS_Cyan=7"},
    {"CPE_StringTYPE3_op", RecordKind::ItemShort, "CPE_InvalidCopy=1;CPE_COPY=2;CPE_Invalid=3;CPE_InternalUse=4;CPE_Confidential=5;CPE_DRAFT=6;"
     "CPE_TopSecret=7;CPE_IllegalCopy=8;CPE_MachineSetting{1..8}=1"},
    {"CPE_TextSize", RecordKind::Item, "CPE_TextSize_Small=0;CPE_TextSize_Normal=1;CPE_TextSize_Large=3"},
    {"CPE_TextAngle", RecordKind::Item, "CPE_TextAngle_P45=0;CPE_TextAngle_0=1;CPE_TextAngle_M45=2"},
    {"CPE_CP_Effect", RecordKind::Item, "CPE_CP_EmbossText=0;CPE_CP_EmbossBackground=1"},
    {"CPE_CP_Placement", RecordKind::Item, "CPE_CP_Front=0;CPE_CP_Back=1"},
    {"CPE_CP_Pattern", RecordKind::ItemShort, "CPE_CP_Pattern{1..8}=1"},
    {"CPE_CP_Color", RecordKind::Item, "CPE_CP_Black=1;CPE_CP_Magenta=6;CPE_CP_Cyan=7"},
    {"CPE_SS_Placement", RecordKind::Item, "CPE_SS_Front=0;CPE_SS_Back=1"},
    {"EdgeType_op", RecordKind::Item, "EdgeB=0;EdgeC=1;EdgeD=2"},
    {"Veltrisco", RecordKind::Item, "WebConnection=0"},
};

// The count has to be taken here: the header declares the array without a bound, so std::size
// would not compile in the code that loops over it. The header's extern declaration also gives
// this const external linkage, which a namespace-scope const otherwise lacks. The 87 names become
// index rows 0 to 86, each with a list of its own built from the name: "Staple" yields "StapleOFF"
// 0 and "StapleON" 1, then an end record, 3 * 48 = 144 bytes. No entry may be null, because a null
// name ends every walk of the index and a null first name reads as "not built yet".
const int kOnOffFeatureCount = static_cast<int>(std::size(kOnOffFeatures));
// These 127 lists follow the on/off features, so "PerPageSetting" is row 87 and "DPE_PageNumColor"
// row 213. The order matters for lookups: only the first row of a name, letter case ignored, goes
// into the name slots, so a list added here under the name of an on/off feature would take up a
// row and never be found by name. BuildLists passes only kind and values for this table, so an
// icon set in one of its rows has no effect; the records get kOptionIcon.
const int kIndexListCount = static_cast<int>(std::size(kIndexLists));
// The 32 lists go to a table of their own, so a name may also be in the index with other values:
// "FrontCover" is an on/off switch there and a choice of ids 4 and 5 here. "CPE_CP_Color" is
// listed twice, and Mdl_FindOutsideList tells the two apart by n, 0 or 1, so their order counts.
// "CPE_String" is inserted right after "CPE_StringTYPE3_op" and shares its list, which moves later
// rows down by one: the second "CPE_CP_Color" is entry 28 here but row 29 in the built table.
const int kOutsideListCount = static_cast<int>(std::size(kOutsideLists));

// Features whose values are the model's tables or the device options.
const char* const kModelTableFeatures[] = {"PaperSize", "OutPaperSize", "MediaType", "InTray", "Resolution", "DeviceOption"};
// These six names fill the last index rows, 214 to 219, with a null list, and no block is
// allocated for them. Mdl_FindFeatureList therefore answers nullptr for "PaperSize" just as it
// does for an unknown name; a caller that must tell the two apart has to walk the index and
// compare names. The end row with the null name follows at row 220, directly after this table, and
// code that walks the index relies on it to stop.
const int kModelTableFeatureCount = static_cast<int>(std::size(kModelTableFeatures));

// The sum is 87 + 127 + 6 = 220 and must match kFeatureListCount in option_lists.h, which gives
// g_index its 220 rows and one end row. BuildLists fills the rows without a bounds check, so a
// feature too many would write past the array; the check stops the build instead. A feature added
// to one of the three tables needs the number here and that constant raised together. The name
// slots set a further limit: 1024 must stay above 4 * (count + 1), which holds up to 254 features.
static_assert(std::size(kOnOffFeatures) + std::size(kIndexLists) + std::size(kModelTableFeatures) == 220,
              "the index names 220 features");
// An outside list takes one row, and the extra two are the "CPE_String" alias and the null end
// row: 32 + 2 = 34 of the 40. The alias is counted by hand, so a second alias in BuildLists would
// need the 2 raised as well. The same capacity helps size g_built, which has 220 + 40 = 260 places
// for 87 + 127 + 32 = 246 blocks. The alias adds no block, which is why a list with two names is
// still freed once.
static_assert(std::size(kOutsideLists) + 2 <= kOutsideRowCapacity, "room for the outside lists, their alias and the end row");

}  // namespace option_list_specs
