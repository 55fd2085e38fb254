// The sheet's My Tab record as the pages, the modal dialogs and the constraint engine read it: whether
// a page runs inside My Tab, and whether the sheet has a My Tab page.
#pragma once

#include "proc/proc_context.h"
#include "win/user32.h"

// The head of the sheet's My Tab record, as the pages and the modal dialogs read it.
constexpr DWORD kMyTabTag = 'Z' | ('Q' << 8) | ('M' << 16) | (static_cast<DWORD>('T') << 24);  // "ZQMT"
constexpr DWORD kMyTabRebuild = 0x1, kMyTabRefreshing = 0x2, kMyTabRightClickHandled = 0x8;
struct MyTabPageSlot;
struct MyTabRecord {
    DWORD tag;  // kMyTabTag while My Tab is the sheet's active page, else 0
    DWORD flags;
    HWND panel;
    LONG clonedCount;
    LONG usedPages;
    LONG scrollPosition;
    LONG scrollRange;
    LONG scrollPage;
    LONG contentHeight;
    LONG defaultChanged;  // set by a page whose Default button changed a setting
    // The panel's working state (mytab/page_mytab.h).
    struct MyTabTemplateTable* templates;
    const MyTabPageSlot** usedSlots;
    LONG* catalogue;
    LONG* chosen;
    struct MyTabCloneTable* clones;
    HWND* controls;
    WNDPROC* savedProcedures;
    struct MyTabPageSet* pageSet;
    // Kept per sheet, so that two My Tab pages open in one process never share them.
    LONG chosenCapacity;
    LONG scrollStep;       // the page step of the scroll bar, pixels
    DWORD* helpPairs;      // {control id, help id} pairs of the panel, 0 ends
    LONG rightAligned[3];  // the computed dx of the right-aligned groups, + 1 (0: not yet)
    BOOL buttonDown;       // a left mouse button press on a copied control is under way
    RECT infoFrame;        // the information panel's frame in the panel (dialog pixels), empty without
    LONG dispatchDepth;    // messages being handed to the pages, nested ones counted
};

// With a null context the page window's own context.
MyTabRecord* Ui_GetMyTabRecord(HWND page, const PageContext* context);
BOOL Ui_IsInMyTab(const PageContext* context);
BOOL Ui_HasMyTabPage(HWND page);
