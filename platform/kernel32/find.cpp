// Folder listings: FindFirstFileW / FindNextFileW / FindClose over a folder of the sandbox, with
// the wildcards * and ? in the last component. The matching entries are taken when the search
// starts, in name order, so a listing is repeatable.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "kernel32/file_paths.h"
#include "kernel32/handles.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace platform {
namespace {

class FindObject : public KernelObject {
public:
    explicit FindObject(std::vector<WIN32_FIND_DATAW> entries) : entries_(std::move(entries)) {}
    // The next entry into `data`; false when the listing is exhausted.
    bool Next(WIN32_FIND_DATAW& data)
    {
        if (next_ >= entries_.size()) return false;
        data = entries_[next_++];
        return true;
    }

private:
    std::vector<WIN32_FIND_DATAW> entries_;  // the matches, in name order
    size_t next_ = 0;                        // index of the entry FindNextFileW returns
};

char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Wildcard match without regard to the case of ASCII letters: * is any run, ? one character.
bool Matches(std::u16string_view pattern, std::u16string_view name)
{
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// Windows reads "*.*" as every name and "name.*" as also matching "name" without extension.
bool MatchesWindowsPattern(std::u16string_view pattern, std::u16string_view name)
{
    if (pattern == u"*.*") return true;
    if (Matches(pattern, name)) return true;
    bool endsWithAnyExtension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*";
    return endsWithAnyExtension && name.find(u'.') == std::u16string_view::npos &&
           Matches(pattern.substr(0, pattern.size() - 2), name);
}

bool FillEntry(const std::string& folder, const std::string& hostName, std::u16string_view name, WIN32_FIND_DATAW& data)
{
    if (name.size() >= MAX_PATH) return false;
    std::string path = folder + "/" + hostName;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) return false;
    data = {};
    data.dwFileAttributes = AttributesFromStat(info);
    data.ftCreationTime = FileTimeFromStamp(info.st_mtim);
    data.ftLastAccessTime = FileTimeFromStamp(info.st_atim);
    data.ftLastWriteTime = FileTimeFromStamp(info.st_mtim);
    if (!S_ISDIR(info.st_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(info.st_size) >> 32);
        data.nFileSizeLow = static_cast<DWORD>(info.st_size & 0xFFFFFFFF);
    }
    wstr::Copy(data.cFileName, MAX_PATH, name);
    return true;
}

HANDLE FailHandle(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace platform

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData)
{
    if (!fileName || !findData) return platform::FailHandle(ERROR_INVALID_PARAMETER);
    std::u16string_view full = wstr::View(fileName);
    size_t cut = full.find_last_of(u"\\/");
    if (cut == std::u16string_view::npos) return platform::FailHandle(ERROR_INVALID_NAME);
    std::u16string folderPath(full.substr(0, cut + 1));
    std::u16string_view pattern = full.substr(cut + 1);
    platform::BeneathPath place;
    std::string folder;
    if (!platform::PinPathOrFail(folderPath.c_str(), place, folder)) return INVALID_HANDLE_VALUE;
    if (pattern.empty()) return platform::FailHandle(ERROR_FILE_NOT_FOUND);

    const int listed = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0) close(listed);
        return platform::FailHandle(ERROR_PATH_NOT_FOUND);
    }
    std::vector<std::pair<std::u16string, std::string>> names;  // Windows name, host name
    while (dirent* entry = readdir(listing)) {
        std::string hostName = entry->d_name;
        if (hostName == "." || hostName == "..") continue;
        names.emplace_back(wstr::FromUtf8(hostName), hostName);
    }
    closedir(listing);
    // "." and ".." are listed for every folder but a drive's root ("C:\", "\\?\C:\").
    std::u16string_view folderView = folderPath;
    if (folderView.substr(0, 4) == u"\\\\?\\") folderView.remove_prefix(4);
    if (folderView.size() > 3) {
        names.emplace_back(u".", ".");
        names.emplace_back(u"..", "..");
    }
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return wstr::CompareI(a.first, b.first) < 0; });

    std::vector<WIN32_FIND_DATAW> entries;
    for (const auto& [name, hostName] : names) {
        WIN32_FIND_DATAW data;
        if (platform::MatchesWindowsPattern(pattern, name) && platform::FillEntry(folder, hostName, name, data)) {
            entries.push_back(data);
        }
    }
    if (entries.empty()) return platform::FailHandle(ERROR_FILE_NOT_FOUND);
    auto search = std::make_shared<platform::FindObject>(std::move(entries));
    search->Next(*findData);
    SetLastError(ERROR_SUCCESS);
    return platform::AddHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData)
{
    auto search = platform::FindHandleAs<platform::FindObject>(findFile);
    if (!search || !findData) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!search->Next(*findData)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    if (!platform::FindHandleAs<platform::FindObject>(findFile) || !platform::RemoveHandle(findFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
