// Asking a printer on a USB port for its status. It has no network address, so the request goes
// through the spooler: a raw PJL job asks for the option status and names, in a PJL comment, the
// file the USB port's print path is to answer in. The answer is INI text whose "PrinterStatus"
// section becomes the status record.
//
// The answer file lies in a folder of its own that only this user may enter, made for the one
// request and removed with everything in it on every path: nobody else can put a file or a link
// where the answer is read.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "usb_status.h"
#include "win/advapi32.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "first_use.h"

namespace {

constexpr char kSection[] = "PrinterStatus";
constexpr char16_t kAnswerName[] = u"answer.ini";
// The answerer renames its file into place once it is complete, so the reader only ever sees a
// whole answer. Five tries a second apart.
constexpr int kAnswerTries = 5;
constexpr DWORD kAnswerTryInterval = 1000;
// A status section is a few dozen short lines; anything far larger is not an answer.
constexpr LONGLONG kLargestAnswer = 64 * 1024;
// Access for the folder's owner alone.
constexpr char16_t kOwnerOnly[] = u"D:P(A;OICI;FA;;;OW)";

// The ANSI form of `text`; false when a character has none (the job could not name the path).
bool ToAnsi(const std::u16string& text, std::string& ansi)
{
    BOOL lossy = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy) return false;
    ansi.assign(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), ansi.data(), length, nullptr, &lossy);
    return !lossy;
}

// A private folder in the temporary folder for one request, with the path of the answer in it.
// Whatever the answerer left is removed with the folder.
class AnswerFolder {
public:
    AnswerFolder() = default;
    AnswerFolder(const AnswerFolder&) = delete;
    AnswerFolder& operator=(const AnswerFolder&) = delete;
    ~AnswerFolder()
    {
        if (folder_.empty()) return;
        if (!DeleteFileW(answer_.c_str())) RemoveDirectoryW(answer_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    // Takes a unique name in the temporary folder (the name is made as a file, which goes at
    // once) and creates the folder under it exclusively: a folder or link someone else made
    // there in between makes the creation fail.
    bool Create()
    {
        WCHAR temp[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        if (length == 0 || length >= MAX_PATH) return false;
        WCHAR unique[MAX_PATH];
        if (GetTempFileNameW(temp, u"dat", 0, unique) == 0) return false;
        DeleteFileW(unique);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kOwnerOnly, SDDL_REVISION_1, &descriptor, nullptr))
            return false;
        SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
        const BOOL made = CreateDirectoryW(unique, &security);
        LocalFree(descriptor);
        if (!made) return false;
        folder_ = unique;
        answer_ = folder_ + u"\\" + kAnswerName;
        return true;
    }

    const std::u16string& Answer() const { return answer_; }

private:
    std::u16string folder_;
    std::u16string answer_;
};

// Sends the request as one raw document; false when the job cannot be started or not all of it
// is written.
bool SubmitRequest(HANDLE printer, const std::string& job)
{
    WCHAR documentName[] = u"Printer Configuration";
    WCHAR dataType[] = u"RAW";
    DOC_INFO_1W document{documentName, nullptr, dataType};
    if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document)) == 0) return false;
    DWORD written = 0;
    const bool sent = WritePrinter(printer, const_cast<char*>(job.data()), static_cast<DWORD>(job.size()), &written) &&
                      written == job.size();
    EndDocPrinter(printer);
    return sent;
}

// True once the answer is there as a regular file of a plausible size. The file is opened
// without following a link in its place.
bool AnswerIsThere(const std::u16string& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    const bool sized = GetFileSizeEx(file, &size) && size.QuadPart <= kLargestAnswer;
    CloseHandle(file);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return sized && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The key names of the section, each ending with a zero, in a buffer grown until they fit.
std::vector<char> SectionKeys(const std::string& file)
{
    std::vector<char> keys(128);
    for (;;) {
        const DWORD size = static_cast<DWORD>(keys.size());
        const DWORD length = GetPrivateProfileStringA(kSection, nullptr, "", keys.data(), size, file.c_str());
        if (length != size - 2) {
            keys.resize(length);
            return keys;
        }
        keys.resize(keys.size() * 2);
    }
}

}  // namespace

bool Dev_BuildUsbStatusJob(const std::string& answerPath, std::string& job)
{
    // The path stands between double quotes on one PJL line.
    for (const char c : answerPath)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    job = "\x1b%-12345X@PJL \r\n@PJL INFO ZQOPTSTATUS\r\n@PJL COMMENT = \"" + answerPath + "\"\r\n\x1b%-12345X";
    return true;
}

UsbPrinterStatus* Dev_ReadUsbStatusFile(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> entries;
    const std::vector<char> keys = SectionKeys(file);
    for (size_t at = 0; at < keys.size() && keys[at];) {
        std::string key(&keys[at]);
        at += key.size() + 1;
        char value[256];
        GetPrivateProfileStringA(kSection, key.c_str(), "", value, sizeof value, file.c_str());
        entries.emplace_back(std::move(key), value);
    }
    return Dev_MakeUsbStatus(entries);
}

DLLEXPORT void* DDProc_GetPrinterStatus_USB(HANDLE printer)
{
    Ddd_EnsureDialogTables();
    AnswerFolder folder;
    std::string answerPath;
    std::string job;
    if (!folder.Create() || !ToAnsi(folder.Answer(), answerPath) || !Dev_BuildUsbStatusJob(answerPath, job))
        return nullptr;
    if (!SubmitRequest(printer, job)) return nullptr;
    bool answered = false;
    for (int attempt = 0; attempt < kAnswerTries && !answered; ++attempt) {
        answered = AnswerIsThere(folder.Answer());
        if (!answered) Sleep(kAnswerTryInterval);
    }
    if (!answered) {
        SetLastError(ERROR_TIMEOUT);
        return nullptr;
    }
    return Dev_ReadUsbStatusFile(answerPath);
}
