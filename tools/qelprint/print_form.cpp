// Overlay form jobs of the print command: checking the registered form a job prints over,
// reading what a job that records a form registered in its view and registering it in the
// sandbox's store, and taking back the file of such a job when it fails. The driver itself
// creates, registers and fills the form file; this is the command's side of it.
#include "print_form.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "form_file_check.h"
#include "form_registry.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace qelprint {
namespace {

// The value `name` of an open key as it is now.
StoredValue ReadStoredValue(HKEY key, const char16_t* name)
{
    // A value starts out as absent, so each early return below reports no value without further
    // work.
    StoredValue value;
    DWORD size = 0;
    // With no buffer the call gives only the size, which sets the length for the second read. A
    // missing value ends here with present still false.
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) return value;
    value.data.resize(size);
    // The value can change between the two calls, so presence is taken from this second read and
    // the data is then cut to the size it reports.
    value.present = RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &size) == ERROR_SUCCESS;
    value.data.resize(size);
    return value;
}

// Writes `value` as `name` of an open key, or removes `name` when `value` is none; false when
// that fails.
bool WriteStoredValue(HKEY key, const char16_t* name, const StoredValue& value)
{
    if (!value.present) {
        // The wanted state is that no value is there, so one that was missing already counts as
        // success.
        const LONG removed = RegDeleteValueW(key, name);
        return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
    }
    return RegSetValueExW(key, name, 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())) ==
           ERROR_SUCCESS;
}

// The printing user's key of the printer, where the registered forms are kept; null when it
// cannot be opened.
HKEY OpenUserFormsKey(const std::u16string& printerName)
{
    // Joins the fixed vendor and driver names with the printer's own key path. A key returned from
    // here belongs to the caller, who has to close it; null covers both a printer name without a
    // key path and a key that could not be opened.
    WCHAR keyPath[kKeyPathChars] = {};
    if (Mdl_PrinterNameToKeyPath(printerName.c_str(), nullptr, keyPath, kKeyPathChars) != ERROR_SUCCESS) return nullptr;
    const std::u16string subKey = u"Software\\" + std::u16string(Mdl_VendorWord()) + u"\\" + kDriverName + u"\\" +
                                  std::u16string(wstr::View(keyPath));
    HKEY key = nullptr;
    return Mdl_CreateUserRegKey(nullptr, 0, subKey.c_str(), &key) == ERROR_SUCCESS ? key : nullptr;
}

// Up to `limit` bytes of an open file from its start; false when a read fails.
bool ReadStart(HANDLE file, size_t limit, std::vector<BYTE>& bytes)
{
    // The file's size only bounds the buffer, and the limit caps it. Reading goes on from the
    // handle's current position, so callers pass a handle they have just opened.
    const DWORD size = GetFileSize(file, nullptr);
    bytes.assign(std::min<size_t>(size, limit), 0);
    DWORD done = 0;
    // One ReadFile call may give less than was asked, so the loop asks for the rest. Zero bytes
    // means the file ended earlier than its size said, and the buffer is then cut to what really
    // arrived; callers can rely on bytes.size() as the count read.
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size()) - done, &got, nullptr)) return false;
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return true;
}

bool IsRegularFile(const std::u16string& path)
{
    // A missing path and a directory both give false; whatever else has attributes counts as a
    // file.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

StoredValue ReadUserValue(const std::u16string& path, const char16_t* name)
{
    HKEY key = nullptr;
    // An empty subkey would open HKEY_CURRENT_USER itself and read a value from there, so an empty
    // path is answered as no value.
    if (path.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    StoredValue value = ReadStoredValue(key, name);
    RegCloseKey(key);
    return value;
}

// Has three results that PutBackFormFile treats differently: no file before, a file with its bytes
// kept, and a file whose bytes could not be kept, which is later left as it is.
FormFileBefore ReadFormFileBefore(const std::u16string& path)
{
    FormFileBefore before;
    before.path = path;
    before.fileExisted = IsRegularFile(path);
    if (!before.fileExisted) return before;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return before;
    std::vector<BYTE> bytes;
    // A read that fills the whole limit cannot be told from a longer file cut short, so only a
    // smaller one is kept. Comparing with the file's size again rejects a partial copy, which
    // would otherwise be written back later as if it were whole.
    if (ReadStart(file, kFormFileBytesMax, bytes) && bytes.size() < kFormFileBytesMax &&
        bytes.size() == GetFileSize(file, nullptr))
        before.file = std::move(bytes);
    CloseHandle(file);
    return before;
}

std::u16string FormNameOf(std::u16string_view path)
{
    // The folder goes first, so that a dot in a folder's name is not taken for the extension.
    // C:\a.b\logo.v2.zlf becomes logo.v2.zlf, and then logo.v2, as only the last extension is
    // dropped. A name whose only dot comes first, such as .zlf, is kept whole.
    const size_t slash = path.find_last_of(u"\\/:");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    if (const size_t dot = name.find_last_of(u'.'); dot != std::u16string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::u16string(name);
}

std::u16string FormDialogPath(const std::string& path)
{
    // Only the separators change; a relative or otherwise unusable path passes through, as
    // refusing it is the work of CheckFormPath.
    std::u16string windowsPath = wstr::FromUtf8(path);
    std::replace(windowsPath.begin(), windowsPath.end(), u'/', u'\\');
    return windowsPath;
}

// What a path given to --create-form must be, for the message that refuses one.
constexpr const char* kFormPathTakes = "a form path is the Windows path of a file in a folder of the sandbox, from a "
                                       "drive's root, e.g. C:\\Users\\Public\\logo.zlf";

bool CheckFormPath(const std::string& path, std::string& error)
{
    // The checks below form one chain, and the first that matches gives the message. The order
    // matters: a path of the host system is named as such before its characters are looked at, and
    // device names are looked for only in a path that passed the rest.
    std::string why;
    std::string host;
    std::error_code ec;
    // A folder of the sandbox (the file dialog would open it and wait for a file's name).
    const bool folder = platform::MapWindowsPath(FormDialogPath(path), host) && std::filesystem::is_directory(host, ec);
    // The cast to unsigned char is needed because isalpha is undefined for negative values, which
    // the bytes of non-ASCII UTF-8 text can be.
    const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    // The parts of the path between its separators, for a climb above the drive's root.
    int depth = 0;
    bool aboveRoot = false;
    // Starts after the drive letter and its colon. When the last part ends at path.size(), start
    // becomes one more than that and the loop stops; a trailing separator gives one last empty
    // part, which is ignored.
    for (size_t start = drive ? 2 : 0; start <= path.size() && !aboveRoot;) {
        const size_t end = std::min(path.find_first_of("\\/", start), path.size());
        const std::string part = path.substr(start, end - start);
        // The depth is tested after each step, not only at the end, so that a later folder cannot
        // hide a climb. C:\a\..\..\b\x.zlf goes 1, 0, -1 and is refused at the second "..", while
        // C:\a\..\x.zlf only comes back to 0 and passes.
        if (part == "..") aboveRoot = --depth < 0;
        else if (!part.empty() && part != ".") ++depth;
        start = end + 1;
    }
    // A single leading slash marks a host path. Two leading slashes get past this test, as that is
    // how a network path looks with its slashes turned.
    if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/')) {
        why = std::string("it is a path of this system, not of the sandbox; ") + kFormPathTakes;
    } else if (path.find_first_of("*?\"<>|") != std::string::npos ||
               path.find(':', drive ? 2 : 0) != std::string::npos) {
        why = std::string("a Windows path holds none of the characters * ? \" < > | (nor : but after the drive "
                          "letter); ") +
              kFormPathTakes;
    } else if (drive && aboveRoot) {
        why = "its .. climbs above the root of drive " + path.substr(0, 2) + "; " + kFormPathTakes;
    } else if (folder) {
        // Keeps the example in the message from showing two separators when the given path already
        // ends in one.
        const std::string separator = path.back() == '\\' || path.back() == '/' ? "" : "\\";
        why = "it names a folder, not a form file; give the file's name in it, e.g. " + path + separator + "logo.zlf";
    } else if (drive && path.find_first_of("\\/", 2) != 2) {
        // A path such as "C:Forms\x.zlf" goes on from the current folder of its drive, which
        // the command keeps none of.
        const std::string root = path.substr(0, 2) + "\\";
        // In C:Forms\x.zlf the first separator is at index 7 instead of 2, so the message proposes
        // C:\Forms\x.zlf. A path without a separator, such as C:x.zlf, comes here too.
        why = "the path goes on from the current folder of drive " + path.substr(0, 2) +
              ", which the command has none of; give it from the drive's root (" + root + path.substr(2) + ")";
    } else {
        // The name of a device, with any extension: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9.
        const size_t slash = path.find_last_of("\\/:");
        const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        // Cut at the first dot, unlike FormNameOf, because Windows reserves a device name whatever
        // follows it: con.a.zlf gives con. Spaces left at the end are dropped too, so "nul .zlf"
        // is still seen as NUL.
        std::string stem = file.substr(0, file.find('.'));
        while (!stem.empty() && stem.back() == ' ') stem.pop_back();
        for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The stem must be exactly four characters long and end in 1 to 9, so COM1 is refused
        // while COM0, COM10 and COMET are ordinary names.
        const bool numbered = stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
                              stem[3] >= '1' && stem[3] <= '9';
        if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || numbered)
            why = "\"" + file + "\" names the device " + stem + ", not a file";
    }
    if (why.empty()) return true;
    error = "the form was not recorded into " + path + ": " + why + "; nothing was stored";
    return false;
}

std::string FileNotReplacedByAForm(const std::u16string& boxText)
{
    constexpr std::u16string_view kExists = u" already exists.";
    // Only the first line holds the path. Without a line break find gives npos, and substr then
    // takes the whole text.
    const std::u16string_view firstLine = std::u16string_view(boxText).substr(0, boxText.find(u'\n'));
    // The line has to be longer than the ending, so that a path is left once the ending is cut
    // off. Another message box gives "", which the caller reads as no objection.
    if (firstLine.size() <= kExists.size() || firstLine.substr(firstLine.size() - kExists.size()) != kExists) return "";
    const std::u16string path(firstLine.substr(0, firstLine.size() - kExists.size()));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<BYTE> head;
    if (file != INVALID_HANDLE_VALUE) {
        // The header is enough to tell the kind of file. The pages are not checked here, which is
        // why a damaged form can still be replaced.
        ReadStart(file, kFormHeaderV1Bytes, head);
        CloseHandle(file);
    }
    if (Frm_FormHeaderBytes(head.data(), head.size()) != 0) return "";
    return wstr::ToUtf8(path) + " is a file of another kind, which a form never replaces; give the name of a new " +
           "file or of a form file";
}

bool CheckRegisteredForm(const std::u16string& printerName, int number, std::string& error)
{
    const std::string form = "form " + std::to_string(number);
    // Stays 0 when the key cannot be opened, so that case gets the same message as a printer
    // without forms.
    DWORD count = 0;
    std::u16string path;
    if (HKEY key = OpenUserFormsKey(printerName)) {
        Frm_ReadCount(key, &count);
        // The cast turns a negative number into a very large one, which is above the count and
        // leaves the path empty. A number within the count can also end as not registered, when no
        // path is stored for it.
        if (static_cast<DWORD>(number) <= count) path = Frm_ReadPath(key, static_cast<DWORD>(number));
        RegCloseKey(key);
    }
    if (path.empty()) {
        error = "no " + form + " is registered for " + wstr::ToUtf8(printerName) +
                (count ? " (forms 1 to " + std::to_string(count) + ")" : " (none is; record one with --create-form)") +
                "; no job was written";
        return false;
    }
    const std::string shown = wstr::ToUtf8(path);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Taken at once, before building the message or another call can change the thread's last
        // error.
        const DWORD code = GetLastError();
        error = form + "'s file " + shown +
                (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                     ? " does not exist"
                     : " cannot be read (error " + std::to_string(code) + ")") +
                "; no job was written";
        return false;
    }
    std::vector<BYTE> bytes;
    const bool read = ReadStart(file, kFormFileBytesMax, bytes);
    // Saved before CloseHandle, which may set an error of its own.
    const DWORD code = read ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    if (!read) {
        error = form + "'s file " + shown + " cannot be read (error " + std::to_string(code) + "); no job was written";
        return false;
    }
    std::string reason;
    // Only a sound file lets the job start; the other two results set their message and fall to
    // the return of false below.
    switch (Frm_CheckFormFile(bytes.data(), bytes.size(), reason)) {
    case FormFileCheck::Sound: return true;
    case FormFileCheck::NotAForm: error = form + "'s file " + shown + " is not a form file; no job was written"; break;
    case FormFileCheck::Damaged:
        error = form + "'s file " + shown + " is damaged (" + reason + "); no job was written";
        break;
    }
    return false;
}

std::vector<std::u16string> RegisteredForms(const std::u16string& printerName)
{
    std::vector<std::u16string> forms;
    HKEY key = OpenUserFormsKey(printerName);
    if (!key) return forms;
    DWORD count = 0;
    Frm_ReadCount(key, &count);
    // Numbers start at 1 and the vector at 0, so form n is at index n - 1. An entry with an empty
    // path is still added, as leaving it out would shift the numbers of the forms after it.
    for (DWORD number = 1; number <= count; ++number) forms.push_back(Frm_ReadPath(key, number));
    RegCloseKey(key);
    return forms;
}

platform::PrivateRegistryMerge FormListMerge(const std::u16string& printerName, HKEY& key,
                                             const std::vector<std::u16string>& registeredAtOpen)
{
    // This key and the list are read while the view is still in force. The function returned below
    // runs later, against the store, and therefore opens a key of its own instead of using this
    // one.
    key = OpenUserFormsKey(printerName);
    std::vector<std::u16string> list = RegisteredForms(printerName);
    // The order counts as well as the paths, since a form's number is its place in the list.
    const bool changed = list != registeredAtOpen;
    return {key, Frm_IsListValue, [printerName, changed, list = std::move(list), registeredAtOpen] {
                // An untouched list is not written at all, so forms that other commands registered
                // in the meantime stay as they are.
                if (!changed) return true;
                HKEY shared = OpenUserFormsKey(printerName);
                const bool saved = shared && Frm_ChangeInTransaction(shared, [&](HKEY joined) {
                                       // Both lists are needed to tell a form deleted in the view
                                       // from one added elsewhere. With A and B at the opening, A
                                       // deleted in the view and C registered meanwhile, the
                                       // result is B and then C.
                                       return Frm_SaveList(joined, list, registeredAtOpen);
                                   });
                if (shared) RegCloseKey(shared);
                return saved;
            }};
}

std::string FormText(size_t number, const std::u16string& path)
{
    return std::to_string(number) + " \"" + wstr::ToUtf8(FormNameOf(path)) + "\" (" + wstr::ToUtf8(path) + ")";
}

namespace {

// The folder of the recordings' notes, made when `make`; empty when it is not there.
std::string RecordingNotesFolder(bool make)
{
    const std::string folder = platform::SandboxRoot() + "/state/recording";
    std::error_code ec;
    if (make) std::filesystem::create_directories(folder, ec);
    // A failed creation and a folder that is not there both give an empty path, which callers take
    // as no notes to write or read.
    return !ec && std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

}  // namespace

NewFormNote::~NewFormNote() { End(); }

void NewFormNote::End()
{
    // Makes a second call harmless, as when Note has ended the earlier note and the destructor
    // runs afterwards.
    if (fd_ < 0) return;
    // The name goes before the lock does. Closed first, the note would for a moment look like one
    // left by a recording that was killed, and another command could remove the form file it
    // names.
    unlink(name_.c_str());
    close(fd_);
    fd_ = -1;
}

void NewFormNote::Note(const std::u16string& printerName, const FormFileBefore& before)
{
    // The earlier note ends even when the new file turns out to exist already, since it speaks of
    // a path this recording no longer makes.
    End();
    const std::string folder = RecordingNotesFolder(!before.fileExisted);
    if (before.fileExisted || folder.empty()) return;
    std::random_device random;
    const std::string stem = folder + "/" + std::to_string(getpid()) + "-" + std::to_string(random());
    // Two lines, the printer and then the form's path, each ended by a line break.
    // RemoveFormsOfEndedRecordings depends on this layout and skips a note that lacks either
    // break.
    const std::string text = wstr::ToUtf8(printerName) + "\n" + wstr::ToUtf8(before.path) + "\n";
    // The note takes its name once written and locked: a note just begun is never taken for one
    // a recording that ended left.
    const int fd = open((stem + ".new").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A note that cannot be made does not stop the recording; only the later clean-up after a kill
    // is lost.
    if (fd < 0) return;
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || flock(fd, LOCK_EX) != 0 ||
        rename((stem + ".new").c_str(), (stem + ".note").c_str()) != 0) {
        unlink((stem + ".new").c_str());
        close(fd);
        return;
    }
    // The descriptor stays open because the lock lives as long as it does. When the process dies
    // the system drops the lock but leaves the file, and that is the sign of an ended recording.
    fd_ = fd;
    name_ = stem + ".note";
}

void RemoveFormsOfEndedRecordings()
{
    const std::string folder = RecordingNotesFolder(false);
    DIR* notes = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!notes) return;
    struct Noted {
        std::u16string printerName, path;
        std::string note;
        bool ended;
    };
    // All notes are read before any is acted on, as a file may be removed only when no other note
    // shows a running recording that makes it.
    std::vector<Noted> noted;
    while (const dirent* entry = readdir(notes)) {
        const std::string name = entry->d_name;
        // Skips the .new files of notes still being written. The length test also keeps size() - 5
        // from wrapping below zero.
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".note") != 0) continue;
        const std::string note = folder + "/" + name;
        const int fd = open(note.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A running recording holds the exclusive lock, so this attempt fails at once instead of
        // waiting. A shared lock is asked for so that two commands looking at the same time do not
        // take each other for a recording.
        const bool ended = flock(fd, LOCK_SH | LOCK_NB) == 0;
        std::string text;
        char buffer[1024];
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
        close(fd);
        const size_t first = text.find('\n'), second = text.find('\n', first + 1);
        // Tested before either position is used to cut the text. Such a note is left in place with
        // the file it may name.
        if (first == std::string::npos || second == std::string::npos) continue;
        noted.push_back({wstr::FromUtf8(text.substr(0, first)),
                         wstr::FromUtf8(text.substr(first + 1, second - first - 1)), note, ended});
    }
    closedir(notes);
    for (const Noted& form : noted) {
        if (!form.ended) continue;
        // Windows paths do not differ by case, so C:\Forms\A.zlf and c:\forms\a.zlf are the same
        // file here.
        const auto same = [&](const std::u16string& path) { return wstr::EqualI(path, form.path); };
        const bool making = std::any_of(noted.begin(), noted.end(),
                                        [&](const Noted& other) { return !other.ended && same(other.path); });
        // Read afresh for each note, so a form that was registered just before its recording ended
        // is found and its file kept.
        const std::vector<std::u16string> registered = RegisteredForms(form.printerName);
        if (!making && std::none_of(registered.begin(), registered.end(), same) && IsRegularFile(form.path)) {
            HANDLE file = CreateFileW(form.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            std::vector<BYTE> head;
            if (file != INVALID_HANDLE_VALUE) {
                ReadStart(file, kFormHeaderV1Bytes, head);
                CloseHandle(file);
            }
            // Something else may have been put at the path since, so only a file with a form's
            // header is deleted.
            if (Frm_FormHeaderBytes(head.data(), head.size()) != 0) DeleteFileW(form.path.c_str());
        }
        // The note goes even when the file stays. With two ended notes for one path, the first
        // removes the file and the second finds none and loses only its note.
        unlink(form.note.c_str());
    }
}

void PutBackFormFile(const FormFileBefore& before)
{
    const std::u16string& windowsPath = before.path;
    if (!before.fileExisted) {
        // The job may have failed before the driver made the file, and then there is nothing to
        // remove.
        if (IsRegularFile(windowsPath)) DeleteFileW(windowsPath.c_str());
        return;
    }
    // The file was there but its bytes were not kept, so nothing can be restored and it is left
    // alone.
    if (!before.file) return;
    // Opened without sharing, so that no one else can read or write it halfway through the
    // restore.
    HANDLE file = CreateFileW(windowsPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::vector<BYTE> now;
    // An unchanged file is not written. Otherwise the position must go back to the start, as
    // ReadStart has moved it; SetFilePointer returns the new position, hence the comparison with
    // 0.
    if (ReadStart(file, kFormFileBytesMax, now) && now != *before.file &&
        SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0) {
        DWORD written = 0;
        // The write leaves the position after the former bytes, and the file is cut there. If 100
        // bytes were replaced by a form of 300, the last 200 would otherwise remain behind them.
        if (WriteFile(file, before.file->data(), static_cast<DWORD>(before.file->size()), &written, nullptr))
            SetEndOfFile(file);
    }
    CloseHandle(file);
}

std::string FormNotRecordedText(const std::string& path, const FormDialogRecord& dialog, const std::string& jobFailure)
{
    // The reasons go from the most specific to the least: what the dialog said, then how the job
    // failed, and only then a guess from trying the path.
    std::string why;
    if (!dialog.notReplaced.empty()) {
        why = dialog.notReplaced;
    } else if (dialog.refused) {
        // The dialog's box repeats the path on its first line; the reason follows.
        std::string text = wstr::ToUtf8(dialog.refusal);
        if (const size_t line = text.find('\n'); line != std::string::npos) text = text.substr(line + 1);
        for (char& c : text)
            if (c == '\n') c = ' ';
        why = text.empty() ? "the file dialog did not take it" : "the file dialog refused it (\"" + text + "\")";
        why += std::string("; ") + kFormPathTakes;
    } else if (!jobFailure.empty()) {
        why = jobFailure;
    } else if (dialog.answered) {
        // CREATE_NEW fails on an existing file instead of emptying it, and the delete-on-close
        // flag removes the one made here, so the trial leaves the folder as it was.
        const std::u16string windowsPath = wstr::FromUtf8(path);
        HANDLE probe = CreateFileW(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // Read only after a failure, since a successful call can leave an old error code behind.
        const DWORD code = probe == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
        switch (code) {
        case ERROR_ACCESS_DENIED: why = "the folder cannot be written (access denied)"; break;
        case ERROR_PATH_NOT_FOUND: why = "the folder does not exist"; break;
        case ERROR_DISK_FULL: why = "the disk is full"; break;
        // The trial succeeded, so the folder is not the cause and the driver is named instead.
        case 0: why = "the driver did not create or register the file"; break;
        default: why = "the file cannot be created (error " + std::to_string(code) + ")"; break;
        }
    } else {
        why = "the driver asked for no form file";
    }
    return "the form was not recorded into " + path + ": " + why + "; nothing was stored";
}

bool ReadRecordedForm(const std::u16string& printerName, const std::u16string& windowsPath, RecordedForm& form,
                      PrintSummary& summary, std::string& error)
{
    const std::string path = wstr::ToUtf8(windowsPath);
    DWORD number = 0;
    if (HKEY key = OpenUserFormsKey(printerName)) {
        // Has to run while the job's view is in force, as the registration is looked up there. The
        // number serves only to show that the path is registered; the final one comes from
        // PublishRecordedForm.
        number = Frm_FindPath(key, windowsPath);
        form.initialDir = ReadStoredValue(key, u"FormInitialDir");
        RegCloseKey(key);
    }
    HANDLE file = CreateFileW(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened counts as 0 bytes and so fails the size test below like one
    // that holds only its head.
    const DWORD bytes = file == INVALID_HANDLE_VALUE ? 0 : GetFileSize(file, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (number == 0 || bytes <= kFormHeaderV2Bytes) {
        error = "the form was not recorded into " + path +
                (number == 0 ? ": it was not registered" : ": the file holds no page");
        return false;
    }
    // Path and summary are filled only after both checks, so a refused form leaves them as they
    // were.
    form.path = windowsPath;
    summary.formPath = path;
    summary.formBytes = bytes;
    return true;
}

bool PublishRecordedForm(const std::u16string& printerName, const RecordedForm& form, PrintSummary& summary,
                         std::string& error)
{
    DWORD number = 0;
    HKEY key = OpenUserFormsKey(printerName);
    // Numbered in the store as it is now: commands recording at once each get a number of their own.
    const bool stored = key && Frm_ChangeInTransaction(key, [&](HKEY joined) {
                            // A number of 0 or a failed write makes the change return false, which
                            // keeps the form and the dialog's folder together: both are stored or
                            // neither. When the view held no folder, the one in the store is left
                            // as it is.
                            number = Frm_RegisterPathIn(joined, form.path);
                            return number != 0 && (!form.initialDir.present ||
                                                   WriteStoredValue(joined, u"FormInitialDir", form.initialDir));
                        });
    if (key) RegCloseKey(key);
    if (!stored) {
        error = "the form was not recorded into " + wstr::ToUtf8(form.path) +
                ": it could not be registered for the user" + ErrorText(GetLastError()) + "; nothing was stored";
        return false;
    }
    // Set only once the transaction has succeeded, so the summary does not show a number that was
    // not stored.
    summary.formNumber = number;
    return true;
}

}  // namespace qelprint
