// Holding the private settings record to what the model takes, field by field: the domains of the
// named settings (setting_domains.h), the four resolution fields as one resolution of the model,
// and every text ended within its field. The settings-file readers, the records read for a sheet
// or a job and the print command check through here, so that every road into the settings takes
// what the print command's "-o" takes. What to tell the person is the caller's part.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_record.h"
#include "oemdev.h"

// Whether the field of key `key` (the settings-key table's spelling) takes the number `value` in
// a stored or imported record: its domain, where a paper field also takes the papers registered
// beyond the model's table (the user's and the device's custom papers, the print server's forms),
// which the sheets offer with the model's own, and the output paper also 356, the document paper's
// other id.
bool Mdl_FieldTakes(std::string_view key, long long value, const ModelRecord* model);

// The four fields that name the resolution together: the id of the model's "Resolution" item and
// its horizontal, vertical and combined values, each empty when not given. A value given is held
// to the table whatever it is: a stored -1 is a value no item has.
struct ResolutionValues {
    std::optional<long long> id, horizontal, vertical, combined;
};
// The first item of the model's "Resolution" table that holds every value given; null when none
// does (or the model has no table).
const ResolutionItem* Mdl_MatchResolution(const ModelRecord* model, const ResolutionValues& given);
// The record's four resolution fields, every one given.
ResolutionValues Mdl_RecordResolution(const OEMDEV& record);
// Sets the four fields from `item`.
void Mdl_SetResolution(OEMDEV& record, const ResolutionItem& item);

// A field a check put right: its key and its value before and after, as decimal numbers (a text
// in double quotes).
struct SettingRepair {
    std::string key;
    std::string was;
    std::string now;
};

// Puts every field of `record` that its domain does not take (Mdl_FieldTakes) back to its value in
// `defaults` (the first value the domain takes when that one is outside too), the resolution
// fields to the item their horizontal and vertical values name, else to the defaults' item, and
// ends a text that fills its field without an end. Password fields and the record's bookkeeping are
// left alone; the checksum is not updated. The repairs in key-table order, the resolution's last;
// none leaves the record unchanged.
std::vector<SettingRepair> Mdl_RepairRecord(OEMDEV& record, const OEMDEV& defaults, const ModelRecord* model);

// Tells each repair with OutputDebugStringW, one line "settings repaired\tKEY\tWAS\tNOW\n", for a
// library that has no person to tell: a program that hands the library its settings reads them.
void Mdl_TellRepairs(const std::vector<SettingRepair>& repairs);
