// The PJL job header and trailer. The header walks the templates of "PJL_StartCommand" in file
// order and, for each template it knows by name, writes the lines that apply to the job's
// settings; the data file decides which commands exist, their order and their texts. This file
// holds the walk, the job frame, output method, storage and authentication; the other rules
// live in pjl_header_quality.cpp and pjl_header_finishing.cpp.
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

#include "pjl_header.h"
#include "pclxl/xl_stream.h"

namespace {

const ColorCommandLine* FindColorSet(const RenderPdev* pdev, const char* name)
{
    // The list ends at its first empty name. A missing list and an unknown name both give null, so
    // the job then has no colour set.
    const auto* sets = static_cast<const ColorCommandSet*>(pdev->colorCommandSets);
    for (; sets != nullptr && sets->name[0] != '\0'; ++sets)
        if (std::strcmp(sets->name, name) == 0) return sets->items;
    return nullptr;
}

const char* ColorModeName(BYTE colorMatch)
{
    // Values without a case of their own, 0 included, count as automatic colour.
    switch (colorMatch) {
    case 2: return "Color_Photo";
    case 3: return "Color_Presen";
    case 9: return "Color_Disable";
    default: return "Color_Auto";
    }
}

// ---- Job frame and identity ----
void NonUI1(const HeaderJob& job)
{
    // The names are fixed here, and so is their order within this template; the texts come from
    // the template's own lines.
    for (const char* line : {"StartJob", "Comment", "UserName", "ZQCOE", "DriverJobId", "StringCodeSet", "DateStamp"})
        Hdr_Write(job, line);
}

const char* LanguageLine(LONG languageId)
{
    // The ids are matched whole, without reducing a full Windows language id to its primary part:
    // 7 is German, but 1031 finds nothing. English and Chinese have entries for full ids, so 9,
    // 1033 and 2057 give three different lines.
    static constexpr std::pair<LONG, const char*> kLanguages[] = {
        {1, "DrvLanguageArabic"},     {2, "DrvLanguageBulgarian"},     {3, "DrvLanguageCatalan"},
        {5, "DrvLanguageCzech"},      {6, "DrvLanguageDanish"},        {7, "DrvLanguageGerman"},
        {8, "DrvLanguageGreek"},      {9, "DrvLanguageUSA"},           {10, "DrvLanguageSpanish"},
        {11, "DrvLanguageFinnish"},   {12, "DrvLanguageFrench"},       {13, "DrvLanguageHebrew"},
        {14, "DrvLanguageHungarian"}, {15, "DrvLanguageIcelandic"},    {16, "DrvLanguageItalian"},
        {17, "DrvLanguageJapanese"},  {18, "DrvLanguageKorean"},       {19, "DrvLanguageDutch"},
        {20, "DrvLanguageNorwegian"}, {21, "DrvLanguagePolish"},       {22, "DrvLanguagePortuguese"},
        {24, "DrvLanguageRomanian"},  {25, "DrvLanguageRussian"},      {26, "DrvLanguageCroatian"},
        {27, "DrvLanguageSlovak"},    {29, "DrvLanguageSwedish"},      {30, "DrvLanguageThai"},
        {31, "DrvLanguageTurkish"},   {32, "DrvLanguageUrdu"},         {33, "DrvLanguageIndonesian"},
        {34, "DrvLanguageUkrainian"}, {35, "DrvLanguageBelarusian"},   {36, "DrvLanguageSlovenian"},
        {37, "DrvLanguageEstonian"},  {38, "DrvLanguageLatvian"},      {39, "DrvLanguageLithuanian"},
        {41, "DrvLanguagePersian"},   {42, "DrvLanguageVietnamese"},   {54, "DrvLanguageAfrikaans"},
        {57, "DrvLanguageHindi"},     {58, "DrvLanguageMaltese"},      {62, "DrvLanguageMalay"},
        {80, "DrvLanguageMongolian"}, {1028, "DrvLanguageChinese_tw"}, {1033, "DrvLanguageEnglishUSA"},
        {2052, "DrvLanguageChinese"}, {2057, "DrvLanguageEnglishUK"},
    };
    for (const auto& [id, line] : kLanguages)
        if (id == languageId) return line;
    return nullptr;
}

void NonUI2(const HeaderJob& job)
{
    Hdr_Write(job, "OsType64bit");
    Hdr_Write(job, "DrvVersion");
    // A language without an entry leaves its line out, and the lines around it are still written.
    if (const char* language = LanguageLine(job.model.LangId)) Hdr_Write(job, language);
    Hdr_Write(job, "EnterLang");
}

void JobName(const HeaderJob& job) { Hdr_Write(job, "JobNameAuto"); }
void ZqDriver(const HeaderJob& job)
{
    // Models whose PJL version is 1 do not get this line.
    if (!job.versionOne) Hdr_Write(job, "ZqDriver");
}
void HostName(const HeaderJob& job) { Hdr_Write(job, "HostName"); }
void EmailNotify(const HeaderJob& job)
{
    Hdr_Either(job, job.oem.bEmailNotify != 0, "EmailNotifyON", "EmailNotifyOFF");
}
// Stands for a template that is known but writes nothing. Its entry also holds the name in the
// index, so a rule of the same name in a later group would not run.
void Nothing(const HeaderJob&) {}

// "Embeded_<n>": the number after the first underscore selects a per-page handler.
void Embedded(const HeaderJob& job, const char* name)
{
    // Embeded_1 selects the single handler and Embeded_2 the multi one. A name without an
    // underscore, with text that is no number, or with another number writes nothing.
    const char* underscore = std::strchr(name, '_');
    if (underscore == nullptr) return;
    DWORD number = 0;
    if (!Xl_TryDecimalToInt(underscore + 1, number)) return;
    // The handlers get the template's position, not its lines, so job.index must be current when
    // this runs.
    if (number == 1) Rnd_EmitPerPageSets(job.pdev, job.index);
    else if (number == 2) Rnd_EmitPerPageSetsMulti(job.pdev, job.index);
}

// ---- Output method, storage and authentication ----
void JobRetention(const HeaderJob& job)
{
    // Output methods without a retention line write nothing for this template.
    if (const char* line = RetentionLineOf(job.oem.nOutputMethod)) Hdr_Write(job, line);
}

void OutputMethod(const HeaderJob& job)
{
    const BYTE method = job.oem.nOutputMethod;
    if (const char* line = OutputMethodLineOf(method)) Hdr_Write(job, line);
    // The id and password of a secure job follow the line of the method. With hardening on, the
    // password is left out of the header.
    if (Is(method, OutputMethodId::SecurePrint)) {
        Hdr_Write(job, "SecurePrintId");
        if (!job.hardening) Hdr_Write(job, "SecPassword");
    }
}

void BoxHold(const HeaderJob& job)
{
    // The box number and file name apply just to methods that store the job in a box.
    if (!IsBoxOutputMethod(job.oem.nOutputMethod)) return;
    Hdr_Write(job, "BoxNum");
    Hdr_Write(job, "BoxFileName");
}

void AccessNumber(const HeaderJob& job)
{
    // Needs account tracking on the model and no multi-department management.
    if (job.model.AccountTrackSetting != 0 && job.model.MultiDepartmentMng == 0) Hdr_Write(job, "AccessNumber");
}

void AccountTrack(const HeaderJob& job)
{
    // Name and password are both dropped when the device option turns account tracking off.
    if (Hdr_Option(job, "DevAccountTrack", "DevAccountTrack_Dis")) return;
    Hdr_Write(job, "DepartmentName");
    Hdr_Write(job, "DepartmentPassword");
}

// The middle server's input controls: the ones of kind 5 are not sent.
void InputControls(const HeaderJob& job)
{
    Hdr_Write(job, "Interim_SelectType_Flex");
    Hdr_Write(job, "Interim_ControlCount");
    RenderPdev* pdev = job.pdev;
    // The counter lives in the device state and would carry over from an earlier job if it were
    // not reset before the loop.
    pdev->skippedInputControls = 0;
    SHORT count = 0;
    // The control block is read by byte offsets: the count is at 36, the items start at 40 and are
    // 440 bytes apart, so item 2 begins at 920. Within an item the kind is at 32 and the date form
    // at 36. The count is copied out because the bytes are not a SHORT object.
    std::memcpy(&count, pdev->interimUi + 36, sizeof count);
    // Limits the walk to 0 to 10 items whatever the count says, which keeps the offsets within ten
    // items.
    const int controls = count < 0 ? 0 : count > 10 ? 10 : count;
    for (int i = 0; i < controls; ++i) {
        // Set before the lines of the item are written: Hdr_Write passes on just the device state,
        // the lines and a name, so this is how the expansion can learn which item is meant.
        pdev->currentInputItem = static_cast<SHORT>(i);
        const BYTE* item = pdev->interimUi + 40 + 440 * i;
        const BYTE kind = item[32];
        if (kind == 5) {
            ++pdev->skippedInputControls;
            continue;
        }
        // Kinds not handled below are passed over too, but unlike kind 5 they are not counted as
        // skipped.
        if (kind != 1 && kind != 2 && kind != 3 && kind != 4 && kind != 6 && kind != 9 && kind != 10) continue;
        Hdr_Write(job, "Interim_ControlID");
        Hdr_Write(job, "Interim_ControlType");
        if (kind == 1 || kind == 9 || kind == 10) Hdr_Write(job, "Interim_String");
        else if (kind == 2) Hdr_Write(job, "Interim_Numeric");
        else if (kind == 3) Hdr_Write(job, "Interim_Toggle");
        else if (kind == 6) Hdr_Write(job, "Interim_Select");
        else {
            // Kind 4 is a date or time. Form 1 has both, form 2 the date, form 3 the time, and
            // form 4 both plus the time zone. Another form writes just the id and type.
            const BYTE form = item[36];
            const bool date = form == 1 || form == 2 || form == 4;
            const bool time = form == 1 || form == 3 || form == 4;
            if (date)
                for (const char* line : {"Interim_Year", "Interim_Month", "Interim_Day"}) Hdr_Write(job, line);
            if (time)
                for (const char* line : {"Interim_Hour", "Interim_Minute"}) Hdr_Write(job, line);
            if (form == 4)
                for (const char* line : {"Interim_TimeZoneHour", "Interim_TimeZoneMinute"}) Hdr_Write(job, line);
        }
    }
    Hdr_Write(job, "Interim_ScreenID");
}

void UserAuthentication(const HeaderJob& job)
{
    const bool inter = Hdr_Option(job, "DevUserAuthentication", "DevUserAuthentic_InterSV");
    // Authentication through the middle server counts as off when the model's own setting for it
    // is 0.
    const bool off = Hdr_Option(job, "DevUserAuthentication", "DevUserAuthentic_Dis") ||
                     (inter && job.model.InterimAuthenticSetting == 0);
    if (job.model.UserAuthentication_M != 1 || off) {
        const BYTE method = job.oem.nOutputMethod;
        // These five methods hold the job on the device and get no line at all when authentication
        // is off; the other methods state OFF explicitly.
        const bool withoutOffLine = Is(method, OutputMethodId::SecurePrint) || Is(method, OutputMethodId::WaitMode) ||
                                    Is(method, OutputMethodId::ProofAndPrint) ||
                                    Is(method, OutputMethodId::ProofAndPrintFirstSheet) ||
                                    Is(method, OutputMethodId::HoldPrint);
        if (!withoutOffLine) Hdr_Write(job, "UserAuthenticationOFF");
        return;
    }
    // A job without a named user goes out as the public user, with no authentication server, and
    // the server options below are not looked at.
    if (job.oem.bNamedUser != 1) {
        Hdr_Write(job, "PublicUser");
        if (!job.hardening) Hdr_Write(job, "PublicUserPassword");
        Hdr_Write(job, "UserAuthSVType_None");
        return;
    }
    Hdr_Write(job, "RecipientUser");
    // With the middle server, name and password are not written here; the input controls further
    // down are sent instead.
    if (!inter) {
        Hdr_Write(job, "RecipientUserName");
        if (!job.hardening) Hdr_Write(job, "RecipientPassword");
    }
    // Authentication in the device itself names no server, a general server is given by number and
    // settings, and the middle server by its input controls. Under another option no server lines
    // follow.
    if (Hdr_Option(job, "DevUserAuthentication", "DevUserAuthentic_Engin")) {
        Hdr_Write(job, "UserAuthSVType_None");
    } else if (Hdr_Option(job, "DevUserAuthentication", "DevUserAuthentic_GeneralSV")) {
        Hdr_Write(job, "UserAuthSVType_Numb");
        Hdr_Write(job, "ServerSetting");
    } else if (inter) {
        InputControls(job);
    }
}

// The order of the entries does not set the order of the output, which follows the templates. The
// names must match the template names exactly, including case.
constexpr HeaderRuleEntry kJobRules[] = {
    {"NonUI1", NonUI1},
    {"JobName", JobName},
    {"ZqDriver", ZqDriver},
    {"JobRetention", JobRetention},
    {"OutputMethod", OutputMethod},
    {"BoxHold", BoxHold},
    {"HostName", HostName},
    {"EmailNotify", EmailNotify},
    {"AccessNumber", AccessNumber},
    {"WithHeaderPage", Nothing},
    {"UserAuthentication", UserAuthentication},
    {"AccountTrack", AccountTrack},
    {"NonUI2", NonUI2},
};

// Every rule by its template name, indexed once: a job header looks up each of its templates,
// and a walk over the tables would compare the name with every rule. Where two groups name the
// same template, the first group's rule stands (job, quality, finishing, stamps). The index is
// an open-addressed table on the name's hash, so a lookup hashes the name once and compares its
// name only with a name of the same hash.
class RuleIndex {
public:
    RuleIndex()
    {
        // The groups are inserted in order of precedence; changing this order changes which rule
        // stands for a shared name.
        for (const std::span<const HeaderRuleEntry> group :
             {std::span<const HeaderRuleEntry>(kJobRules), Hdr_QualityRules(), Hdr_FinishingRules(), Hdr_StampRules()})
            for (const HeaderRuleEntry& entry : group) {
                const size_t hash = std::hash<std::string_view>{}(entry.name);
                Slot& slot = slots_[SlotOf(entry.name, hash)];
                // SlotOf returns either the slot that already has the name or a free one. Filling
                // just the free one keeps the first group's rule.
                if (slot.rule == nullptr) slot = Slot{entry.name, hash, entry.rule};
            }
    }

    HeaderRule Find(std::string_view name) const
    {
        // For an unknown name SlotOf ends at an empty slot, whose rule is null, so a miss needs no
        // test of its own.
        return slots_[SlotOf(name, std::hash<std::string_view>{}(name))].rule;
    }

private:
    struct Slot {
        // A view, not a copy: the names in the rule tables must live as long as the index.
        std::string_view name;
        size_t hash = 0;
        // Null marks an empty slot, so an entry in a rule table must have a real rule to be found.
        HeaderRule rule = nullptr;
    };
    static constexpr size_t kSlots = 1024;  // well over twice the rules, so the runs stay short

    // The slot holding `name` (of that hash), or the empty slot where it would go.
    size_t SlotOf(std::string_view name, size_t hash) const
    {
        // Linear probing: hash 2049 starts at slot 1, moves to 2 if another name sits there, and
        // wraps from 1023 to 0. The loop stops at the name or at an empty slot, so the table must
        // not fill up. As nothing is removed, a run has no gaps that could hide a name.
        size_t at = hash % kSlots;
        while (slots_[at].rule != nullptr && (slots_[at].hash != hash || slots_[at].name != name))
            at = (at + 1) % kSlots;
        return at;
    }

    std::array<Slot, kSlots> slots_{};
};

HeaderRule FindRule(const char* name)
{
    // Built at the first lookup and kept for later jobs; C++ makes this initialization happen once
    // even with several threads.
    static const RuleIndex index;
    return index.Find(name);
}

}  // namespace

void Hdr_Write(const HeaderJob& job, const char* name) { Rnd_ExpandNamedLine(job.pdev, job.lines, name); }

void Hdr_Either(const HeaderJob& job, bool condition, const char* yes, const char* no)
{
    Hdr_Write(job, condition ? yes : no);
}

void Hdr_Pick(const HeaderJob& job, long value, std::initializer_list<std::pair<long, const char*>> cases,
              const char* otherwise)
{
    // The first matching key wins. Without a match the fallback is written, and a null fallback
    // means no line.
    for (const auto& [key, line] : cases)
        if (key == value) return Hdr_Write(job, line);
    if (otherwise != nullptr) Hdr_Write(job, otherwise);
}

bool Hdr_Option(const HeaderJob& job, const char* option, const char* value)
{
    return Mdl_IsDevOptionValue(&job.devOption, g_deviceOptionTable, option, value) != FALSE;
}

void Rnd_WriteJobHeader(RenderPdev* pdev)
{
    const ModelRecord* model = Rnd_Model();
    if (model == nullptr) return;
    DModeBlock* block = pdev->currentBlock;
    // A reference, so the changes made below go into the job's current block and not into a copy.
    OEMDEV& oem = block->oem;
    const DevOption& devOption = block->devDMode.devOption;
    // The forced method must be set before the walk, since the rules for output method, box,
    // retention and authentication read it.
    if (Mdl_IsSecurePrintForcedForPrinter(model, &devOption, g_deviceOptionTable, pdev->printer))
        oem.nOutputMethod = ValueOf(OutputMethodId::SecurePrint);
    // This step and the loading of the papers come before the template check, so they take effect
    // even when there is no header to write.
    Hdr_TakeHeaderFooterNumbering(*model, oem);
    Rnd_LoadDeviceCustomPapers(pdev);
    const auto* templates = static_cast<const CommandTemplate*>(pdev->pjlStartTemplates);
    if (templates == nullptr || templates[0].name[0] == '\0') return;
    // Built once, after the settings have their final values. The two null pointers and the 0 are
    // filled in for each template by the loop. Hardening needs both the model's flag and the
    // device option.
    HeaderJob job{pdev,
                  oem,
                  devOption,
                  *model,
                  nullptr,
                  nullptr,
                  0,
                  model->HardSecurityMode != 0 && devOption.HardSecurityMode != 0,
                  model->ZQPJLVer == 1,
                  FindColorSet(pdev, ColorModeName(oem.nColorMatch))};
    // The list ends at its first empty name; a template the file could not give is such a record.
    for (unsigned i = 0; templates[i].name[0] != '\0'; ++i) {
        job.lines = static_cast<const TemplateLine*>(templates[i].lines);
        job.index = i;
        // A template without lines is passed over but keeps its position, so the index still
        // counts it.
        if (job.lines == nullptr) continue;
        const char* name = templates[i].name;
        job.templateName = name;
        // The first byte is compared before the prefix: few templates start with it.
        if (name[0] == 'E' && std::strncmp(name, "Embeded", 7) == 0) {
            Embedded(job, name);
            continue;
        }
        // A template name without a rule is ignored, so a data file may hold names this driver
        // does not know.
        if (HeaderRule rule = FindRule(name)) rule(job);
    }
}

void Rnd_WriteJobTrailer(RenderPdev* pdev)
{
    const auto* templates = static_cast<const CommandTemplate*>(pdev->pjlEndTemplates);
    for (unsigned i = 0; templates != nullptr && templates[i].name[0] != '\0'; ++i) {
        // The loop does not stop at the first match: EndJob is expanded for each template named
        // Trailer that has lines. Other end templates are ignored, and a null list writes nothing.
        if (std::strcmp(templates[i].name, "Trailer") != 0 || templates[i].lines == nullptr) continue;
        Rnd_ExpandNamedLine(pdev, static_cast<const TemplateLine*>(templates[i].lines), "EndJob");
    }
}
