// The User Setting dialog of the document pages (template 132): the secure-print ID and password
// and, on models that store jobs in device boxes, the box file name and number.
#pragma once

#include "proc/proc_context.h"
#include "win/user32.h"

namespace user_setting {
constexpr int kDialog = 132;
constexpr int kSecureGroup = 1576, kIdLabel = 1394, kIdRange = 1395, kPasswordLabel = 1340, kPasswordRange = 1422;
constexpr int kSecureId = 1424, kSecurePassword = 2027;
constexpr int kBoxGroup = 1415, kBoxFileLabel = 1396, kBoxFileRange = 2119, kBoxNumberLabel = 1341,
              kBoxNumberRange = 1397;
constexpr int kBoxFileName = 1421, kBoxNumber = 1419;
constexpr int kPasswordIcon = 2587, kBoxFileIcon = 2536, kBoxNumberIcon = 2537, kSecondHintIcon = 2228;
constexpr int kDefault = 1032, kHelp = 9;
constexpr int kIdChars = 16, kPasswordChars = 16, kBoxFileChars = 30, kBoxNumberChars = 16;
}  // namespace user_setting

// Shows the stored secure-print password in edit 2027: empty while the password is asked at print
// time, else the stored password decrypted.
void Dlg_ShowSecurePassword(HWND dialog, PageContext* context);
// The enable rules of the dialog for the output method and the switches.
void Dlg_UpdateUserSettingControls(HWND dialog, PageContext* context);
