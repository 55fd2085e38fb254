// Writing the built-in private record as an "OEMDEV" section (every key, the colour adjustment
// keys of type 2 included) and formatting the text; parsing that text and reading it back.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/model_record.h"
#include "oemdev_table.h"
#include "settings_file/oemdev_section.h"
#include "settings_file/settings_text.h"
#include "win/kernel32.h"

namespace {

constexpr BYTE kAllFlags[8] = {1, 1, 1, 1, 1, 1, 1, 1};

const ModelRecord& Type2Model()
{
    static const ModelRecord model = [] {
        ModelRecord m{};
        m.Dlg_ColorAdjust = 1;
        m.Dlg_ColorAdjustType = 2;
        return m;
    }();
    return model;
}

std::u16string SectionText()
{
    auto record = std::make_unique<OEMDEV>(Oem_BuiltInOEMDev());
    SettingsText* document = Es_NewSettingsText();
    Es_SerializeOEMDev(1, document, 1, record.get(), nullptr, nullptr, &Type2Model());
    DWORD bytes = 0;
    LPWSTR text = Es_FormatSettingsText(document, &bytes);
    std::u16string out(text, bytes / 2);
    GlobalFree(text);
    Es_FreeSettingsText(document);
    return out;
}

void BM_WriteOEMDevSection(benchmark::State& state)
{
    auto record = std::make_unique<OEMDEV>(Oem_BuiltInOEMDev());
    for (auto _ : state) {
        SettingsText* document = Es_NewSettingsText();
        Es_SerializeOEMDev(1, document, 1, record.get(), nullptr, nullptr, &Type2Model());
        DWORD bytes = 0;
        LPWSTR text = Es_FormatSettingsText(document, &bytes);
        benchmark::DoNotOptimize(text);
        GlobalFree(text);
        Es_FreeSettingsText(document);
    }
}
BENCHMARK(BM_WriteOEMDevSection);

void BM_ParseAndReadOEMDevSection(benchmark::State& state)
{
    const std::u16string text = SectionText();
    auto record = std::make_unique<OEMDEV>(Oem_BuiltInOEMDev());
    for (auto _ : state) {
        SettingsText* document = Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size()));
        Es_SerializeOEMDev(0, document, 1, record.get(), kAllFlags, nullptr, &Type2Model());
        benchmark::DoNotOptimize(record.get());
        Es_FreeSettingsText(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_ParseAndReadOEMDevSection);

}  // namespace
