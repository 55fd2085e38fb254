// The middle-server login dialog: a dialog built at run time from the cached login form, in which
// the user answers the form's items or chooses to print as the public user, and may test the
// answers against the device (Verify). Accepted answers go to "InterimUITmp", the user type into
// the OEMDEV being edited. Opened from the Basics page (with its PageContext) and at print time
// through Popup_MiddleServerAuthenticDlg (without a page).
#pragma once

#include <vector>

#include "auth/auth_cache.h"
#include "auth/auth_records.h"
#include "devmode_block.h"
#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

// Control ids of the dialog.
constexpr int kMsPublicUser = 999, kMsGroup = 2172, kMsVerify = 2177, kMsLine = 1069;
constexpr int kMsFirstLabel = 1000;
constexpr int kMsFirstText = 1500, kMsFirstNumber = 2000, kMsFirstChoice = 2500, kMsFirstDate = 3000;
constexpr int kMsFirstList = 3500, kMsFirstText9 = 4500, kMsFirstText10 = 5000;
// A date item's fields from its first control id: year, month, day, hour, minute, zone combo.
enum MsDateField { kMsYear, kMsMonth, kMsDay, kMsHour, kMsMinute, kMsZone, kMsDateFields };
// A date item's labels from its first label id: the six field labels, "/", "/", ":", the group.
constexpr int kMsDateSlash1 = 6, kMsDateSlash2 = 7, kMsDateColon = 8, kMsDateGroup = 9;

// One time-zone row of the zone combo: the key of its text in the description data and its
// packed value (signed hours in the high 16 bits, signed minutes in the low 16 bits; -1 for the
// row that chooses no zone).
struct MsZoneRow {
    char key[24];
    LONG value;
};
constexpr int kMsZoneRows = 52;
const MsZoneRow* Auth_ZoneRows();
// The packed zone value of an answer's two zone texts; hours written "-0" make the minutes
// negative. -1 when the hours text is empty.
LONG Auth_PackZone(const char* hoursText, const char* minutesText);

// What the dialog works on; lives on the stack of Auth_ShowMiddleServerDlg and is kept in the
// dialog's DWLP_USER, so that every open dialog has its own.
struct MiddleServerDlgParam {
    HANDLE printer;
    OEMDEV* oem;
    OEMDEV oemAtStart;
    const MiddleServerSetting* setting;
    DWORD renewalFlag;
    InterimUI* answers;  // the page's work-area copy, or a block of the dialog's own
    InterimUI answersAtStart;
    DevOption* devOption;
    BYTE* workArea;  // null at print time
    bool noCache;
    ItemNode* items;
    // Set when the dialog starts: what the device told.
    bool deviceReached;
    SHORT deviceAuthType;
    SHORT deviceAccountType;
};

// Authentication kind as the middle-server dialog asks it: from the device's type (2 -> 2,
// 3 -> 1, 4 -> 3, else 0) when `fromDevice`, else from the device options (the middle server
// only where the model has middle-server login).
SHORT Auth_GetUserAuthKind(const DevOption* devOption, BOOL fromDevice, SHORT deviceAuthType);

// The fields a date item of this date kind shows: 1 date and time, 2 date, 3 time, others all
// six with the zone.
void Auth_VisibleDateFields(BYTE dateKind, bool visible[kMsDateFields]);

// Builds the template for the form's items (numbering their controls into the nodes): a
// DLGTEMPLATE with DS_SETFONT whose positions are provisional. Empty when memory runs out.
std::vector<BYTE> Auth_BuildMiddleServerTemplate(ItemNode* items);
// Places every control of the items by the text widths of the dialog's font and the height of
// its frame above the client area, sizes the dialog and centres it on the desktop.
void Auth_LayOutMiddleServerDlg(HWND dialog, const ItemNode* items);

INT_PTR CALLBACK Auth_MiddleServerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the dialog for a prepared parameter record: 1 OK, 2 cancelled or not shown.
int Auth_ShowMiddleServerDlg(HWND owner, MiddleServerDlgParam* param);
// The whole entry: reads the cached form and its answers, shows the dialog: 1 OK, 2 cancelled or
// not shown (a form of more than 10 items, no memory, at print time no readable answers).
int Auth_RunMiddleServerDlg(PageContext* context, HWND owner, OEMDEV* oem, DevOption* devOption, HANDLE printer);
// The Basics page's authentication button with middle-server login: the device's authentication
// type and the stored counts decide whether the user login is dropped and whether the
// middle-server dialog runs. 0 when the page should open the user authentication dialog instead,
// else the middle-server dialog's result.
int Auth_RunBasicsMiddleServerPath(HWND page, PageContext* context);

// Exported for the printer interface: the record {OEMDEV*, DevOption*, HANDLE*}; 1 OK, else 2.
DLLEXPORT int Popup_MiddleServerAuthenticDlg(void* record);
