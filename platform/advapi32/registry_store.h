// Internal to the platform: the registry's keys and values in memory and their hive files.
// A hive file holds one tree: a checked header (magic, payload length, CRC-32 of the payload)
// followed by the keys depth first. A file that fails any check is refused and the hive starts
// empty; the damaged file is set aside as "<file>.damaged".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"
#include "win/wstr.h"

namespace platform::registry {

struct LessIgnoringCase {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return wstr::CompareI(a, b) < 0; }
};

struct Value {
    std::u16string name;
    DWORD type = 0;
    std::string data;
};

struct Key {
    std::u16string name;
    std::vector<Value> values;  // in the order they were first set
    std::map<std::u16string, std::shared_ptr<Key>, LessIgnoringCase> subkeys;
    uint64_t lastWriteTime = 0;  // FILETIME units
    bool isVolatile = false;     // never written to the hive file
    bool deleted = false;

    Value* FindValue(std::u16string_view valueName);
};

struct Hive {
    std::string file;  // host path of the hive file
    std::shared_ptr<Key> root = std::make_shared<Key>();
    bool detached = false;  // belongs to a sandbox that was replaced: no longer written
};

// Reads a hive file; a missing file gives an empty hive, a damaged one an empty hive too.
std::shared_ptr<Hive> LoadHive(const std::string& file);
// Writes the hive file (through a temporary file renamed into place). False when it could not.
bool SaveHive(const Hive& hive);

// The tree as hive file bytes and back; parsing fails (false) on any inconsistency.
std::string SerializeHive(const Key& root);
bool ParseHive(const std::string& bytes, Key& root);

// The current time in FILETIME units (100 ns since 1601).
uint64_t NowFileTime();

}  // namespace platform::registry
