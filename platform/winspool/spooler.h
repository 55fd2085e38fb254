// Internal to the spooler stand-in: printer handles, where printers, drivers and forms are kept
// (in the machine registry, as the spooler of Windows keeps them), and the record packing shared
// by the Get* functions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kernel32/handles.h"
#include "state/state_db.h"
#include "win/advapi32.h"
#include "win/winspool.h"

namespace platform::spooler {

constexpr char16_t kPrintKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print";
constexpr char16_t kPrintersKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
// The drivers of the process's own environment: a 32-bit process finds a printer's additional
// x86 driver there, registered under the name of the printer's driver.
#if defined(__i386__)
constexpr char16_t kDriversKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3";
#else
constexpr char16_t kDriversKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
#endif
constexpr char16_t kFormsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
// Below HKEY_CURRENT_USER: each user's own default DEVMODE per printer (value = printer name).
constexpr char16_t kPerUserDevModeKey[] = u"Printers\\DevModePerUser";
// The key below a printer's key that GetPrinterData/SetPrinterData use.
constexpr char16_t kPrinterDataKey[] = u"PrinterDriverData";

// Longest printer name accepted, in UTF-16 units.
constexpr size_t kMaxPrinterName = 220;

// One lock for all spooler state.
std::recursive_mutex& Lock();

class PrinterHandle : public KernelObject {
public:
    std::u16string name;        // the printer's name as installed; empty for the print server's handle
    DWORD access = 0;           // granted PRINTER_ACCESS_* / SERVER_ACCESS_* rights
    std::vector<BYTE> devMode;  // DEVMODE from PRINTER_DEFAULTS, used for the handle's jobs
    DWORD documentJob = 0;      // job of the open document, 0 when none
    std::u16string xcvPort;     // the port of a transceiver handle (",XcvPort <port>"); such a handle is no printer
    // Asked before each write of the handle's document (outside the spooler's lock): true cancels
    // the job, and the write and every later one fail with ERROR_PRINT_CANCELLED.
    std::function<bool()> stopAsked;
    bool IsServer() const { return name.empty(); }
};

// The port named by a transceiver name ("[\\server\],XcvPort <port>"); false for any other name.
bool ParseTransceiverName(std::u16string_view name, std::u16string* port);

// The handle's object; sets ERROR_INVALID_HANDLE and gives nullptr for anything else, and for the
// server's handle unless `allowServer`.
std::shared_ptr<PrinterHandle> FindPrinter(HANDLE printer, bool allowServer = false);

// A registry key closed when it goes out of scope.
class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY key) : key_(key) {}
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey();
    HKEY get() const { return key_; }
    HKEY* out() { return &key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};

// The registry key name of a printer: backslashes (of connection names) become commas.
std::u16string PrinterKeyName(std::u16string_view printerName);
// Opens (or creates) a printer's key, or a key below it; ERROR_INVALID_PRINTER_NAME when the
// printer is not installed.
LONG OpenPrinterKey(std::u16string_view printerName, std::u16string_view below, bool create, RegKey& key);

std::u16string ReadText(HKEY key, const char16_t* value);
DWORD ReadNumber(HKEY key, const char16_t* value, DWORD fallback);
std::vector<BYTE> ReadBytes(HKEY key, const char16_t* value);
std::vector<std::u16string> ReadTextList(HKEY key, const char16_t* value);
LONG WriteText(HKEY key, const char16_t* value, std::u16string_view text);
LONG WriteNumber(HKEY key, const char16_t* value, DWORD number);
LONG WriteBytes(HKEY key, const char16_t* value, const void* data, size_t size);
LONG WriteTextList(HKEY key, const char16_t* value, const std::vector<std::u16string>& texts);

// A DEVMODE's bytes (public part and private part) when its header is sound: dmSize at least
// the size up to dmFields, both parts together at most 64 KiB and within `available` bytes.
// Empty otherwise.
std::vector<BYTE> DevModeBytes(const void* devMode, size_t available = SIZE_MAX);
// A DEVMODE kept in a registry value, checked again as it is read.
std::vector<BYTE> StoredDevMode(HKEY key, const char16_t* value);

// Lays out records followed by their texts and blocks in a caller's buffer. Measured first
// (no buffer), then written; records are written with memcpy, so buffers need no alignment.
class Packer {
public:
    Packer(BYTE* buffer, size_t recordsSize) : buffer_(buffer), used_(recordsSize) {}
    // Returns where the copy went, nullptr while measuring; `absent` texts give nullptr.
    WCHAR* Text(std::u16string_view text);
    char* AnsiText(std::u16string_view text);
    WCHAR* TextList(const std::vector<std::u16string>& texts);
    char* AnsiTextList(const std::vector<std::u16string>& texts);
    void* Block(const std::vector<BYTE>& bytes);
    size_t Used() const { return used_; }

private:
    void* Reserve(size_t size, size_t alignment);
    BYTE* buffer_;
    size_t used_;
};

// Runs `fill(packer, records)` to measure, sets `*needed`, and when the buffer is large enough
// runs it again to write. `records` is where the fixed records go (scratch space while measuring).
template <typename Fill>
BOOL PackInto(LPBYTE buffer, DWORD bufferSize, LPDWORD needed, size_t recordsSize, Fill&& fill)
{
    if (!needed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<BYTE> scratch(recordsSize);
    Packer measure(nullptr, recordsSize);
    fill(measure, scratch.data());
    *needed = static_cast<DWORD>(measure.Used());
    if (!buffer || bufferSize < measure.Used()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::fill(buffer, buffer + recordsSize, BYTE{0});
    Packer write(buffer, recordsSize);
    fill(write, buffer);
    return TRUE;
}

// Copies a record into place (records in the caller's buffer need not be aligned).
template <typename Record>
void PutRecord(BYTE* records, size_t index, const Record& record)
{
    std::memcpy(records + index * sizeof(Record), &record, sizeof(Record));
}

// Records the spooler reads from the state (a printer's fields, its driver, the forms list, a
// printer data value), kept by a name while the database's data version holds: a driver call asks
// for the same records many times over, and each read is many registry calls. A record is read in
// one reading transaction; inside a writing transaction nothing is kept (its reads may be rolled
// back). A change by this process or another shows at the next read. Used under Lock().
template <typename Record>
class KeptRecords {
public:
    // The record for `name`: the kept one, else the one `read(Record&)` reads (an error other
    // than ERROR_SUCCESS is handed back and nothing is kept).
    template <typename Read>
    DWORD Get(std::u16string_view name, std::shared_ptr<const Record>& out, Read&& read)
    {
        state::Transaction transaction(state::RegistryKind(state::Transaction::Kind::Read));
        const uint64_t version = transaction.Ok() ? state::RegistryVersion() : 0;
        if (version != version_ || records_.size() >= kRecordsMax) {
            records_.clear();
            version_ = version;
        }
        if (version != 0)
            if (auto found = records_.find(name); found != records_.end()) {
                out = found->second;
                return ERROR_SUCCESS;
            }
        auto record = std::make_shared<Record>();
        if (DWORD error = read(*record)) return error;
        if (version != 0) records_.emplace(std::u16string(name), record);
        out = std::move(record);
        return ERROR_SUCCESS;
    }

private:
    // Far more than a sandbox holds; only bounds a caller that walks many names.
    static constexpr size_t kRecordsMax = 1024;
    uint64_t version_ = 0;
    std::map<std::u16string, std::shared_ptr<const Record>, std::less<>> records_;
};

// Jobs (jobs.cpp): the number of unfinished jobs of a printer, and ending a handle's open
// document when the handle is closed.
// Counts a page the printer device context sent into a job (the job record carries the pages).
void CountPrintedPage(DWORD jobId);
// The error of the first write a job's file did not take (a full disk); 0 while every write went in.
DWORD JobWriteError(DWORD jobId);
DWORD UnfinishedJobs(std::u16string_view printerName);
// Sets what the handle's document asks before each write whether it is to stop (none: never).
void SetDocumentStopCheck(HANDLE printer, std::function<bool()> check);
// Whether the handle's stop check asks its document to stop; the check runs outside the lock.
bool DocumentStopAsked(HANDLE printer);
// Ends, once for the process in a sandbox, the jobs still listed as spooling whose writer is gone
// (a print killed while it spooled): they are marked failed. One indexed read of the job list when
// there are none. Called as a printer is first opened, so that a sandbox only printed into never
// keeps them; reading the job list ends them too. What else ended processes left is removed then:
// job locks nobody holds and the temporary files they made.
void EndAbandonedJobsOnce();
// Ends the handle's document, if any: its gathered bytes go to the file, which closes. When they
// do not all go in, the job ends failed, as an aborted one, and the error is returned; else 0.
DWORD EndOpenDocument(PrinterHandle& handle);

}  // namespace platform::spooler
