// The Layout page: pages per sheet (N-up and poster), two-page consolidation, save blank paper,
// chapter division with its page list, duplex and booklet, adhesive binding, binding edge and
// margin, image shift, tab image shift, print position and the detail dialogs of these. The frame
// (start, activation, leave check, Default, enable state, drawing) is in page_layout.cpp, the change
// handlers and dialogs in page_layout_controls.cpp.
#pragma once

#include <string>

#include "oemdev.h"
#include "pages/page_services.h"
#include "pages/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocPaper2Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// 0 when a poster item of the N-up list carries the constraint mark; else 1.
int Page_NupListHasNoPoster();
// 0 when the "Booklet" item of the duplex list carries the constraint mark; else 1.
int Page_DuplexListHasNoBooklet();
// The enable state of the Layout page, after every change and dialog.
void Page_EnableLayoutControls(HWND page, PageContext* context);
// The activation refresh of the Layout page (also after the N-up style and default paper dialogs).
LRESULT Page_LayoutSetActive(HWND page, PageContext* context);

namespace layout {

constexpr LONG kPageKey = 101;

// Controls of template 201 (1289 "Rotate 180" is handled where a template has it).
enum Control : int {
    kPreview = 1235, kIconPanel = 1123,
    kNup = 1779, kNupIcon = 1112, kNupList = 1025, kNupListIcon = 1125, kNupStyle = 1124,
    kCombination = 1296, kCombinationIcon = 2210, kLayoutMode = 1031,
    kRotate180 = 1289,
    kSaveBlank = 1290, kSaveBlankIcon = 2279,
    kChapter = 1294, kChapterIcon = 2211, kChapterExample = 1035, kChapterPages = 1147,
    kPrintPosition = 1204, kPrintPositionIcon = 3145,
    kDuplexLabel = 1065, kDuplex = 1286, kDuplexIcon = 1113,
    kAdhesive = 1230, kAdhesiveIcon = 2209,
    kBooklet = 1128,
    kBindingLabel = 1049, kBindingEdge = 1046, kBindingEdgeIcon = 2223,
    kBindingMargin = 1288, kBindingMarginIcon = 2224, kMarginSetting = 1052,
    kImageShift = 1291, kImageShiftIcon = 2212, kShiftSetting = 1212,
    kTabImageShift = 2306, kTabShiftSetting = 2307,
    kHintIcon = 1015, kHintText = 1016, kEntryNameSelect = 3010,
    kDefaultPaperType = 3150, kDefault = 1032,
};

// Templates of the detail dialogs the page opens.
constexpr int kNupStyleDialog = 116, kBindingMarginDialog = 117, kImageShiftDialog = 136, kBookletDialog = 134,
              kPrintPositionDialog = 163, kTabImageShiftDialog = 2322;

// The chapter list's text field (characters, with the terminator).
constexpr int kChapterChars = 512;

const DocPageDescriptor& Descriptor();

// The page's check boxes in the order Default takes them; `plain`: a click is the plain change
// cycle of its one setting (the others have handlers of their own).
struct CheckRow {
    PageCheckRow check;
    SettingField setting;
    bool plain;
};
inline const CheckRow kCheckRows[] = {
    {{kCombination, &OEMDEV::bLayout}, PAGE_OEM_FIELD(bLayout), false},
    {{kAdhesive, &OEMDEV::bMusenToji}, PAGE_OEM_FIELD(bMusenToji), false},
    {{kBindingMargin, &OEMDEV::bBinding}, PAGE_OEM_FIELD(bBinding), true},
    {{kRotate180, &OEMDEV::bRotate180}, PAGE_OEM_FIELD(bRotate180), true},
    {{kSaveBlank, &OEMDEV::bStopBlankPaper}, PAGE_OEM_FIELD(bStopBlankPaper), true},
    {{kImageShift, &OEMDEV::bImgShift}, PAGE_OEM_FIELD(bImgShift), true},
    {{kChapter, &OEMDEV::bChapterMode}, PAGE_OEM_FIELD(bChapterMode), true},
    {{kTabImageShift, &OEMDEV::bTABImageShift}, PAGE_OEM_FIELD(bTABImageShift), false},
};

// ---- page_layout.cpp ----
// The combo refills and selections the change handlers repeat.
void FillNupList(HWND page, PageContext* context);
void FillLayoutModes(HWND page, PageContext* context);
void FillBindingEdges(HWND page, PageContext* context);
void SelectBindingEdge(HWND page, PageContext* context);
// The selected item's id; -1 when nothing is selected or the item has no data.
LONG SelectedId(HWND page, int comboId);
// True with a booklet duplex value on a model whose booklets the driver makes.
bool BookletByDriver(const OEMDEV& settings);
// `dmDuplex` after `nDuplex`, then the fit zoom.
void MirrorDuplex(PageContext* context);
// The most pages of a chapter list: the model's count when 31 to 99, else 30.
int ChapterMaxPages();

// ---- page_layout_controls.cpp ----
LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM lParam);
// The text-fit check before help; true when it ran.
bool FitCheck(HWND page, PageContext* context);
// ---- page_layout.cpp ----
// Default: the page's settings from the default record (the detail dialogs' amounts stay).
LRESULT RestoreDefaults(HWND page, PageContext* context);
// The chapter list check of the leave check: FALSE (with its message shown) keeps the user on the page.
BOOL CheckChapterPages(HWND page, PageContext* context);
// Cuts an ANSI form of `text` to 511 bytes without splitting a double-byte character (code page
// `codePage`); returns true when the text was cut.
bool CutChapterText(std::u16string& text, UINT codePage);

}  // namespace layout
