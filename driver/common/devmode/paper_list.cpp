// The paper list, read afresh for each operation: the two printer data values and the spooler's
// forms are taken once into a snapshot, and every question is answered from its positions.
#include "devmode/paper_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model.h"
#include "win/errors.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

HANDLE PrinterOf(const OEMDEV* record)
{
    return record ? reinterpret_cast<HANDLE>(static_cast<uintptr_t>(record->hPrinter)) : nullptr;
}

std::vector<BYTE> EnumForms(HANDLE printer, DWORD* count)
{
    *count = 0;
    DWORD needed = 0;
    DWORD returned = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned)) return {};
    *count = returned;
    return buffer;
}

// A name as the paper checks compare it: up to its terminator, at most `capacity` characters.
std::u16string_view NameCut(const WCHAR* text, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && text[n]) ++n;
    return {text, n};
}

uint64_t SizeKey(LONG width, LONG length)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(length);
}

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
    char terminated[52] = {};
    std::memcpy(terminated, text, 51);
    MultiByteToWideChar(CP_ACP, 0, terminated, -1, out, 52);
    out[51] = 0;
}

}  // namespace

PaperListSnapshot::PaperListSnapshot(const OEMDEV* record, const DevDMode* devDMode) : record_(record)
{
    const ModelRecord* model = g_modelRecord;
    models_ = model ? Mdl_CountItems(model->PaperSizeTable) : 0;
    HANDLE printer = PrinterOf(record);
    if (printer && Prn_ReadCustomPaperData(printer, &user_)) users_ = user_.count;
    if (model && model->SetCustomPaper_Device && printer && Mdl_ReadDeviceCustomPaperData(printer, &device_) == 0)
        devices_ = device_.count;
    if (devDMode && devDMode->devOption.UseServerForm && printer) {
        DWORD count = 0;
        formBuffer_ = EnumForms(printer, &count);
        const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(formBuffer_.data());
        const ServerFormFilter filter(users_ ? &user_ : nullptr);
        for (DWORD i = 0; i < count; ++i)
            if (filter.Usable(forms[i], nullptr)) accepted_.push_back(i);
    }
}

int PaperListSnapshot::Count() const { return models_ + users_ + devices_ + static_cast<int>(accepted_.size()); }

int PaperListSnapshot::IdAt(int index) const
{
    if (index >= 0 && index < models_) return g_modelRecord->PaperSizeTable[index].id;
    index -= models_;
    if (index >= 0 && index < users_) return user_.entry[index].paperCode;
    index -= users_;
    if (index >= 0 && index < devices_) return device_.entry[index].paperId;
    index -= devices_;
    if (index >= 0 && index < static_cast<int>(accepted_.size())) return kServerFormBit | static_cast<int>(accepted_[index] + 1);
    return record_ ? record_->nPaperSize : 0;
}

int PaperListSnapshot::Find(int paperId) const
{
    for (int i = 0; i < models_; ++i)
        if (g_modelRecord->PaperSizeTable[i].id == paperId) return i;
    const bool deviceSwitch = g_modelRecord && g_modelRecord->SetCustomPaper_Device;
    if (deviceSwitch && paperId >= kFirstDeviceCustomPaperId && paperId <= kLastUserPaperId) {
        for (int i = 0; i < devices_; ++i)
            if (device_.entry[i].paperId == paperId) return models_ + users_ + i;
        return -1;
    }
    if (paperId >= kFirstUserPaperId && paperId <= kLastUserPaperId) {
        for (int i = 0; i < users_; ++i)
            if (user_.entry[i].paperCode == paperId) return models_ + i;
    }
    for (size_t i = 0; i < accepted_.size(); ++i)
        if ((kServerFormBit | static_cast<int>(accepted_[i] + 1)) == paperId)
            return models_ + users_ + devices_ + static_cast<int>(i);
    return -1;
}

bool PaperListSnapshot::Describe(int index, WCHAR* name, int maxChars, LONG size[2]) const
{
    const int id = IdAt(index);
    const bool deviceSwitch = g_modelRecord && g_modelRecord->SetCustomPaper_Device;
    if (id & kServerFormBit) {
        const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(formBuffer_.data());
        for (DWORD position : accepted_) {
            if ((kServerFormBit | static_cast<int>(position + 1)) != id) continue;
            if (name) CopyName(forms[position].pName ? forms[position].pName : u"", 0x7FFFFFFF, name, maxChars);
            if (size) size[0] = forms[position].Size.cx / 100, size[1] = forms[position].Size.cy / 100;
            return true;
        }
        return false;
    }
    if (deviceSwitch && id >= kFirstDeviceCustomPaperId && id <= kLastUserPaperId) {
        const int position = index - models_ - users_;
        if (position < 0 || position >= devices_) return false;
        const DeviceCustomPaperEntry& entry = device_.entry[position];
        if (name) {
            WCHAR wide[52] = {};
            MultiByteToWide(entry.name, wide);
            CopyName(wide, 52, name, maxChars);
        }
        if (size) size[0] = entry.width, size[1] = entry.length;
        return true;
    }
    if (id >= kFirstUserPaperId && id <= kLastUserPaperId) {
        for (int i = 0; i < users_; ++i) {
            const CustomPaperEntry& entry = user_.entry[i];
            if (entry.paperCode != id) continue;
            if (name) CopyName(entry.name, 20, name, maxChars);
            if (size) size[0] = static_cast<SHORT>(entry.width / 100), size[1] = static_cast<SHORT>(entry.length / 100);
            return true;
        }
        return false;
    }
    if (index < 0 || index >= models_) return false;
    const PaperSizeItem& item = g_modelRecord->PaperSizeTable[index];
    if (name) CopyName(item.name, kOptionNameChars, name, maxChars);
    if (size) {
        size[0] = item.width;
        size[1] = item.length;
        if (item.id == kCustomPaperId && record_) {
            size[0] = record_->sizInUserDefPaperMM.cx;
            size[1] = record_->sizInUserDefPaperMM.cy;
        }
    }
    return true;
}

int PaperListSnapshot::DevicePositionAt(int index) const
{
    const int position = index - models_ - users_;
    return position >= 0 && position < devices_ ? position : -1;
}

BOOL Prn_ReadCustomPaperData(HANDLE printer, CustomPaperData* out)
{
    std::memset(out, 0, sizeof(*out));
    if (!printer) return FALSE;
    std::u16string valueName = u"CustomPaperData";
    CustomPaperData data{};
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, valueName.data(), &type, reinterpret_cast<BYTE*>(&data), sizeof(data), &needed) != ERROR_SUCCESS ||
        needed != sizeof(data))
        return FALSE;
    data.count = static_cast<SHORT>(std::clamp<int>(data.count, 0, 29));
    for (CustomPaperEntry& entry : data.entry) entry.name[19] = 0;
    *out = data;
    return TRUE;
}

ServerFormFilter::ServerFormFilter(const CustomPaperData* papers) : model_(g_modelRecord)
{
    for (int i = 0; model_ && model_->PaperSizeTable && model_->PaperSizeTable[i].key[0]; ++i) {
        const PaperSizeItem& item = model_->PaperSizeTable[i];
        modelSizes_.insert(SizeKey(item.width * 100, item.length * 100));
        modelNames_.insert(NameCut(item.name, kOptionNameChars));
    }
    for (int i = 0; papers && i < papers->count; ++i) paperNames_.insert(NameCut(papers->entry[i].name, 20));
}

bool ServerFormFilter::Usable(const FORM_INFO_1W& form, int* withinLimits) const
{
    if (!model_) return false;
    const LONG cx = form.Size.cx;
    const LONG cy = form.Size.cy;
    const bool inLimits = cx >= model_->UserPaperMinWidth * 100 && cx <= model_->UserPaperMaxWidth * 100 &&
                          cy >= model_->UserPaperMinLength * 100 && cy <= model_->UserPaperMaxLength * 100;
    if (withinLimits) *withinLimits = inLimits ? 1 : 0;
    if (form.pName && modelNames_.contains(NameCut(form.pName, kOptionNameChars))) return false;
    if (!inLimits && !modelSizes_.contains(SizeKey(cx, cy))) return false;
    if (model_->Paper_L_LargerThan_W && cx > cy) return false;
    if (form.pName && paperNames_.contains(NameCut(form.pName, 20))) return false;
    return true;
}

BOOL Prn_IsServerFormUsable(const CustomPaperData* papers, const FORM_INFO_1W* form, int* withinLimits)
{
    if (!form || !g_modelRecord) return FALSE;
    return ServerFormFilter(papers).Usable(*form, withinLimits) ? TRUE : FALSE;
}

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

void Mdl_GetPaperName(const DEVMODEW*, const OEMDEV* record, const DevDMode* devDMode, const void*, int index, WCHAR* out,
                      int maxChars)
{
    if (out) PaperListSnapshot(record, devDMode).Describe(index, out, maxChars, nullptr);
}

void Mdl_GetPaperSize(const DEVMODEW*, const OEMDEV* record, const DevDMode* devDMode, const void*, int index, LONG out[2])
{
    if (out) PaperListSnapshot(record, devDMode).Describe(index, nullptr, 0, out);
}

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
    if (Mdl_CountModelAndUserPapers(PrinterOf(record)) < 0) return -1;
    return PaperListSnapshot(record, devDMode).DevicePositionAt(index);
}

int Mdl_FindDeviceCustomPaperIndex(const OEMDEV* record, const DevDMode* devDMode, int paperId)
{
    if (!devDMode || !g_modelRecord || !g_modelRecord->SetCustomPaper_Device) return -1;
    if (paperId < kFirstDeviceCustomPaperId || paperId > kLastUserPaperId) return -1;
    return PaperListSnapshot(record, devDMode).Find(paperId);
}
