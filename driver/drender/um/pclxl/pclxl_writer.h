// The PCL XL writer of the rendering core, in one include: the writer's state and its sink and
// host (pclxl/xl_writer.h), the stream encoding (pclxl/xl_stream.h, pclxl/xl_tags.h), the session
// and page operators, the graphics-state cache, paths, images and patterns, fonts and text, and
// the row encoders with the blank-page tests.
#pragma once

#include "pclxl/xl_font.h"
#include "pclxl/xl_graphics_state.h"
#include "pclxl/xl_image.h"
#include "pclxl/xl_path.h"
#include "pclxl/xl_rows.h"
#include "pclxl/xl_session.h"
#include "pclxl/xl_stream.h"
#include "pclxl/xl_tags.h"
#include "pclxl/xl_writer.h"
