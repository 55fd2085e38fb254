// Control ids of the printer-properties pages that the constraint engine follows.
#pragma once

// The device-option list and the combo of the selected option's values.
namespace printer_configure {
constexpr int kOptionList = 1078, kValueCombo = 1081;
}  // namespace printer_configure

// The page's switches that the constraint engine follows.
namespace printer_settings {
constexpr int kEmfSpool = 2266, kVerify = 2189, kPopupAuth = 2190, kFixSecure = 2583, kPopupUser = 2585;
}  // namespace printer_settings
