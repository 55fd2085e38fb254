// The variables of the template lines: one table row per name with the function that produces
// its value from the job's settings, the RenderPdev and the model data. Values typed by users or
// sent by a server are cleaned before they go into a line (Rnd_CleanOutsideText).
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "password.h"
#include "pjl.h"
#include "place/render_geometry.h"
#include "win/kernel32.h"

namespace {

using Producer = int (*)(const PjlRequest&);

enum class Form { Plain, Api };

struct Variable {
    const char* name;
    Form form;
    bool outside;  // typed by a user or answered by a server
    Producer produce;
};

const OEMDEV& Oem(const PjlRequest& r) { return *r.oem; }

// A stored password decrypted into a buffer of its field's size. A stored password that does not
// decrypt gives no text to send: the line is dropped rather than sent with garbage.
int StoredPassword(const PjlRequest& r, const BYTE* stored, size_t fieldSize, SHORT storedLength)
{
    if (storedLength <= 0) return 1;
    char buffer[128] = {};
    if (fieldSize > sizeof buffer || static_cast<size_t>(storedLength) > fieldSize) return 0;
    std::memcpy(buffer, stored, fieldSize);
    const uint32_t length = Auth_DecryptPassword(r.pdev->printer, buffer, static_cast<uint32_t>(storedLength),
                                                 static_cast<int32_t>(fieldSize));
    if (length == 0) return 0;
    const int result = Rnd_FormatOutsideText(r, buffer);
    std::memset(buffer, 0, sizeof buffer);
    return result;
}

template <size_t N>
int Wide(const PjlRequest& r, const WCHAR (&field)[N])
{
    WCHAR copy[N + 1] = {};
    std::memcpy(copy, field, sizeof field);
    return Rnd_WideToJobText(copy, N, r.utf8, reinterpret_cast<unsigned char*>(r.out), static_cast<int>(r.size));
}

int Drop(const PjlRequest&) { return 0; }

// ---- Job and identity ----
int UserName(const PjlRequest& r)
{
    const DWORD job = r.pdev->jobId != 0 ? r.pdev->jobId : static_cast<DWORD>(r.pdev->documentJobId);
    return Rnd_GetUserNameText(r.pdev->printer, r.out, static_cast<int>(r.size), r.utf8 ? 1 : 2, job);
}
int DateStamp(const PjlRequest& r)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    return Rnd_FormatText(r, text);
}
int JobName(const PjlRequest& r) { return Wide(r, r.pdev->documentName); }
int HostName(const PjlRequest& r)
{
    return Rnd_GetHostNameText(r.pdev, static_cast<int>(r.size), r.out, r.utf8 ? 1 : 2);
}
int DriverJobId(const PjlRequest& r)
{
    char text[sizeof r.pdev->driverJobId + 1] = {};
    std::memcpy(text, r.pdev->driverJobId, sizeof r.pdev->driverJobId);
    return Rnd_FormatOutsideText(r, text);
}
int Copies(const PjlRequest& r) { return Rnd_FormatNumber(r, static_cast<WORD>(Oem(r).nCopies)); }
int PublicUser(const PjlRequest& r) { return Rnd_FormatText(r, "Public"); }
int DateStampType(const PjlRequest& r) { return Rnd_FormatText(r, "TYPE1"); }

// ---- Authentication, secure print and accounts ----
int SecPassword(const PjlRequest& r)
{
    return StoredPassword(r, Oem(r).abSecurePrintPass, sizeof Oem(r).abSecurePrintPass, Oem(r).nSecurePrintPassLen);
}
int RecipientPassword(const PjlRequest& r)
{
    return StoredPassword(r, Oem(r).abUserPass, sizeof Oem(r).abUserPass, Oem(r).nUserPassLen);
}
int DepartmentPassword(const PjlRequest& r)
{
    return StoredPassword(r, Oem(r).abDepartmentPass, sizeof Oem(r).abDepartmentPass, Oem(r).nDepartmentPassLen);
}
int ExpenseCodePassword(const PjlRequest& r)
{
    return StoredPassword(r, Oem(r).abExpenseCodePass, sizeof Oem(r).abExpenseCodePass, Oem(r).nExpenseCodePassLen);
}
int SecurePrintId(const PjlRequest& r) { return Wide(r, Oem(r).szSecurePrintId); }
int BoxNum(const PjlRequest& r) { return Wide(r, Oem(r).szBoxNumber); }
int BoxFileName(const PjlRequest& r) { return Wide(r, Oem(r).szBoxFileName); }
int EmailAddress(const PjlRequest& r) { return Wide(r, Oem(r).szEmailAddress); }
int AccessNumber(const PjlRequest& r)
{
    char text[sizeof Oem(r).szAccessNumber + 1] = {};
    std::memcpy(text, Oem(r).szAccessNumber, sizeof Oem(r).szAccessNumber);
    return Rnd_FormatOutsideText(r, text);
}
int RecipientUserName(const PjlRequest& r) { return Wide(r, Oem(r).szUserName); }
int DepartmentName(const PjlRequest& r) { return Wide(r, Oem(r).szDepartmentName); }
int ServerSetting(const PjlRequest& r) { return Rnd_FormatNumber(r, static_cast<SHORT>(Oem(r).nServerSetting)); }
int TreeDomainName(const PjlRequest& r) { return Wide(r, Oem(r).szTreeDomainName); }
int ExpenseCode(const PjlRequest& r) { return Wide(r, Oem(r).szExpenseCode); }

// ---- Paper, trays and media ----
template <typename Item>
const Item* FindById(const Item* table, LONG id)
{
    if (table == nullptr) return nullptr;
    for (; table->key[0] != '\0'; ++table)
        if (table->id == id) return table;
    return nullptr;
}
template <typename Item>
int DeviceValueOf(const PjlRequest& r, const Item* table, LONG id)
{
    const Item* item = FindById(table, id);
    return item != nullptr ? Rnd_FormatText(r, item->deviceValue) : 1;
}
int InTray(const PjlRequest& r) { return DeviceValueOf(r, Rnd_Model()->InTrayTable, Oem(r).nDefaultSource); }
int MediaType(const PjlRequest& r) { return DeviceValueOf(r, Rnd_Model()->MediaTypeTable, Oem(r).nMediaType); }
int OutputTray(const PjlRequest& r)
{
    const OptionValueItemWide* table = Rnd_Model()->OutputTrayTable;
    if (table == nullptr) return 0;
    for (; table->id != 0; ++table)
        if (table->id == Oem(r).nOutBin) return Rnd_FormatText(r, table->deviceValue);
    return 1;
}
int PaperArrangement(const PjlRequest& r)
{
    const OptionValueItemWide* table = Rnd_Model()->PaperArrangementTable;
    if (table == nullptr) return 0;
    return DeviceValueOf(r, table, Oem(r).bPaperArrangement);
}
int CustomPaperWidthM(const PjlRequest& r);
int CustomPaperHeightM(const PjlRequest& r);

// Tray variables: the tray's PJL name in the tray table; no row drops the line.
int TrayName(const PjlRequest& r, SHORT tray, bool replaceAutomatic)
{
    if (replaceAutomatic && tray == 0x7FFF) tray = Oem(r).nDefaultSource;
    for (const AllInTrayRow* row = Mdl_AllInTrayTable(); row != nullptr && row->key[0] != '\0'; ++row)
        if (row->id == tray) return Rnd_FormatText(r, row->deviceValue);
    return 0;
}
int FrontCoverTray(const PjlRequest& r) { return TrayName(r, Oem(r).nFrontCoverTray, true); }
int BackCoverTray(const PjlRequest& r) { return TrayName(r, Oem(r).nBackCoverTray, true); }
int OHPOpTray(const PjlRequest& r) { return TrayName(r, Oem(r).nOHPTray, false); }
SHORT CoverTray(const PjlRequest& r, bool front)
{
    const SHORT tray = front ? Oem(r).nFrontCoverTray : Oem(r).nBackCoverTray;
    return tray == 0x7FFF ? Oem(r).nDefaultSource : tray;
}
int FCMediaType(const PjlRequest& r)
{
    return Rnd_FormatText(r,
                          Rnd_MediaTypeText(Rnd_Model(), Mdl_GetTrayMediaType(nullptr, Oem(r).nFrontCoverTray, r.oem)));
}
int BCMediaType(const PjlRequest& r)
{
    return Rnd_FormatText(r,
                          Rnd_MediaTypeText(Rnd_Model(), Mdl_GetTrayMediaType(nullptr, Oem(r).nBackCoverTray, r.oem)));
}
int FCMediaWeight(const PjlRequest& r)
{
    return Rnd_FormatText(r, Rnd_MediaWeightText(Rnd_Model(), Rnd_GetTrayMediaWeight(CoverTray(r, true), r.oem)));
}
int BCMediaWeight(const PjlRequest& r)
{
    return Rnd_FormatText(r, Rnd_MediaWeightText(Rnd_Model(), Rnd_GetTrayMediaWeight(CoverTray(r, false), r.oem)));
}
int FCMediaColor(const PjlRequest& r)
{
    return Rnd_FormatText(r, Rnd_MediaColorText(Rnd_Model(), Rnd_GetTrayMediaColor(CoverTray(r, true), r.oem)));
}
int BCMediaColor(const PjlRequest& r)
{
    return Rnd_FormatText(r, Rnd_MediaColorText(Rnd_Model(), Rnd_GetTrayMediaColor(CoverTray(r, false), r.oem)));
}
int FCPrePunched(const PjlRequest& r)
{
    return Rnd_FormatText(r, Rnd_GetTrayPrePunched(CoverTray(r, true), r.oem) ? "ON" : "OFF");
}
int BCPrePunched(const PjlRequest& r)
{
    return Rnd_FormatText(r, Rnd_GetTrayPrePunched(CoverTray(r, false), r.oem) ? "ON" : "OFF");
}

int EntryName(const PjlRequest& r, const TrayEntryName& entry)
{
    if (entry.nEntryNameIndex == 0) return 0;
    WCHAR name[129] = {};
    std::memcpy(name, entry.szValueEntryName, sizeof entry.szValueEntryName);
    return Rnd_WideValueToText(name, 128, r);
}
int UserMediaName(const PjlRequest& r) { return EntryName(r, Oem(r).TrayEntryNameSetInfo.InTaryEntryName); }
int FrontCoverUserMediaName(const PjlRequest& r) { return EntryName(r, Oem(r).TrayEntryNameSetInfo.FCTaryEntryName); }
int BackCoverUserMediaName(const PjlRequest& r) { return EntryName(r, Oem(r).TrayEntryNameSetInfo.BCTaryEntryName); }
int PBUserMediaName(const PjlRequest& r) { return EntryName(r, Oem(r).TrayEntryNameSetInfo.PBTaryEntryName); }

int PIFrontPage(const PjlRequest& r)
{
    return Oem(r).CoverMFP.nPIFCoverNum <= 1 ? 1 : Rnd_FormatNumber(r, Oem(r).CoverMFP.nPIFCoverNum);
}
int PIBackPage(const PjlRequest& r)
{
    return Oem(r).CoverMFP.nPIBCoverNum <= 1 ? 1 : Rnd_FormatNumber(r, Oem(r).CoverMFP.nPIBCoverNum);
}
int PBMode(const PjlRequest& r)
{
    static constexpr const char* kModes[] = {"BLANK", "BLANK", "1IN1", "2IN1", "3IN1"};
    const BYTE mode = Oem(r).nCoverMode;
    return Rnd_FormatText(r, mode < 5 ? kModes[mode] : "BLANK");
}
int PBDuplex(const PjlRequest& r) { return Rnd_FormatText(r, Oem(r).bCoverDuplex ? "ON" : "OFF"); }
int PBTrim(const PjlRequest& r) { return Rnd_FormatText(r, Oem(r).bCoverTrim ? "ON" : "OFF"); }
int PBSpin(const PjlRequest& r) { return Rnd_FormatNumber(r, static_cast<SHORT>(Oem(r).nSpinWidth_mm)); }
int TISInfo(const PjlRequest& r)
{
    return Oem(r).bTABImageShift == 0 ? 1 : Rnd_FormatNumber(r, static_cast<SHORT>(Oem(r).nTABWidth_mm));
}
template <Producer P>
int WhenPerfectBinding(const PjlRequest& r)
{
    return Oem(r).bPerfectBinding == 0 ? 1 : P(r);
}

// ---- Finishing and layout ----
int Staple(const PjlRequest& r)
{
    if (Oem(r).bStaple != 0) return Rnd_FormatText(r, StapleText(Oem(r).nStapleMode));
    return Rnd_FormatText(r, Oem(r).bCenterStapleFold ? "CENTER" : "OFF");
}
int HolePunch(const PjlRequest& r) { return Rnd_FormatText(r, PunchText(Oem(r).bPunch ? Oem(r).nPunchNum : 0)); }
int Duplex(const PjlRequest& r)
{
    const BYTE duplex = Oem(r).nDuplex;
    if (Is(duplex, PrintType::Simplex)) return Rnd_FormatText(r, "OFF");
    if (IsBookletPrintType(duplex)) return Rnd_FormatText(r, Rnd_Model()->BookletPrint ? "ON" : "OFF");
    return Rnd_FormatText(r, "ON");
}
int DivideFinish(const PjlRequest& r) { return Rnd_FormatNumber(r, static_cast<SHORT>(Oem(r).nPageLoopNum)); }
int ShiftValue(const PjlRequest& r, SHORT value, BYTE direction)
{
    return Rnd_FormatNumber(r, direction == 0 ? -value : value);
}
int FrontH(const PjlRequest& r) { return ShiftValue(r, Oem(r).ImgShiftFronSide.nX, Oem(r).ImgShiftFronSide.byHShift); }
int FrontV(const PjlRequest& r) { return ShiftValue(r, Oem(r).ImgShiftFronSide.nY, Oem(r).ImgShiftFronSide.byVShift); }
int FrontI(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).ImgShiftFronSide.nInterval); }
int FrontO(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).ImgShiftFronSide.nOffset); }
int BackH(const PjlRequest& r) { return ShiftValue(r, Oem(r).ImgShiftBackSide.nX, Oem(r).ImgShiftBackSide.byHShift); }
int BackV(const PjlRequest& r) { return ShiftValue(r, Oem(r).ImgShiftBackSide.nY, Oem(r).ImgShiftBackSide.byVShift); }
int BackI(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).ImgShiftBackSide.nInterval); }
int BackO(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).ImgShiftBackSide.nOffset); }

// ---- Colour adjustment ----
int Signed(const PjlRequest& r, int8_t value) { return Rnd_FormatNumber(r, value); }
int Brightness(const PjlRequest& r) { return Signed(r, static_cast<int8_t>(Oem(r).nMonoBrightness)); }
int Contrast(const PjlRequest& r) { return Signed(r, static_cast<int8_t>(Oem(r).nMonoContrast)); }
int Saturation(const PjlRequest& r) { return Signed(r, Oem(r).ColorAdjustMFP.MatchAll.nSaturation); }
template <int8_t ColorBalance::*Member>
int BalanceAll(const PjlRequest& r)
{
    return Oem(r).ColorAdjustMFP.nMatchSettings != 0 ? 1 : Signed(r, Oem(r).ColorAdjustMFP.BalanceAll.*Member);
}

// The adjustment sets of text (0), photographs (1) and graphics (2).
const ColorAdjustSet& ObjectSet(const PjlRequest& r, int group)
{
    const ColorAdjustment& a = Oem(r).ColorAdjustMFP;
    return group == 0 ? a.EachText : group == 1 ? a.EachPhoto : a.EachEtcType2;
}
template <int8_t ColorMatch::*Member, int Group>
int MatchOf(const PjlRequest& r)
{
    return Signed(r, ObjectSet(r, Group).Match.*Member);
}
template <int8_t ColorBalance::*Member, int Group>
int BalanceOf(const PjlRequest& r)
{
    return Oem(r).ColorAdjustMFP.nMatchSettings != 1 ? 1 : Signed(r, ObjectSet(r, Group).Balance.*Member);
}

// ---- Page stamps, numbering and header/footer ----
int DateText(const PjlRequest& r, WORD format)
{
    static constexpr const char* kDates[] = {"DATE1", "DATE2", "DATE3", "DATE4", "DATE5"};
    return Rnd_FormatText(r, format >= 1 && format <= 4 ? kDates[format] : "DATE1");
}
int TimeText(const PjlRequest& r, WORD format)
{
    return Rnd_FormatText(r, format == 1 ? "TIME1" : format == 2 ? "TIME2" : "OFF");
}
int DPEDate(const PjlRequest& r)
{
    if (Oem(r).DateTimePageNo.bDateTime == 0) return 0;
    return DateText(r, Oem(r).DPE_DateTime.wDateFormat);
}
int DPETime(const PjlRequest& r)
{
    if (Oem(r).DateTimePageNo.bDateTime == 0) return 0;
    return TimeText(r, Oem(r).DPE_DateTime.bTimeFormat ? Oem(r).DPE_DateTime.wTimeFormat : 0);
}
int PageStampStartPage(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).nPageStampStartPage); }
int PageStampStartNumber(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).nPageStampStartNum); }
int PNStartPage(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).DateTimePageNo.nPN_StartPage); }
int PNStartNum(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).DateTimePageNo.nPN_StartNum); }
int PNChapterNum(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).DateTimePageNo.nPN_ChapterNum); }
int NumberingDensity(const PjlRequest& r) { return Rnd_FormatNumber(r, static_cast<BYTE>(Oem(r).nNumberingDensity)); }
int NumberingColor(const PjlRequest& r)
{
    const BYTE color = Oem(r).nNumberingColor;
    return Rnd_FormatText(r, color == 1 ? "RED" : color == 2 ? "BLUE" : "BLACK");
}
int NumberingStart(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).nNumberingStartNum); }
int StartNumber(const PjlRequest& r) { return Rnd_FormatNumber(r, static_cast<long>(Oem(r).dwStartNumber)); }
int HFESelect(const PjlRequest& r) { return Rnd_FormatNumber(r, static_cast<SHORT>(Oem(r).nHFE_DevSetting)); }
int HFEStart(const PjlRequest& r) { return Rnd_FormatNumber(r, static_cast<long>(Oem(r).dwHFE_StartNumber)); }

// ---- Copy protection ----
int CPPattern(const PjlRequest& r) { return Rnd_FormatStampPattern(r, false); }
int CPPattern2(const PjlRequest& r) { return Rnd_FormatStampPattern(r, true); }
int CPDate(const PjlRequest& r) { return Oem(r).bTimeDate == 0 ? 0 : DateText(r, Oem(r).nDateFormat); }
int CPDate2(const PjlRequest& r) { return Oem(r).bTimeDate == 0 ? 0 : DateText(r, Oem(r).CP_DateTime.wDateFormat); }
int CPTime(const PjlRequest& r) { return Oem(r).bTimeDate == 0 ? 0 : TimeText(r, Oem(r).nTimeFormat); }
int CPTime2(const PjlRequest& r)
{
    if (Oem(r).bTimeDate == 0) return 0;
    return TimeText(r, Oem(r).CP_DateTime.bTimeFormat ? Oem(r).CP_DateTime.wTimeFormat : 0);
}
int CPPatSize(const PjlRequest& r)
{
    const BYTE size = Oem(r).nPatternSize;
    return Rnd_FormatText(r, size == 1 ? "NORMAL" : size == 3 ? "LARGE" : "SMALL");
}
int CPEffect(const PjlRequest& r) { return Rnd_FormatText(r, Oem(r).nPattern == 1 ? "EFFECT2" : "EFFECT1"); }
int CPComposition(const PjlRequest& r)
{
    const BYTE placement = Oem(r).bCompositeMethod ? Oem(r).nCPE_CP_Placement : Oem(r).nCPE_SS_Placement;
    return Rnd_FormatText(r, placement == 1 ? "COMPOSITION2" : "COMPOSITION1");
}
int CPColor(const PjlRequest& r)
{
    const SHORT color = Oem(r).bCompositeMethod ? Oem(r).nCPE_CP_Color : Oem(r).nCPE_SS_Color;
    return Rnd_FormatText(r, color == 6 ? "MAGENTA" : color == 7 ? "CYAN" : "BLACK");
}
int CPDensity(const PjlRequest& r)
{
    const SHORT density = Oem(r).bCompositeMethod ? Oem(r).nCPE_CP_Density : Oem(r).nCPE_SS_Density;
    return Rnd_FormatText(r, density == -1  ? "DENSITYL1"
                             : density == 1 ? "DENSITYD1"
                             : density == 2 ? "DENSITYD2"
                                            : "DENSITYN");
}
int CPContrast(const PjlRequest& r)
{
    const SHORT contrast = Oem(r).bCompositeMethod ? Oem(r).nCPE_CP_Contrast : 0;
    static constexpr const char* kTexts[] = {"CONTRASTM2", "CONTRASTM1", "CONTRASTN", "CONTRASTP1", "CONTRASTP2"};
    return Rnd_FormatText(r, contrast >= -2 && contrast <= 2 ? kTexts[contrast + 2] : "CONTRASTN");
}
int CPAngle(const PjlRequest& r)
{
    const BYTE angle = Oem(r).nAngle;
    return Rnd_FormatText(r, angle == 0 ? "45" : angle == 2 ? "315" : "0");
}

// ---- Device overlays ----
int OverlayFrontNo(const PjlRequest& r) { return Rnd_FormatNumber(r, Oem(r).DevOvlInfo.DevOvlSurface.nDevOvlNo); }
int OverlayFrontDensity(const PjlRequest& r)
{
    return Rnd_FormatNumber(r, Oem(r).DevOvlInfo.DevOvlSurface.nDevOvlDensity);
}
const DeviceOverlaySide& BackOverlay(const PjlRequest& r)
{
    const DeviceOverlayInfo& info = Oem(r).DevOvlInfo;
    return info.bDevOvlSameSurface ? info.DevOvlSurface : info.DevOvlBack;
}
int OverlayBackNo(const PjlRequest& r) { return Rnd_FormatNumber(r, BackOverlay(r).nDevOvlNo); }
int OverlayBackDensity(const PjlRequest& r) { return Rnd_FormatNumber(r, BackOverlay(r).nDevOvlDensity); }

constexpr Variable kVariables[] = {
    {"UserName", Form::Api, true, UserName},
    {"DateStamp", Form::Api, false, DateStamp},
    {"JobName", Form::Api, true, JobName},
    {"JobNameCustom", Form::Plain, false, Drop},
    {"HostName", Form::Plain, true, HostName},
    {"DriverJobId", Form::Plain, true, DriverJobId},
    {"Copies", Form::Plain, false, Copies},
    {"CopiesOffset", Form::Plain, false, Rnd_FormatCopiesOffset},
    {"SheetsOffset", Form::Plain, false, Rnd_FormatSheetsOffset},
    {"PublicUser", Form::Plain, false, PublicUser},
    {"DateStampType", Form::Plain, false, DateStampType},
    {"SecPassword", Form::Plain, true, SecPassword},
    {"SecurePrintId", Form::Plain, true, SecurePrintId},
    {"BoxNum", Form::Plain, true, BoxNum},
    {"BoxFileName", Form::Plain, true, BoxFileName},
    {"EmailAddress", Form::Plain, true, EmailAddress},
    {"AccessNumber", Form::Plain, true, AccessNumber},
    {"RecipientUserName", Form::Plain, true, RecipientUserName},
    {"RecipientPassword", Form::Plain, true, RecipientPassword},
    {"DepartmentName", Form::Plain, true, DepartmentName},
    {"DepartmentPassword", Form::Plain, true, DepartmentPassword},
    {"ServerSetting", Form::Plain, false, ServerSetting},
    {"TreeDomainName", Form::Plain, true, TreeDomainName},
    {"ExpenseCode", Form::Plain, true, ExpenseCode},
    {"ExpenseCodePassword", Form::Plain, true, ExpenseCodePassword},
    {"ColAdj_Brightness", Form::Plain, false, Brightness},
    {"ColAdj_Contrast", Form::Plain, false, Contrast},
    {"ColAdj_Saturation", Form::Plain, false, Saturation},
    {"ColAdj_Cyan", Form::Plain, false, BalanceAll<&ColorBalance::nCyan>},
    {"ColAdj_Magenta", Form::Plain, false, BalanceAll<&ColorBalance::nMagenta>},
    {"ColAdj_Yellow", Form::Plain, false, BalanceAll<&ColorBalance::nYellow>},
    {"ColAdj_Black", Form::Plain, false, BalanceAll<&ColorBalance::nBlack>},
    {"ColAdj_BrightnessText", Form::Plain, false, MatchOf<&ColorMatch::nBrightness, 0>},
    {"ColAdj_BrightnessPhoto", Form::Plain, false, MatchOf<&ColorMatch::nBrightness, 1>},
    {"ColAdj_BrightnessGraph", Form::Plain, false, MatchOf<&ColorMatch::nBrightness, 2>},
    {"ColAdj_ContrastText", Form::Plain, false, MatchOf<&ColorMatch::nContrast, 0>},
    {"ColAdj_ContrastPhoto", Form::Plain, false, MatchOf<&ColorMatch::nContrast, 1>},
    {"ColAdj_ContrastGraph", Form::Plain, false, MatchOf<&ColorMatch::nContrast, 2>},
    {"ColAdj_SaturationText", Form::Plain, false, MatchOf<&ColorMatch::nSaturation, 0>},
    {"ColAdj_SaturationPhoto", Form::Plain, false, MatchOf<&ColorMatch::nSaturation, 1>},
    {"ColAdj_SaturationGraph", Form::Plain, false, MatchOf<&ColorMatch::nSaturation, 2>},
    {"ColAdj_CyanText", Form::Plain, false, BalanceOf<&ColorBalance::nCyan, 0>},
    {"ColAdj_CyanPhoto", Form::Plain, false, BalanceOf<&ColorBalance::nCyan, 1>},
    {"ColAdj_CyanGraph", Form::Plain, false, BalanceOf<&ColorBalance::nCyan, 2>},
    {"ColAdj_MagentaText", Form::Plain, false, BalanceOf<&ColorBalance::nMagenta, 0>},
    {"ColAdj_MagentaPhoto", Form::Plain, false, BalanceOf<&ColorBalance::nMagenta, 1>},
    {"ColAdj_MagentaGraph", Form::Plain, false, BalanceOf<&ColorBalance::nMagenta, 2>},
    {"ColAdj_YellowText", Form::Plain, false, BalanceOf<&ColorBalance::nYellow, 0>},
    {"ColAdj_YellowPhoto", Form::Plain, false, BalanceOf<&ColorBalance::nYellow, 1>},
    {"ColAdj_YellowGraph", Form::Plain, false, BalanceOf<&ColorBalance::nYellow, 2>},
    {"ColAdj_BlackText", Form::Plain, false, BalanceOf<&ColorBalance::nBlack, 0>},
    {"ColAdj_BlackPhoto", Form::Plain, false, BalanceOf<&ColorBalance::nBlack, 1>},
    {"ColAdj_BlackGraph", Form::Plain, false, BalanceOf<&ColorBalance::nBlack, 2>},
    {"PPSParam", Form::Plain, true, Rnd_FormatPerPageParams},
    {"PPSParam2", Form::Plain, true, Rnd_FormatPPSParam2},
    {"PPSMediaPrePrinted", Form::Plain, false, Rnd_FormatPPSMediaPrePrinted},
    {"PPSInsertPage", Form::Plain, false, Rnd_FormatPPSInsertPage},
    {"PPSInsertPages", Form::Plain, false, Rnd_FormatPPSInsertPages},
    {"PPSUserMediaName", Form::Plain, true, Rnd_FormatPerPageMediaName},
    {"Chapter", Form::Plain, false, Rnd_FormatChapterPages},
    {"OutPaperSize", Form::Plain, false, Rnd_FormatOutPaperSize},
    {"CustomPaperWidthM", Form::Plain, false, CustomPaperWidthM},
    {"CustomPaperHeightM", Form::Plain, false, CustomPaperHeightM},
    {"CustomPaperWidthI", Form::Plain, false, Rnd_FormatCustomWidthInch},
    {"CustomPaperHeightI", Form::Plain, false, Rnd_FormatCustomLengthInch},
    {"CustomPaperNameString", Form::Plain, true, Rnd_FormatCustomPaperName},
    {"CustomPaperNo", Form::Plain, false, Rnd_FormatCustomPaperNo},
    {"CustomPaperUnit", Form::Plain, false, Rnd_FormatCustomPaperUnit},
    {"CustomPaperWidth", Form::Plain, false, Rnd_FormatCustomPaperWidth},
    {"CustomPaperHeight", Form::Plain, false, Rnd_FormatCustomPaperHeight},
    {"InTray", Form::Plain, false, InTray},
    {"MediaType", Form::Plain, false, MediaType},
    {"MediaWeight", Form::Plain, false, Rnd_FormatMediaWeight},
    {"MediaColor", Form::Plain, false, Rnd_FormatMediaColor},
    {"OutputTray", Form::Plain, false, OutputTray},
    {"PaperArrangement", Form::Plain, false, PaperArrangement},
    {"UserMediaName", Form::Plain, true, UserMediaName},
    {"FrontCoverTray", Form::Plain, false, FrontCoverTray},
    {"BackCoverTray", Form::Plain, false, BackCoverTray},
    {"OHPOpTray", Form::Plain, false, OHPOpTray},
    {"FCTrayMediaType", Form::Plain, false, FCMediaType},
    {"FCTrayMediaWeight", Form::Plain, false, FCMediaWeight},
    {"FCTrayMediaColor", Form::Plain, false, FCMediaColor},
    {"FCTrayMediaPrePunched", Form::Plain, false, FCPrePunched},
    {"BCTrayMediaType", Form::Plain, false, BCMediaType},
    {"BCTrayMediaWeight", Form::Plain, false, BCMediaWeight},
    {"BCTrayMediaColor", Form::Plain, false, BCMediaColor},
    {"BCTrayMediaPrePunched", Form::Plain, false, BCPrePunched},
    {"FrontCoverUserMediaName", Form::Plain, true, FrontCoverUserMediaName},
    {"BackCoverUserMediaName", Form::Plain, true, BackCoverUserMediaName},
    {"PBUserMediaName", Form::Plain, true, PBUserMediaName},
    {"PIFrontPage", Form::Plain, false, PIFrontPage},
    {"PIBackPage", Form::Plain, false, PIBackPage},
    {"PBMode", Form::Plain, false, WhenPerfectBinding<PBMode>},
    {"PBTray", Form::Plain, false, WhenPerfectBinding<Rnd_FormatCoverTray>},
    {"PBDuplex", Form::Plain, false, WhenPerfectBinding<PBDuplex>},
    {"PBTrim", Form::Plain, false, WhenPerfectBinding<PBTrim>},
    {"PBSpin", Form::Plain, false, WhenPerfectBinding<PBSpin>},
    {"TISInfo", Form::Plain, false, TISInfo},
    {"HolePunch", Form::Plain, false, HolePunch},
    {"Staple", Form::Plain, false, Staple},
    {"Binding", Form::Plain, false, Rnd_FormatBindingSide},
    {"Duplex", Form::Plain, false, Duplex},
    {"DivideFinish", Form::Plain, false, DivideFinish},
    {"ImgShiftMFP_FrontH", Form::Plain, false, FrontH},
    {"ImgShiftMFP_FrontV", Form::Plain, false, FrontV},
    {"ImgShiftMFP_FrontI", Form::Plain, false, FrontI},
    {"ImgShiftMFP_FrontO", Form::Plain, false, FrontO},
    {"ImgShiftMFP_BackH", Form::Plain, false, BackH},
    {"ImgShiftMFP_BackV", Form::Plain, false, BackV},
    {"ImgShiftMFP_BackI", Form::Plain, false, BackI},
    {"ImgShiftMFP_BackO", Form::Plain, false, BackO},
    {"DPE_DateTimeDate", Form::Plain, false, DPEDate},
    {"DPE_DateTimeTime", Form::Plain, false, DPETime},
    {"PageStampStartPage", Form::Plain, false, PageStampStartPage},
    {"PageStampStartNumber", Form::Plain, false, PageStampStartNumber},
    {"DPE_PageNumStartPage", Form::Plain, false, PNStartPage},
    {"DPE_PageNumStartNum", Form::Plain, false, PNStartNum},
    {"DPE_PN_ChapterNum", Form::Plain, false, PNChapterNum},
    {"NumberingDensity", Form::Plain, false, NumberingDensity},
    {"NumberingColor", Form::Plain, false, NumberingColor},
    {"NumberingStartNumber", Form::Plain, false, NumberingStart},
    {"StartNumber", Form::Plain, false, StartNumber},
    {"HFE_SelectDevSetting", Form::Plain, false, HFESelect},
    {"HFE_HeadStartNum", Form::Plain, false, HFEStart},
    {"HFE_FootStartNum", Form::Plain, false, HFEStart},
    {"CP_Pattern", Form::Plain, false, CPPattern},
    {"CP_Pattern2", Form::Plain, false, CPPattern2},
    {"CP_PatIdx", Form::Plain, false, Rnd_FormatStampPatternIndex},
    {"CP_Date", Form::Plain, false, CPDate},
    {"CP_Date2", Form::Plain, false, CPDate2},
    {"CP_Time", Form::Plain, false, CPTime},
    {"CP_Time2", Form::Plain, false, CPTime2},
    {"CP_PatSize", Form::Plain, false, CPPatSize},
    {"CP_Effect", Form::Plain, false, CPEffect},
    {"CP_Composition", Form::Plain, false, CPComposition},
    {"CP_Color", Form::Plain, false, CPColor},
    {"CP_Density", Form::Plain, false, CPDensity},
    {"CP_Contrast", Form::Plain, false, CPContrast},
    {"CP_Angle", Form::Plain, false, CPAngle},
    {"DevOvlSurfaceSelNameAsNumber", Form::Plain, false, OverlayFrontNo},
    {"DevOvlSurfaceSelDenValue", Form::Plain, false, OverlayFrontDensity},
    {"DevOvlBackSelNameAsNumber", Form::Plain, false, OverlayBackNo},
    {"DevOvlBackSelDenValue", Form::Plain, false, OverlayBackDensity},
};

// Limits a width or length in 0.1 mm to the model's range.
unsigned long Limited(LONG value, SHORT minimum, SHORT maximum)
{
    if (value < minimum) return static_cast<unsigned long>(minimum);
    if (value > maximum) return static_cast<unsigned long>(maximum);
    return static_cast<unsigned long>(value);
}
int CustomPaperWidthM(const PjlRequest& r)
{
    LONG size[2] = {}, margins[4] = {};
    Rnd_GetPaperSizeAndMargins(Rnd_Model(), r.oem, size, margins);
    return Rnd_FormatNumber(
        r, static_cast<long>(Limited(size[0], Rnd_Model()->UserPaper_WidthMin, Rnd_Model()->UserPaper_WidthMax)));
}
int CustomPaperHeightM(const PjlRequest& r)
{
    LONG size[2] = {}, margins[4] = {};
    Rnd_GetPaperSizeAndMargins(Rnd_Model(), r.oem, size, margins);
    return Rnd_FormatNumber(
        r, static_cast<long>(Limited(size[1], Rnd_Model()->UserPaper_LengthMin, Rnd_Model()->UserPaper_LengthMax)));
}

// The names evaluated by their prefix (the per-page indexes and the middle server's answers) are
// not in the table, so the table is asked first.
constexpr bool HoldsNoPrefixedName()
{
    for (const Variable& variable : kVariables) {
        const std::string_view name = variable.name;
        if (name.starts_with("PPSIndex") || name.starts_with("Inp") || name == "InterimScreenID") return false;
    }
    return true;
}
static_assert(HoldsNoPrefixedName());

// Every variable by its name, indexed once: a job header evaluates dozens of references, and a
// walk over the table would compare each name with every row.
const Variable* FindVariable(const char* name)
{
    static const std::unordered_map<std::string_view, const Variable*> index = [] {
        std::unordered_map<std::string_view, const Variable*> made;
        for (const Variable& variable : kVariables) made.emplace(variable.name, &variable);
        return made;
    }();
    const auto found = index.find(name);
    return found != index.end() ? found->second : nullptr;
}

}  // namespace

int Rnd_EvalNamedVariable(const char* name, const PjlRequest& request)
{
    if (Rnd_Model() == nullptr) return 1;
    const Variable* variable = FindVariable(name);
    if (variable == nullptr) {
        if (std::strncmp(name, "PPSIndex", 8) == 0) return Rnd_FormatPPSIndex(request, name);
        if (std::strncmp(name, "Inp", 3) == 0 || std::strcmp(name, "InterimScreenID") == 0) {
            // Answers of a server: cleaned like every text from outside the driver.
            const int result = Rnd_FormatInputVariable(name, request);
            Rnd_CleanOutsideText(reinterpret_cast<unsigned char*>(request.out), strnlen(request.out, request.size));
            return result;
        }
        return 1;  // a name the table does not know gives an empty value
    }
    if ((variable->form == Form::Api) != (request.api != 0)) return 0;
    const int result = variable->produce(request);
    // A value that goes into the line as text must not be able to end its quoted string or
    // start a command of its own; a value that is encrypted leaves as cipher text.
    const bool plain = request.mode == 0 || Rnd_Model()->MachineEncryption == 0;
    if (variable->outside && plain)
        Rnd_CleanOutsideText(reinterpret_cast<unsigned char*>(request.out), strnlen(request.out, request.size));
    return result;
}
