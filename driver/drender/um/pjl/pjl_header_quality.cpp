// Job-header rules of colour and print quality: colour mode, colour setting and the per-object
// colour commands, resolution, toner saving, thinning, density, smoothing, edges, the colour
// adjustment handlers and the simple on/off switches of quality.
#include <cstdio>
#include <cstring>

#include "pjl_header.h"
#include "oemdev_values.h"

namespace {

constexpr BYTE kCustomColorMatch = 8;

void SelectColor(const HeaderJob& job)
{
    const BYTE mode = job.oem.nColorMode;
    Hdr_Either(job,
               Is(mode, ColorSelection::FullColor) || Is(mode, ColorSelection::TwoColor) ||
                   Is(mode, ColorSelection::ForcedFullColor),
               "FullColor", "GrayScale");
}
void SelectColorMFP(const HeaderJob& job)
{
    Hdr_Pick(job, job.oem.nColorMode,
             {{ValueOf(ColorSelection::FullColor), "FullColor"},
              {ValueOf(ColorSelection::TwoColor), "2Color"},
              {ValueOf(ColorSelection::ForcedFullColor), "ForcedFullColor"}},
             "GrayScale");
}
void TwoColors(const HeaderJob& job)
{
    if (!Is(job.oem.nColorMode, ColorSelection::TwoColor)) return;
    Hdr_Pick(job, job.oem.nSelectTwoColors,
             {{1, "BlackGreen"}, {2, "BlackBlue"}, {3, "BlackCyan"}, {4, "BlackMagenta"}, {5, "BlackYellow"}},
             "BlackRed");
}
void ColorSetting(const HeaderJob& job)
{
    Hdr_Pick(job, job.oem.nColorMatch,
             {{0, "Color_Auto"},
              {1, "Color_Doc"},
              {2, "Color_Photo"},
              {3, "Color_Presen"},
              {4, "Color_DTP"},
              {5, "Color_Web"},
              {6, "Color_CAD"},
              {7, "Color_ICM"},
              {8, "Color_Custom"},
              {9, "Color_Disable"}},
             nullptr);
}
void Resolution(const HeaderJob& job)
{
    SHORT index = 0;
    if (Rnd_FindResolutionIndex(&job.model, &job.oem, &index)) Hdr_Write(job, job.model.ResolutionTable[index].key);
}
void TonerSave(const HeaderJob& job)
{
    if (job.oem.bTonerSave) return Hdr_Write(job, "TonerSaveON");
    Hdr_Either(job, job.oem.bDraftPrint != 0, "DraftPrintON", "TonerSaveOFF");
}
void Thinning(const HeaderJob& job)
{
    if (!job.oem.bThinning) return Hdr_Write(job, "ThinningOFF");
    Hdr_Pick(job, job.oem.nThinning,
             {{1, "ThinningLEVEL1"}, {2, "ThinningLEVEL2"}, {3, "ThinningLEVEL3"}, {4, "ThinningLEVEL4"}}, nullptr);
}
void ThinningArea(const HeaderJob& job)
{
    if (!job.oem.bThinning || !job.model.ThinningArea) return;
    Hdr_Pick(job, job.oem.nThinningArea, {{0, "ThinningArea_Text"}, {1, "ThinningArea_All"}}, nullptr);
}
void LowDensity(const HeaderJob& job)
{
    if (job.oem.bTonerSave || job.oem.bDraftPrint) return;
    Hdr_Pick(job, static_cast<int8_t>(job.oem.nMonoDensity),
             {{-5, "LowDensityLevel1"},
              {-4, "LowDensityLevel2"},
              {-3, "LowDensityLevel3"},
              {-2, "LowDensityLevel4"},
              {-1, "LowDensityLevel5"},
              {1, "LowDensityLevel7"}},
             "LowDensityLevel6");
}
void Smoothing(const HeaderJob& job)
{
    if (!job.oem.bSmoothing) return Hdr_Write(job, "SmoothingOFF");
    Hdr_Pick(job, job.oem.nSmoothing, {{1, "SmoothingType1"}, {2, "SmoothingType2"}, {3, "SmoothingType3"}},
             "SmoothingOFF");
}
void EdgeType(const HeaderJob& job)
{
    if (!job.model.EdgeType_op) return;
    if (!job.oem.bEdgeType) return Hdr_Write(job, "EdgeA");
    Hdr_Pick(job, job.oem.nEdgeType, {{1, "EdgeC"}, {2, "EdgeD"}}, "EdgeB");
}
void QualityAdjustMode(const HeaderJob& job)
{
    Hdr_Either(job, job.oem.ColorAdjustMFP.nMatchSettings == 1, "QAM_Detail", "QAM_Simple");
}
void MatchBalance(const HeaderJob& job)
{
    if (job.oem.ColorAdjustMFP.nMatchSettings != 1) return;
    Hdr_Pick(job, job.oem.ColorAdjustMFP.EachEtc.nMatchBalance, {{1, "Each_MB_Auto"}, {3, "Each_MB_Photo"}},
             "Each_MB_Text");
}
void ScreenSmooth(const HeaderJob& job)
{
    if (job.oem.ColorAdjustMFP.nMatchSettings != 1) return;
    Hdr_Pick(job, job.oem.ColorAdjustMFP.EachEtc.nScreenSmooth, {{1, "Each_SS_Auto"}, {3, "Each_SS_Photo"}},
             "Each_SS_Text");
}
void ColorAdjustment(const HeaderJob& job) { Rnd_EmitColorAdjustment(job.pdev, job.templateName, job.index); }

// Outside the custom colour setting the colour-setting command set of the colour mode names the
// line of a per-object colour template.
bool WriteFromColorSet(const HeaderJob& job, const char* templateName)
{
    if (job.colorSet == nullptr) return false;
    const ColorCommandLine& item = job.colorSet[Rnd_FindColorSettingItem(job.colorSet, templateName)];
    if (item.key[0] == '\0') return true;
    char line[sizeof item.value + 1] = {};
    std::memcpy(line, item.value, sizeof item.value);
    Hdr_Write(job, line);
    return true;
}

// The custom rule of a per-object colour template.
void ObjectColorCustom(const HeaderJob& job, const char* name)
{
    const OEMDEV& o = job.oem;
    struct Object {
        const char* prefix;
        ObjectColorSetting setting;
        SHORT rgb;
    };
    const Object objects[] = {{"Img_", o.ColorImage, o.nImageRGBColor},
                              {"Text_", o.ColorChar, o.nCharRGBColor},
                              {"Graph_", o.ColorGraphics, o.nGraphicsRGBColor}};
    if (std::strcmp(name, "HPProfile") == 0)
        return Hdr_Either(job, o.nCommonRGBColor != 0, "HPProfile_sRGB", "HPProfile_None");
    if (std::strcmp(name, "Graphics") == 0)
        return Hdr_Either(job, o.nColorGraphics != 0, "Graph_MatchImage", "Graph_MatchText");
    for (const Object& object : objects) {
        const size_t length = std::strlen(object.prefix);
        if (std::strncmp(name, object.prefix, length) != 0) continue;
        const char* kind = name + length;
        char line[48];
        auto write = [&](const char* suffix) {
            std::snprintf(line, sizeof line, "%s%s", object.prefix, suffix);
            Hdr_Write(job, line);
        };
        if (std::strcmp(kind, "RGBProf") == 0) write(object.rgb ? "sRGB" : "DeviceRGB");
        else if (std::strcmp(kind, "RGBColorMatch") == 0) write(object.setting.nColorChg ? "Photographic" : "Vivid");
        else if (std::strcmp(kind, "RGBGray") == 0)
            write(object.setting.nMkBlack == 0 ? "4Color" : object.setting.nMkBlack == 1 ? "BandG" : "BlackOnly");
        else if (std::strcmp(kind, "Halftone") == 0)
            write(object.setting.nScreen == 0 ? "UltraDetail" : object.setting.nScreen == 1 ? "Detail" : "Smooth");
        return;
    }
}

void ObjectColor(const HeaderJob& job)
{
    const char* name = job.templateName;
    if (job.oem.nColorMatch == kCustomColorMatch) return ObjectColorCustom(job, name);
    WriteFromColorSet(job, name);
}

void Edge(const HeaderJob& job)
{
    const char* name = job.templateName;
    const OEMDEV& o = job.oem;
    const bool image = std::strcmp(name, "Img_Edge") == 0;
    const bool text = std::strcmp(name, "Text_Edge") == 0;
    if (o.nColorMatch == kCustomColorMatch) {
        if (image) return Hdr_Either(job, o.byImageEdge != 0, "Img_EdgeON", "Img_EdgeOFF");
        if (text) return Hdr_Either(job, o.byTextEdge != 0, "Text_EdgeON", "Text_EdgeOFF");
        return Hdr_Either(job, o.byGraphicsEdge != 0, "Graph_EdgeON", "Graph_EdgeOFF");
    }
    if (WriteFromColorSet(job, name)) return;
    if (image) return Hdr_Write(job, "Img_EdgeOFF");
    if (text) return Hdr_Either(job, o.bTonerSave != 0, "Text_EdgeON", "Text_EdgeOFF");
    Hdr_Either(job, o.bTonerSave != 0, "Graph_EdgeON", "Graph_EdgeOFF");
}

// Simple switches: one line when the setting is nonzero, another when it is zero; some need a
// model switch to be on.
void Switch(const HeaderJob& job, bool setting, bool modelOn, const char* on, const char* off)
{
    if (modelOn) Hdr_Either(job, setting, on, off);
}
void ColorSeparation(const HeaderJob& j)
{
    Switch(j, j.oem.bColorSeparation, true, "ColorSeparationON", "ColorSeparationOFF");
}
void Point4Character(const HeaderJob& j)
{
    Switch(j, j.oem.bPoint4Char, true, "Point4CharacterON", "Point4CharacterOFF");
}
void DiminBarcode(const HeaderJob& j) { Switch(j, j.oem.bDiminBarcode, true, "DiminBarcodeON", "DiminBarcodeOFF"); }
void GlossyMode(const HeaderJob& j)
{
    Switch(j, j.oem.bGlossyMode, j.model.GlossyMode != 0, "GlossyModeON", "GlossyModeOFF");
}

constexpr HeaderRuleEntry kRules[] = {
    {"SelectColor", SelectColor},
    {"SelectColorMFP", SelectColorMFP},
    {"TwoColors", TwoColors},
    {"ColorSetting", ColorSetting},
    {"Resolution", Resolution},
    {"TonerSave", TonerSave},
    {"Thinning", Thinning},
    {"ThinningArea", ThinningArea},
    {"LowDensity", LowDensity},
    {"Smoothing", Smoothing},
    {"EdgeType_op", EdgeType},
    {"QualityAdjustMode", QualityAdjustMode},
    {"ColAdj_MatchBalance", MatchBalance},
    {"ColAdj_ScreenSmooth", ScreenSmooth},
    {"ColorSeparation", ColorSeparation},
    {"Point4Character", Point4Character},
    {"DiminBarcode", DiminBarcode},
    {"GlossyMode", GlossyMode},
    {"Img_RGBProf", ObjectColor},
    {"Img_RGBColorMatch", ObjectColor},
    {"Img_RGBGray", ObjectColor},
    {"Img_Halftone", ObjectColor},
    {"Text_RGBProf", ObjectColor},
    {"Text_RGBColorMatch", ObjectColor},
    {"Text_RGBGray", ObjectColor},
    {"Text_Halftone", ObjectColor},
    {"Graphics", ObjectColor},
    {"Graph_RGBProf", ObjectColor},
    {"Graph_RGBColorMatch", ObjectColor},
    {"Graph_RGBGray", ObjectColor},
    {"Graph_Halftone", ObjectColor},
    {"HPProfile", ObjectColor},
    {"Img_Edge", Edge},
    {"Text_Edge", Edge},
    {"Graph_Edge", Edge},
    {"ColAdj_Brightness", ColorAdjustment},
    {"ColAdj_Contrast", ColorAdjustment},
    {"ColAdj_Saturation", ColorAdjustment},
    {"ColAdj_Cyan", ColorAdjustment},
    {"ColAdj_Magenta", ColorAdjustment},
    {"ColAdj_Yellow", ColorAdjustment},
    {"ColAdj_Black", ColorAdjustment},
    {"ColAdj_ColorMatchType", ColorAdjustment},
    {"ColAdj_PureBlack", ColorAdjustment},
    {"ColAdj_Screen", ColorAdjustment},
    {"ColAdj_Smoothing", ColorAdjustment},
};

}  // namespace

std::span<const HeaderRuleEntry> Hdr_QualityRules() { return kRules; }
