// The job-header generator's view of one job: the settings in force, the model, the template
// being handled and the line writers the template rules use. The rules themselves are spread
// over pjl_header.cpp (job frame, output method, authentication), pjl_header_quality.cpp
// (colour and quality) and pjl_header_finishing.cpp (paper, finishing, covers, stamps, overlays).
#pragma once

#include <initializer_list>
#include <span>
#include <utility>

#include "pjl.h"

struct HeaderJob {
    RenderPdev* pdev;
    OEMDEV& oem;
    const DevOption& devOption;
    const ModelRecord& model;
    const char* templateName;          // the template being handled
    const TemplateLine* lines;         // its lines
    unsigned index;                    // its position in the list
    bool hardening;                    // no password lines
    bool versionOne;                   // the model speaks the first PJL dialect ("ZQPJLVer" 1)
    const ColorCommandLine* colorSet;  // the colour-setting command set of the colour mode, or null
};

// Writes the line `name` of the current template.
void Hdr_Write(const HeaderJob& job, const char* name);
// `yes` when the condition holds, else `no`.
void Hdr_Either(const HeaderJob& job, bool condition, const char* yes, const char* no);
// The line paired with `value`, else `otherwise` (null: nothing).
void Hdr_Pick(const HeaderJob& job, long value, std::initializer_list<std::pair<long, const char*>> cases,
              const char* otherwise);
// Device option `option` has its value `value` selected.
bool Hdr_Option(const HeaderJob& job, const char* option, const char* value);

using HeaderRule = void (*)(const HeaderJob&);
struct HeaderRuleEntry {
    const char* name;
    HeaderRule rule;
};
// The rules of the template names of each group.
std::span<const HeaderRuleEntry> Hdr_QualityRules();
std::span<const HeaderRuleEntry> Hdr_FinishingRules();
std::span<const HeaderRuleEntry> Hdr_StampRules();
// Where the model numbers pages with its header and footer, the job's record takes the numbering
// of the "Header / Footer Detail" dialog into the fields the header/footer lines read: the number
// lines follow its switch (a header or footer switched off stays off), the start lines its first
// number, the pages line its pages and the colour line its colour. Elsewhere nothing changes.
void Hdr_TakeHeaderFooterNumbering(const ModelRecord& model, OEMDEV& oem);

// Per-page handlers ("Embeded_1", "Embeded_2") and colour adjustment handlers ("ColAdj_...").
void Rnd_EmitPerPageSets(RenderPdev* pdev, unsigned index);
void Rnd_EmitPerPageSetsMulti(RenderPdev* pdev, unsigned index);
int Rnd_EmitColorAdjustment(RenderPdev* pdev, const char* templateName, unsigned index);
