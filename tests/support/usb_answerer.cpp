#include "usb_answerer.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace testing_support {

std::string UsbAnswerPath(const std::string& sandbox, const std::string& job)
{
    const std::string opening = "@PJL COMMENT = \"";
    const size_t start = job.find(opening);
    if (start == std::string::npos) return {};
    const size_t from = start + opening.size();
    const size_t end = job.find('"', from);
    if (end == std::string::npos) return {};
    const std::string windowsPath = job.substr(from, end - from);
    if (windowsPath.rfind("C:\\", 0) != 0) return {};
    std::string relative = windowsPath.substr(3);
    for (char& c : relative)
        if (c == '\\') c = '/';
    return sandbox + "/drive_c/" + relative;
}

bool AnswerUsbStatusRequest(const std::string& sandbox, const std::string& job, const std::string& text)
{
    const std::string target = UsbAnswerPath(sandbox, job);
    if (target.empty()) return false;
    const std::string part = target + ".part";
    {
        std::ofstream out(part, std::ios::binary);
        out << text;
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(part, target, error);
    return !error;
}

}  // namespace testing_support
