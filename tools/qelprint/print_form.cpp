// Overlay forms for the print command, doing what the printer interface entry does before a job
// that records a form: the form file is created with its header (the form's name, paper size,
// colour, orientation and resolution of the job), registered as one of the user's forms for the
// printer, and handed to the renderer open and placed after its header.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "print_setup.h"
#include "win/advapi32.h"
#include "win/wstr.h"

namespace qelprint {

namespace {

constexpr WORD kFormVersion = 2;
constexpr WORD kFormHeaderSize = 224;

void Put16(std::vector<BYTE>& bytes, size_t at, int value)
{
    bytes[at] = static_cast<BYTE>(value);
    bytes[at + 1] = static_cast<BYTE>(value >> 8);
}

void Put32(std::vector<BYTE>& bytes, size_t at, LONG value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(static_cast<DWORD>(value) >> (8 * i));
}

std::vector<BYTE> FormHeader(const std::string& name, const OEMDEV& oem)
{
    std::vector<BYTE> header(kFormHeaderSize, 0);
    std::memcpy(header.data(), "ZLF1", 4);
    Put16(header, 4, kFormVersion);
    Put16(header, 6, kFormHeaderSize);
    std::memcpy(header.data() + 16, name.data(), std::min<size_t>(name.size(), 63));
    Put32(header, 80, oem.sizOutPaper.cx);
    Put32(header, 84, oem.sizOutPaper.cy);
    Put16(header, 88, oem.nColorMode == 1 ? 1 : 2);
    Put16(header, 90, oem.nOrientation == 1 ? 1 : 2);
    Put16(header, 92, oem.nResoH);
    return header;
}

// The number of `path` among the user's registered forms, added as the next one when missing.
bool RegisterForm(HKEY key, const std::u16string& path, DWORD& number)
{
    DWORD count = 0, size = sizeof count, type = 0;
    if (RegQueryValueExW(key, u"FormCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        count = 0;
    for (DWORD i = 1; i <= count; ++i) {
        WCHAR value[MAX_PATH] = {};
        size = sizeof value - sizeof(WCHAR);
        const std::u16string name = u"Form" + wstr::FromAscii(std::to_string(i));
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS &&
            wstr::EqualI(wstr::View(value), path)) {
            number = i;
            return true;
        }
    }
    number = count + 1;
    const std::u16string name = u"Form" + wstr::FromAscii(std::to_string(number));
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                          static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS &&
           RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) ==
               ERROR_SUCCESS;
}

}  // namespace

HANDLE CreateFormFile(const JobOptions& options, const std::vector<BYTE>& devmode, const std::u16string& keyPath,
                      std::string& error)
{
    const std::u16string path = wstr::FromUtf8(options.formPath);
    const auto* block = reinterpret_cast<const DModeBlock*>(devmode.data());
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot create the form file " + options.formPath + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    const std::string name = std::filesystem::path(options.formPath).stem().string();
    const std::vector<BYTE> header = FormHeader(name, block->oem);
    DWORD written = 0;
    HKEY key = nullptr;
    DWORD number = 0;
    const bool ready =
        WriteFile(file, header.data(), kFormHeaderSize, &written, nullptr) && written == kFormHeaderSize &&
        Mdl_CreateUserRegKey(nullptr, 0, keyPath.c_str(), &key) == ERROR_SUCCESS && RegisterForm(key, path, number) &&
        RegSetValueExW(key, u"FormLastAccessed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) ==
            ERROR_SUCCESS;
    if (key != nullptr) RegCloseKey(key);
    if (!ready) {
        error = "cannot write or register the form file " + options.formPath;
        CloseHandle(file);
        return nullptr;
    }
    return file;
}

}  // namespace qelprint
