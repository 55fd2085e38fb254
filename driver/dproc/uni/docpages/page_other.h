// The Other page: the spreadsheet and presentation job-control switches, the e-mail notification
// with its address, the rectangle output mode, the two-colour gradation switch and the version
// dialog. page_other_version.cpp holds the version dialog and the version page.
#pragma once

#include <functional>
#include <string>

#include "pagekit/page_skeleton.h"
#include "proc/proc_context.h"
#include "win/user32.h"

DLLEXPORT INT_PTR CALLBACK Prc_DocOtherProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The enable state of the Other page; also run on the My Tab panel.
void Page_EnableOtherControls(HWND page, PageContext* context);
// The version page: the same texts as the version dialog, as a page of its own.
DLLEXPORT INT_PTR CALLBACK Prc_DocVersionProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The version dialog (template 186, parameter: the PageContext).
INT_PTR CALLBACK Page_VersionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The address of the e-mail notification: empty, or text of the ANSI code page without a
// double-byte character, with exactly one "@" that is neither first nor last, and with no quote
// or control character (the address goes into a quoted line of the job header).
BOOL Page_IsValidMailAddress(LPCWSTR text);
// True when the sheet runs in the shell's own process ("explorer.exe").
BOOL Page_IsExplorerProcess();
BOOL Page_IsExplorerFileName(LPCWSTR path);

namespace other {

constexpr LONG kPageKey = 187;

// Controls of template 206.
enum Control : int {
    kPreview = 1235,
    kIconPanel = 1123,
    kExcelJob = 2263,
    kExcelJobIcon = 2264,
    kPresentationJob = 2261,
    kPresentationJobIcon = 2262,
    kEmailNotify = 1218,
    kEmailAddress = 1880,
    kEmailNotifyIcon = 2501,
    kRectOutMode = 2527,
    kRectOutModeIcon = 2528,
    kTwoColor = 2592,
    kTwoColorIcon = 2591,
    kVersion = 1865,
    kEntryPaperName = 3001,
    kHintIcon = 1015,
    kHintText = 1016,
    kDefault = 1032,
};

constexpr int kVersionDialog = 186;
constexpr int kAddressChars = 128;

const DocPageDescriptor& Descriptor();

// The label of a check box cut with "..." to `width` pixels of `measure` (the text's width in the
// control's font), keeping an accelerator given in parentheses at the end of the label.
std::u16string ShortenLabel(const std::u16string& label, int width,
                            const std::function<int(const std::u16string&)>& measure);

}  // namespace other

namespace version {

// The numbers the device library's hook knows the version dialog and the version page by.
constexpr int kVersionDialogNumber = 186, kVersionPageNumber = 106;

// Controls of templates 106 and 186.
enum Control : int {
    kLogo = 1224,
    kDriverName = 1225,
    kBlank = 1226,
    kDriverVersion = 1170,
    kVersionBox = 2227,
    kNotice1 = 1171,
    kNotice2 = 1172,
    kNotice3 = 1174,
    kClose = 2265,
};

// The texts of the version dialog and page from the control-text table `table`.
void FillTexts(HWND dialog, PageContext* context, const char* table);
// The three lines of the version box from the rows of `table`; the longest label's length in
// characters into `longestLabel`.
std::u16string VersionBoxText(const char* table, int* longestLabel);

}  // namespace version
