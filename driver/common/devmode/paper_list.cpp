// The paper list, read afresh for each operation: the two printer data values and the spooler's
// forms are taken once into a snapshot, and every question is answered from its positions.
#include "devmode/paper_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model.h"
#include "win/errors.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "custom_paper_units.h"

namespace {

// The record keeps the handle as an integer, widened here back to pointer size. A missing record
// gives a null handle, and Beyond() then reads neither printer data nor forms.
HANDLE PrinterOf(const OEMDEV* record)
{
    return record ? reinterpret_cast<HANDLE>(static_cast<uintptr_t>(record->hPrinter)) : nullptr;
}

// Asks for the level 1 forms twice, first for the size and then for the data. On failure the
// buffer is empty and `*count` is 0, so callers can loop over the count without a separate check.
std::vector<BYTE> EnumForms(HANDLE printer, DWORD* count)
{
    *count = 0;
    DWORD needed = 0;
    DWORD returned = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned)) return {};
    *count = returned;
    // The pName pointers of the records point into this same heap block. Returning the vector
    // keeps the block in place, and the names stay readable for as long as the caller holds the
    // buffer.
    return buffer;
}

// A name as the paper checks compare it: up to its terminator, at most `capacity` characters.
std::u16string_view NameCut(const WCHAR* text, size_t capacity)
{
    // The capacity is tested before the character, so a field filled to its end without a
    // terminator is not read past. The result is a view, valid while the text it was cut from
    // lives.
    size_t n = 0;
    while (n < capacity && text[n]) ++n;
    return {text, n};
}

// FNV-1a over a name's units.
uint64_t NameHash(std::u16string_view name)
{
    uint64_t hash = 0xCBF29CE484222325u;
    for (char16_t unit : name) {
        hash ^= unit;
        hash *= 0x100000001B3u;
    }
    return hash;
}

// Packs a size into one sortable number with the width in the upper half. Going through uint32_t
// keeps a negative length from spreading its sign bits over the width.
uint64_t SizeKey(LONG width, LONG length)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(length);
}

// `capacity` bounds the source and `maxChars` the destination, terminator included: "Letter" with
// maxChars 4 becomes "Let". A longer name is cut silently. With maxChars 0 or less not even a
// terminator is written.
void CopyName(const WCHAR* text, size_t capacity, WCHAR* out, int maxChars)
{
    if (maxChars <= 0) return;
    size_t n = 0;
    while (n < capacity && text[n] && n + 1 < static_cast<size_t>(maxChars)) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}
void MultiByteToWide(const char* text, WCHAR* out)
{
    // The source field need not be terminated. Its 51 bytes go into a zeroed buffer of 52, so the
    // conversion finds an end, and `out` must have room for 52 characters.
    char terminated[52] = {};
    std::memcpy(terminated, text, 51);
    MultiByteToWideChar(CP_ACP, 0, terminated, -1, out, 52);
    out[51] = 0;
}

}  // namespace

// Stores the two pointers without copying, so both must outlive the snapshot. The model's paper
// count is fixed here while later methods read g_modelRecord again, so the model must not be
// exchanged during the snapshot's life.
PaperListSnapshot::PaperListSnapshot(const OEMDEV* record, const DevDMode* devDMode)
    : record_(record), devDMode_(devDMode), models_(g_modelRecord ? Mdl_CountItems(g_modelRecord->PaperSizeTable) : 0)
{}

const PaperListSnapshot::BeyondModel& PaperListSnapshot::Beyond() const
{
    if (beyond_) return *beyond_;
    // The empty entry is put in place before anything is read. A read that fails therefore stays
    // as zero papers for this snapshot and is not tried again. The cache is filled without a lock,
    // so one snapshot belongs to one thread.
    BeyondModel& read = beyond_.emplace();
    const ModelRecord* model = g_modelRecord;
    HANDLE printer = PrinterOf(record_);
    if (printer && Prn_ReadCustomPaperData(printer, &read.user)) read.users = read.user.count;
    if (model && model->SetCustomPaper_Device && printer && Mdl_ReadDeviceCustomPaperData(printer, &read.device) == 0)
        read.devices = read.device.count;
    if (devDMode_ && devDMode_->devOption.UseServerForm && printer) {
        DWORD count = 0;
        read.formBuffer = EnumForms(printer, &count);
        const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(read.formBuffer.data());
        // The filter keeps views into the user's papers, so those must be read before the forms
        // are judged. Without registered papers it gets nullptr and compares with the model's
        // names alone.
        const ServerFormFilter filter(read.users ? &read.user : nullptr);
        for (DWORD i = 0; i < count; ++i)
            if (filter.Usable(forms[i], nullptr)) read.accepted.push_back(i);
    }
    return read;
}

int PaperListSnapshot::Count() const
{
    const BeyondModel& beyond = Beyond();
    return models_ + beyond.users + beyond.devices + static_cast<int>(beyond.accepted.size());
}

// Walks the four groups in list order, taking each group's length off the index. With 20 model, 3
// user and 2 device papers, index 24 becomes 4, then 1, which is the second device paper. A
// negative index fits no group and ends at the record's nPaperSize.
int PaperListSnapshot::IdAt(int index) const
{
    if (index >= 0 && index < models_) return g_modelRecord->PaperSizeTable[index].id;
    const BeyondModel& beyond = Beyond();
    index -= models_;
    if (index >= 0 && index < beyond.users) return beyond.user.entry[index].paperCode;
    index -= beyond.users;
    if (index >= 0 && index < beyond.devices) return beyond.device.entry[index].paperId;
    index -= beyond.devices;
    if (index >= 0 && index < static_cast<int>(beyond.accepted.size()))
        return kServerFormBit | static_cast<int>(beyond.accepted[index] + 1);
    return record_ ? record_->nPaperSize : 0;
}

int PaperListSnapshot::Find(int paperId) const
{
    // Model papers are searched first, so an id found there costs no printer access and wins over
    // an equal id in a later group.
    for (int i = 0; i < models_; ++i)
        if (g_modelRecord->PaperSizeTable[i].id == paperId) return i;
    const BeyondModel& beyond = Beyond();
    const bool deviceSwitch = g_modelRecord && g_modelRecord->SetCustomPaper_Device;
    // A device custom paper is found wherever the list holds it, also when no DevDMode is given:
    // the list counts, numbers and names it then, so the form name of a DEVMODE updated without one
    // (a reset) must name it too. Mdl_FindDeviceCustomPaperIndex alone answers -1 without a DevDMode.
    if (deviceSwitch && paperId >= kFirstDeviceCustomPaperId && paperId <= kLastUserPaperId) {
        for (int i = 0; i < beyond.devices; ++i)
            if (beyond.device.entry[i].paperId == paperId) return models_ + beyond.users + i;
        // With the device switch on, this id range belongs to the device papers. An id missing
        // there is answered with -1 and is not looked for among the user's papers.
        return -1;
    }
    if (paperId >= kFirstUserPaperId && paperId <= kLastUserPaperId) {
        for (int i = 0; i < beyond.users; ++i)
            if (beyond.user.entry[i].paperCode == paperId) return models_ + i;
    }
    // A form's id carries its spooler position plus one, not its place among the accepted forms:
    // the form at spooler position 4 has kServerFormBit | 5. Refusing an earlier form moves the
    // index of the later ones but leaves their ids alone.
    for (size_t i = 0; i < beyond.accepted.size(); ++i)
        if ((kServerFormBit | static_cast<int>(beyond.accepted[i] + 1)) == paperId)
            return models_ + beyond.users + beyond.devices + static_cast<int>(i);
    return -1;
}

bool PaperListSnapshot::Describe(int index, WCHAR* name, int maxChars, LONG size[2]) const
{
    const int id = IdAt(index);
    if (index >= 0 && index < models_) {
        const PaperSizeItem& item = g_modelRecord->PaperSizeTable[index];
        if (name) CopyName(item.name, kOptionNameChars, name, maxChars);
        if (size) {
            size[0] = item.width;
            size[1] = item.length;
            // The custom entry's size comes from the record when one is given. Without a record
            // the size in the model's table stands.
            if (item.id == kCustomPaperId && record_) {
                size[0] = record_->sizInUserDefPaperMM.cx;
                size[1] = record_->sizInUserDefPaperMM.cy;
            }
        }
        return true;
    }
    const BeyondModel& beyond = Beyond();
    const bool deviceSwitch = g_modelRecord && g_modelRecord->SetCustomPaper_Device;
    // The form bit is tested before the numeric ranges, so that a form is looked up by its spooler
    // position.
    if (id & kServerFormBit) {
        const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(beyond.formBuffer.data());
        for (DWORD position : beyond.accepted) {
            if ((kServerFormBit | static_cast<int>(position + 1)) != id) continue;
            if (name) CopyName(forms[position].pName ? forms[position].pName : u"", 0x7FFFFFFF, name, maxChars);
            // Forms are in 0.001 mm and the answer is in 0.1 mm. The division cuts the remainder:
            // 184150 gives 1841.
            if (size) size[0] = forms[position].Size.cx / 100, size[1] = forms[position].Size.cy / 100;
            return true;
        }
        return false;
    }
    // This test has to precede the one for user papers, because both ranges end at
    // kLastUserPaperId. The switch decides which group an id in the shared part belongs to.
    if (deviceSwitch && id >= kFirstDeviceCustomPaperId && id <= kLastUserPaperId) {
        const int position = index - models_ - beyond.users;
        if (position < 0 || position >= beyond.devices) return false;
        const DeviceCustomPaperEntry& entry = beyond.device.entry[position];
        if (name) {
            WCHAR wide[52] = {};
            MultiByteToWide(entry.name, wide);
            CopyName(wide, 52, name, maxChars);
        }
        if (size) size[0] = entry.width, size[1] = entry.length;
        return true;
    }
    if (id >= kFirstUserPaperId && id <= kLastUserPaperId) {
        for (int i = 0; i < beyond.users; ++i) {
            const CustomPaperEntry& entry = beyond.user.entry[i];
            if (entry.paperCode != id) continue;
            if (name) CopyName(entry.name, 20, name, maxChars);
            if (size)
                size[0] = static_cast<SHORT>(CustomPaperTenths(entry.width)),
                size[1] = static_cast<SHORT>(CustomPaperTenths(entry.length));
            return true;
        }
        return false;
    }
    return false;
}

// Turns a list index into a position among the device papers by taking off the two groups before
// them. With 20 model and 3 user papers, index 24 gives 1. An index before or behind the group
// gives -1.
int PaperListSnapshot::DevicePositionAt(int index) const
{
    const BeyondModel& beyond = Beyond();
    const int position = index - models_ - beyond.users;
    return position >= 0 && position < beyond.devices ? position : -1;
}

BOOL Prn_ReadCustomPaperData(HANDLE printer, CustomPaperData* out)
{
    std::memset(out, 0, sizeof(*out));
    if (!printer) return FALSE;
    std::u16string valueName = u"CustomPaperData";
    // Reading into a local copy keeps `out` zeroed when the call fails or the length differs. A
    // caller never sees a half-read value.
    CustomPaperData data{};
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, valueName.data(), &type, reinterpret_cast<BYTE*>(&data), sizeof(data), &needed) !=
            ERROR_SUCCESS ||
        needed != sizeof(data))
        return FALSE;
    // The stored count is not relied on, since every later loop over `entry` uses it as its bound.
    data.count = static_cast<SHORT>(std::clamp<int>(data.count, 0, 29));
    for (CustomPaperEntry& entry : data.entry) entry.name[19] = 0;
    *out = data;
    return TRUE;
}

// Gathers names as views, not copies, into the model's table and `papers`. With no model the lists
// stay empty and Usable refuses every form.
ServerFormFilter::ServerFormFilter(const CustomPaperData* papers) : model_(g_modelRecord)
{
    const int modelPapers = model_ ? Mdl_CountItems(model_->PaperSizeTable) : 0;
    modelSizes_.reserve(modelPapers);
    modelNames_.reserve(modelPapers);
    for (int i = 0; i < modelPapers; ++i) {
        const PaperSizeItem& item = model_->PaperSizeTable[i];
        // Model sizes are in 0.1 mm and are scaled to the forms' 0.001 mm: a 2100 x 2970 paper is
        // kept as 210000 x 297000.
        modelSizes_.push_back(SizeKey(item.width * 100, item.length * 100));
        const std::u16string_view name = NameCut(item.name, kOptionNameChars);
        modelNames_.push_back({NameHash(name), name});
        // The short name ("A4" of "A4 (210 x 297 mm)") is the paper's name too.
        const std::u16string_view shortName = NameCut(item.altName, kOptionNameChars);
        if (!shortName.empty()) modelNames_.push_back({NameHash(shortName), shortName});
    }
    // Clamped here as well, because Prn_IsServerFormUsable passes on whatever record its caller
    // supplies.
    const int registered = papers ? std::clamp<int>(papers->count, 0, 29) : 0;
    paperNames_.reserve(registered);
    for (int i = 0; i < registered; ++i) {
        const std::u16string_view name = NameCut(papers->entry[i].name, 20);
        paperNames_.push_back({NameHash(name), name});
    }
    // Contains searches by hash, so both name lists must be sorted by it before first use. The
    // order of entries with equal hashes does not matter.
    const auto byHash = [](const HashedName& a, const HashedName& b) { return a.hash < b.hash; };
    std::sort(modelNames_.begin(), modelNames_.end(), byHash);
    std::sort(paperNames_.begin(), paperNames_.end(), byHash);
    std::sort(modelSizes_.begin(), modelSizes_.end());
}

bool ServerFormFilter::Contains(const std::vector<HashedName>& names, std::u16string_view name)
{
    const uint64_t hash = NameHash(name);
    auto at = std::lower_bound(names.begin(), names.end(), hash,
                               [](const HashedName& entry, uint64_t value) { return entry.hash < value; });
    // Different names may share a hash, so the whole run of equal hashes is walked and the text
    // itself decides. The comparison is exact, including upper and lower case.
    for (; at != names.end() && at->hash == hash; ++at)
        if (at->name == name) return true;
    return false;
}

// Sizes within 1 mm are one paper: a model's sizes are in 0.1 mm, the spooler's forms in inches
// converted to 0.001 mm (Executive is 184.15 mm wide, the model's 184.1 mm).
bool ServerFormFilter::IsModelSize(LONG cx, LONG cy) const
{
    constexpr LONG kSamePaper = 1000;
    // The keys are tried one after another because a tolerance in both directions does not form
    // one contiguous run of the sorted list. A form 184150 wide matches a model width of 184100,
    // the difference of 50 being below 1000.
    for (const uint64_t key : modelSizes_) {
        const LONG width = static_cast<LONG>(key >> 32), length = static_cast<LONG>(key & 0xFFFFFFFF);
        if (std::abs(width - cx) <= kSamePaper && std::abs(length - cy) <= kSamePaper) return true;
    }
    return false;
}

bool ServerFormFilter::Usable(const FORM_INFO_1W& form, int* withinLimits) const
{
    if (!model_) return false;
    const LONG cx = form.Size.cx;
    const LONG cy = form.Size.cy;
    const bool inLimits = cx >= model_->UserPaperMinWidth * 100 && cx <= model_->UserPaperMaxWidth * 100 &&
                          cy >= model_->UserPaperMinLength * 100 && cy <= model_->UserPaperMaxLength * 100;
    // Written before the refusals below, so the caller learns about the limits even for a form
    // that is turned down. Without a model it is left untouched.
    if (withinLimits) *withinLimits = inLimits ? 1 : 0;
    if (form.pName && Contains(modelNames_, NameCut(form.pName, kOptionNameChars))) return false;
    // A form of a model paper's size under a name of its own ("Letter Small", "Note", an
    // administrator's form) is a paper of its own; only one of the model paper's names is left out.
    if (!inLimits && !IsModelSize(cx, cy)) return false;
    // Only a form strictly wider than long is refused here; a square one passes.
    if (model_->Paper_L_LargerThan_W && cx > cy) return false;
    if (form.pName && Contains(paperNames_, NameCut(form.pName, 20))) return false;
    return true;
}

// Builds a complete filter for a single answer. Code that tests many forms should hold one
// ServerFormFilter, as Beyond() does.
BOOL Prn_IsServerFormUsable(const CustomPaperData* papers, const FORM_INFO_1W* form, int* withinLimits)
{
    if (!form || !g_modelRecord) return FALSE;
    return ServerFormFilter(papers).Usable(*form, withinLimits) ? TRUE : FALSE;
}

// This and the functions below each take a fresh snapshot. An index obtained from one call may
// mean another paper in the next if the printer's data or the forms changed in between; use one
// PaperListSnapshot when answers must agree.
int Mdl_CountPapers(const DEVMODEW*, const OEMDEV* record, const DevDMode* devDMode, const void*)
{
    return PaperListSnapshot(record, devDMode).Count();
}

int Mdl_GetPaperIdAt(const DEVMODEW*, const OEMDEV* record, const DevDMode* devDMode, const void*, int index)
{
    return PaperListSnapshot(record, devDMode).IdAt(index);
}

int Mdl_FindPaperIndex(const DEVMODEW*, const OEMDEV* record, const DevDMode* devDMode, const void*, int paperId)
{
    return PaperListSnapshot(record, devDMode).Find(paperId);
}

void Mdl_GetPaperName(const DEVMODEW*, const OEMDEV* record, const DevDMode* devDMode, const void*, int index,
                      WCHAR* out, int maxChars)
{
    if (out) PaperListSnapshot(record, devDMode).Describe(index, out, maxChars, nullptr);
}

void Mdl_GetPaperSize(const DEVMODEW*, const OEMDEV* record, const DevDMode* devDMode, const void*, int index,
                      LONG out[2])
{
    if (out) PaperListSnapshot(record, devDMode).Describe(index, nullptr, 0, out);
}

// Leaves out device papers and forms, so for a valid printer the result is also the list index at
// which the device papers begin.
int Mdl_CountModelAndUserPapers(HANDLE printer)
{
    if (!printer) return -1;
    int count = g_modelRecord ? Mdl_CountItems(g_modelRecord->PaperSizeTable) : 0;
    CustomPaperData papers{};
    if (Prn_ReadCustomPaperData(printer, &papers)) count += papers.count;
    return count;
}

int Mdl_GetDeviceCustomPaperIndexAt(const OEMDEV* record, const DevDMode* devDMode, int index)
{
    // The count is negative just for a null printer, so this line serves as the check for a
    // missing handle.
    if (Mdl_CountModelAndUserPapers(PrinterOf(record)) < 0) return -1;
    return PaperListSnapshot(record, devDMode).DevicePositionAt(index);
}

int Mdl_FindDeviceCustomPaperIndex(const OEMDEV* record, const DevDMode* devDMode, int paperId)
{
    if (!devDMode || !g_modelRecord || !g_modelRecord->SetCustomPaper_Device) return -1;
    if (paperId < kFirstDeviceCustomPaperId || paperId > kLastUserPaperId) return -1;
    // The answer is a position in the whole list, unlike that of Mdl_GetDeviceCustomPaperIndexAt,
    // which counts within the device's papers.
    return PaperListSnapshot(record, devDMode).Find(paperId);
}
