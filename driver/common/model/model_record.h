// The model record: what the printer model and this driver offer (the feature switches of
// "FeatureSetting"), facts about the device, the allowed ranges of settings and the model's option
// tables. Built once per library from QELMAR_D.XPD and read through one process-wide pointer; the
// readers of the individual entries live in model_builder.cpp and the files it names.
#pragma once

#include "model/model_items.h"
#include "win/types.h"
#include "xpd/xpd_file.h"

#pragma pack(push, 1)

// Allocated zeroed; a field no step sets reads 0. Packed: fields sit at any byte, so read and
// write them by name and never take a pointer wider than char to one.
struct ModelRecord {
    // Feature switches of "FeatureSetting" (most bear the name of their key).
    LONG SeparatePagePrint;
    LONG SeparatePagePrintDriver;
    LONG Separator_HostName;
    LONG Separator_AccessNum;
    LONG OHP_Interleave;
    LONG OHP_Interleave_op;
    LONG Dlg_ColorAdjust;
    LONG Dlg_ColorAdjustType;
    LONG ColorSeparation;
    LONG TonerSave;
    LONG Point4Character;
    LONG DiminBarcode;
    LONG ImageCompression;
    LONG QualityOption;
    LONG Dnst_TonerSave;
    LONG Dnst_DraftPrint;
    LONG Smoothing;
    LONG Smoothing_op;
    LONG Thinning;
    LONG Thinning_op;
    LONG EdgeType;
    LONG EdgeType_op;
    LONG PatternQuality;
    LONG ColorProfileSource;
    LONG ColorAdjustIccProf;
    LONG Dlg_ColorSetting;
    LONG ColorSetting_DLMgr;
    LONG ColorSetting_MngProf;
    LONG ColAdj_DLMgr;
    LONG ColAdj_MngProf;
    LONG ColorProfile_FileName;
    LONG PaperOption1;
    LONG PaperOption2;
    LONG SetCustomPaper_Device;
    LONG DefMediaType_DocPaper1;
    LONG DefMediaType_DocPaper2;
    LONG DefMediaType_Finish;
    LONG DefMediaType_Cover;
    LONG DefMediaType_WaterMark;
    LONG DefMediaType_Quality;
    LONG OffsetSetting;
    LONG Poster;
    LONG PerPageSetting;
    LONG PICover;
    LONG PICover_InsertPage;
    LONG MediaTypeDetail;
    LONG MediaWeight;
    LONG MediaColor;
    LONG MediaPrePunched;
    LONG JobOffset;
    LONG BoxSave;
    LONG Engine2in1;
    LONG Chapter;
    LONG ChapterMaxCnt;
    LONG BookletPrint;
    LONG BindingEdge;
    LONG BindingShift;
    LONG ImageShift;
    LONG ImageShift_SwitchSetup;
    LONG ImgShiftMFP_FrontO;
    LONG ImgShiftMFP_BackO;
    LONG ImgShiftMFP_BackI;
    LONG Staple;
    LONG HolePunch;
    LONG CenterStaple;
    LONG CenterErase;
    LONG Folding;
    LONG AdhesiveBind;
    LONG Trim;
    LONG DivideOutput;
    LONG OutputTray;
    LONG OutputOrder;
    LONG PileMode;
    LONG Tandem;
    LONG PerfectBinding;
    LONG TABImageShift;
    LONG PaperArrangement;
    LONG BookletCentering;
    LONG PPS_PaperSrc;
    LONG PPS_MediaType;
    LONG PPS_Staple;
    LONG PPS_FinishStapling;
    LONG PPS_HolePunch;
    LONG PPS_TabPaper;
    LONG PPS_TabPosition;
    LONG PPS_TabPaperSetting;
    LONG Dlg_MediaType_DevStatus;
    LONG PPS_InsertPage;
    LONG PPS_EntryPaperName;
    LONG PPS_PunchSetting;
    LONG PPS_StapleSetting;
    LONG Overlay_DlgType;
    LONG PrinterOverlay_DLMgr;
    LONG HeaderFooter;
    LONG NumberDlg_Type;
    LONG NumberDlg_Color;
    LONG CopyProtect;
    LONG Overlay;
    LONG PrinterOverlay_MgrType;
    LONG PrinterOverlay_FileName;
    LONG DateTimePage;
    LONG HeaderFooterNumberIsHeaderFooter;
    LONG HeaderFooterNumberIsNumber;
    LONG CopyProtect_DlgType;
    LONG DateTimePage_DlgType;
    LONG HeaderFooter_DlgType;
    LONG PageNumberType;
    LONG HeaderPosition;
    LONG FooterPosition;
    LONG PrintWithBlack;
    LONG AutoTrapping;
    LONG BlackOverPrint;
    LONG BlackOverPrint_op;
    LONG TwoColorSelectable;
    LONG GlossyMode;
    LONG EMFSpool;
    LONG UserAuthentication;
    LONG AccountTrack;
    LONG PaperSourceTraySetting;
    LONG PrintPosition;
    LONG VeltroWebConnect;
    LONG VeltroDataAdmin;
    LONG VeltroPrnComplete;
    LONG FirstSheetAll;
    LONG HardSecurityMode;
    LONG UserData;
    LONG ExcelJobCtrl;
    LONG RectOutMode;
    LONG EntryPaperName;
    LONG AutoAcquireCustomPaper;
    LONG EncryptionKey;
    LONG FixSecurePrint;
    LONG PopupUserSettingDlg;
    LONG MediaTypeInfo;
    LONG MediaType_WeightUnit;
    LONG Paper_L_LargerThan_W;
    LONG VerifyAuthentic;
    LONG UserAuthentication_M;
    LONG ColAdj_Smoothing;
    LONG CustomPaperType;
    LONG ConfirmFaxNumber;
    LONG ImageShiftPrint;
    LONG FCoverPrint;
    LONG BCoverPrint;
    LONG OHPPrint;
    LONG AuthenticationServerSetting;
    LONG AuthenticationVerify;
    LONG PublicUserAuthentication;
    LONG UserAuthenticationSetting;
    LONG AccountTrackSetting;
    LONG MultiDepartmentMng;
    LONG EmailNotify;
    LONG TreeDomainName;
    LONG ExpenseCode;
    LONG ExpenseCodePassword;
    LONG Watermark_DrawType;
    LONG Dlg_MediaType;
    LONG InterimAuthenticSetting;
    LONG ZQPJLVer;
    LONG PPS_LVEditLines;
    LONG UseDeviceLinkProfile;
    // Permissions of the user-built tab: 0 off, 1 on, 2 only.
    BYTE MyTab_Open;
    BYTE MyTab_Open_User;
    BYTE MyTab_Open_Client;
    BYTE MyTab_Edit;
    BYTE MyTab_Edit_User;
    BYTE MyTab_Edit_Client;
    LONG JobRetention;
    LONG Collate;
    LONG AddDevInfoToRec;
    LONG SelectColorUI;
    LONG FullBleed;
    // Ranges cut to 16 bits (user paper in tenths of a millimetre).
    SHORT CopiesMax;
    SHORT CopiesMin;
    SHORT UserPaper_WidthMin;
    SHORT UserPaper_WidthMax;
    SHORT UserPaper_LengthMin;
    SHORT UserPaper_LengthMax;
    SHORT NME_StartNumberMax;
    SHORT NME_StartNumberMin;
    // Device facts of "DevInfo".
    LONG PrintRatePPM;
    LONG PrintRate;
    BYTE PrintRateUnit;   // 1 other, 2 CPS, 3 LPM, 4 IPM
    LONG PrintableWidth;  // replaced when a machine is selected
    LONG DevStaple;
    LONG ColorDevice;
    SHORT PdlClass;  // PCL XL class and revision of the stream header
    SHORT PdlRevision;
    BYTE MachineEncryption;  // 1 AES, 2 other
    LONG MachineInfoCount;   // engines of "MachineInfo" plus the empty last one
    MachineInfoEntry* MachineInfoTable;
    BYTE dmColor;  // 1 colour, 2 monochrome
    LONG PaperSizeFigureMFP;
    PaperSizeItem* PaperSizeTable;
    // Limits of the "UserPaper" item, tenths of a millimetre.
    LONG UserPaperMinWidth;
    LONG UserPaperMaxWidth;
    LONG UserPaperMinLength;
    LONG UserPaperMaxLength;
    LONG UserPaperMargins[4];
    ResolutionMargins UserPaperResolutionMargins[6];
    LONG UserPaperExtraValues[4];
    OutPaperSizeItem* OutPaperSizeTable;
    OptionValueItem* MediaTypeTable;
    InTrayItem* InTrayTable;
    OptionValueItemWide* OutputTrayTable;
    OptionListItem* WeightUnitDevTable;
    OptionListItem* WeightUnitDocTable;
    MediaWeightItem* MediaWeightTable;
    OptionValueItem* MediaColorTable;
    ResolutionItem* ResolutionTable;
    LONG LangId;               // language of the data file's texts ("Country")
    LONG DefaultExcelJobCtrl;  // set by the built-in defaults builder
    OptionValueItem* CombinationTable;
    OptionValueItemWide* FoldingTable;
    FinishingOptionItem* HolePunchTable;
    OptionValueItem* OutputOrderTable;
    OptionValueItem* PerPageListPrintTypeTable;
    OptionValueItem* MediaPrePunchedTable;
    FinishingOptionItem* StapleTable;
    OptionValueItem* PerPageListStapleTable;
    OptionValueItemWide* OutputMethodTable;
    OptionValueItemWide* OvlForm_LocationTable;
    OptionValueItemWide* Prof_LocationTable;
    OptionListItem* FCoverTrayTable;
    OptionListItem* BCoverTrayTable;
    OptionListItem* SeparatePageTrayTable;
    OptionListItem* OHPIntTrayTable;
    OptionListItem* PIFrontCoverTable;
    OptionListItem* PIBackCoverTable;
    OptionListItem* PerPageListPaperSrcTable;
    TabPaperSizeItem* TabPaperPaperSizeTable;
    CollateItem* CollateTable;
    OptionValueItemWide* OHP_InterleaveTable;
    OptionValueItemWide* PaperArrangementTable;
    TrayListItem* MediaTypeList_TrayTable;
    OptionListItem* NME_DensityTable;
    OptionListItem* Smoothing_opTable;
    OptionListItem* Thinning_opTable;
    OptionListItem* BindingEdge_MFPTable;
    LONG Dnst_DensityMax;
    LONG Dnst_DensityMin;
    LONG ColAdj_BrightnessMax;
    LONG ColAdj_BrightnessMin;
    LONG ColAdj_ContrastMax;
    LONG ColAdj_ContrastMin;
    LONG ZoomMax;
    LONG ZoomMin;
    OptionListItem* DoubleSidesTable;
    // Limits of the number fields of the page-stamp dialogs.
    LONG StampRange1Max;
    LONG StampRange1Min;
    LONG StampRange2Max;
    LONG StampRange2Min;
    LONG StampRange3Max;
    LONG StampRange3Min;
    OptionListItem* SelectColorTable;
    LONG ThinningArea;
    OptionListItem* ThinningAreaTable;
    LONG CPE_StartNumberMax;
    LONG CPE_StartNumberMin;
    // The horizontal and vertical resolution (dpi) that the Quality page last chose; 0 until it
    // chose one. The watermark's stop icon names them.
    LONG QualityResolutionH;
    LONG QualityResolutionV;
};

#pragma pack(pop)

PIN_FIELD(ModelRecord, SeparatePagePrint, 0, 4);
PIN_FIELD(ModelRecord, UseDeviceLinkProfile, 640, 4);
PIN_FIELD(ModelRecord, MyTab_Open, 644, 1);
PIN_FIELD(ModelRecord, JobRetention, 650, 4);
PIN_FIELD(ModelRecord, FullBleed, 666, 4);
PIN_FIELD(ModelRecord, CopiesMax, 670, 2);
PIN_FIELD(ModelRecord, NME_StartNumberMin, 684, 2);
PIN_FIELD(ModelRecord, PrintRatePPM, 686, 4);
PIN_FIELD(ModelRecord, PrintRateUnit, 694, 1);
PIN_FIELD(ModelRecord, PdlClass, 707, 2);
PIN_FIELD(ModelRecord, MachineEncryption, 711, 1);
PIN_FIELD(ModelRecord, MachineInfoCount, 712, 4);
PIN_FIELD(ModelRecord, MachineInfoTable, 716, ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, dmColor, ABI_64_32(724, 720), 1);
PIN_FIELD(ModelRecord, PaperSizeFigureMFP, ABI_64_32(725, 721), 4);
PIN_FIELD(ModelRecord, PaperSizeTable, ABI_64_32(729, 725), ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, UserPaperMinWidth, ABI_64_32(737, 729), 4);
PIN_FIELD(ModelRecord, UserPaperMargins, ABI_64_32(753, 745), 16);
PIN_FIELD(ModelRecord, UserPaperResolutionMargins, ABI_64_32(769, 761), 120);
PIN_FIELD(ModelRecord, UserPaperExtraValues, ABI_64_32(889, 881), 16);
PIN_FIELD(ModelRecord, OutPaperSizeTable, ABI_64_32(905, 897), ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, ResolutionTable, ABI_64_32(969, 929), ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, LangId, ABI_64_32(977, 933), 4);
PIN_FIELD(ModelRecord, DefaultExcelJobCtrl, ABI_64_32(981, 937), 4);
PIN_FIELD(ModelRecord, CombinationTable, ABI_64_32(985, 941), ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, BindingEdge_MFPTable, ABI_64_32(1193, 1045), ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, Dnst_DensityMax, ABI_64_32(1201, 1049), 4);
PIN_FIELD(ModelRecord, ZoomMin, ABI_64_32(1229, 1077), 4);
PIN_FIELD(ModelRecord, DoubleSidesTable, ABI_64_32(1233, 1081), ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, StampRange1Max, ABI_64_32(1241, 1085), 4);
PIN_FIELD(ModelRecord, SelectColorTable, ABI_64_32(1265, 1109), ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, ThinningArea, ABI_64_32(1273, 1113), 4);
PIN_FIELD(ModelRecord, ThinningAreaTable, ABI_64_32(1277, 1117), ABI_64_32(8, 4));
PIN_FIELD(ModelRecord, CPE_StartNumberMin, ABI_64_32(1289, 1125), 4);
PIN_FIELD(ModelRecord, QualityResolutionV, ABI_64_32(1297, 1133), 4);
static_assert(sizeof(ModelRecord) == ABI_64_32(1301, 1137));

// The model record of this library: nullptr before the build and after the free.
extern ModelRecord* g_modelRecord;

// Builds the whole record and all its tables from an open QELMAR_D.XPD; every step is
// independent, and a missing entry leaves its fields at their defaults. nullptr only when the
// record cannot be allocated (or `file` is nullptr). The caller stores it in g_modelRecord.
ModelRecord* Xpd_ReadModelRecord(XpdFile* file);
// Frees every table of g_modelRecord and the record itself; the caller then clears the pointer.
// The argument is kept for the callers' interface and ignored.
void Mdl_FreeModelRecord(void* ignored);
// Frees a record that is not (or not yet) g_modelRecord, with its tables; nullptr is ignored.
void Mdl_FreeModelRecordTables(ModelRecord* model);

// Copies the finishing positions of the compiled-in staple and punch tables into the model's
// "Staple" and "HolePunch" items (not on models whose "BindingEdge" is "4Bind").
void Mdl_ApplyFinishPositions(ModelRecord* model);

// ---- The one call a library's attach makes ----
// Opens the description data at `path` and builds this library's model: g_modelRecord, the
// built-in default DevOption (completed with `localePaperKey`, nullptr for the entry's default
// paper), the finishing positions, the weight-unit texts and the device-option table
// (g_deviceOptionTable). FALSE when the file cannot be opened or the record not allocated; the
// built-in contents then stay. A model built before is freed first.
BOOL Mdl_LoadModel(LPCWSTR path, LPCSTR localePaperKey);
// The same from a description data file the caller has open (and closes): a library that reads
// more of the file loads the model without opening it a second time.
BOOL Mdl_LoadModelFrom(XpdFile* file, LPCSTR localePaperKey);
// Frees g_modelRecord and g_deviceOptionTable and clears both pointers.
void Mdl_FreeModel();
