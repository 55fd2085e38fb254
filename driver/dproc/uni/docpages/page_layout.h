// The Layout page: pages per sheet (N-up and poster), two-page consolidation, save blank paper,
// chapter division with its page list, duplex and booklet, adhesive binding, binding edge and
// margin, image shift, tab image shift, print position and the detail dialogs of these. The frame
// (start, activation, leave check, Default, enable state, drawing) is in page_layout.cpp, the change
// handlers and dialogs in page_layout_controls.cpp.
#pragma once

#include <string>

#include "controls/layout_ids.h"
#include "oemdev.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocPaper2Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// 0 when the "Booklet" item of the duplex list carries the constraint mark; else 1.
int Page_DuplexListHasNoBooklet();
// The enable state of the Layout page, after every change and dialog.
void Page_EnableLayoutControls(HWND page, PageContext* context);
// The activation refresh of the Layout page (also after the N-up style and default paper dialogs).
LRESULT Page_LayoutSetActive(HWND page, PageContext* context);

namespace layout {

constexpr LONG kPageKey = 101;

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
