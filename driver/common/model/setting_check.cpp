// The check of a whole record: each number field against its domain, the resolution fields as one
// item of the model's table, each text ended within its field.
#include "model/setting_check.h"

#include <cstring>

#include "model/option_lists.h"
#include "model/paper_lookup.h"
#include "model/setting_domains.h"
#include "oemdev_table.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

constexpr std::string_view kResolutionKeys[] = {"byResolution", "nResoH", "nResoV", "nResoHV"};

bool IsResolutionKey(std::string_view key)
{
    for (std::string_view resolution : kResolutionKeys)
        if (key == resolution) return true;
    return false;
}

bool IsPaperKey(std::string_view key) { return key == "nPaperSize" || key == "nOutPaperSize"; }

// A paper of the list the sheets offer beyond the model's table: one the user or the device
// registered, or a form of the print server (the form bit and its position from 1).
bool IsRegisteredPaper(long long id)
{
    constexpr long long kFormPositions = 0x0FFF;
    if (id >= kFirstUserPaperId && id <= kLastUserPaperId) return true;
    return (id & ~kFormPositions) == kServerFormBit && (id & kFormPositions) != 0;
}

void WriteNumber(const OemSettingKey& key, BYTE* at, long long value)
{
    const auto raw = static_cast<uint32_t>(value);
    std::memcpy(at, &raw, key.size);
}

// Whether the field `key` of domain `domain` takes `value`: what the domain accepts, and the papers
// the sheets offer beyond the model's table.
bool Takes(std::string_view key, const SettingDomain& domain, long long value)
{
    if (IsPaperKey(key) && IsRegisteredPaper(value)) return true;
    // The output paper that is the document paper has two ids; the model's list names 357 alone.
    constexpr long long kOutputAsDocumentPaper = 356;
    if (key == "nOutPaperSize" && value == kOutputAsDocumentPaper) return true;
    return domain.Accepts(value);
}

// The value a repair puts in: the default's when the field takes it, else the first the domain
// takes.
long long RepairedValue(const OemSettingKey& key, const SettingDomain& domain, long long fallback)
{
    if (Takes(key.name, domain, fallback)) return fallback;
    if (domain.kind == SettingDomain::Kind::Choices && !domain.choices.empty()) return domain.choices.front().id;
    if (domain.kind == SettingDomain::Kind::Range) return domain.low;
    return fallback;
}

// A text field as the repair names it: its units up to its end (or all of them), in quotes.
std::string TextOf(const OemSettingKey& key, const BYTE* at)
{
    std::u16string text;
    if (key.kind == OemValueKind::AnsiText) {
        for (size_t i = 0; i < key.size && at[i]; ++i) text += at[i] < 0x80 ? static_cast<char16_t>(at[i]) : u'?';
    } else {
        for (size_t i = 0; i + 1 < key.size; i += 2) {
            const auto unit = static_cast<char16_t>(at[i] | at[i + 1] << 8);
            if (unit == 0) break;
            text += unit;
        }
    }
    return "\"" + wstr::ToUtf8(text) + "\"";
}

// Ends a text field that fills its whole field without an end at its last unit.
bool EndText(const OemSettingKey& key, BYTE* at, std::vector<SettingRepair>& repairs)
{
    const size_t unit = key.kind == OemValueKind::WideText ? 2 : 1;
    for (size_t i = 0; i + unit <= key.size; i += unit)
        if (at[i] == 0 && (unit == 1 || at[i + 1] == 0)) return false;
    const std::string was = TextOf(key, at);
    std::memset(at + key.size - unit, 0, unit);
    repairs.push_back({key.name, was, TextOf(key, at)});
    return true;
}

const OemSettingKey* FindKey(std::string_view name)
{
    for (const OemSettingKey& key : Oem_SettingKeys())
        if (name == key.name) return &key;
    return nullptr;
}

// The resolution fields brought to one item of the model's table: the one their horizontal and
// vertical values name, else the defaults' item, else the table's first.
void RepairResolution(OEMDEV& record, const OEMDEV& defaults, const ModelRecord* model,
                      std::vector<SettingRepair>& repairs)
{
    const ResolutionValues values = Mdl_RecordResolution(record);
    if (!model || !model->ResolutionTable || !model->ResolutionTable->key[0] || Mdl_MatchResolution(model, values))
        return;
    const ResolutionItem* item = Mdl_MatchResolution(model, {{}, values.horizontal, values.vertical, {}});
    if (!item) item = Mdl_MatchResolution(model, Mdl_RecordResolution(defaults));
    if (!item) item = model->ResolutionTable;
    OEMDEV repaired = record;
    Mdl_SetResolution(repaired, *item);
    const auto* before = reinterpret_cast<const BYTE*>(&record);
    const auto* after = reinterpret_cast<const BYTE*>(&repaired);
    for (std::string_view name : kResolutionKeys) {
        const OemSettingKey* key = FindKey(name);
        const long long was = Oem_ReadNumber(*key, before + key->offset),
                        now = Oem_ReadNumber(*key, after + key->offset);
        if (was != now) repairs.push_back({key->name, std::to_string(was), std::to_string(now)});
    }
    record = repaired;
}

}  // namespace

bool Mdl_FieldTakes(std::string_view key, long long value, const ModelRecord* model)
{
    return Takes(key, Mdl_SettingDomain(key, model), value);
}

const ResolutionItem* Mdl_MatchResolution(const ModelRecord* model, const ResolutionValues& given)
{
    auto holds = [](const std::optional<long long>& wanted, long long value) { return !wanted || *wanted == value; };
    for (const ResolutionItem* item = model ? model->ResolutionTable : nullptr; item && item->key[0]; ++item)
        if (holds(given.id, Mdl_ListRecordId(item)) && holds(given.horizontal, item->horizontalDpi) &&
            holds(given.vertical, item->verticalDpi) && holds(given.combined, item->combinedValue))
            return item;
    return nullptr;
}

ResolutionValues Mdl_RecordResolution(const OEMDEV& record)
{
    return {record.byResolution, record.nResoH, record.nResoV, record.nResoHV};
}

void Mdl_SetResolution(OEMDEV& record, const ResolutionItem& item)
{
    record.byResolution = static_cast<BYTE>(Mdl_ListRecordId(&item));
    record.nResoH = item.horizontalDpi;
    record.nResoV = item.verticalDpi;
    record.nResoHV = item.combinedValue;
}

std::vector<SettingRepair> Mdl_RepairRecord(OEMDEV& record, const OEMDEV& defaults, const ModelRecord* model)
{
    std::vector<SettingRepair> repairs;
    auto* bytes = reinterpret_cast<BYTE*>(&record);
    const auto* fallback = reinterpret_cast<const BYTE*>(&defaults);
    for (const OemSettingKey& key : Oem_SettingKeys()) {
        if (key.IsPassword() || IsResolutionKey(key.name)) continue;
        const SettingDomain domain = Mdl_SettingDomain(key.name, model);
        if (domain.kind == SettingDomain::Kind::Record) continue;
        BYTE* at = bytes + key.offset;
        if (key.kind == OemValueKind::AnsiText || key.kind == OemValueKind::WideText) {
            EndText(key, at, repairs);
            continue;
        }
        if (!key.IsNumber() || (domain.kind == SettingDomain::Kind::Type && !IsPaperKey(key.name))) continue;
        const long long value = Oem_ReadNumber(key, at);
        if (Takes(key.name, domain, value)) continue;
        const long long repaired = RepairedValue(key, domain, Oem_ReadNumber(key, fallback + key.offset));
        WriteNumber(key, at, repaired);
        repairs.push_back({key.name, std::to_string(value), std::to_string(repaired)});
    }
    RepairResolution(record, defaults, model, repairs);
    return repairs;
}

void Mdl_TellRepairs(const std::vector<SettingRepair>& repairs)
{
    for (const SettingRepair& repair : repairs) {
        const std::u16string line = u"settings repaired\t" + wstr::FromUtf8(repair.key) + u"\t" +
                                    wstr::FromUtf8(repair.was) + u"\t" + wstr::FromUtf8(repair.now) + u"\n";
        OutputDebugStringW(line.c_str());
    }
}
