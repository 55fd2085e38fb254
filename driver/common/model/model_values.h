// Named values of the model record's switches that more than one place tests, beside the record
// (model_record.h). Each predicate takes the record (null before the model data loaded: then the
// switch reads as off).
#pragma once

#include "model/model_record.h"

// A switch that says who does the work, the printer (0) or the driver (1): "BookletPrint",
// "ImageShiftPrint", "FCoverPrint", "BCoverPrint", "OHPPrint", "SeparatePagePrint".
constexpr LONG kModelSwitchDriver = 1;
// "Watermark_DrawType" TYPE2: the watermark is drawn behind what the page draws.
constexpr LONG kWatermarkDrawBehind = 2;
// "PPS_TabPaperSetting": off; 1 ("Enable") QELMAR_C records the tab streams and the renderer
// plays them; 2 the renderer prints the tab sheets and their captions from the per-page list.
enum class TabPaperSetting : LONG { Off = 0, RecordedStreams = 1, DriverTabSheets = 2 };

inline bool BookletsByDriver(const ModelRecord* model)
{
    return model != nullptr && model->BookletPrint == kModelSwitchDriver;
}
inline bool DrawsWatermarkBehind(const ModelRecord* model)
{
    return model != nullptr && model->Watermark_DrawType == kWatermarkDrawBehind;
}
inline bool UsesTabPaperSetting(const ModelRecord* model, TabPaperSetting setting)
{
    return model != nullptr && model->PPS_TabPaperSetting == static_cast<LONG>(setting);
}
