// What the print path of a USB port does with the driver's status request: it writes the answer,
// INI text, to the file the request's PJL comment names, whole (under a temporary name renamed
// into place), as the driver expects.
#pragma once

#include <string>

namespace testing_support {

// The host path of the answer file `job` names (a Windows path on drive C: of the sandbox at
// `sandbox`); empty when the job names none.
std::string UsbAnswerPath(const std::string& sandbox, const std::string& job);
// Writes `text` there; false when the job names no answer file or it cannot be written.
bool AnswerUsbStatusRequest(const std::string& sandbox, const std::string& job, const std::string& text);

}  // namespace testing_support
