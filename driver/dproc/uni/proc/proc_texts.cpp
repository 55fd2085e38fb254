// The user-interface texts at attach: the control-text tables and the order in which the data
// entries fill them, the settings read with the texts, and the three exports that dialogs use.
// The lists rebuilt from the data and the watermarks are in proc_text_lists.cpp.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "model.h"
#include "proc/proc_state.h"
#include "proc/proc_text_lists.h"
#include "proc/proc_texts.h"
#include "sibling.h"
#include "win/wstr.h"
#include "xpd.h"

namespace {

// ---- Control-text tables ----

struct RowDef {
    // A row may name several controls, as "WM_Plus100" does with 1698 and 1701. BuildTables takes
    // at most 14 ids, so that the fifteenth slot of the finished row is left 0 and ends the list.
    std::vector<LONG> ids;
    // BuildTables puts this text into the row, so it is what a lookup finds when the data brings
    // no text for the key. An empty string here means that ApplyTable leaves the control with the
    // text of its template.
    const char16_t* text;  // built-in text
    // Only the pointer is kept, and BuildTables reads it again at each rebuild, so the characters
    // must live as long as the definitions do. It may have at most 31 characters: a longer key is
    // cut when it is copied into the row, and a lookup by the full key would then miss it.
    const char* key;
};
// The caption row of the middle-server dialog, which is built at run time and has no template
// number: an id that names no control.
constexpr LONG kMiddleServerCaption = -2;

// One definition gives one table. The same entry name may stand in several definitions;
// Ui_DlgTextTable then tells them apart by their order, counted from 0, so moving one of them past
// another changes which dialog gets which table.
struct TableDef {
    const char* entry;
    // The position of a row counts in two places: ApplyTable uses row 0 of a dialog's table as the
    // window title, and it skips rows 1 to 5 of the common items table. New rows belong after
    // those.
    std::vector<RowDef> rows;
};

// The first six rows of "Property_0" share this one button. Only row 0, "ViewPrinter", is written
// to it when the common items are applied; the other five are there to be looked up by key.
constexpr LONG kViewSwitch = 1130;

// The tables of this library, by the data entry that fills them. A dialog's table starts with its
// caption row (template id, keyed like the entry); the common items table has none.
const std::vector<TableDef>& TableDefs()
{
    // Built on the first call and then left unchanged. g_tables is filled in the same order, so an
    // index into this vector is also the index of the finished table.
    static const std::vector<TableDef> defs = {
        {"Property_0",
         {
             {{kViewSwitch}, u"", "ViewPrinter"},
             {{kViewSwitch}, u"", "ViewPaper"},
             {{kViewSwitch}, u"", "ViewCover"},
             {{kViewSwitch}, u"", "ViewOverlay"},
             {{kViewSwitch}, u"", "ViewWatermark"},
             {{kViewSwitch}, u"", "ViewQuality"},
             {{1201}, u"", "PrinterInfoBT"},
             {{IDOK}, u"", "OK"},
             {{IDCANCEL}, u"", "Cancel"},
             {{1032}, u"", "Default"},
             {{9}, u"", "Help"},
             {{1131}, u"", "EasySet"},
             {{kTextOnlyRow}, u"", "EasySetDefaults"},
             {{kTextOnlyRow}, u"", "EasySetUntitled"},
             {{1133}, u"", "SaveEasySet"},
             {{1134}, u"", "EditEasySet"},
             {{3150}, u"", "DefaultMediaType"},
             {{3010}, u"", "EntryNameSelect"},
         }},
        // The Basics page. The zoom group's text and "CopiesRange" are formats of two numbers.
        {"Property_1",
         {
             {{200}, u"", "Prop_Basic"},
             {{1063}, u"", "Orientation"},
             {{1020}, u"", "Portrait"},
             {{1023}, u"", "Landscape"},
             {{1001}, u"", "PaperSize"},
             {{1036}, u"", "OutPaperSize"},
             {{2500}, u"", "FullBleed"},
             {{1178}, u"", "Zoom"},
             {{1227}, u"", "ZoomAuto"},
             {{1228}, u"", "ZoomManual"},
             {{1008}, u"", "InTray"},
             {{3102}, u"", "EntryNameSetting_InTray"},
             {{1005}, u"", "MediaType"},
             {{1136}, u"", "OutputMethod"},
             {{1285}, u"", "UserSetting"},
             {{2170}, u"", "AuthenticationSetting"},
             {{1064}, u"", "Copies"},
             {{kTextOnlyRow}, u"", "CopiesRange"},
             {{1014}, u"", "Collate"},
             {{1018}, u"", "JobOffset"},
             {{3051}, u"", "OffsetSetting"},
             {{1193}, u"", "PaperOption1"},
         }},
        // The Finishing page. "DivideFinishRange" is a format of the division count's two limits.
        {"Property_12",
         {
             {{202}, u"", "Prop_Finisher"},
             {{1026}, u"", "Staple"},
             {{1029}, u"", "HolePunch"},
             {{1780}, u"", "CenterStaple"},
             {{1781}, u"", "CenterErase"},
             {{1037}, u"", "Folding"},
             {{1044}, u"", "Trim"},
             {{1182}, u"", "DivideOutput"},
             {{1021}, u"", "DivideFinish"},
             {{kTextOnlyRow}, u"", "DivideFinishRange"},
             {{1177}, u"", "OutputTray"},
             {{1142}, u"", "OutputOrder"},
             {{1183}, u"", "PileMode"},
             {{1055}, u"", "Tandem"},
             {{2304}, u"", "PerfectBinding"},
             {{2305}, u"", "SetPerfectBinding"},
             {{2117}, u"", "PaperArrangement"},
         }},
        // The Layout page.
        {"Property_2",
         {
             {{201}, u"", "Prop_Layout"},
             {{1779}, u"", "Nup"},
             {{1124}, u"", "SetNupStyle"},
             {{1296}, u"", "Combination"},
             {{1290}, u"", "SaveBlankPaper"},
             {{1294}, u"", "Chapter"},
             {{1035}, u"", "ChapterText"},
             {{1204}, u"", "PrintPositionSetting"},
             {{1065}, u"", "DoubleSides"},
             {{1230}, u"", "AdhesiveBind"},
             {{1128}, u"", "DriverBooklet"},
             {{1049}, u"", "BindingEdge"},
             {{1288}, u"", "BindingShift"},
             {{1052}, u"", "SetBindingShift"},
             {{1291}, u"", "ImageShift"},
             {{1212}, u"", "SetImageShift"},
             {{2306}, u"", "TABImageShift"},
             {{2307}, u"", "SetTABImageShift"},
         }},
        {"Dlg_SetNupStyle",
         {
             {{116}, u"", "Dlg_SetNupStyle"},
             {{1022}, u"", "Nup"},
             {{1580}, u"", "PosterMarginLine"},
             {{1404}, u"", "NupStyle"},
             {{1837}, u"", "BorderLine"},
         }},
        // The Layout page's booklet style and the paper dialogs of the Basics page.
        {"Dlg_SetBookletStyle",
         {
             {{134}, u"", "Dlg_SetBookletStyle"},
             {{1586}, u"", "BookletBinding"},
             {{1406}, u"", "BookletBorder"},
         }},
        {"Dlg_MediaType",
         {
             {{130}, u"", "Dlg_MediaType"},
             {{1845}, u"", "MediaInfo"},
             {{1846}, u"", "MediaSettings"},
             {{1005}, u"", "MediaType"},
             {{1084}, u"", "MediaWeight"},
             {{1089}, u"", "MediaColor"},
             {{1097}, u"", "MediaPrePunched"},
             {{1899}, u"", "DevStatusCopy"},
         }},
        {"Dlg_MediaTypeAuto",
         {
             {{164}, u"", "Dlg_MediaTypeAuto"},
             {{1845}, u"", "MediaInfo"},
             {{1005}, u"", "MediaType"},
             {{1084}, u"", "MediaWeight"},
             {{1089}, u"", "MediaColor"},
             {{1097}, u"", "MediaPrePunched"},
             {{1899}, u"", "DevStatusCopy"},
         }},
        // The Default Paper dialog and its two tab pages; the tab titles are text-only rows.
        {"Dlg_DefaultMediaType",
         {
             {{3151}, u"", "Dlg_DefaultMediaType"},
             {{1845}, u"", "MediaInfo"},
             {{3185}, u"", "WeightUnit"},
             {{1005}, u"", "MediaType"},
             {{1084}, u"", "MediaWeight"},
             {{1089}, u"", "MediaColor"},
             {{1097}, u"", "MediaPrePunched"},
             {{1899}, u"", "DevStatusCopy"},
             {{kTextOnlyRow}, u"Media Type", "MediaTypeTab"},
             {{kTextOnlyRow}, u"Auto Tray", "MediaTypeAutoTab"},
         }},
        // The Basics page's custom size dialog.
        {"Dlg_UserPaper",
         {
             {{151}, u"", "Dlg_UserPaper"},
             {{1379}, u"", "UserPaper_Width"},
             {{1380}, u"", "UserPaper_Length"},
             {{1409}, u"", "UserPaper_Unit"},
             {{1240}, u"", "UserPaper_MM"},
             {{1241}, u"", "UserPaper_Inch"},
         }},
        // The Layout page's detail dialogs.
        {"Dlg_PrintPosition",
         {
             {{163}, u"", "Dlg_PrintPosition"},
             {{1892}, u"", "PrnPos_TopEdge"},
             {{1893}, u"", "PrnPos_Center"},
             {{1894}, u"", "PrnPos_BackEdge"},
             {{1895}, u"", "PrnPos_Direction_ST"},
         }},
        {"Dlg_TABImageShift",
         {
             {{2322}, u"", "Dlg_TABImageShift"},
             {{2324}, u"", "TABImageShiftValue"},
             {{2327}, u"", "TABImageShiftRange"},
         }},
        // The Layout page's margin and shift dialogs, the Basics page's offset dialog and the
        // Finishing page's perfect binding dialog.
        {"Dlg_SetBindShift",
         {
             {{117}, u"", "Dlg_SetBindShift"},
             {{1410}, u"", "BindShift_Mode"},
             {{1242}, u"", "BindShift_Parallel"},
             {{1243}, u"", "BindShift_Auto"},
             {{1343}, u"", "BindShift_Front"},
             {{1345}, u"", "BindShift_Back"},
             {{1423}, u"", "BindShift_Same"},
             {{1409}, u"", "BindShift_Unit"},
             {{1240}, u"", "BindShift_MM"},
             {{1241}, u"", "BindShift_Inch"},
         }},
        {"Dlg_SetImgShiftMFP",
         {
             {{136}, u"", "Dlg_SetImgShiftMFP"},
             {{1412}, u"", "ImgShiftMFP_Setup"},
             {{1244}, u"", "ImgShiftMFP_Driver"},
             {{1245}, u"", "ImgShiftMFP_Printer"},
             {{1262}, u"", "ImgShiftMFP_Front"},
             {{1246}, u"", "ImgShiftMFP_FrontL"},
             {{1247}, u"", "ImgShiftMFP_FrontR"},
             {{1248}, u"", "ImgShiftMFP_FrontT"},
             {{1249}, u"", "ImgShiftMFP_FrontB"},
             {{1600}, u"", "ImgShiftMFP_FrontI"},
             {{1595}, u"", "ImgShiftMFP_FrontO"},
             {{1263}, u"", "ImgShiftMFP_Back"},
             {{1250}, u"", "ImgShiftMFP_BackL"},
             {{1251}, u"", "ImgShiftMFP_BackR"},
             {{1252}, u"", "ImgShiftMFP_BackT"},
             {{1253}, u"", "ImgShiftMFP_BackB"},
             {{1603}, u"", "ImgShiftMFP_BackI"},
             {{1605}, u"", "ImgShiftMFP_BackO"},
             {{1607}, u"", "ImgShiftMFP_Auto"},
             {{1409}, u"", "ImgShiftMFP_Unit"},
             {{1240}, u"", "ImgShiftMFP_MM"},
             {{1241}, u"", "ImgShiftMFP_Inch"},
         }},
        {"Dlg_OffsetSetting",
         {
             {{211}, u"", "Dlg_OffsetSetting"},
             {{3180}, u"", "Offset_SortOn"},
             {{3166}, u"", "Offset_SortOnCopies"},
             {{3176}, u"", "Offset_SortOnCopiesUnit"},
             {{3177}, u"", "Offset_SortOnCopiesRange"},
             {{3169}, u"", "Offset_SortOnSheets"},
             {{3178}, u"", "Offset_SortOnSheetsUnit"},
             {{3179}, u"", "Offset_SortOnSheetsRange"},
             {{3172}, u"", "Offset_SortOnSheetsCopies"},
             {{3181}, u"", "Offset_SortOff"},
             {{3182}, u"", "Offset_SortOffSheets"},
             {{3183}, u"", "Offset_SortOffCopiesUnit"},
             {{3184}, u"", "Offset_SortOffCopiesRange"},
             {{3175}, u"", "Offset_SortOffCopiesRelay"},
         }},
        {"Dlg_PerfectBinding",
         {
             {{2309}, u"", "Dlg_PerfectBinding"},
             {{2310}, u"", "PBCoverMode"},
             {{2312}, u"", "PBCoverTray"},
             {{3099}, u"", "EntryNameSetting_PBTray"},
             {{2314}, u"", "PBCoverDuplex"},
             {{2316}, u"", "PBCoverTriming"},
             {{2318}, u"", "PBSpinWidth"},
         }},
        // The Cover Page. The two range labels' texts are formats of the minimum and maximum.
        {"Property_3",
         {
             {{203}, u"", "Prop_CoverPage"},
             {{1148}, u"", "FrontCover"},
             {{1308}, u"", "FCoverTray"},
             {{3101}, u"", "EntryNameSetting_FCTray"},
             {{1150}, u"", "BackCover"},
             {{1315}, u"", "BCoverTray"},
             {{3100}, u"", "EntryNameSetting_BCTray"},
             {{1159}, u"", "PerPageSetting"},
             {{1215}, u"", "PerPageEdit"},
             {{1216}, u"", "PIFrontCover"},
             {{2289}, u"", "PIFInsertPage"},
             {{2292}, u"", "PIFRange"},
             {{1157}, u"", "PIBackCover"},
             {{2293}, u"", "PIBInsertPage"},
             {{2296}, u"", "PIBRange"},
             {{1214}, u"", "OHP_Interleave"},
             {{1321}, u"", "OHPIntTray"},
         }},
        {"Dlg_PerPageSetting",
         {
             {{137}, u"", "Dlg_PerPageSetting"},
             {{kTextOnlyRow}, u"", "PerPageListNum"},
             {{kTextOnlyRow}, u"", "PerPageListPrintType"},
             {{kTextOnlyRow}, u"", "PerPageListTabPaper"},
             {{kTextOnlyRow}, u"", "PerPageListPaperSrc"},
             {{kTextOnlyRow}, u"", "PPSListEntryPaperName"},
             {{kTextOnlyRow}, u"", "PerPageListStaple"},
             {{kTextOnlyRow}, u"", "PerPageListStapleEnd"},
             {{kTextOnlyRow}, u"", "PerPageListHolePunch"},
             {{kTextOnlyRow}, u"", "PerPageListCaption"},
             {{kTextOnlyRow}, u"", "PerPageListCapPos"},
             {{kTextOnlyRow}, u"", "PPSListInsertPage"},
             {{kTextOnlyRow}, u"", "PPList_PrintTypeStart"},
             {{kTextOnlyRow}, u"", "PPList_PrintTypeEnd"},
             {{kTextOnlyRow}, u"", "PPView_PrintType"},
             {{kTextOnlyRow}, u"", "PPView_TabPosition"},
             {{kTextOnlyRow}, u"", "PPView_PageNumber"},
         }},
        {"Dlg_TabPaperSettings",
         {
             {{140}, u"", "Dlg_TabPaperSettings"},
             {{2498}, u"", "TabPaperType"},
             {{3144}, u"", "TabPaperSettings"},
             {{1631}, u"", "TabPaperListName"},
             {{1635}, u"", "TabPaperPaper"},
             {{1637}, u"", "TabPaperPaperSize"},
             {{1638}, u"", "TabPaperNumofTab"},
             {{1639}, u"", "TabPaperPositionAdj"},
             {{1642}, u"", "TabPaperSpaceAbove"},
             {{1647}, u"", "TabPaperSpAboveRange"},
             {{1648}, u"", "TabPaperSpaceBelow"},
             {{1652}, u"", "TabPaperSpBelowRange"},
             {{1653}, u"", "TabPaperGap"},
             {{1655}, u"", "TabPaperGapRange"},
             {{1657}, u"", "TabPaperTextPosition"},
             {{1660}, u"", "TabPaperTextPosRange"},
             {{kTextOnlyRow}, u"", "TabPaperViewTopSpace"},
             {{kTextOnlyRow}, u"", "TabPaperViewBtmSpace"},
             {{kTextOnlyRow}, u"", "TabPaperViewGap"},
             {{kTextOnlyRow}, u"", "TabPaperViewTextPos"},
             {{kTextOnlyRow}, u"", "PPView_TabPositionNUM"},
         }},
        // The Easy Set Save dialog (template 167).
        {"Dlg_SaveEasySet",
         {
             {{167}, u"", "Dlg_SaveEasySet"},
             {{1900}, u"", "SaveEasy_Name"},
             {{1902}, u"", "SaveEasy_Icon"},
             {{1904}, u"", "SaveEasy_Sharing"},
             {{1905}, u"", "SaveEasy_Comment"},
         }},
        // The Edit Easy Set dialog (template 168) and its summary's column titles.
        {"Dlg_EditEasySet",
         {
             {{168}, u"", "Dlg_EditEasySet"},
             {{1917}, u"", "EditEasy_List"},
             {{kTextOnlyRow}, u"", "EditEasy_Num"},
             {{1908}, u"", "EditEasy_Up"},
             {{1909}, u"", "EditEasy_Down"},
             {{1910}, u"", "EditEasy_Del"},
             {{1911}, u"", "EditEasy_Import"},
             {{1912}, u"", "EditEasy_Export"},
             {{1900}, u"", "EditEasy_Name"},
             {{1902}, u"", "EditEasy_Icon"},
             {{1904}, u"", "EditEasy_Sharing"},
             {{1905}, u"", "EditEasy_Comment"},
             {{1913}, u"", "EditEasy_Option"},
             {{kTextOnlyRow}, u"", "EditEasy_ShowSetting"},
             {{kTextOnlyRow}, u"", "EditEasy_HideSetting"},
             {{kTextOnlyRow}, u"", "EditEasy_Control"},
             {{kTextOnlyRow}, u"", "EditEasy_Value1"},
             {{kTextOnlyRow}, u"", "EditEasy_Value2"},
         }},
        // The Easy Set Option dialog (template 170).
        {"Dlg_EasySetOpt",
         {
             {{170}, u"", "Dlg_EasySetOpt"},
             {{1919}, u"", "EasyOpt_CallItem"},
             {{1920}, u"", "EasyOpt_Paper"},
             {{1921}, u"", "EasyOpt_Copies"},
             {{1922}, u"", "EasyOpt_PaperTypeList"},
             {{1923}, u"", "EasyOpt_OverlayList"},
             {{1924}, u"", "EasyOpt_PerPageList"},
             {{1925}, u"", "EasyOpt_WMList"},
             {{1926}, u"", "EasyOpt_WMPub"},
             {{1928}, u"", "EasyOpt_ColorProfile"},
             {{3149}, u"", "EasyOpt_MyTabSetting"},
             {{1034}, u"", "EasyOpt_SelectAll"},
         }},
        // The fields below the file dialogs of an Easy Set import and export (template 169); the
        // caption row is the file dialog's title.
        {"Dlg_ImportEasySet",
         {
             {{kTextOnlyRow}, u"", "Dlg_ImportEasySet"},
             {{1900}, u"", "ImportEasyFile_Name"},
             {{1905}, u"", "ImportEasyFile_Comment"},
             {{kTextOnlyRow}, u"", "ImportEasyFile_Filter"},
         }},
        {"Dlg_ExportEasySet",
         {
             {{kTextOnlyRow}, u"", "Dlg_ExportEasySet"},
             {{1900}, u"", "ExportEasyFile_Name"},
             {{1905}, u"", "ExportEasyFile_Comment"},
             {{kTextOnlyRow}, u"", "ExportEasyFile_Filter"},
         }},
        {"Dlg_PerPageEditListName", {{{138}, u"", "Dlg_PerPageEditListName"}, {{1623}, u"", "PerPageListName"}}},
        {"Dlg_PerPagePunch", {{{139}, u"", "Dlg_PerPagePunch"}, {{1628}, u"", "PerPagePunch"}}},
        {"Dlg_PerPageStaple", {{{153}, u"", "Dlg_PerPageStaple"}, {{1838}, u"", "PerPageStaple"}}},
        {"Dlg_TabTextDetails",
         {
             {{141}, u"", "Dlg_TabTextDetails"},
             {{1661}, u"", "TabTextPreview"},
             {{1662}, u"", "TabText"},
             {{1663}, u"", "TabTextOrientation"},
             {{1666}, u"", "TabTextPositionV"},
             {{1641}, u"", "TabTextPositionH"},
             {{1667}, u"", "TabTextFontSetting"},
             {{1668}, u"", "TabTextFontName"},
             {{1670}, u"", "TabTextFontStyle"},
             {{1644}, u"", "TabTextFontSize"},
         }},
        {"Dlg_CreateOvlForm", {{{kTextOnlyRow}, u"", "Dlg_CreateOvlForm"}}},
        {"Dlg_ImportOvlForm", {{{kTextOnlyRow}, u"", "Dlg_ImportOvlForm"}}},
        // The watermark edit dialog (template 111).
        {"Dlg_Watermark",
         {
             {{111}, u"", "Dlg_Watermark"},
             {{1450}, u"", "WM_ListGroup"},
             {{1679}, u"", "WM_Up"},
             {{1680}, u"", "WM_Down"},
             {{1682}, u"", "WM_NameLabel"},
             {{1683}, u"", "WM_TextLabel"},
             {{1602}, u"", "WM_NewAdd"},
             {{1684}, u"", "WM_Delete"},
             {{1693}, u"", "WM_Summary"},
             {{1698, 1701}, u"", "WM_Plus100"},
             {{1699, 1700}, u"", "WM_Minus100"},
             {{1441}, u"", "WM_PositionGroup"},
             {{1342}, u"", "WM_Center"},
             {{1383}, u"", "WM_AngleLabel"},
             {{1384}, u"", "WM_AngleUnit"},
             {{1685}, u"", "WM_FontLabel"},
             {{1686}, u"", "WM_StyleLabel"},
             {{1687}, u"", "WM_ColorLabel"},
             {{1688}, u"", "WM_SizeLabel"},
             {{1690}, u"", "WM_SizeUnit"},
             {{1691}, u"", "WM_FrameLabel"},
             {{1385}, u"", "WM_DensityLabel"},
             {{1694}, u"", "WM_Light"},
             {{1695}, u"", "WM_Thick"},
             {{1581}, u"", "WM_Sharing"},
             {{1056}, u"", "WM_Transparent"},
             {{1054}, u"", "WM_FirstPage"},
             {{1234}, u"", "WM_Repeat"},
         }},
        // The numbering dialogs of the Stamp/Composition page (templates 143 and 193).
        {"Dlg_HeaderFooter",
         {
             {{143}, u"", "Dlg_HeaderFooter"},
             {{1579}, u"", "HF_Numbering"},
             {{1705}, u"", "HF_Type"},
             {{1710}, u"", "HF_PagetoPrint"},
             {{1712}, u"", "HF_StartNumber"},
             {{1716}, u"", "HF_PageStartNumRange"},
             {{1717}, u"", "HF_Color"},
         }},
        {"Dlg_NumberingEdit",
         {
             {{193}, u"", "Dlg_NumberingEdit"},
             {{1705}, u"", "NME_Type"},
             {{1710}, u"", "NME_PagetoPrint"},
             {{1712}, u"", "NME_StartNumber"},
             {{1716}, u"", "NME_StartNumberRange"},
             {{1717}, u"", "NME_Color"},
             {{2341}, u"", "NME_Density"},
         }},
        // The date/time/page dialog (templates 2055 and 191) and the two dialogs it opens.
        {"Dlg_DateTimePageEdit",
         {
             {{2055, 191}, u"", "Dlg_DateTimePageEdit"},
             {{2237}, u"", "DPE_DateTime"},
             {{2058}, u"", "DPE_DateTimeFormat"},
             {{2060}, u"", "DPE_DateTimeEdit"},
             {{1041}, u"", "DPE_DateTimePagetoPrint"},
             {{2063}, u"", "DPE_DateTimeColor"},
             {{2065}, u"", "DPE_DateTimePosition"},
             {{2239}, u"", "DPE_PageNumber"},
             {{1604}, u"", "DPE_PageNumStartPage"},
             {{1390}, u"", "DPE_PageNumStartPageRange"},
             {{1606}, u"", "DPE_PageNumStartNum"},
             {{1392}, u"", "DPE_PageNumStartNumRange"},
             {{2548}, u"", "DPE_PageNumStartNum2"},
             {{2550}, u"", "DPE_PageNumStartNum2Edit"},
             {{2077}, u"", "DPE_PageNumPrintCover"},
             {{2079}, u"", "DPE_PageNumColor"},
             {{2081}, u"", "DPE_PageNumPosition"},
             {{2573}, u"", "DPE_PageNumSkipPages"},
         }},
        {"Dlg_DateTimeFormat",
         {
             {{2083}, u"", "Dlg_DateTimeFormat"},
             {{2084}, u"", "DateFormat"},
             {{2086}, u"", "TimeFormat"},
             {{2088}, u"", "DateTimePreview"},
         }},
        {"Dlg_PageNumStartNum",
         {
             {{2551}, u"", "Dlg_PageNumStartNum"},
             {{2552}, u"", "DPE_PN_PageNumFormat"},
             {{2554}, u"", "DPE_PN_ChapterNum"},
             {{2557}, u"", "DPE_PN_ChapterNumRange"},
             {{1606}, u"", "DPE_PageNumStartNum"},
             {{1392}, u"", "DPE_PageNumStartNumRange"},
             {{2559}, u"", "DPE_PN_Preview"},
             {{2561}, u"", "DPE_PN_ChapterPreview"},
         }},
        // The copy-protection editor (2124) with its pages, then the simple dialog (198).
        {"Dlg_CopyProtectEdit",
         {
             {{2124}, u"", "Dlg_CopyProtectEdit"},
             {{2126}, u"", "CPE_PrintItem"},
             {{2127}, u"", "CPE_Type"},
             {{2128}, u"", "CPE_String"},
             {{2130}, u"", "CPE_DateTime"},
             {{2131}, u"", "CPE_DateTimeFormat"},
             {{2133}, u"", "CPE_DateTimeEdit"},
             {{2134}, u"", "CPE_SerialNumber"},
             {{2135}, u"", "CPE_DistributionNumber"},
             {{2136}, u"", "CPE_StartNumber"},
             {{2138}, u"", "CPE_DistributionNumEdit"},
             {{2139}, u"", "CPE_JobNumber"},
             {{2140}, u"", "CPE_TextSetting"},
             {{2141}, u"", "CPE_TextSize"},
             {{2143}, u"", "CPE_TextAngle"},
             {{2145}, u"", "CPE_CompositeMethod"},
             {{2147}, u"", "CPE_CopyProtect"},
             {{2148}, u"", "CPE_Stamp"},
             {{2149}, u"", "CPE_CopyProtectSetting"},
             {{2150}, u"", "CPE_CP_Effect"},
             {{2152}, u"", "CPE_CP_Placement"},
             {{2154}, u"", "CPE_CP_Pattern"},
             {{2156}, u"", "CPE_CP_Color"},
             {{2158}, u"", "CPE_CP_DensitySetting"},
             {{2159}, u"", "CPE_StampSetting"},
             {{2160}, u"", "CPE_SS_Placement"},
             {{2162}, u"", "CPE_SS_Color"},
             {{2164}, u"", "CPE_SS_DensitySetting"},
             {{2581}, u"", "CPE_RefreshOption"},
             {{1032}, u"", "CPE_Printitem_Default"},
         }},
        {"Dlg_CopyProtectEdit",
         {
             {{198}, u"", "Dlg_CopyProtectEdit"},
             {{2154}, u"", "CPE_CP_Pattern"},
             {{2367}, u"", "CPE_String"},
         }},
        {"Dlg_DistributionNumEdit",
         {
             {{183}, u"", "Dlg_DistributionNumEdit"},
             {{2165}, u"", "StartNumber"},
             {{2166}, u"", "StartNumberRange"},
             {{2167}, u"", "StartNumber8DigitFix"},
             {{2168}, u"", "StartNumberRequireDigit"},
             {{2088}, u"", "StartNumberPreview"},
         }},
        // The copy guard's and the pattern string's adjustment dialogs; the light and dark rows are
        // the formats of the range ends.
        {"Dlg_CPE_CP_ColorSetting",
         {
             {{2090}, u"", "Dlg_CPE_CP_DensitySetting"},
             {{2091}, u"", "CPE_CP_Color"},
             {{2093}, u"", "CPE_CP_Density"},
             {{kTextOnlyRow}, u"", "CPE_CP_Density_Light"},
             {{2568}, u"", "CPE_CP_Density_0"},
             {{kTextOnlyRow}, u"", "CPE_CP_Density_Dark"},
             {{2099}, u"", "CPE_CP_Contrast"},
             {{2120}, u"", "CPE_CP_Contrast_Min"},
             {{2569}, u"", "CPE_CP_Contrast_0"},
             {{2121}, u"", "CPE_CP_Contrast_Max"},
         }},
        {"Dlg_CPE_SS_ColorSetting",
         {
             {{2103}, u"", "Dlg_CPE_SS_DensitySetting"},
             {{2104}, u"", "CPE_SS_Color"},
             {{2106}, u"", "CPE_SS_Density"},
             {{kTextOnlyRow}, u"", "CPE_SS_Density_Light"},
             {{2570}, u"", "CPE_SS_Density_0"},
             {{kTextOnlyRow}, u"", "CPE_SS_Density_Dark"},
         }},
        {"Dlg_OverlayInfo",
         {
             {{119, 195}, u"", "Dlg_OverlayInfo"},
             {{kTextOnlyRow}, u"", "OvlInfo_FormName"},
             {{kTextOnlyRow}, u"", "OvlInfo_FileName"},
             {{kTextOnlyRow}, u"", "OvlInfo_Folder"},
             {{kTextOnlyRow}, u"", "OvlInfo_Paper"},
             {{kTextOnlyRow}, u"", "OvlInfo_Orientation"},
             {{kTextOnlyRow}, u"", "OvlInfo_Color"},
             {{kTextOnlyRow}, u"", "OvlInfo_Resolution"},
         }},
        // The Stamp/Composition page (templates 204 and 104) with its twenty header/footer presets.
        {"Property_4",
         [] {
             // The rows are made in a lambda that is called on the spot, because an initializer
             // list alone cannot take the presets from a loop. The 17 rows written here and the 20
             // presets give 37 rows, and BuildTables adds the end row as the 38th.
             std::vector<RowDef> rows = {
                 {{204, 104}, u"", "Prop_WatermarksForms"},
                 {{1208}, u"", "Watermark"},
                 {{1255}, u"", "WM_AddEdit"},
                 {{1276}, u"", "Ovl_Create"},
                 {{1205}, u"", "Overlay"},
                 {{1279}, u"", "Ovl_Info"},
                 {{3103}, u"", "Overlay_Switch"},
                 {{3107}, u"", "Ovl_hostDevice_Info"},
                 {{1164}, u"", "CopyProtect"},
                 {{1166}, u"", "CopyProtectDetail"},
                 {{2113}, u"", "DateTime"},
                 {{2114}, u"", "PageNumber"},
                 {{2115}, u"", "DateTimePageDetail"},
                 {{1202}, u"", "HeaderFooter"},
                 {{1162}, u"", "HeaderFooterDetail"},
                 {{2338}, u"", "Numbering"},
                 {{2339}, u"", "NumberingDetail"},
             };
             // These are string literals, so the pointers that the rows take from this array stay
             // valid after the lambda has returned.
             static const char* const kPresets[] = {
                 "HFE_DevSetting01", "HFE_DevSetting02", "HFE_DevSetting03", "HFE_DevSetting04", "HFE_DevSetting05",
                 "HFE_DevSetting06", "HFE_DevSetting07", "HFE_DevSetting08", "HFE_DevSetting09", "HFE_DevSetting10",
                 "HFE_DevSetting11", "HFE_DevSetting12", "HFE_DevSetting13", "HFE_DevSetting14", "HFE_DevSetting15",
                 "HFE_DevSetting16", "HFE_DevSetting17", "HFE_DevSetting18", "HFE_DevSetting19", "HFE_DevSetting20"};
             // The presets belong to no control. They are rows only so that the loader has a place
             // for their texts and other code can find them by key.
             for (const char* key : kPresets) rows.push_back({{kTextOnlyRow}, u"", key});
             return rows;
         }()},
        // The device overlay dialog: its caption, the default names of the hundred device overlays,
        // the attribute texts of the device's keywords and the summary labels.
        {"Dlg_DevOverlayInfo",
         [] {
             // The caption has to be the first row, since ApplyTable writes row 0 to the window
             // title. The loops below only append, which keeps it there.
             std::vector<RowDef> rows = {{{3108}, u"", "Dlg_DevOverlayInfo"}};
             // A row holds just a pointer to its key, and these keys are made at run time. They
             // are therefore kept in a static vector; in a local one they would be gone when the
             // lambda returns, while BuildTables still reads them at every rebuild.
             static std::vector<std::string> names = [] {
                 std::vector<std::string> keys;
                 for (int n = 1; n <= 100; ++n) {
                     // The longest key, "DevOvlDevSetting100", has 19 characters and needs 20
                     // bytes with its terminator. It also fits the 32 bytes of a row's key field.
                     char key[32];
                     // "%02d" sets a least width of two digits, not a fixed one: 1 gives
                     // "DevOvlDevSetting01", 42 gives "DevOvlDevSetting42" and 100 gives
                     // "DevOvlDevSetting100".
                     std::snprintf(key, sizeof key, "DevOvlDevSetting%02d", n);
                     keys.push_back(key);
                 }
                 // The vector is complete before a pointer into it is taken. If keys were added
                 // after the rows had been made, the vector could move its strings and leave the
                 // rows with dangling pointers.
                 return keys;
             }();
             // The names are walked by reference on purpose. With a copy in the loop variable,
             // c_str() would point into a string that is gone after the same pass.
             for (const std::string& key : names) rows.push_back({{kTextOnlyRow}, u"", key.c_str()});
             // The keys are compared with those of the data entry, so the spelling is part of the
             // lookup, in the odd ones as well. Correcting one here would cut it off from its
             // text.
             static const char* const kTexts[] = {
                 "DevOvlDVCX_A3", "DevOvlDVCX_B4", "DevOvlDVCX_A4", "DevOvlDVCX_B5", "DevOvlDVCX_A5", "DevOvlDVCX_B6",
                 "DevOvlDVCX_A6", "DevOvlDVCX_8x13", "DevOvlDVCX_8qtr13", "DevOvlDVCX_8half13",
                 "DevOvlDVCX_220330mm", "DevOvlDVCX_8half13half", "DevOvlDVCX_8hq13qtr", "DevOvlDVCX_11x17inch",
                 "DevOvlDVCX_8half14", "DevOvlDVCX_8half11", "DevOvlDVCX_7qtr10half", "DevOvlDVCX_5half8half",
                 "DevOvlDVCX_JpnPostcard", "DevOvlDVCX_4x6Postcard", "DevOvlDVCX_8K", "DevOvlDVCX_16K",
                 "DevOvlDVCX_E_Size", "DevOvlDVCX_L_Sise", "DevOvlDVCX_9cm13cm", "DevOvlDVCX_10cm15cm",
                 "DevOvlDVCX_13cm18cm", "DevOvlDVCX_4x6inch", "DevOvlDVCX_3x5inch", "DevOvlDVCX__2qtr13qtr1",
                 "DevOvlDVCX_UserPaper", "DevOvlDVCX_Portrait", "DevOvlDVCX_Landscape", "DevOvlDVCX_Black",
                 "DevOvlDVCX_FullColor", "DevOvlDVCX_600dpi", "DevOvl_Unknown", "DevOvl_OFF", "DevOvlSurface",
                 "DevOvlBack", "DevOvlName", "DevOvlPaper", "DevOvlOrientation", "DevOvlColor", "DevOvlResolution",
                 "DevOvlDate"};
             for (const char* key : kTexts) rows.push_back({{kTextOnlyRow}, u"", key});
             // Here the control id is given beside the key, because these rows label real
             // controls. They come after the text-only rows, which makes no difference to
             // ApplyTable: it goes on past a row that names no control.
             static const std::pair<int, const char*> kControls[] = {
                 {3109, "DevOverlayInfoList"}, {3111, "DevOvlGetDevInfo"}, {3114, "DevOvlSurfacePrint"},
                 {3115, "DevOvlSurfaceSelName"}, {3117, "DevOvlSurfaceDev"}, {3118, "DevOvlSurfaceSelColor"},
                 {3120, "DevOvlSurfaceSelDensity"}, {3124, "DevOvlSurfaceSelPlacement"}, {3126, "DevOvlBackPrint"},
                 {3127, "DevOvlBackSelName"}, {3129, "DevOvlBackDev"}, {3130, "DevOvlBackSelColor"},
                 {3132, "DevOvlBackSelDensity"}, {3136, "DevOvlBackSelPlacement"}, {3138, "DevOvlSameSurface"},
                 {3139, "DevOvlPages"}};
             // Each pair becomes a row with a single id and no built-in text, so the label from
             // the dialog template stays until the data supplies another.
             for (const auto& [id, key] : kControls) rows.push_back({{id}, u"", key});
             return rows;
         }()},
        {"Dlg_DevOvlDevFile",
         {
             {{3141}, u"", "Dlg_DevOvlDevFile"},
             {{3142}, u"", "DevOvlDevFileList"},
             {{kTextOnlyRow}, u"", "DevOvlDevListNO"},
             {{kTextOnlyRow}, u"", "DevOvlDevListName"},
             {{kTextOnlyRow}, u"", "DevOvlDevListPaper"},
             {{kTextOnlyRow}, u"", "DevOvlDevListOrientation"},
             {{kTextOnlyRow}, u"", "DevOvlDevListColor"},
             {{kTextOnlyRow}, u"", "DevOvlDevListResolution"},
             {{kTextOnlyRow}, u"", "DevOvlDevListDate"},
         }},
        {"Dlg_ManageOvlForm",
         {
             {{127}, u"", "Dlg_ManageOvlForm"},
             {{1562}, u"", "OvlForm_Available"},
             {{1564}, u"", "OvlForm_Add"},
             {{1565}, u"", "OvlForm_AddAll"},
             {{1566}, u"", "OvlForm_Remove"},
             {{1567}, u"", "OvlForm_DrvList"},
             {{1569}, u"", "OvlForm_New"},
             {{1570}, u"", "OvlForm_Edit"},
             {{1571}, u"", "OvlForm_FileName"},
             {{1573}, u"", "OvlForm_FormName"},
             {{1617}, u"", "OvlForm_Location"},
             {{kTextOnlyRow}, u"", "OvlForm_FileNameList"},
             {{kTextOnlyRow}, u"", "OvlForm_FormNameList"},
             {{kTextOnlyRow}, u"", "OvlForm_LocationList"},
         }},
        // The colour adjustment: the table of a type-1 model, then the six of the other types
        // (the dialog and its five pages), then the dialog of a type-1 model.
        // The Quality page.
        {"Property_6",
         {
             {{205}, u"", "Prop_Quality"},
             {{105}, u"", "MyTab_Quality"},  // the page's name in the My Tab catalogue
             {{2344}, u"", "Smoothing"},
             {{1009}, u"", "Dnst_TonerSave"},
             {{2350}, u"", "Dnst_DraftPrint"},
             {{1295}, u"", "ColorAdjustment"},
             {{1165}, u"", "Resolution"},
             {{1304}, u"", "Pattern"},
             {{1299}, u"", "ImageCompression"},
             {{2352}, u"", "Thinning"},
             {{3193}, u"", "ThinningArea"},
             {{2355}, u"", "PrintWithBlack"},
             {{1301}, u"", "FontSetting"},
         }},
        {"Dlg_ColorAdjust", {{{146}, u"", "Dlg_ColorAdjust"}}},
        {"Dlg_ColorAdjust", {{{146}, u"", "Dlg_ColorAdjust"}}},
        {"Dlg_ColorAdjust", {{{147}, u"", "Dlg_ColorAdjust"}}},
        {"Dlg_ColorAdjust", {{{148}, u"", "Dlg_ColorAdjust"}}},
        {"Dlg_ColorAdjust", {{{149}, u"", "Dlg_ColorAdjust"}}},
        {"Dlg_ColorAdjust", {{{162}, u"", "Dlg_ColorAdjust"}}},
        {"Dlg_ColorAdjust", {{{189}, u"", "Dlg_ColorAdjust"}}},
        {"Dlg_ColorAdjust_T1",
         {
             {{197}, u"", "Dlg_ColorAdjust_T1"},
             {{2357}, u"", "ColorAdjust_Density"},
             {{1452}, u"", "ColorAdjust_Brightness"},
             {{1458}, u"", "ColorAdjust_Contrast"},
         }},
        {"Dlg_ManageProfile",
         {
             {{126}, u"", "Dlg_ManageProfile"},
             {{kTextOnlyRow}, u"", "Prof_RGBColor"},
             {{kTextOnlyRow}, u"", "Prof_Simulation"},
             {{kTextOnlyRow}, u"", "Prof_Destination"},
             {{kTextOnlyRow}, u"", "Prof_FileNameList"},
             {{kTextOnlyRow}, u"", "Prof_ProfNameList"},
             {{kTextOnlyRow}, u"", "Prof_LocationList"},
         }},
        // My Tab: the page with its panel, the edit dialog and the waiting box.
        {"Property_MT1",
         {
             {{800}, u"My Tab", "Prop_MyTab1"},
             {{811}, u"", "MyTab_Edit"},
             {{813}, u"", "MyTab_MoreInfo"},
             {{814}, u"", "MyTab_NotShow"},
         }},
        {"Dlg_MyTab_Setting",
         {
             {{820}, u"", "Dlg_MyTab_Setting"},
             {{821}, u"", "MyTabSet_List"},
             {{827}, u"", "MyTabSet_ToLeft"},
             {{828}, u"", "MyTabSet_ToRight"},
             {{823}, u"", "MyTabSet_Left"},
             {{825}, u"", "MyTabSet_Right"},
             {{830}, u"", "MyTabSet_Up"},
             {{831}, u"", "MyTabSet_Down"},
             {{838}, u"", "MyTabSet_Move"},
             {{829}, u"", "MyTabSet_Delete"},
         }},
        {"PgBar_MyTab_Waiting",
         {
             {{840}, u"", "PgBar_MyTab_Waiting"},
             {{841}, u"", "PgBar_MyTab_Text"},
         }},
        {"MyTab_Right_Menu",
         {
             {{901}, u"Help", "MRM_Help"},
             {{kTextOnlyRow}, u"My Tab", "MRM_MyTab"},
             {{902}, u"Add to Left Column", "MRM_AddLeft"},
             {{903}, u"Add to Right Column", "MRM_AddRight"},
             {{904}, u"Move Up", "MRM_Up"},
             {{905}, u"Move Down", "MRM_Down"},
             {{906}, u"Remove from My Tab", "MRM_Delete"},
         }},
        {"Dlg_FontSetting",
         {
             {{kTextOnlyRow}, u"", "Dlg_FontSetting"},
             {{kTextOnlyRow}, u"", "PrinterFontNotUse"},
         }},
        // The Other page; its "Version..." button opens the version dialog below.
        {"Property_Other",
         {
             {{206}, u"", "Prop_Other"},
             {{2263}, u"", "ExcelJobCtrl"},
             {{2261}, u"", "OverlayForPPT"},
             {{1218}, u"", "EmailNotify"},
             {{2527}, u"", "RectOutMode"},
             {{1865}, u"", "VersionInfo"},
             {{3001}, u"", "EntryPaperNameSetting"},
         }},
        // The version dialog and the version page: the label of the driver version and of the three
        // lines of the version box (a line shows only when its row is in the table).
        {"Dlg_VersionInfo",
         {
             {{186}, u"", "Dlg_VersionInfo"},
             {{kTextOnlyRow}, u"", "Version_Driver"},
             {{kTextOnlyRow}, u"Core", "Version_Core"},
             {{kTextOnlyRow}, u"Sub Module", "Version_Sub"},
             {{kTextOnlyRow}, u"Description Data", "Version_XPD"},
         }},
        // The printer sheet's Configure page.
        {"Property_10",
         {
             {{207}, u"", "Prop_Configure"},
             {{1329}, u"", "DeviceOption"},
             {{1079}, u"", "OptionSetting"},
             {{1845}, u"", "MediaTypeInfo"},
             {{1847}, u"", "MediaTypeInfoSetting"},
             {{1062}, u"", "RefreshOption"},
             {{1858}, u"", "AcquisitionSetting"},
             {{2187}, u"", "EncryptionKey"},
             {{1840}, u"", "Veltrisco"},
             {{1842}, u"", "StartUp"},
         }},
        // The printer sheet's Settings page.
        {"Property_11",
         {
             {{208}, u"", "Prop_Settings"},
             {{2266}, u"", "EMFSpool"},
             {{1106}, u"", "DisplayConstMsg"},
             {{1238}, u"", "UseServerForm"},
             {{1864}, u"", "FirstSheetAll"},
             {{1863}, u"", "HardSecurityMode"},
             {{2189}, u"", "VerifyAuthentic"},
             {{2190}, u"", "PopupAuthenticDlg"},
             {{2583}, u"", "FixSecurePrint"},
             {{2585}, u"", "PopupUserSettingDlg"},
             {{1232}, u"", "SetCustomPaper"},
         }},
        // The printer's custom paper dialog.
        {"Dlg_CustomPaper",
         {
             {{210}, u"", "Dlg_CustomPaper"},
             {{1546}, u"", "Custom_PaperList"},
             {{3147}, u"", "Custom_RefreshOption"},
             {{1549}, u"", "Custom_Add"},
             {{1550}, u"", "Custom_Delete"},
             {{1552}, u"", "Custom_Name"},
             {{1554}, u"", "Custom_Width"},
             {{1558}, u"", "Custom_Length"},
             {{1409}, u"", "Custom_Unit"},
             {{1240}, u"", "Custom_mm"},
             {{1241}, u"", "Custom_inch"},
         }},
        // The acquisition settings dialog.
        {"Dlg_AcquisitionSetting",
         {
             {{154}, u"", "Dlg_AcquisitionSetting"},
             {{1851}, u"", "AutoAcquisition"},
             {{1853}, u"", "DestCustomize"},
             {{1852}, u"", "DestPrinterPort"},
             {{1855}, u"", "DestPrinterName"},
         }},
        // The consumables dialog: a label per row, the state words and the buttons.
        {"Dlg_Consumables",
         {
             {{152}, u"", "Dlg_Consumables"},
             {{1784}, u"", "Consumable1"},
             {{1788}, u"", "Consumable2"},
             {{1792}, u"", "Consumable3"},
             {{1796}, u"", "Consumable4"},
             {{1800}, u"", "Consumable5"},
             {{1804}, u"", "Consumable6"},
             {{1808}, u"", "Consumable7"},
             {{1812}, u"", "Consumable8"},
             {{1816}, u"", "Consumable9"},
             {{1820}, u"", "Consumable10"},
             {{1824}, u"", "Consumable11"},
             {{1828}, u"", "Consumable12"},
             {{kTextOnlyRow}, u"Ready", "ConsumReady"},
             {{kTextOnlyRow}, u"Nearly Full", "ConsumNearFull"},
             {{kTextOnlyRow}, u"Full", "ConsumFull"},
             {{kTextOnlyRow}, u"Nearly Empty", "ConsumNearEmpty"},
             {{kTextOnlyRow}, u"Empty", "ConsumEmpty"},
             {{kTextOnlyRow}, u"Amount unknown", "ConsumUnknown"},
             {{kTextOnlyRow}, u"Some remaining", "ConsumSomeRemaining"},
             {{1783}, u"", "Torlume"},
             {{1782}, u"", "RefreshConsum"},
             {{2}, u"", "CloseConsumDlg"},
         }},
        // The entry-paper list dialog.
        {"Dlg_EntryNameSelect",
         {
             {{3002}, u"", "Dlg_EntryNameSelect"},
             {{3146}, u"", "EntryName_RefreshOption"},
             {{3007}, u"", "EntryName_List"},
         }},
        {"Prop_Version",
         {
             {{106}, u"", "Prop_Version"},
             {{kTextOnlyRow}, u"Core", "Version_Core"},
             {{kTextOnlyRow}, u"Sub Module", "Version_Sub"},
             {{kTextOnlyRow}, u"Description Data", "Version_XPD"},
         }},
        // The Initialize page and its three dialogs.
        {"Property_13",
         {
             {{161}, u"", "Prop_Initialize"},
             {{1866}, u"", "UserAuthentication"},
             {{1867}, u"", "UserAuthenticationSetting"},
             {{1229}, u"", "AccountTrack"},
             {{1220}, u"", "AccountTrackSetting"},
             {{1868}, u"", "DepartmentPassword"},
             {{1869}, u"", "DepartmentPasswordRange"},
             {{1218}, u"", "EmailNotify"},
             {{1233}, u"", "EmailNotificationSetting"},
             {{1865}, u"", "DriverVersion"},
         }},
        {"Dlg_UserAuthenticationSetting",
         {
             {{158}, u"", "Dlg_UserAuthenticationSetting"},
             {{1871}, u"", "PublicUser"},
             {{1872}, u"", "RecipientUser"},
             {{1873}, u"", "RecipientUserName"},
             {{1340}, u"", "RecipientPassword"},
         }},
        {"Dlg_AccountTrackSetting",
         {
             {{160}, u"", "Dlg_AccountTrackSetting"},
             {{1876}, u"", "DepartmentName"},
             {{1340}, u"", "DepartmentPassword"},
         }},
        {"Dlg_EmailAddressSetting",
         {
             {{159}, u"", "Dlg_EmailAddressSetting"},
             {{1879}, u"", "EmailAddress"},
         }},
        // The User Setting dialogs of the document pages (132) and of the print time (199).
        {"Dlg_UserSetting",
         {
             {{132, 199}, u"", "Dlg_UserSetting"},
             {{1576}, u"", "SecurePrintSetting"},
             {{1394}, u"", "SecurePrintId"},
             {{1395}, u"", "SecurePrintRange"},
             {{1340}, u"", "SecPassword"},
             {{1422}, u"", "SecPasswordRange"},
             {{1415}, u"", "BoxSave"},
             {{1396}, u"", "BoxFileName"},
             {{2119}, u"", "BoxFileRange"},
             {{1341}, u"", "BoxNum"},
             {{1397}, u"", "BoxNumRange"},
         }},
        // The user authentication dialog (2171) and its server dialog (2178).
        {"Dlg_AuthenticationSetting",
         {
             {{2171}, u"", "Dlg_AuthenticationSetting"},
             {{2172}, u"", "UserAuthentication_M"},
             {{1871}, u"", "PublicUser"},
             {{1872}, u"", "RecipientUser"},
             {{1873}, u"", "RecipientUserName"},
             {{2173}, u"", "RecipientPassword"},
             {{2174}, u"", "AuthenticationSVSetting"},
             {{2175}, u"", "AccountTrack_M"},
             {{1876}, u"", "DepartmentName"},
             {{2176}, u"", "DepartmentPassword"},
             {{2177}, u"", "Verify"},
         }},
        {"Dlg_AuthenticationSVSetting",
         {
             {{2178}, u"", "Dlg_AuthenticationSVSetting"},
             {{2179}, u"", "ServerSetting"},
             {{2181}, u"", "TreeDomainName"},
             {{2183}, u"", "ExpenseCode"},
             {{2185}, u"", "ExpenseCodePassword"},
         }},
        // The middle-server login dialog built at run time: its own texts, then the date/time
        // labels and the time-zone names.
        {"Dlg_InterimAuthenticSetting",
         {
             {{kMiddleServerCaption}, u"", "Dlg_InterimAuthenticSetting"},
             {{999}, u"Public user", "InterimPublicUser"},
             {{2177}, u"Verify", "InterimVerify"},
             {{1}, u"OK", "InterimAuthentic_OK"},
             {{2}, u"Cancel", "InterimAuthentic_Cancel"},
         }},
        {"Dlg_InterimAuthenticSetting",
         {
             {{kTextOnlyRow}, u"Year", "InterimDATCDateY"},
             {{kTextOnlyRow}, u"Month", "InterimDATCDateM"},
             {{kTextOnlyRow}, u"Day", "InterimDATCDateD"},
             {{kTextOnlyRow}, u"Hour", "InterimDATCTimeH"},
             {{kTextOnlyRow}, u"Minute", "InterimDATCTimeM"},
             {{kTextOnlyRow}, u"Timezone", "InterimDATCTimeZone"},
             {{kTextOnlyRow}, u"/", "InterimDATCSlush"},
             {{kTextOnlyRow}, u":", "InterimDATCColon"},
             {{kTextOnlyRow}, u"", "InterimDATCTZNone"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-1200"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-1130"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-1100"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-1030"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-1000"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0930"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0900"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0830"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0800"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0730"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0700"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0630"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0600"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0530"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0500"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0430"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0400"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0330"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0300"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0230"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0200"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0130"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0100"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ-0030"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0000"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0030"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0100"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0130"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0200"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0230"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0300"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0330"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0400"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0430"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0500"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0530"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0600"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0630"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0700"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0730"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0800"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0830"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0900"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+0930"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+1000"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+1030"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+1100"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+1130"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+1200"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+1230"},
             {{kTextOnlyRow}, u"", "InterimDATCTZ+1300"},
         }},
        {"Dlg_PaperSourceTraySetting",
         {
             {{155}, u"", "Dlg_PaperSourceTraySetting"},
             {{1845}, u"", "MediaType_Info"},
             {{kTextOnlyRow}, u"", "MediaTypeList_Tray"},
             {{kTextOnlyRow}, u"", "MediaTypeList_Size"},
             {{kTextOnlyRow}, u"", "MediaTypeList_Orient"},
             {{kTextOnlyRow}, u"", "MediaTypeList_EPN"},
             {{kTextOnlyRow}, u"", "MediaTypeList_Type"},
             {{kTextOnlyRow}, u"", "MediaTypeList_Weight"},
             {{kTextOnlyRow}, u"", "MediaTypeList_Color"},
             {{kTextOnlyRow}, u"", "MediaTypeList_Hole"},
             {{1859}, u"", "MediaType_Size"},
             {{1861}, u"", "MediaType_Orientation"},
             {{1005}, u"", "MediaType_Paper"},
             {{1084}, u"", "MediaType_Weight"},
             {{1089}, u"", "MediaType_Color"},
             {{1097}, u"", "MediaType_Hole"},
             {{3189}, u"", "MediaType_WeightUnitDev"},
         }},
    };
    // The vector is a static local, so callers may hold the reference for as long as the library
    // runs.
    return defs;
}

// The finished tables, where g_tables[t] belongs to definition t. Empty means not built yet.
// Ui_DlgTextTable and RowText hand out pointers into these rows, and a rebuild by Ui_ResetTexts
// replaces the rows, so such a pointer must not be kept across a reset or a load.
std::vector<std::vector<DlgDispStringRow>> g_tables;

// Turns the definitions into rows of the fixed layout, holding the built-in texts. Whatever a load
// had put into the tables is lost, which is what Ui_ResetTexts wants; the other callers therefore
// call it only while g_tables is empty.
void BuildTables()
{
    const auto& defs = TableDefs();
    // Makes one empty table per definition and drops the old contents. The count must match the
    // definitions, because Ui_DlgTextTable uses an index found in one as an index into the other.
    g_tables.assign(defs.size(), {});
    for (size_t t = 0; t < defs.size(); ++t) {
        std::vector<DlgDispStringRow>& rows = g_tables[t];
        // The extra row stays all zero and ends the table for both kinds of reader: ApplyTable
        // stops at a first id of 0, and RowText stops at an empty key. The zeroed rows also supply
        // the 0 that follows the last id of each row.
        rows.assign(defs[t].rows.size() + 1, DlgDispStringRow{});  // and the zeroed end row
        for (size_t r = 0; r < defs[t].rows.size(); ++r) {
            const RowDef& def = defs[t].rows[r];
            // Slot 14, the last of the 15, is never written, so the list has its end mark even for
            // a definition with too many ids. The ids {1698, 1701} become 1698, 1701, 0 and so on.
            for (size_t i = 0; i < def.ids.size() && i < 14; ++i) rows[r].ids[i] = def.ids[i];
            // The capacity counts characters, not bytes: the field holds 48 of them with the
            // terminator, so a built-in text should have at most 47.
            wstr::Copy(rows[r].text, kDisplayTextChars, def.text);
            // Cuts a key to 31 characters and terminates it. The key must not be empty, since
            // RowText would take the row for the end of the table and miss the rows after it.
            CopyAscii(rows[r].key, sizeof rows[r].key, def.key);
        }
    }
}

// Finds a text by its key, going through the rows from the top, so the first of two equal keys
// wins. Null means that there is no table or no such key; a row that exists without a text gives
// an empty string. Callers have to tell the two apart if it matters to them. The result points
// into the table.
const WCHAR* RowText(DlgDispStringRow* table, const char* key)
{
    // A null table ends the loop at once, so a caller may pass the result of Ui_DlgTextTable
    // without a test. The end is found by the key and not by the ids, because text-only rows are
    // wanted here too.
    for (DlgDispStringRow* row = table; row && row->key[0]; ++row)
        if (Xpd_NameEquals(row->key, key)) return row->text;
    // Reached for a null table as well as for an unknown key.
    return nullptr;
}

// ---- Settings read with the texts ----

UiTextSettings g_settings;

// The built-in labels of the overlay information, which ResetSettings copies into the settings.
// They stand until the data brings a text for the matching key in the array below.
constexpr const char16_t* kOverlayInfoLabels[7] = {u"Overlay Name:", u"File Name:", u"Folder:",    u"Paper Size:",
                                                   u"Orientation:",  u"Color:",     u"Resolution:"};
// Must stay in the order of the labels above: the same index i picks the key here and the label
// slot that its text goes to. The loops over both arrays count to 7 by hand, so an eighth label
// needs them changed too.
constexpr const char* kOverlayInfoKeys[7] = {"OvlInfo_FormName",  "OvlInfo_FileName",    "OvlInfo_Folder",
                                             "OvlInfo_Paper",     "OvlInfo_Orientation", "OvlInfo_Color",
                                             "OvlInfo_Resolution"};

// Puts the settings back to their built-in values. It must run before the data is read, because
// the loaders write only what they find and leave the rest as it is.
void ResetSettings()
{
    // Clears everything first, so settings without a default below, such as the shop address, the
    // notice lines and the page-number preview, are empty and keep nothing of an earlier load.
    g_settings = UiTextSettings{};
    wstr::Copy(g_settings.easySetDefaultName, 32, u"Default");
    wstr::Copy(g_settings.easySetUntitledName, 32, u"Untitled");
    wstr::Copy(g_settings.vendorWord, 256, u"VARDEN TESSORA");
    // The model code is told of the word separately. Without this call it would go on with the
    // word of an earlier load while the settings already show the built-in one.
    Mdl_SetVendorWord(g_settings.vendorWord);
    // Used unless the data has a "DLFileName" under "DLManagerSetting"; LoadKeyValueSettings then
    // replaces it.
    std::strcpy(g_settings.downloadManager, "KESTAVIN.EXE");
    // LoadNoticeLines replaces this with the "Version_Driver" text of the version dialog, if that
    // text is not empty.
    wstr::Copy(g_settings.versionLabel, 48, u"Version");
    // The text of the empty choice in the overlay list. LoadNoOverlayText replaces it when the
    // "Overlay" entry has an item.
    wstr::Copy(g_settings.noOverlayText, 48, u"<None>");
    wstr::Copy(g_settings.noWatermarkText, 48, u"<None>");
    wstr::Copy(g_settings.noPrinterFontText, 48, u"<Not use>");
    wstr::Copy(g_settings.createFormTitle, 48, u"Create New Overlay Form File");
    wstr::Copy(g_settings.importFormTitle, 48, u"Import Overlay Form File");
    // Gives every label slot a text, so a data file that names only some of the labels still
    // leaves a full set.
    for (int i = 0; i < 7; ++i) wstr::Copy(g_settings.overlayInfoLabels[i], 48, kOverlayInfoLabels[i]);
}

// Copies a non-empty row text into a setting of `capacity` units.
void TakeRowText(DlgDispStringRow* table, const char* key, WCHAR* out, size_t capacity)
{
    // A null table and an unknown key both give null here, so the call needs no test of its own.
    const WCHAR* text = RowText(table, key);
    // An empty text counts as missing. That keeps the built-in default in `out`, where a plain
    // copy would blank it for a row that the data has not filled.
    if (text && text[0]) wstr::Copy(out, capacity, text);
}

// ---- Range limits ----

struct RangeField {
    // The name of the data entry with the limits, and also the name by which Ui_RangeLimits finds
    // them.
    const char* entry;
    int factor;  // 10: the data gives millimetres, the limits are tenths
    // The minimum first, then the maximum, after the factor has been applied. Both are 0 while
    // nothing has been loaded, except for "TABImageShift".
    LONG limits[2];
};
// A fixed array, so the pointers that Ui_RangeLimits gives out remain valid and show the values of
// a later load. A Range step for a name that is not listed here does nothing.
RangeField g_ranges[] = {
    {"BindShift_Front", 1, {}},     {"BindShift_Back", 1, {}},      {"ImgShiftMFP_FrontH", 10, {}},
    {"ImgShiftMFP_FrontV", 10, {}}, {"ImgShiftMFP_FrontI", 10, {}}, {"ImgShiftMFP_FrontO", 10, {}},
    {"ImgShiftMFP_BackH", 10, {}},  {"ImgShiftMFP_BackV", 10, {}},  {"ImgShiftMFP_BackI", 10, {}},
    {"ImgShiftMFP_BackO", 10, {}},  {"DivideFinish", 1, {}},        {"TABImageShift", 1, {100, 150}},
    {"PBSpinWidth", 1, {}},         {"PIFInsertPage", 1, {}},       {"PIBInsertPage", 1, {}},
};

// Looks the field up by its entry name. Null tells LoadRange to ignore the entry and
// Ui_RangeLimits to report that there is no such range.
RangeField* FindRange(const char* entry)
{
    for (RangeField& field : g_ranges)
        if (Xpd_NameEquals(field.entry, entry)) return &field;
    return nullptr;
}

// Reads the two limits of an entry and stores them in the unit of the dialogs. Both are written or
// neither is, so a range is never half old and half new.
void LoadRange(XpdFile* file, const char* entry)
{
    RangeField* field = FindRange(entry);
    LONG minimum = 0, maximum = 0;
    // An entry that is missing or cannot be read leaves the field as the reset made it: 0 and 0,
    // or 100 and 150 for "TABImageShift".
    if (!field || !Xpd_ReadRangeLimits(file, entry, &minimum, &maximum)) return;
    // With a factor of 10, limits of -20 and 20 millimetres in the data are stored as -200 and 200
    // tenths. With a factor of 1 the numbers go in as they are.
    field->limits[0] = minimum * field->factor;
    field->limits[1] = maximum * field->factor;
}

// ---- Settings entries of key/value records ----

void LoadKeyValueSettings(XpdFile* file)
{
    // One record serves the three lookups in turn, so its value has to be used before the next
    // Xpd_FindKeyValue call.
    XpdKeyValueRecord record;
    // If the key is missing, the address stays empty as ResetSettings left it.
    if (Xpd_FindKeyValue(file, "ConsumSetting", "URL", &record)) std::strcpy(g_settings.webShopAddress, record.value);
    if (Xpd_FindKeyValue(file, "DLManagerSetting", "DLFileName", &record))
        std::strcpy(g_settings.downloadManager, record.value);
    // The name goes into the settings and into the model code together, as in ResetSettings. The
    // two must agree, because one is shown or read through Ui_TextSettings while the other is used
    // to build registry keys.
    if (Xpd_FindKeyValue(file, "RegistryKeySetting", "VendorName", &record)) {
        // The conversion goes into a local buffer, so a failed one cannot damage the word that is
        // already in the settings.
        WCHAR word[256] = {};
        // The length -1 makes the call convert up to and including the terminator. It returns 0 on
        // failure, also when the text does not fit into 256 characters, and the built-in word is
        // then kept.
        if (MultiByteToWideChar(CP_ACP, 0, record.value, -1, word, 256) > 0) {
            word[255] = 0;
            wstr::Copy(g_settings.vendorWord, 256, word);
            // Every per-user key of the library (per-page lists, Easy Sets, forms) begins with it.
            Mdl_SetVendorWord(g_settings.vendorWord);
        }
    }
}

// Reads the switch from the first item of the "Torlume" entry: open the entry, get the offset of
// item 0, read the record there.
void LoadShopSwitch(XpdFile* file)
{
    XpdEntry entry;
    DWORD offset = 0;
    // Zeroed before the read, so that no field of the record is ever undefined.
    XpdShopItem item{};
    // Each call needs what the one before it has filled in, and && stops at the first failure. In
    // that case the switch keeps the 0 of ResetSettings. On success only the low byte is stored,
    // so 0x0101 becomes 1.
    if (Xpd_OpenEntry(file, "Torlume", &entry) && Xpd_ItemOffset(file, &entry, 0, &offset) &&
        Xpd_ReadRecord(file, offset, &item, sizeof item))
        g_settings.webShopSwitch = static_cast<BYTE>(item.shopSwitch & 0xFF);
}

// The page-number sample's preview text: item "DPE_PN_Preview_PageNum" of "DPE_PN_Preview".
void LoadPageNumberPreview(XpdFile* file)
{
    // The callback's result steers the visit: true asks for the next item, false ends it.
    Xpd_VisitTextItems(file, "DPE_PN_Preview", [&](const char* key, const XpdTextItem& item) {
        // Other items of the entry are passed over. If the wanted one is missing, the preview text
        // stays empty.
        if (!Xpd_NameEquals(key, "DPE_PN_Preview_PageNum")) return true;
        Xpd_ReadWString(file, item.text, g_settings.pageNumberPreview, 48);
        // The item has been found, so there is no reason to read on.
        return false;
    });
}

// The notice lines of the version page: items keyed "Copyright1..3" (ten characters compared).
void LoadNoticeLines(XpdFile* file)
{
    // Reads from the table and not from the file, so the "Dlg_VersionInfo" step must have filled
    // the table before this runs. LoadOrder puts the NoticeLines step after it for that reason.
    TakeRowText(Ui_DlgTextTable("Dlg_VersionInfo"), "Version_Driver", g_settings.versionLabel, 48);
    Xpd_VisitTextItems(file, "Dlg_VersionInfo", [&](const char* key, const XpdTextItem& item) {
        // The items may come in any order in the data, since each key is tested against all three
        // line numbers.
        for (int line = 0; line < 3; ++line) {
            const char prefix[] = {'C', 'o', 'p', 'y', 'r', 'i', 'g', 'h', 't', static_cast<char>('1' + line), 0};
            // Room for the ten compared characters and the terminator. The size is what limits the
            // comparison, because CopyAscii cuts the key to it.
            char head[11];
            CopyAscii(head, sizeof head, key);
            if (Xpd_NameEquals(head, prefix)) Xpd_ReadWString(file, item.text, g_settings.noticeLines[line], 91);
        }
        // The visit goes on to the last item, because up to three lines are wanted. If two keys
        // have the same first ten characters, the later item replaces the earlier.
        return true;
    });
}

// The colour adjustment texts, for a model that offers the adjustment: "Dlg_ColorAdjust" into the
// table of its type (type 1: one table; the other types: the dialog and its five pages), then
// "Dlg_ColorAdjust_T1" into its own.
void LoadColorAdjustTexts(XpdFile* file)
{
    // Without a model record, or for a model that does not offer the adjustment, the tables keep
    // their built-in empty texts and the dialogs show those of their templates.
    if (!g_modelRecord || !g_modelRecord->Dlg_ColorAdjust) return;
    // The entry "Dlg_ColorAdjust" has seven definitions, numbered 0 to 6. A plain Dialog step
    // would fill them all from whichever entry the data holds, so the choice is made here by the
    // model's type.
    if (g_modelRecord->Dlg_ColorAdjustType == 1) {
        // Table 0 is the one of a type-1 model. It has to remain the first "Dlg_ColorAdjust"
        // definition in TableDefs.
        Xpd_LoadDlgDispStrings(file, "Dlg_ColorAdjust", Ui_DlgTextTable("Dlg_ColorAdjust", 0));
    } else {
        // Starts at 1 to leave out the table of type 1 and ends when Ui_DlgTextTable has no
        // further one, which is at 7. A page added to TableDefs is thus loaded without a change
        // here.
        for (int n = 1; DlgDispStringRow* table = Ui_DlgTextTable("Dlg_ColorAdjust", n); ++n)
            Xpd_LoadDlgDispStrings(file, "Dlg_ColorAdjust", table);
    }
    // Done for both kinds of model, since this table has an entry name of its own and cannot be
    // confused with the seven.
    Xpd_LoadDlgDispStrings(file, "Dlg_ColorAdjust_T1", Ui_DlgTextTable("Dlg_ColorAdjust_T1"));
}

// The empty overlay choice takes the text of the last item of "Overlay".
void LoadNoOverlayText(XpdFile* file)
{
    // The key is not looked at: each item writes over the text of the one before, and what is left
    // at the end is the last. An entry without items leaves "<None>".
    Xpd_VisitTextItems(file, "Overlay", [&](const char*, const XpdTextItem& item) {
        Xpd_ReadWString(file, item.text, g_settings.noOverlayText, 48);
        // Must stay true. Ending the visit early would leave the text of the first item, which is
        // some other choice of the list.
        return true;
    });
}

// ---- Load order ----

enum class Step {
    Dialog,      // control texts into the entry's own tables
    DialogInto,  // control texts into the tables of another entry (`target`)
    Names,       // option display names of the list named like the entry
    NamesInto,   // option display names of the list of another feature (`target`)
    ModelNames,  // option display names of a model table
    Ordered,     // an option list rebuilt in the entry's order
    // The two limits of the entry, read into g_ranges by LoadRange.
    Range,
    // Anything the other kinds cannot express. Such a step has no entry name; RunSpecial picks the
    // work by the step's Special value.
    Special,
};
// The names of the Special steps. Their order here means nothing: when a step runs is decided by
// LoadOrder and what it does by RunSpecial, so a new value needs a line in both.
enum class Special {
    // The value in steps of the other kinds. RunSpecial does nothing for it.
    None,
    EasySetNames,
    BindingEdges,
    TabPaperChoices,
    OverlayDialogTitles,
    OverlayInfoLabels,
    NoOverlay,
    OverlaySwitch,
    WatermarkFaces,
    Watermarks,
    PageNumberPreview,
    PrinterFontNotUse,
    ColorSetting,
    BlackLists,
    NoticeLines,
    ProfileLists,
    // Unlike the other steps, this one can find its work already done: it keeps a table that an
    // earlier load has read.
    DeviceOptionTable,
    WeightUnits,
    ShopSwitch,
    KeyValueSettings,
    DateTimePageLists,
    CopyProtectStrings,
    NupOrderNames,
    PerPageTexts,
    PerPageColumnValues,
    TabPaperTexts,
    OverlayFormColumns,
    ColorAdjust,
    ProfileColumns,
    MediaListColumns,
    ObjectColorLists,
};
// One line of the load order. The kind decides which of the other fields are read, and the
// defaults let the plain steps leave out the last two.
struct LoadStep {
    Step kind;
    // The data entry to read; null in a Special step, whose code names its entries itself.
    const char* entry;
    Special special = Special::None;
    // Where the texts go if not to the entry's own table or list. It is read for DialogInto and
    // NamesInto only.
    const char* target = nullptr;
};

// D, N, R and S are shorthands that keep LoadOrder readable. The kinds that occur rarely or need a
// target are written out there.
LoadStep D(const char* entry) { return {Step::Dialog, entry}; }
LoadStep N(const char* entry) { return {Step::Names, entry}; }
LoadStep R(const char* entry) { return {Step::Range, entry}; }
// The entry is null here, which is safe because Ui_LoadTexts passes only the Special value on to
// RunSpecial.
LoadStep S(Special special) { return {Step::Special, nullptr, special}; }

// The steps of a load, from top to bottom. A step that takes texts out of a table must come after
// the Dialog step that fills it: EasySetNames after "Property_0", OverlayDialogTitles after both
// file dialogs, PrinterFontNotUse after "Dlg_FontSetting". If it ran earlier it would find only
// the built-in texts, and the settings would keep their defaults.
const std::vector<LoadStep>& LoadOrder()
{
    // A Dialog step whose entry has no definition in TableDefs, such as "Dlg_ICM", finds no table
    // and does nothing. Where a table is loaded from two entries, as "Dlg_SetNupStyle" is, the
    // step of its own entry comes first and the DialogInto step second.
    static const std::vector<LoadStep> order = {
        D("Property_0"),
        S(Special::EasySetNames),
        D("Dlg_SaveEasySet"),
        D("Dlg_EditEasySet"),
        D("Dlg_EasySetOpt"),
        D("Dlg_ImportEasySet"),
        D("Dlg_ExportEasySet"),
        D("Dlg_DefaultMediaType"),
        D("Property_MT1"),
        D("Dlg_MyTab_Setting"),
        D("PgBar_MyTab_Waiting"),
        D("MyTab_Right_Menu"),
        D("Dlg_OffsetSetting"),
        D("Property_1"),
        D("Dlg_UserPaper"),
        D("Dlg_MediaTypeAuto"),
        D("Dlg_MediaType"),
        D("Dlg_UserSetting"),
        D("Dlg_AuthenticationSetting"),
        D("Dlg_AuthenticationSVSetting"),
        D("Dlg_InterimAuthenticSetting"),
        N("ServerSetting"),
        N("InterimSSC"),
        D("Property_2"),
        D("Dlg_SetNupStyle"),
        {Step::DialogInto, "Property_2", Special::None, "Dlg_SetNupStyle"},
        D("Dlg_SetBookletStyle"),
        D("Dlg_SetBindShift"),
        D("Dlg_SetImgShiftMFP"),
        D("Dlg_PrintPosition"),
        N("Nup"),
        N("NupStyle"),
        S(Special::NupOrderNames),
        S(Special::BindingEdges),
        N("BindingEdge_MFP"),
        N("BorderLine"),
        N("BookletBinding_Port"),
        N("BookletBinding_Land"),
        R("BindShift_Front"),
        R("BindShift_Back"),
        R("ImgShiftMFP_FrontH"),
        R("ImgShiftMFP_FrontV"),
        R("ImgShiftMFP_FrontI"),
        R("ImgShiftMFP_FrontO"),
        R("ImgShiftMFP_BackH"),
        R("ImgShiftMFP_BackV"),
        R("ImgShiftMFP_BackI"),
        R("ImgShiftMFP_BackO"),
        D("Property_12"),
        {Step::ModelNames, "HolePunch"},
        {Step::ModelNames, "Folding"},
        {Step::ModelNames, "Combination"},
        {Step::ModelNames, "OutputOrder"},
        R("DivideFinish"),
        R("TABImageShift"),
        D("Dlg_PerfectBinding"),
        N("PBCoverMode"),
        N("PBCoverTray"),
        R("PBSpinWidth"),
        D("Dlg_TABImageShift"),
        D("Property_3"),
        N("FrontCover"),
        N("BackCover"),
        N("SeparatePage"),
        R("PIFInsertPage"),
        R("PIBInsertPage"),
        D("Dlg_PerPageSetting"),
        S(Special::PerPageTexts),
        N("PerPageSetting"),
        S(Special::PerPageColumnValues),
        N("PerPageListStapleEnd"),
        N("PerPageListHolePunch"),
        S(Special::TabPaperChoices),
        N("PerPageListTabPaper"),
        D("Dlg_PerPageEditListName"),
        D("Dlg_PerPagePunch"),
        D("Dlg_PerPageStaple"),
        D("Dlg_TabPaperSettings"),
        S(Special::TabPaperTexts),
        N("TabPaperNumofTab"),
        D("Dlg_TabTextDetails"),
        N("PerPageTabPosition"),
        N("TabTextOrientation"),
        N("TabTextPositionV"),
        N("TabTextPositionH"),
        N("TabTextFontStyle"),
        N("TabIndexType"),
        D("Property_4"),
        D("Dlg_HeaderFooter"),
        D("Dlg_HeaderFooterEdit"),
        N("HFE_SelectDevSetting"),
        N("HFE_PagetoPrint"),
        N("HFE_TextColor"),
        N("HFE_HeaderPosition"),
        N("HFE_FooterPosition"),
        D("Dlg_NumberingEdit"),
        D("Dlg_CopyProtect"),
        D("Dlg_CopyProtectEdit"),
        D("Dlg_CreateOvlForm"),
        D("Dlg_ImportOvlForm"),
        S(Special::OverlayDialogTitles),
        D("Dlg_ManageOvlForm"),
        S(Special::OverlayFormColumns),
        D("Dlg_OverlayInfo"),
        S(Special::OverlayInfoLabels),
        S(Special::NoOverlay),
        N("Ovl_Pages"),
        N("Ovl_Placement"),
        S(Special::OverlaySwitch),
        D("Dlg_DevOverlayInfo"),
        N("DevOvlSurfaceSelName"),
        {Step::NamesInto, "DevOvlSurfaceSelName", Special::None, "DevOvlBackSelName"},
        N("DevOvlSurfaceSelColor"),
        N("DevOvlSurfaceSelPlacement"),
        N("DevOvlBackSelColor"),
        N("DevOvlBackSelPlacement"),
        N("DevOvlPages"),
        D("Dlg_DevOvlDevFile"),
        D("Dlg_Watermark"),
        S(Special::WatermarkFaces),
        N("WM_Style"),
        N("WM_Color"),
        N("WM_Box"),
        S(Special::Watermarks),
        N("HF_Type"),
        N("HF_PagetoPrint"),
        N("HF_Color"),
        N("HF_DatePagetoPrint"),
        N("HF_PrintPage"),
        N("NME_Type"),
        N("NME_PagetoPrint"),
        N("NME_Color"),
        N("CP_FixedStamp"),
        N("CP_RecordStamp"),
        N("CP_Date"),
        N("CP_Time"),
        N("CP_Color"),
        N("CP_Pattern"),
        N("CP_PatternSize"),
        N("CP_PatternOverWrite"),
        N("CP_Angle"),
        D("Dlg_DateTimeFormat"),
        N("DateFormat"),
        N("TimeFormat"),
        D("Dlg_DateTimePageEdit"),
        N("DPE_DateTimePagetoPrint"),
        N("DPE_DateTimeColor"),
        N("DPE_DateTimePosition"),
        S(Special::DateTimePageLists),
        N("DPE_PageNumColor"),
        N("DPE_PageNumPosition"),
        D("Dlg_PageNumStartNum"),
        N("DPE_PN_PageNumFormat"),
        S(Special::PageNumberPreview),
        D("Dlg_CPE_CP_ColorSetting"),
        D("Dlg_CPE_SS_ColorSetting"),
        N("CPE_CP_Color"),
        N("CPE_SS_Color"),
        S(Special::CopyProtectStrings),
        N("CPE_TextSize"),
        N("CPE_TextAngle"),
        N("CPE_CP_Effect"),
        N("CPE_CP_Placement"),
        N("CPE_SS_Placement"),
        {Step::Ordered, "CPE_CP_Pattern"},
        D("Dlg_DistributionNumEdit"),
        D("Property_6"),
        S(Special::ColorAdjust),
        N("ColAdj_RGBProf"),
        N("ColAdj_DestinationProf"),
        N("ColAdj_SimulationProf"),
        N("ColAdj_Simu_CMYKGray"),
        D("Dlg_ICM"),
        D("Dlg_ColorSetting"),
        D("Dlg_ManageProfile"),
        S(Special::ProfileColumns),
        D("Dlg_FontSetting"),
        S(Special::PrinterFontNotUse),
        S(Special::ColorSetting),
        N("ColAdj_EachObject"),
        N("ColAdj_ColorMatchType"),
        N("ColAdj_PureBlack"),
        N("ColAdj_Screen"),
        N("ColAdj_Smoothing"),
        N("ColAdj_MatchBalance"),
        N("ColAdj_ScreenSmooth"),
        N("TwoColors"),
        N("Pattern"),
        {Step::Ordered, "EdgeType_op"},
        S(Special::BlackLists),
        N("ImageCompression"),
        N("FontDownload"),
        S(Special::ProfileLists),
        S(Special::ObjectColorLists),
        D("Property_Other"),
        D("Dlg_VersionInfo"),
        D("Prop_Version"),
        D("Dlg_EntryNameSelect"),
        N("SelectEntryPaperName"),
        N("SelectViewName"),
        S(Special::NoticeLines),
        D("Property_13"),
        D("Dlg_UserAuthenticationSetting"),
        D("Dlg_AccountTrackSetting"),
        D("Dlg_EmailAddressSetting"),
        D("Property_10"),
        D("Dlg_PaperSourceTraySetting"),
        S(Special::MediaListColumns),
        D("Dlg_PaperSourceTraySetting"),
        D("Dlg_AcquisitionSetting"),
        D("Dlg_Consumables"),
        S(Special::DeviceOptionTable),
        N("Veltrisco"),
        D("Property_11"),
        D("Dlg_CustomPaper"),
        S(Special::WeightUnits),
        S(Special::ShopSwitch),
        S(Special::KeyValueSettings),
    };
    return order;
}

// The lists whose display names an entry gives, the n-th of them: the lists outside the index
// under that name, then the index's list of the feature "<entry>_op", else of the feature itself
// (unless that is one of the lists before it). Covers name both their lists this way.
void* ListOfEntry(const char* entry, int n = 0)
{
    // Counts the outside lists by asking until one is missing. They take the numbers from 0 on,
    // and the index's list takes the next one: with two outside lists, n = 0 and 1 give those, n =
    // 2 gives the index's list and n = 3 gives null.
    int outside = 0;
    while (Mdl_FindOutsideList(entry, outside)) ++outside;
    if (n < outside) return Mdl_FindOutsideList(entry, n);
    // Only one list can follow the outside ones, so any higher number ends the caller's loop.
    if (n > outside) return nullptr;
    char feature[64];
    // For "NupStyle" the first name tried is "NupStyle_op". An entry that already ends this way,
    // such as "EdgeType_op", is tried with a second "_op" and then, if that finds nothing, under
    // its own name.
    std::snprintf(feature, sizeof feature, "%s_op", entry);
    void* list = Mdl_FindFeatureList(feature);
    if (!list) list = Mdl_FindFeatureList(entry);
    // The same list can be reachable both ways. Returning null for it keeps LoadNames from loading
    // it a second time. If no list was found at all, none of the outside ones is equal to null,
    // and the null goes out by the last line.
    for (int i = 0; i < outside; ++i)
        if (Mdl_FindOutsideList(entry, i) == list) return nullptr;
    return list;
}

// Gives the option table of the model record for the four entries that have a ModelNames step. A
// new step of that kind needs its name added here, otherwise the result is null.
void* ModelTable(const char* entry)
{
    // Before a model is known there is no record to take a table from.
    if (!g_modelRecord) return nullptr;
    const ModelRecord& model = *g_modelRecord;
    if (Xpd_NameEquals(entry, "HolePunch")) return model.HolePunchTable;
    if (Xpd_NameEquals(entry, "Folding")) return model.FoldingTable;
    if (Xpd_NameEquals(entry, "Combination")) return model.CombinationTable;
    if (Xpd_NameEquals(entry, "OutputOrder")) return model.OutputOrderTable;
    // The entry has no table in the model record.
    return nullptr;
}

// Loads one entry into all tables with the name of the target, or of the entry itself if there is
// no target.
void LoadDialogTexts(XpdFile* file, const char* entry, const char* target)
{
    // Several dialogs can share an entry. "Dlg_CopyProtectEdit" has table 0 for template 2124 and
    // table 1 for template 198, and both are filled from the same items. The loop ends at the
    // first number without a table, so an entry without tables is skipped.
    for (int n = 0; DlgDispStringRow* table = Ui_DlgTextTable(target ? target : entry, n); ++n)
        Xpd_LoadDlgDispStrings(file, entry, table);
}

void LoadNames(XpdFile* file, const char* entry)
{
    // The names are loaded once for each list, since every list has its own records to fill.
    // ListOfEntry numbers the lists without gaps, so the first null is the end.
    for (int n = 0; void* list = ListOfEntry(entry, n); ++n) Xpd_LoadOptionNames(file, entry, list);
}

// Does the work of one Special step. Several cases read tables instead of the file, so they depend
// on the steps before them in LoadOrder; called on their own they would find the built-in texts.
void RunSpecial(XpdFile* file, Special special)
{
    switch (special) {
    case Special::EasySetNames: {
        // The two names stand in text-only rows of the common items table, which the first step of
        // the load has filled.
        DlgDispStringRow* common = Ui_DlgTextTable("Property_0");
        TakeRowText(common, "EasySetDefaults", g_settings.easySetDefaultName, 32);
        TakeRowText(common, "EasySetUntitled", g_settings.easySetUntitledName, 32);
        break;
    }
    case Special::BindingEdges: Txt_LoadPrinterBindingEdges(file); break;
    case Special::TabPaperChoices: Txt_RebuildTabPaperChoices(g_modelRecord); break;
    case Special::OverlayDialogTitles:
        // The key of each title is the name of its entry, because the title is the table's caption
        // row. These rows name no control: the texts are for the file dialogs, which take them
        // from the settings.
        TakeRowText(Ui_DlgTextTable("Dlg_CreateOvlForm"), "Dlg_CreateOvlForm", g_settings.createFormTitle, 48);
        TakeRowText(Ui_DlgTextTable("Dlg_ImportOvlForm"), "Dlg_ImportOvlForm", g_settings.importFormTitle, 48);
        break;
    case Special::OverlayInfoLabels:
        // The index ties key i to label i. A label the data leaves out keeps its English default
        // from ResetSettings.
        for (int i = 0; i < 7; ++i)
            TakeRowText(Ui_DlgTextTable("Dlg_OverlayInfo"), kOverlayInfoKeys[i], g_settings.overlayInfoLabels[i], 48);
        break;
    case Special::NoOverlay: LoadNoOverlayText(file); break;
    case Special::OverlaySwitch: Txt_LoadOverlaySwitch(file); break;
    case Special::WatermarkFaces: Txt_LoadWatermarkFaces(file); break;
    case Special::Watermarks: Txt_LoadWatermarks(file, g_settings.noWatermarkText); break;
    case Special::PageNumberPreview: LoadPageNumberPreview(file); break;
    case Special::PrinterFontNotUse:
        // Needs the "Dlg_FontSetting" step before it. With an empty text in the data, "<Not use>"
        // remains.
        TakeRowText(Ui_DlgTextTable("Dlg_FontSetting"), "PrinterFontNotUse", g_settings.noPrinterFontText, 48);
        break;
    case Special::ColorSetting: Txt_LoadColorSetting(file); break;
    case Special::BlackLists: Txt_LoadBlackLists(file); break;
    case Special::NoticeLines: LoadNoticeLines(file); break;
    case Special::ProfileLists: Txt_LoadProfileLists(file); break;
    case Special::DeviceOptionTable:
        // Read once and then kept: the table is taken only if a model is known and none has been
        // read yet. Ui_ResetTexts does not touch it, so a second load goes on with the first
        // table.
        if (g_modelRecord && !g_deviceOptionTable) g_deviceOptionTable = Xpd_ReadDeviceOptionTable(file, g_modelRecord);
        break;
    case Special::WeightUnits:
        // The old texts are removed before the two reads, so a unit that this data file does not
        // name cannot keep a text of an earlier one.
        Mdl_ResetWeightUnitTexts();
        Xpd_ReadWeightUnitTexts(file, "MediaType_WeightUnit");
        // These texts go into the model's own weight table, so there is nothing to fill without a
        // model record.
        if (g_modelRecord) Xpd_ReadMediaWeightUnitTexts(file, "MediaWeight_by_Unit", g_modelRecord->MediaWeightTable);
        break;
    case Special::ShopSwitch: LoadShopSwitch(file); break;
    case Special::KeyValueSettings: LoadKeyValueSettings(file); break;
    case Special::DateTimePageLists: {
        // The dialog type decides which of two lists is loaded. Type 1 takes
        // "DPE_PageNumPrintCover"; every other type, and the case without a model, takes
        // "DPE_PageNumSkipPages".
        const bool type1 = g_modelRecord && g_modelRecord->DateTimePage_DlgType == 1;
        LoadNames(file, type1 ? "DPE_PageNumPrintCover" : "DPE_PageNumSkipPages");
        break;
    }
    case Special::CopyProtectStrings:
        // Type 3 has a list of its own, which is loaded in the order of the data. Other types, and
        // a missing model record, use the names of "CPE_String".
        if (g_modelRecord && g_modelRecord->CopyProtect_DlgType == 3)
            Xpd_LoadOrderedOptionNames(file, "CPE_StringTYPE3_op", ListOfEntry("CPE_StringTYPE3_op"));
        else LoadNames(file, "CPE_String");
        // Runs after either branch and not before: it is there to keep the strings that have just
        // been loaded.
        Stamp_KeepLoadedStrings();
        break;
    // Takes no file, as it works on what is already in memory. LoadOrder places it after the "Nup"
    // and "NupStyle" names.
    case Special::NupOrderNames: Txt_NameNupOrderLists(); break;
    case Special::PerPageTexts: {
        // All texts of this case come from the one table that the step "Dlg_PerPageSetting" has
        // filled just before: the column titles, the two end rows of the list and the words of the
        // preview.
        DlgDispStringRow* table = Ui_DlgTextTable("Dlg_PerPageSetting");
        Txt_TakePerPageColumnTitles(table);
        TakeRowText(table, "PPList_PrintTypeStart", g_settings.perPageStartRow, 48);
        TakeRowText(table, "PPList_PrintTypeEnd", g_settings.perPageEndRow, 48);
        TakeRowText(table, "PPView_PrintType", g_settings.perPagePrintType, 48);
        TakeRowText(table, "PPView_TabPosition", g_settings.perPageTabPosition, 48);
        TakeRowText(table, "PPView_PageNumber", g_settings.perPagePageNumber, 48);
        break;
    }
    case Special::PerPageColumnValues: Txt_BindPerPageColumnValues(g_modelRecord); break;
    case Special::TabPaperTexts: {
        // The column titles and the prefix for the tab count are both text-only rows of the
        // dialog's table, so this has to follow the step "Dlg_TabPaperSettings".
        DlgDispStringRow* table = Ui_DlgTextTable("Dlg_TabPaperSettings");
        Txt_TakeColumnTitles(table, ColumnTable::TabPaperView);
        TakeRowText(table, "PPView_TabPositionNUM", g_settings.tabCountPrefix, 48);
        break;
    }
    case Special::OverlayFormColumns:
        Txt_TakeColumnTitles(Ui_DlgTextTable("Dlg_ManageOvlForm"), ColumnTable::OverlayForms);
        break;
    case Special::ColorAdjust: LoadColorAdjustTexts(file); break;
    case Special::ProfileColumns: {
        // One dialog with two lists: the same table supplies the titles for the kinds of profile
        // and for the profile files.
        DlgDispStringRow* table = Ui_DlgTextTable("Dlg_ManageProfile");
        Txt_TakeColumnTitles(table, ColumnTable::ProfileKinds);
        Txt_TakeColumnTitles(table, ColumnTable::ProfileFiles);
        break;
    }
    case Special::MediaListColumns:
        // LoadOrder runs this between two loads of "Dlg_PaperSourceTraySetting"; the titles are
        // taken after the first of them.
        Txt_TakeColumnTitles(Ui_DlgTextTable("Dlg_PaperSourceTraySetting"), ColumnTable::MediaList);
        break;
    case Special::ObjectColorLists: Txt_LoadObjectColorLists(file); break;
    case Special::None: break;
    }
}

}  // namespace

// Gives the n-th table with this entry name, counted from 0 in the order of TableDefs, or null if
// there are not so many. The rows still belong to g_tables. Loaders write through the pointer,
// which is why it is not const.
DlgDispStringRow* Ui_DlgTextTable(LPCSTR entry, int n)
{
    // A caller may ask before any load. It then gets a table with the built-in texts instead of
    // null.
    if (g_tables.empty()) BuildTables();
    const auto& defs = TableDefs();
    // The count goes down only on a matching name, because && leaves n-- alone otherwise. For
    // "Dlg_CopyProtectEdit" and n = 1, the first match sees 1 and lowers it to 0, and the second
    // sees 0 and is returned. A negative n finds nothing.
    for (size_t t = 0; t < defs.size(); ++t)
        if (Xpd_NameEquals(defs[t].entry, entry) && n-- == 0) return g_tables[t].data();
    return nullptr;
}

// Makes a plain name for a setting out of the label that a dialog shows for it, so "&Zoom
// [%d-%d%%]:" comes out as "Zoom". The result is a copy and stays valid when the tables are
// rebuilt.
std::u16string Ui_SettingLabel(LPCSTR key)
{
    if (g_tables.empty()) BuildTables();
    // The tables are searched in the order of TableDefs, and a key may occur in several of them,
    // as "MediaType" does. The first one with a text decides.
    for (std::vector<DlgDispStringRow>& table : g_tables) {
        const WCHAR* text = RowText(table.data(), key);
        // A row without a text does not end the search, because a later table may have one under
        // the same key.
        if (!text || !text[0]) continue;
        std::u16string label;
        // Stops at the terminator or after the 48 characters of the field, whichever comes first.
        // The '&' that marks the access key in a control's text is left out, as it would show up
        // in a plain name.
        for (size_t i = 0; i < kDisplayTextChars && text[i]; ++i)
            if (text[i] != u'&') label += text[i];
        // A label that is a format of its range ("Zoom [%d-%d%%]") is named without the range.
        if (const size_t range = label.find(u" ["); range != std::u16string::npos) label.resize(range);
        while (!label.empty() && (label.back() == u':' || label.back() == u' ')) label.pop_back();
        // The range is cut off before the trailing colons and spaces, because the colon can stand
        // on either side of it: "Zoom: [%d-%d%%]" becomes "Zoom:" and then "Zoom".
        return label;
    }
    // No table has a text for the key. The empty string tells this to the caller, who has to find
    // another name.
    return {};
}

// Writes the texts of a dialog in two passes, first the common buttons and then the dialog's own
// table. Where both name a control, the dialog's own text is written last and stays.
void Ui_ShowDialogTexts(HWND dialog, LPCSTR ownTable, int n)
{
    // The common items table has no caption row, so it goes through the export that writes row 0
    // to a control and not to the window title.
    if (DlgDispStringRow* common = Ui_DlgTextTable("Property_0")) ReplaceDlgDispStringCmnItem(dialog, common);
    // A dialog without a table of its own gets just the common texts.
    if (!ownTable) return;
    // For an unknown name or number the dialog keeps its title and the texts of its template.
    if (DlgDispStringRow* own = Ui_DlgTextTable(ownTable, n)) ReplaceDlgDispString(dialog, own);
}

// Gives a pointer to the minimum and the maximum, in that order, in the unit of the field. Null
// means that the entry is unknown; two zeros mean that the data has given no limits, which a
// caller must not take for a real range.
const LONG* Ui_RangeLimits(LPCSTR entry)
{
    const RangeField* field = FindRange(entry);
    return field ? field->limits : nullptr;
}

// A reference to the live settings and not a copy: a later reset or load changes what the caller
// sees.
const UiTextSettings& Ui_TextSettings() { return g_settings; }

// Brings tables, settings, ranges, lists and columns back to the built-in state. Ui_LoadTexts
// starts with it; on its own it leaves the library with usable texts when there is no data to
// read.
void Ui_ResetTexts()
{
    // Called without a test for empty tables, because here the loaded texts are meant to go.
    BuildTables();
    ResetSettings();
    // Clears all the ranges, including the one with built-in limits, which is therefore set again
    // below.
    for (RangeField& field : g_ranges) field.limits[0] = field.limits[1] = 0;
    // The tab width of the image shift for tab paper has a built-in range of 10.0 to 15.0 mm.
    if (RangeField* tab = FindRange("TABImageShift")) {
        // The limits are stored in tenths of a millimetre, so 100 stands for 10.0 mm. They are the
        // same values as in the initializer of g_ranges, and the two places must be changed
        // together.
        tab->limits[0] = 100;
        tab->limits[1] = 150;
    }
    Txt_ResetLists();
    Txt_ResetColumns();
}

// The whole load: reset, then the steps of LoadOrder, each of which writes only what the data
// holds. The result is the built-in texts with the data's texts on top, and an entry that is
// missing does no harm to the others.
void Ui_LoadTexts(XpdFile* file)
{
    // Must come first. Without it, a text that this file does not have would keep its value from
    // the file before.
    Ui_ResetTexts();
    for (const LoadStep& step : LoadOrder()) {
        switch (step.kind) {
        case Step::Dialog: LoadDialogTexts(file, step.entry, nullptr); break;
        // Reads the entry named in the step but fills the tables of the target. Rows whose keys
        // the entry shares, such as "Nup" in "Dlg_SetNupStyle", can get their text this way.
        case Step::DialogInto: LoadDialogTexts(file, step.entry, step.target); break;
        case Step::Names: LoadNames(file, step.entry); break;
        // Goes to the feature list of the target alone. The lists outside the index, which
        // LoadNames also covers, are not looked for here.
        case Step::NamesInto: Xpd_LoadOptionNames(file, step.entry, Mdl_FindFeatureList(step.target)); break;
        case Step::ModelNames: Xpd_LoadOptionNames(file, step.entry, ModelTable(step.entry)); break;
        // Rebuilds just the first list that ListOfEntry gives for the name, unlike a Names step,
        // which goes through all of them.
        case Step::Ordered: Xpd_LoadOrderedOptionNames(file, step.entry, ListOfEntry(step.entry)); break;
        case Step::Range: LoadRange(file, step.entry); break;
        case Step::Special: RunSpecial(file, step.special); break;
        }
    }
    // Stands after the loop, when the names and the texts of the presets have all been read.
    Prn_KeepHeaderFooterPresets();
}

// A load of its own, apart from Ui_LoadTexts: no step of LoadOrder asks for the colour
// destinations, so they are filled when this is called.
void Ui_LoadColorDestinationLists(XpdFile* file) { Txt_LoadColorDestinations(file); }

// ---- Exports ----

namespace {

// Writes a table to the controls of a dialog, for both exports. With commonItems set, row 0 is an
// ordinary control and the rows 1 to 5 are left out; otherwise row 0 is the window title. It
// returns 1 in every case, so the result does not say whether a text was shown.
int ApplyTable(HWND dialog, const DlgDispStringRow* table, bool commonItems)
{
    if (!table) return 1;
    // The end is a row whose first id is 0, and the key plays no part. A table passed in from
    // outside needs such a row, because nothing else stops the loop.
    for (int r = 0; table[r].ids[0] != 0; ++r) {
        // These rows name the same button as row 0. If they were not skipped, each would overwrite
        // the one before, and the button would end up with the text of the last view.
        if (commonItems && r >= 1 && r <= 5) continue;  // the view-switch button's other texts
        const DlgDispStringRow& row = table[r];
        // An empty row means that the data had no text, and the control keeps what the template
        // gave it. Writing the empty string would blank it.
        if (!row.text[0]) continue;
        WCHAR text[kDisplayTextChars];
        // Copies the whole field of 48 characters, which is 96 bytes, the distance between the
        // text and the key in the row. The row itself is const and may belong to the caller, so
        // the terminator is set in the copy.
        std::memcpy(text, row.text, sizeof text);
        text[kDisplayTextChars - 1] = 0;  // a table of a caller may come unterminated
        // The bound of 15 is needed beside the test for 0, as a caller's row may use all its slots
        // and have no end mark.
        for (int i = 0; i < 15 && row.ids[i] != 0; ++i) {
            // Skips this id and not the row, so ids after it are still handled. In a caption row
            // it means that no title is set, as in "Dlg_CreateOvlForm".
            if (row.ids[i] == kTextOnlyRow) continue;
            // The id of a caption row is not used as a control; any value except 0 and -1 sets the
            // title, which is how -2 works for the middle-server dialog. A caption with two ids,
            // such as {204, 104}, sets the same title twice.
            if (r == 0 && !commonItems) SetWindowTextW(dialog, text);
            else SetDlgItemTextW(dialog, row.ids[i], text);
        }
    }
    return 1;
}

}  // namespace

// For a dialog's own table, whose first row is the caption. The table may be one of this library
// or one that the caller has built in the same layout.
int ReplaceDlgDispString(HWND dialog, const DlgDispStringRow* table)
{
    // Has the work of the attach finished before a dialog is given its texts.
    Ui_EnsureAttachComplete();
    return ApplyTable(dialog, table, false);
}
// For the table of the common items, where row 0 is the view-switch button. Another table passed
// here would lose its rows 1 to 5.
int ReplaceDlgDispStringCmnItem(HWND dialog, const DlgDispStringRow* table)
{
    Ui_EnsureAttachComplete();
    return ApplyTable(dialog, table, true);
}

// Fetches a single text straight from the data file beside `module`, past the tables, so it also
// works for entries that have no table here. It returns 1 if the item was found and 0 otherwise,
// and without a match `out` is not written.
int SetDispStringSingle(HINSTANCE module, LPCSTR entry, LPCSTR key, LPWSTR out)
{
    // Comes before the data is asked for, since the file used below may be the one that the attach
    // has read.
    Ui_EnsureAttachComplete();
    WCHAR path[MAX_PATH];
    WCHAR own[MAX_PATH];
    // Without a buffer or a path there is nothing to do, and no file has been opened yet that
    // would have to be closed.
    if (!out || !Drv_SiblingPath(module, u"QELMAR_D.XPD", path, MAX_PATH)) return 0;
    // The data beside this library is the one its attach read; another module's is opened.
    const bool kept = Drv_SiblingPath(Ui_OwnModule(), u"QELMAR_D.XPD", own, MAX_PATH) &&
                      wstr::EqualI(wstr::View(path), wstr::View(own));
    // Using the file that is already open saves reading it again. The variable `kept` has to be
    // remembered to the end, because it also says who owns the file.
    XpdFile* file = kept ? Ui_DescriptionData() : Xpd_Open(path, 0);
    // Covers both sources: the attach may have no data, and another module's file may not open.
    if (!file) return 0;
    int found = 0;
    Xpd_VisitTextItems(file, entry, [&](const char* itemKey, const XpdTextItem& item) {
        if (!Xpd_NameEquals(itemKey, key)) return true;
        // The read is given room for kXpdStringChars characters, so the caller's buffer must have
        // at least that size. The function cannot check it.
        Xpd_ReadWString(file, item.text, out, kXpdStringChars);
        // Set for an item with an empty text too: the result tells that the key exists, not that
        // there is something to show.
        found = 1;
        return false;
    });
    // Closes only a file that was opened here. The library's own data is still in use by others
    // and must stay open.
    if (!kept) Xpd_Close(file);
    return found;
}
