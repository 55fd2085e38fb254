// A stand-in for the device-API library QELMAR_O: the 16 functions, answering from a scenario
// file named by QELMAR_O_SCENARIO and writing each call, its records decoded, to the file named
// by QELMAR_O_LOG. The scenario holds "key = value" lines, in sections named by device address
// ("[192.0.2.10]") after a section "[*]" for every address:
//   check_result, check_refused, init_null, init_delay_ms, capability_result, auth, account,
//   public_no_record, renewal, server_count, servers ("2:Alpha;5:Beta"), middle_result, form_items, accounts (user:password
//   pairs separated by ';'), public_ok, answers_ok, refused_result, refused_error, hf_result,
//   hf_count, hf_off (1-based entry not registered), overlay_result, overlay_count, stamp_result,
//   stamp_count, stamps,
//   encryption, encryption_key (empty for an empty key), error_name (what DVCXGetErrorDetail
//   answers).
// The four functions the driver never calls log "FORBIDDEN". Built without "DVCXGetAbbr" when
// STAND_IN_WITHOUT_EXPORT is defined.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "auth/auth_records.h"

#define STAND_IN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;

void Log(const std::string& line)
{
    const char* path = std::getenv("QELMAR_O_LOG");
    if (!path) return;
    std::lock_guard<std::mutex> hold(g_lock);
    std::ofstream(path, std::ios::app) << line << "\n";
}

struct Attach {
    Attach() { Log("attach"); }
    ~Attach() { Log("detach"); }
} g_attach;

std::string Trim(const std::string& text)
{
    const size_t a = text.find_first_not_of(" \t\r");
    const size_t b = text.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

// The scenario values of one address: "[*]" first, then its own section.
std::map<std::string, std::string> Scenario(const std::string& address)
{
    std::map<std::string, std::string> values;
    const char* path = std::getenv("QELMAR_O_SCENARIO");
    if (!path) return values;
    std::ifstream file(path);
    std::string line, section;
    while (std::getline(file, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (section == "*" || section == address) values[Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
    }
    return values;
}

struct Handle {
    std::string address;
    std::map<std::string, std::string> values;
    std::string errorName;
    std::string Get(const char* key, const char* fallback = "") const
    {
        auto found = values.find(key);
        return found == values.end() ? fallback : found->second;
    }
    long Number(const char* key, long fallback = 0) const
    {
        auto found = values.find(key);
        return found == values.end() ? fallback : std::strtol(found->second.c_str(), nullptr, 10);
    }
    DWORD Result(const char* key)
    {
        const DWORD code = static_cast<DWORD>(Number(key));
        if (code == 4) errorName = Get("error_name", "AuthServerError");
        return code;
    }
};

std::string g_checkError;

template <size_t N>
void Put(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::string Text(const char* text) { return text ? std::string("\"") + text + "\"" : "null"; }

// The strings registered on the device (kind 6): a record of 388 bytes, the count from
// "stamp_count" as it is given (even beyond the eight entries the record holds), then the entries
// of "stamps" ("number:present:name;..."; "\xNN" in a name is that byte). A name of 43 bytes or
// more fills its field without a terminator.
void StampAnswer(const Handle& handle, unsigned char* out)
{
    std::memset(out, 0, 388);
    const short count = static_cast<short>(handle.Number("stamp_count"));
    std::memcpy(out, &count, sizeof count);
    std::stringstream entries(handle.Get("stamps"));
    std::string entry;
    for (int index = 0; index < 8 && std::getline(entries, entry, ';');) {
        const size_t first = entry.find(':'), second = entry.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const int number = std::atoi(entry.substr(0, first).c_str());
        const unsigned char present =
            static_cast<unsigned char>(std::atoi(entry.substr(first + 1, second - first - 1).c_str()));
        std::string name;
        for (size_t at = second + 1; at < entry.size(); ++at) {
            if (entry.compare(at, 2, "\\x") == 0 && at + 3 < entry.size()) {
                name += static_cast<char>(std::strtol(entry.substr(at + 2, 2).c_str(), nullptr, 16));
                at += 3;
            } else {
                name += entry[at];
            }
        }
        unsigned char* record = out + 4 + 48 * index++;
        std::memcpy(record, &number, sizeof number);
        record[4] = present;
        std::memcpy(record + 5, name.data(), std::min<size_t>(name.size(), 43));
    }
}

}  // namespace

STAND_IN_EXPORT DWORD DVCXConfigurationCheck(double zero, double version, const char* address, DvcxCheckOutput* out)
{
    const std::map<std::string, std::string> values = Scenario(address ? address : "");
    std::ostringstream line;
    line << "DVCXConfigurationCheck " << zero << " " << version << " " << Text(address);
    Log(line.str());
    auto get = [&](const char* key) {
        auto f = values.find(key);
        return f == values.end() ? 0L : std::strtol(f->second.c_str(), nullptr, 10);
    };
    std::memset(out, 0, sizeof *out);
    out->value = 7;
    out->byte = 3;
    out->refused = static_cast<BYTE>(get("check_refused"));
    const DWORD code = static_cast<DWORD>(get("check_result"));
    if (code == 4) {
        auto f = values.find("error_name");
        g_checkError = f == values.end() ? "AuthServerError" : f->second;
    }
    return code;
}

STAND_IN_EXPORT void* DVCXAccessInit(double, LONG, LONG, const char* address, SHORT value, BYTE byte)
{
    auto* handle = new Handle{address ? address : "", Scenario(address ? address : ""), ""};
    std::ostringstream line;
    line << "DVCXAccessInit " << Text(address) << " " << value << " " << +byte;
    Log(line.str());
    const long delay = handle->Number("init_delay_ms");
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (handle->Number("init_null")) {
        delete handle;
        return nullptr;
    }
    return handle;
}

STAND_IN_EXPORT DWORD DVCXGetAuthCapability(void* h, DvcxCapability* out)
{
    auto* handle = static_cast<Handle*>(h);
    Log("DVCXGetAuthCapability");
    std::memset(out, 0, sizeof *out);
    Put(out->authType, handle->Get("auth", "None"));
    Put(out->accountTrack, handle->Get("account", "None"));
    out->publicNoRecord = static_cast<BYTE>(handle->Number("public_no_record"));
    out->renewalFlag = static_cast<DWORD>(handle->Number("renewal"));
    // Each server item: its number (i16) and its UTF-8 name (34 bytes). "servers" lists
    // "number:name" pairs separated by ';'; without it "server_count" gives servers 1..n named
    // "serverN". The count is reported as given, even beyond the 20 items there is room for.
    std::vector<std::pair<int, std::string>> servers;
    std::stringstream list(handle->Get("servers", ""));
    for (std::string pair; std::getline(list, pair, ';');) {
        const size_t colon = pair.find(':');
        if (colon != std::string::npos)
            servers.emplace_back(std::atoi(pair.substr(0, colon).c_str()), pair.substr(colon + 1));
    }
    const long count = handle->Number("server_count");
    if (servers.empty())
        for (long i = 1; i <= count && i <= kMaxDeviceServers; ++i)
            servers.emplace_back(static_cast<int>(i), "server" + std::to_string(i));
    out->serverCount = static_cast<SHORT>(count ? count : static_cast<long>(servers.size()));
    for (size_t i = 0; i < servers.size() && i < static_cast<size_t>(kMaxDeviceServers); ++i) {
        char* item = out->servers[i].name;
        const SHORT number = static_cast<SHORT>(servers[i].first);
        std::memcpy(item, &number, sizeof number);
        std::memcpy(item + 2, servers[i].second.data(), std::min<size_t>(servers[i].second.size(), 33));
    }
    return handle->Result("capability_result");
}

STAND_IN_EXPORT DWORD DVCXGetMiddleServerSetting(void* h, const char* language, MiddleServerSetting* out)
{
    auto* handle = static_cast<Handle*>(h);
    Log("DVCXGetMiddleServerSetting " + Text(language));
    const DWORD code = handle->Result("middle_result");
    if (code) return code;
    Put(out->serverName, "ms-" + handle->Get("renewal", "0"));
    out->itemCount = static_cast<SHORT>(handle->Number("form_items"));
    for (int i = 0; i < out->itemCount && i < 100; ++i) {
        MiddleServerItem& item = out->items[i];
        item.kind = kFormItemText;
        Put(item.key, "item" + std::to_string(i));
        Put(item.label, "Item " + std::to_string(i));
        Put(item.text.defaultText, "default" + std::to_string(i));
        item.text.editStyle = 1;
    }
    Put(out->trailingText, "end");
    return 0;
}

STAND_IN_EXPORT DWORD DVCXLogin(void* h, const LoginRecord* record, const char* serverName, const AnswerList* answers)
{
    auto* handle = static_cast<Handle*>(h);
    std::ostringstream line;
    line << "DVCXLogin";
    bool accepted = false;
    if (record) {
        line << " record kind=" << record->kind << " user=" << Text(record->userName)
             << " password=" << Text(record->userPassword) << " department=" << Text(record->department)
             << " departmentPassword=" << Text(record->departmentPassword) << " server=" << record->serverNumber
             << " empty=" << Text(record->empty);
        const std::string pair = std::string(record->userName) + ":" + record->userPassword;
        const std::string accounts = ";" + handle->Get("accounts") + ";";
        accepted = record->userName[0] ? accounts.find(";" + pair + ";") != std::string::npos
                                       : handle->Number("public_ok") != 0;
    } else if (answers) {
        line << " answers server=" << Text(serverName) << " trailing=" << Text(answers->trailingText)
             << " count=" << answers->count;
        for (int i = 0; i < answers->count && i < kMaxFormItems; ++i) {
            line << " " << (answers->entries[i].key ? answers->entries[i].key : "?") << "=";
            line << (answers->entries[i].valueCount ? Text(answers->entries[i].values[0]) : std::string("-"));
        }
        accepted = handle->Number("answers_ok") != 0;
    } else {
        line << " none";
        accepted = handle->Number("public_ok") != 0;
    }
    Log(line.str());
    if (accepted) return 0;
    const DWORD code = static_cast<DWORD>(handle->Number("refused_result", 4));
    if (code == 4) handle->errorName = handle->Get("refused_error", "AuthIllegalPassword");
    return code;
}

STAND_IN_EXPORT DWORD DVCXGetDevicePermanentSetting(void* h, LONG kind, void* out)
{
    auto* handle = static_cast<Handle*>(h);
    Log("DVCXGetDevicePermanentSetting " + std::to_string(kind));
    const DWORD code = handle->Result("hf_result");
    if (code || kind != 5) return code;
    auto* list = static_cast<DeviceHeaderFooterList*>(out);
    list->count = static_cast<SHORT>(handle->Number("hf_count"));
    const long off = handle->Number("hf_off");
    for (int i = 0; i < list->count && i < kMaxDeviceHeaderFooters; ++i) {
        DeviceHeaderFooterEntry& e = list->entries[i];
        Put(e.registered, i + 1 == off ? "Off" : "On");
        Put(e.name, "Device HF " + std::to_string(i + 1));
        Put(e.dateFormat, "Date" + std::to_string(i % 7));
        Put(e.timeFormat, "Time" + std::to_string(i % 3));
        Put(e.header, "Head " + std::to_string(i + 1));
        Put(e.headerSwitches[0], "On");
        Put(e.footer, "Foot " + std::to_string(i + 1));
        Put(e.footerSwitches[3], "On");
    }
    return 0;
}

STAND_IN_EXPORT DWORD DVCXGetFileInfo(void* h, LONG kind, const FileInfoRequest* request, void* out)
{
    auto* handle = static_cast<Handle*>(h);
    std::ostringstream line;
    line << "DVCXGetFileInfo " << kind << " " << request->zero1 << " " << request->first << " " << request->maximum
         << " " << request->zero2;
    Log(line.str());
    if (kind == 9) {
        const DWORD code = handle->Result("overlay_result");
        if (code) return code;
        auto* list = static_cast<DeviceOverlayList*>(out);
        list->count = static_cast<SHORT>(handle->Number("overlay_count"));
        for (int i = 0; i < list->count && i < kMaxDeviceOverlays; ++i) {
            DeviceOverlayEntry& e = list->entries[i];
            e.number = i + 1;
            e.present = 1;
            Put(e.name, "Form " + std::to_string(i + 1));
            Put(e.paper, "A4");
            Put(e.orientation, "Sef");
            Put(e.color, "Black");
            e.year = 2026;
            Put(e.month, "12");
            Put(e.day, "16");
            Put(e.resolution, "Dpi600x600");
        }
        return 0;
    }
    if (kind == 6) {
        const DWORD code = handle->Result("stamp_result");
        if (code) return code;
        StampAnswer(*handle, static_cast<unsigned char*>(out));
        return 0;
    }
    return handle->Result("stamp_result");
}

STAND_IN_EXPORT DWORD DVCXGetPrinterEncryptionSetting(void* h, DeviceEncryptionSetting* out)
{
    auto* handle = static_cast<Handle*>(h);
    Log("DVCXGetPrinterEncryptionSetting");
    std::memset(out, 0, sizeof *out);
    Put(out->kind, handle->Get("encryption", "FactoryDefault"));
    Put(out->key, handle->Get("encryption_key", "device-key"));
    return handle->Result("encryption_result");
}

STAND_IN_EXPORT const char* DVCXGetErrorDetail(void* h)
{
    Log(std::string("DVCXGetErrorDetail ") + (h ? "handle" : "null"));
    return h ? static_cast<Handle*>(h)->errorName.c_str() : g_checkError.c_str();
}

STAND_IN_EXPORT DWORD DVCXLogout(void*)
{
    Log("DVCXLogout");
    return 0;
}

STAND_IN_EXPORT DWORD DVCXAccessEnd(void* h)
{
    Log("DVCXAccessEnd");
    delete static_cast<Handle*>(h);
    return 0;
}

STAND_IN_EXPORT DWORD DVCXAccessWarmUp()
{
    Log("DVCXAccessWarmUp");
    return 0;
}

STAND_IN_EXPORT DWORD DVCXGetDeviceInfo()
{
    Log("FORBIDDEN DVCXGetDeviceInfo");
    return 1;
}
STAND_IN_EXPORT DWORD DVCXGetDeviceInfoDetail()
{
    Log("FORBIDDEN DVCXGetDeviceInfoDetail");
    return 1;
}
STAND_IN_EXPORT DWORD DVCXGetAbbrConfiguration()
{
    Log("FORBIDDEN DVCXGetAbbrConfiguration");
    return 1;
}
#ifndef STAND_IN_WITHOUT_EXPORT
STAND_IN_EXPORT DWORD DVCXGetAbbr()
{
    Log("FORBIDDEN DVCXGetAbbr");
    return 1;
}
#endif
