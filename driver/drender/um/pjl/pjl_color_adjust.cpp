// Colour adjustment commands of the job header: for each colour-adjustment template the handler
// picks one line for the whole page or one line per object kind (text, photographs, graphics);
// the values come from the variables of the lines.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "pjl_header.h"

namespace {

struct Context {
    RenderPdev* pdev;
    const OEMDEV& oem;
    const TemplateLine* lines;
};

int Write(const Context& c, const char* name) { return Rnd_ExpandNamedLine(c.pdev, c.lines, name); }

// The template's whole-page line, or its line for each object kind ("<name>Text", "<name>Photo",
// "<name>Graph") when the settings are separate per object.
int EmitPerObject(const Context& c, const char* name, bool perObject)
{
    if (!perObject) return Write(c, name);
    int result = 1;
    for (const char* object : {"Text", "Photo", "Graph"}) {
        char line[48];
        std::snprintf(line, sizeof line, "%s%s", name, object);
        result = Write(c, line);
    }
    return result;
}

// The option handlers: the line of the whole-page value, or the lines of the text, photograph
// and graphics values with "1", "2" and "3" appended.
struct OptionLines {
    const char* names[6];  // by value 0..5; value 0 and values without a name take names[0]
};
void EmitOption(const Context& c, const OptionLines& lines, const int8_t values[4], bool withText, bool perObject)
{
    auto name = [&](int8_t value) {
        return value > 0 && value < 6 && lines.names[value] ? lines.names[value] : lines.names[0];
    };
    const BYTE settings = c.oem.ColorAdjustMFP.nMatchSettings;
    if (settings == 0) {
        Write(c, name(values[0]));
        return;
    }
    if (settings != 1 || !perObject) return;
    for (int object = withText ? 1 : 2; object <= 3; ++object) {
        char line[48];
        std::snprintf(line, sizeof line, "%s%d", name(values[object]), object);
        Write(c, line);
    }
}

}  // namespace

int Rnd_EmitColorAdjustment(RenderPdev* pdev, const char* templateName, unsigned index)
{
    const auto* templates = static_cast<const CommandTemplate*>(pdev->pjlStartTemplates);
    if (templates == nullptr) return 1;
    const OEMDEV& oem = pdev->currentBlock->oem;
    const Context c{pdev, oem, static_cast<const TemplateLine*>(templates[index].lines)};
    const ColorAdjustment& a = oem.ColorAdjustMFP;
    const std::string_view name = templateName;
    // Brightness, contrast and saturation go per object whenever the settings are separate at
    // all; colour balance only with separate settings (1).
    if (name == "ColAdj_Brightness" || name == "ColAdj_Contrast" || name == "ColAdj_Saturation")
        return EmitPerObject(c, templateName, a.nMatchSettings != 0);
    if (name == "ColAdj_Cyan" || name == "ColAdj_Magenta" || name == "ColAdj_Yellow" || name == "ColAdj_Black")
        return EmitPerObject(c, templateName, a.nMatchSettings == 1);
    if (name == "ColAdj_ColorMatchType") {
        const int8_t types[4] = {static_cast<int8_t>(a.MatchAll.nType), static_cast<int8_t>(a.EachText.Match.nType),
                                 static_cast<int8_t>(a.EachPhoto.Match.nType),
                                 static_cast<int8_t>(a.EachEtcType2.Match.nType)};
        EmitOption(c, {{"CM_TypeAuto", "CM_TypeVivid", "CM_TypePhoto", "CM_TypeColor"}}, types, true, true);
    } else if (name == "ColAdj_PureBlack") {
        const int8_t values[4] = {a.OthersAll.nPureBlack, a.EachText.Others.nPureBlack, a.EachPhoto.Others.nPureBlack,
                                  a.EachEtcType2.Others.nPureBlack};
        EmitOption(c, {{"OT_Auto", "OT_PureBlack_OFF", "OT_PureBlack_ON"}}, values, true, true);
    } else if (name == "ColAdj_Screen") {
        const int8_t values[4] = {a.OthersAll.nScreen, a.EachText.Others.nScreen, a.EachPhoto.Others.nScreen,
                                  a.EachEtcType2.Others.nScreen};
        EmitOption(c, {{"OT_ScreenAuto", "OT_ScreenGrad", "OT_ScreenReso", "OT_ScreenHiRes"}}, values, true, true);
    } else if (name == "ColAdj_Smoothing") {
        // No text line: smoothing per object is for photographs and graphics, where the model allows it.
        const int8_t values[4] = {a.OthersAll.nSmoothing, 0, a.EachPhoto.Others.nSmoothing,
                                  a.EachEtcType2.Others.nSmoothing};
        EmitOption(c, {{"OT_SmoothAuto", "OT_Smooth_OFF", "OT_SmoothDark", "OT_SmoothMedium", "OT_SmoothLight"}},
                   values, false, Rnd_Model()->ColAdj_Smoothing == 1);
    }
    return 1;
}
