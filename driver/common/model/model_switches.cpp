// The feature switches of "FeatureSetting": group defaults, the value rules and the keys with
// rules of their own. Every pair of the list is applied in file order, so a key listed twice
// ends with its last value. Fields are written through their offsets (the record is packed).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "model/model_build.h"
#include "model/sheet_helpers.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

#define FIELD(name) offsetof(ModelRecord, name)

void SetField(ModelRecord* model, size_t offset, LONG value)
{
    std::memcpy(reinterpret_cast<BYTE*>(model) + offset, &value, sizeof(value));
}

// The value rules shared by many keys.
enum class Rule {
    E,  // "Enable" 1, else 0
    D,  // "Disable" 0, else 1
    V,  // "Driver" 1, else 0
    T,  // 1, or n for "TYPE<n>"
    N,  // "Disable" 0, "Enable" 1, "TYPE<n>" n, else 0
};

struct RuleKey {
    const char* key;
    size_t offset;
    Rule rule;
};

LONG ApplyRule(Rule rule, const char* value)
{
    switch (rule) {
    case Rule::E: return Xpd_NameEquals(value, "Enable") ? 1 : 0;
    case Rule::D: return Xpd_NameEquals(value, "Disable") ? 0 : 1;
    case Rule::V: return Xpd_NameEquals(value, "Driver") ? 1 : 0;
    case Rule::T: {
        int n = Mdl_TypeNumber(value);
        return n ? n : 1;
    }
    case Rule::N:
        if (Xpd_NameEquals(value, "Disable")) return 0;
        if (Xpd_NameEquals(value, "Enable")) return 1;
        return Mdl_TypeNumber(value);
    }
    return 0;
}

// Keys whose field bears their name, by group and rule.
#define E1(name)                                                                                                       \
    {                                                                                                                  \
#name, FIELD(name), Rule::E                                                                                    \
    }
constexpr RuleKey kGroup1[] = {
    E1(OHP_Interleave),
    E1(ColorSeparation),
    E1(TonerSave),
    E1(Point4Character),
    E1(DiminBarcode),
    E1(ImageCompression),
    E1(QualityOption),
    E1(Dnst_TonerSave),
    E1(Dnst_DraftPrint),
    E1(Smoothing_op),
    E1(Thinning),
    E1(Thinning_op),
    E1(EdgeType),
    E1(EdgeType_op),
    E1(PatternQuality),
    E1(ColorAdjustIccProf),
    E1(PaperOption1),
    E1(PaperOption2),
    E1(SetCustomPaper_Device),
    E1(Poster),
    E1(PerPageSetting),
    E1(PICover),
    E1(MediaTypeDetail),
    E1(MediaWeight),
    E1(MediaColor),
    E1(MediaPrePunched),
    E1(JobOffset),
    E1(BoxSave),
    E1(Engine2in1),
    E1(Chapter),
    E1(BindingShift),
    E1(ImageShift),
    E1(ImageShift_SwitchSetup),
    E1(ImgShiftMFP_FrontO),
    E1(ImgShiftMFP_BackO),
    E1(ImgShiftMFP_BackI),
    E1(Staple),
    E1(HolePunch),
    E1(CenterStaple),
    E1(CenterErase),
    E1(Folding),
    E1(AdhesiveBind),
    E1(Trim),
    E1(DivideOutput),
    E1(OutputTray),
    E1(OutputOrder),
    E1(PileMode),
    E1(Tandem),
    E1(PerfectBinding),
    E1(TABImageShift),
    E1(PaperArrangement),
    E1(PPS_PaperSrc),
    E1(PPS_MediaType),
    E1(PPS_Staple),
    E1(PPS_FinishStapling),
    E1(PPS_HolePunch),
    E1(PPS_TabPaper),
    E1(PPS_TabPosition),
    E1(PPS_InsertPage),
    E1(PPS_EntryPaperName),
    E1(PPS_PunchSetting),
    E1(PPS_StapleSetting),
    E1(HeaderFooter),
    E1(NumberDlg_Type),
    E1(NumberDlg_Color),
    E1(CopyProtect),
    E1(Overlay),
    E1(DateTimePage),
    E1(HeaderPosition),
    E1(FooterPosition),
    E1(GlossyMode),
    E1(EMFSpool),
    E1(AccountTrack),
    E1(PaperSourceTraySetting),
    E1(PrintPosition),
    E1(VeltroWebConnect),
    E1(VeltroDataAdmin),
    E1(VeltroPrnComplete),
    E1(FirstSheetAll),
    E1(HardSecurityMode),
    E1(UserData),
    E1(ExcelJobCtrl),
    E1(RectOutMode),
    E1(EntryPaperName),
    E1(EncryptionKey),
    E1(Paper_L_LargerThan_W),
    E1(ConfirmFaxNumber),
    E1(AuthenticationServerSetting),
    E1(AuthenticationVerify),
    E1(AccountTrackSetting),
    E1(MultiDepartmentMng),
    E1(EmailNotify),
    E1(TreeDomainName),
    E1(ExpenseCode),
    E1(ExpenseCodePassword),
    E1(InterimAuthenticSetting),
    E1(UseDeviceLinkProfile),
    E1(Dlg_MediaType_DevStatus),
    E1(AutoAcquireCustomPaper),
    E1(MediaTypeInfo),
    E1(VerifyAuthentic),
    {"Separator_HostName", FIELD(Separator_HostName), Rule::D},
    {"Separator_AccessNum", FIELD(Separator_AccessNum), Rule::D},
    {"BookletCentering", FIELD(BookletCentering), Rule::D},
    {"PublicUserAuthentication", FIELD(PublicUserAuthentication), Rule::D},
    {"BookletPrint", FIELD(BookletPrint), Rule::V},
    {"ImageShiftPrint", FIELD(ImageShiftPrint), Rule::V},
    {"FCoverPrint", FIELD(FCoverPrint), Rule::V},
    {"BCoverPrint", FIELD(BCoverPrint), Rule::V},
    {"OHPPrint", FIELD(OHPPrint), Rule::V},
    {"ColorProfile_FileName", FIELD(ColorProfile_FileName), Rule::T},
    {"PrinterOverlay_MgrType", FIELD(PrinterOverlay_MgrType), Rule::T},
    {"PrinterOverlay_FileName", FIELD(PrinterOverlay_FileName), Rule::T},
    {"CopyProtect_DlgType", FIELD(CopyProtect_DlgType), Rule::T},
    {"HeaderFooter_DlgType", FIELD(HeaderFooter_DlgType), Rule::T},
    {"PageNumberType", FIELD(PageNumberType), Rule::T},
    {"Watermark_DrawType", FIELD(Watermark_DrawType), Rule::T},
    {"Dlg_MediaType", FIELD(Dlg_MediaType), Rule::T},
    {"CustomPaperType", FIELD(CustomPaperType), Rule::T},
    {"PPS_TabPaperSetting", FIELD(PPS_TabPaperSetting), Rule::N},
};

constexpr RuleKey kGroup2[] = {
    E1(ColorSetting_DLMgr),
    E1(ColorSetting_MngProf),
    E1(ColAdj_DLMgr),
    E1(ColAdj_MngProf),
    E1(PrinterOverlay_DLMgr),
    E1(AddDevInfoToRec),
    E1(AutoTrapping),
    E1(BlackOverPrint),
    E1(BlackOverPrint_op),
    E1(FullBleed),
    E1(PICover_InsertPage),
    E1(DefMediaType_DocPaper1),
    E1(DefMediaType_DocPaper2),
    E1(DefMediaType_Finish),
    E1(DefMediaType_Cover),
    E1(DefMediaType_WaterMark),
    E1(DefMediaType_Quality),
    E1(OffsetSetting),
    E1(MediaType_WeightUnit),
    E1(ThinningArea),
    {"UserAuthentication_M", FIELD(UserAuthentication_M), Rule::D},
    {"ColAdj_Smoothing", FIELD(ColAdj_Smoothing), Rule::D},
    {"PopupUserSettingDlg", FIELD(PopupUserSettingDlg), Rule::D},
    {"PrintWithBlack", FIELD(PrintWithBlack), Rule::V},
    {"FixSecurePrint", FIELD(FixSecurePrint), Rule::N},
};
#undef E1

// Defaults other than 0, set before each group's pairs are read.
struct Default {
    size_t offset;
    LONG value;
};
constexpr Default kGroup1Defaults[] = {
    {FIELD(Separator_HostName), 1},      {FIELD(Separator_AccessNum), 1},      {FIELD(Dlg_ColorSetting), 1},
    {FIELD(ColorProfile_FileName), 1},   {FIELD(PrinterOverlay_FileName), 1},  {FIELD(PageNumberType), 1},
    {FIELD(Dlg_MediaType_DevStatus), 1}, {FIELD(AutoAcquireCustomPaper), 1},   {FIELD(MediaTypeInfo), 1},
    {FIELD(VerifyAuthentic), 1},         {FIELD(PublicUserAuthentication), 1}, {FIELD(PPS_LVEditLines), 20},
    {FIELD(StampRange1Max), 99999},      {FIELD(StampRange1Min), 1},           {FIELD(StampRange2Max), 99999},
    {FIELD(StampRange2Min), 1},          {FIELD(StampRange3Max), 100},         {FIELD(StampRange3Min), 1},
};
constexpr Default kGroup2Defaults[] = {
    {FIELD(UserAuthentication_M), 1},   {FIELD(ColAdj_Smoothing), 1},
    {FIELD(JobRetention), 1},           {FIELD(Collate), 1},
    {FIELD(PrinterOverlay_DLMgr), 1},   {FIELD(ColorSetting_DLMgr), 1},
    {FIELD(ColorSetting_MngProf), 1},   {FIELD(ColAdj_DLMgr), 1},
    {FIELD(ColAdj_MngProf), 1},         {FIELD(Overlay_DlgType), 1},
    {FIELD(FixSecurePrint), 0},         {FIELD(PopupUserSettingDlg), 0},
    {FIELD(PrintWithBlack), 0},         {FIELD(AddDevInfoToRec), 0},
    {FIELD(DefMediaType_DocPaper1), 0}, {FIELD(DefMediaType_DocPaper2), 0},
    {FIELD(DefMediaType_Finish), 0},    {FIELD(DefMediaType_Cover), 0},
    {FIELD(DefMediaType_WaterMark), 0}, {FIELD(DefMediaType_Quality), 0},
};

// Every i32 switch of group 1 (the record's leading switches and the stamp limits) starts at 0.
void SetGroup1Defaults(ModelRecord* model)
{
    for (size_t offset = 0; offset < FIELD(MyTab_Open); offset += sizeof(LONG)) SetField(model, offset, 0);
    for (const Default& entry : kGroup1Defaults) SetField(model, entry.offset, entry.value);
}

// Keys of group 1 with rules of their own; FALSE when the key is none of them.
bool ApplyOwnRuleGroup1(ModelRecord* model, const XpdPair& pair)
{
    const char* key = pair.key;
    const char* value = pair.value;
    auto is = [&](const char* text) { return Xpd_NameEquals(value, text); };
    if (Xpd_NameEquals(key, "SeparatePagePrint")) {
        model->SeparatePagePrint = is("Disable") ? 0 : 1;
        model->SeparatePagePrintDriver = is("Driver") ? 1 : 0;
    } else if (Xpd_NameEquals(key, "OHP_Interleave_op")) {
        model->OHP_Interleave_op = model->OHP_Interleave;
        if (is("Enable")) model->OHP_Interleave_op = 1;
        else if (is("Disable")) model->OHP_Interleave_op = 0;
    } else if (Xpd_NameEquals(key, "Dlg_ColorAdjust")) {
        model->Dlg_ColorAdjustType = 1;
        model->Dlg_ColorAdjust = is("Disable") ? 0 : 1;
        if (!is("Disable")) model->Dlg_ColorAdjustType = ApplyRule(Rule::T, value);
    } else if (Xpd_NameEquals(key, "Smoothing")) {
        if (Mdl_IsUiBuild() && is("Enable_JALocale"))
            model->Smoothing = Mdl_GetUserCountryCode() == 81 ? 1 : 0;  // Japan
        else model->Smoothing = ApplyRule(Rule::E, value);
    } else if (Xpd_NameEquals(key, "ColorProfileSource")) {
        model->ColorProfileSource = is("DVCXLink") ? 1 : 0;
    } else if (Xpd_NameEquals(key, "Dlg_ColorSetting")) {
        if (int n = Mdl_TypeNumber(value)) model->Dlg_ColorSetting = n;
    } else if (Xpd_NameEquals(key, "ChapterMaxCnt")) {
        model->ChapterMaxCnt = 30;
        int count = Xpd_ParseInt(value);
        if (value[0] && count >= 31 && count <= 99) model->ChapterMaxCnt = count;
    } else if (Xpd_NameEquals(key, "BindingEdge")) {
        model->BindingEdge = is("4Bind") ? 1 : 0;
    } else if (Xpd_NameEquals(key, "HeaderFooterNumber")) {
        model->HeaderFooterNumberIsHeaderFooter = is("HeaderFooter") ? 1 : 0;
        model->HeaderFooterNumberIsNumber = !is("HeaderFooter") && is("Number") ? 1 : 0;
    } else if (Xpd_NameEquals(key, "DateTimePage_DlgType")) {
        model->DateTimePage_DlgType = ApplyRule(Rule::T, value);
        if (model->DateTimePage_DlgType == 2) {
            // The type-2 dialog has four-digit number fields.
            model->StampRange1Max = 9999;
            model->StampRange2Max = 9999;
            model->StampRange1Min = 1;
            model->StampRange2Min = 1;
        }
    } else if (Xpd_NameEquals(key, "UserAuthentication")) {
        model->UserAuthentication = ApplyRule(Rule::E, value);
        model->UserAuthenticationSetting = model->UserAuthentication;
    } else if (Xpd_NameEquals(key, "ZQPJLVer")) {
        model->ZQPJLVer = 0;
        int version = Xpd_ParseInt(value);
        if (value[0] && version > 0) model->ZQPJLVer = version;
    } else if (Xpd_NameEquals(key, "PPS_LVEditLines")) {
        int lines = 0;
        for (const char* p = value; *p >= '0' && *p <= '9' && lines <= 256; ++p) lines = lines * 10 + (*p - '0');
        model->PPS_LVEditLines = lines < 20 ? 20 : lines > 256 ? 256 : lines;
    } else if (Xpd_NameEquals(key, "SelectColorUI")) {
        model->SelectColorUI = is("ComboBox") ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

// Keys of group 2 with rules of their own: their fields get group-2 defaults.
bool ApplyOwnRuleGroup2(ModelRecord* model, const XpdPair& pair)
{
    const char* value = pair.value;
    if (Xpd_NameEquals(pair.key, "Overlay_DlgType")) {
        if (Xpd_NameEquals(value, "SoftOverlay")) model->Overlay_DlgType = 1;
        else if (Xpd_NameEquals(value, "PrinterOverlay")) model->Overlay_DlgType = 0;
        else if (Xpd_NameEquals(value, "SoftAndPrinter2Overlay")) model->Overlay_DlgType = 2;
    } else if (Xpd_NameEquals(pair.key, "JobRetention")) {
        if (Xpd_NameEquals(value, "Disable")) model->JobRetention = 0;
    } else if (Xpd_NameEquals(pair.key, "Collate")) {
        if (Xpd_NameEquals(value, "Disable")) model->Collate = 0;
    } else {
        return false;
    }
    return true;
}

// Orders keys as Mdl_KeyEquals compares them: ASCII letter case ignored, a null text empty.
bool KeyLess(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(wstr::LowerAscii(*a));
        const unsigned char y = static_cast<unsigned char>(wstr::LowerAscii(*b));
        if (x != y) return x < y;
        if (x == 0) return false;
    }
}

// The entries of a key table in key order, entries of one key in table order: a pair's key is
// found by one search instead of a comparison with every entry (the list has hundreds of pairs).
template <size_t N>
std::array<const RuleKey*, N> KeyOrder(const RuleKey (&keys)[N])
{
    std::array<const RuleKey*, N> order{};
    for (size_t i = 0; i < N; ++i) order[i] = &keys[i];
    std::stable_sort(order.begin(), order.end(),
                     [](const RuleKey* a, const RuleKey* b) { return KeyLess(a->key, b->key); });
    return order;
}

// Compares a table entry and a pair's key in key order, either way round (for std::equal_range).
struct EntryKeyLess {
    bool operator()(const RuleKey* entry, const char* key) const { return KeyLess(entry->key, key); }
    bool operator()(const char* key, const RuleKey* entry) const { return KeyLess(key, entry->key); }
};

template <size_t N>
void ApplyRuleKeys(ModelRecord* model, const RuleKey (&keys)[N], const XpdPair& pair)
{
    static const std::array<const RuleKey*, N> order = KeyOrder(keys);
    const char* key = pair.key;
    const auto [first, last] = std::equal_range(order.begin(), order.end(), key, EntryKeyLess{});
    for (auto it = first; it != last; ++it) SetField(model, (*it)->offset, ApplyRule((*it)->rule, pair.value));
}

BYTE TabPermission(const char* value)
{
    if (Xpd_NameEquals(value, "on")) return 1;
    if (Xpd_NameEquals(value, "only")) return 2;
    return 0;
}

void ApplyTabPermissions(ModelRecord* model, const XpdPair& pair)
{
    struct {
        const char* key;
        BYTE ModelRecord::*field;
    } const kTabKeys[] = {
        {"MyTab_Open", &ModelRecord::MyTab_Open},
        {"MyTab_Open_User", &ModelRecord::MyTab_Open_User},
        {"MyTab_Open_Client", &ModelRecord::MyTab_Open_Client},
        {"MyTab_Edit", &ModelRecord::MyTab_Edit},
        {"MyTab_Edit_User", &ModelRecord::MyTab_Edit_User},
        {"MyTab_Edit_Client", &ModelRecord::MyTab_Edit_Client},
    };
    for (const auto& entry : kTabKeys)
        if (Xpd_NameEquals(pair.key, entry.key)) model->*entry.field = TabPermission(pair.value);
}

// Calls `apply` for every pair of "FeatureSetting" in file order; nothing when it is missing.
template <typename Apply>
void ForEachFeaturePair(XpdFile* file, Apply apply)
{
    XpdEntry entry{};
    XpdListDescriptor list{};
    if (!Xpd_OpenEntry(file, "FeatureSetting", &entry) || !Xpd_OpenPairList(file, &entry, &list)) return;
    for (DWORD i = 0; i < list.count; ++i) {
        XpdPair pair{};
        if (Xpd_ReadPair(file, &list, i, &pair)) apply(pair);
    }
}

}  // namespace

int Mdl_TypeNumber(const char* value)
{
    if (!value || std::strlen(value) < 5) return 0;
    for (int i = 0; i < 4; ++i)
        if ((value[i] & ~0x20) != "TYPE"[i]) return 0;
    const char* digits = value + 4;
    if (digits[0] == '0') return 0;  // "TYPE%d" never writes a leading zero
    int n = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9' || n > 255) return 0;
        n = n * 10 + (*p - '0');
    }
    return n >= 1 && n <= 255 ? n : 0;
}

void Mdl_ReadFeatureSwitches(XpdFile* file, ModelRecord* model)
{
    SetGroup1Defaults(model);
    ForEachFeaturePair(file, [&](const XpdPair& pair) {
        if (!ApplyOwnRuleGroup1(model, pair)) ApplyRuleKeys(model, kGroup1, pair);
    });
    for (const Default& entry : kGroup2Defaults) SetField(model, entry.offset, entry.value);
    ForEachFeaturePair(file, [&](const XpdPair& pair) {
        if (!ApplyOwnRuleGroup2(model, pair)) ApplyRuleKeys(model, kGroup2, pair);
    });
    ForEachFeaturePair(file, [&](const XpdPair& pair) { ApplyTabPermissions(model, pair); });
}
