// The export of QELMAR_J: Jpeg_EncodeStart, called by the renderer once to size and once to fill
// the JPEG stream of one image.
#include "jpeg_encode.h"
#include "jpeg_encoder.h"

DLLEXPORT SHORT Jpeg_EncodeStart(JpegEncodeParams* params, INT pass)
{
    return static_cast<SHORT>(jpeg::EncodeImage(*params, pass));
}
