// The middle server's login form cached per user and printer ("ControlInfo" with its renewal
// flag), the reset flag, and the default answers built from a form. Every text of the cache and
// of the answers is kept in the stored cache-text form; numbers are kept as decimal texts.
#pragma once

#include "auth/auth_records.h"
#include "win/types.h"

// One form item as the login dialog walks them: its kind, the dialog's three control ids, its
// label, the item and the sub-record of its kind (none for kind 7 and unknown kinds).
struct ItemNode {
    BYTE kind;
    int controlIds[3];
    const char* label;
    const MiddleServerItem* item;
    const void* kindRecord;
    ItemNode* next;
};

// Packs the form (at most 10 items; the count is kept as received) with its renewal flag and
// writes "ControlInfo". Nothing is written when the key cannot be opened.
void Auth_WriteControlInfo(HANDLE printer, DWORD renewalFlag, const MiddleServerSetting* setting);
// TRUE when "ControlInfo" exists with its exact size, magic and version; then, with `out`, the
// form is unpacked into it. A value of another size, magic or version is refused and the stored
// "RenewalFlag" deleted, so that the next connection fetches the form again.
BOOL Auth_ReadControlInfo(HANDLE printer, MiddleServerSetting* out);

// The flags accept only 4-byte values; the writers delete the value first.
BOOL Auth_ReadRenewalFlag(HANDLE printer, DWORD* out);
BOOL Auth_ReadResetFlag(HANDLE printer, DWORD* out);
void Auth_WriteRenewalFlag(HANDLE printer, DWORD value);
void Auth_WriteResetFlag(HANDLE printer, DWORD value);

// One node per handled item (at most 10), in order; free the list with Auth_FreeItemNodes.
BOOL Auth_BuildItemNodes(const MiddleServerSetting* setting, ItemNode** head);
void Auth_FreeItemNodes(ItemNode* head);
// The default answer of one item into `out` (zeroed first).
BOOL Auth_BuildDefaultAnswers(HANDLE printer, const ItemNode* node, InterimAnswer* out);
// Writes the default answers of the form to "InterimUI" and "InterimUITmp"; a form without items
// writes nothing. TRUE on success.
BOOL Auth_StoreDefaultAnswers(HANDLE printer, const void* reserved, const MiddleServerSetting* setting);
// The first of the saved answers of the item's kind whose 32-byte key equals the item's key.
const InterimAnswer* Auth_FindAnswer(const MiddleServerItem* item, const InterimUI* answers);
