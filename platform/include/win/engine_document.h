// Documents the engine harness prints: pages of paths, fills, strokes, clips, images and text
// runs, read from the platform's small text drawing format ("qdoc"). Host-side only.
//
// The format, one statement a line ('#' with a blank or the line's end after it starts a comment;
// blank lines are ignored; numbers are decimal with an optional fraction; lengths are points,
// 1/72 inch, from the paper's top-left corner with y growing downward; colours are #RRGGBB):
//
//   qdoc 1                                   first statement: format and version
//   document "<name>"                        optional, before the first page
//   page <width> <height>                    starts a page of that size
//     clip none                              no clip (the state at every page start)
//     clip rect <left> <top> <right> <bottom>  clip to this rectangle
//     clip add <left> <top> <right> <bottom>   add a rectangle to the clip region
//     move <x> <y>                           starts a figure of the current path
//     line <x> <y> [<x> <y>]...               straight segments
//     bezier <x1> <y1> <x2> <y2> <x3> <y3> [...]  cubic Bezier curves, three points each
//     close                                  closes the figure
//     fill <colour> [alternate|winding]       fills the current path (default alternate)
//     stroke <colour> <width> [dash <length>...]  strokes it; width 0 is the thinnest line
//     fillstroke <fill colour> <stroke colour> <width> [alternate|winding] [dash <length>...]
//     hatchfill <hatch> <colour> [alternate|winding]   fills with a hatch brush: horizontal,
//                                            vertical, fdiagonal, bdiagonal, cross or diagcross lines
//                                            in the colour, the gaps left as they are
//     patternfill <colour> <colour> [alternate|winding]  fills with an 8 x 8 checker pattern brush
//                                            of the two colours
//                                            fill, stroke, fillstroke, hatchfill and patternfill use
//                                            up the current path
//     gradient <left> <top> <right> <bottom> <colour> <colour> horizontal|vertical|triangle
//                                            a gradient from the first colour to the second: across,
//                                            down, or over two triangles from the top-left corner
//     image <x> <y> <width> <height> <bpp> <columns>x<rows> pattern checker|ramp
//     image <x> <y> <width> <height> <bpp> <columns>x<rows> hex
//       palette <colour>...                  optional, right after the image line (1, 4, 8 bpp)
//       hex <hex digits>...                  the pixels, rows from the top, each row of
//                                            ceil(columns x bpp / 8) bytes; 1, 4 and 8 bpp are
//                                            palette indexes (first pixel in the high bits),
//                                            24 bpp RRGGBB and 32 bpp RRGGBBAA per pixel
//     text <x> <y> "<font>" <size> "<string>" [<colour>] [angle <degrees>]
//                                                a text run at its baseline origin, its baseline
//                                                turned counter-clockwise by the angle
//   end                                      ends the page
//
// bpp is 1, 4, 8, 24 or 32. An indexed image without a palette uses grey levels from black
// (index 0) to white. Quoted texts are UTF-8 with \" and \\ as escapes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::engine {

struct DocPoint {
    double x = 0;
    double y = 0;
};

struct DocRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct DocColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const DocColor&) const = default;
};

enum class FigureStep { Move, Line, Bezier, Close };

struct PathStep {
    FigureStep kind;
    std::vector<DocPoint> points;  // one for Move, one or more for Line, three per curve for Bezier
};

enum class FillRule { Alternate, Winding };

struct DocPen {
    DocColor color;
    double width = 0;          // points; 0 is the thinnest line the device draws
    std::vector<double> dash;  // dash and gap lengths in points, alternating; empty for solid
};

// The clip in force for an item. `id` changes whenever the document changes the clip, so that
// items drawn under one clip share it.
struct DocClip {
    bool clipped = false;
    std::vector<DocRect> rects;  // their union is the clip region
    int id = 0;
};

// How a path is filled: with its fill colour alone, a hatch of that colour, or a checker pattern
// of the fill colour and `patternColor`.
enum class FillBrush { Solid, Hatch, Pattern };

struct PathItem {
    std::vector<PathStep> steps;
    std::optional<DocColor> fill;
    FillBrush brush = FillBrush::Solid;
    int hatch = 0;  // HS_HORIZONTAL (0) to HS_DIAGCROSS (5)
    DocColor patternColor;
    FillRule rule = FillRule::Alternate;
    std::optional<DocPen> stroke;
};

// Where an image's pixels come from: hex digits in the file, or a generated pattern.
enum class ImageSource { Hex, Checker, Ramp };

struct ImageItem {
    DocRect place;         // where the image lands on the page
    int bitsPerPixel = 0;  // 1, 4, 8, 24 or 32
    int columns = 0;
    int rows = 0;
    ImageSource source = ImageSource::Hex;
    // Hex images: rows from the top, each of RowBytes() bytes, as in the file. Patterns hold no
    // pixels (up to 8192 x 8192 from one short line); ImageRow makes their rows when drawn.
    std::vector<uint8_t> pixels;
    std::vector<DocColor> palette;  // indexed images: one colour per index
    size_t RowBytes() const { return (static_cast<size_t>(columns) * bitsPerPixel + 7) / 8; }
};

// Row y (0 at the top) of an image, RowBytes() bytes: a hex image's own, or a pattern's made
// into `scratch`. "checker" alternates the darkest and lightest value in squares of an eighth of
// the image; "ramp" runs from dark at the left to light at the right.
const uint8_t* ImageRow(const ImageItem& image, int y, std::vector<uint8_t>& scratch);

enum class GradientKind { Horizontal, Vertical, Triangle };

struct GradientItem {
    DocRect place;
    DocColor from;
    DocColor to;
    GradientKind kind = GradientKind::Horizontal;
};

struct TextItem {
    DocPoint origin;
    std::string font;
    double size = 0;  // points
    std::u16string text;
    DocColor color;
    double angle = 0;  // degrees, counter-clockwise on the page
    // A font file the document carries for this run (a Western font under the face name);
    // without one the face name chooses one of the engine's fonts.
    std::shared_ptr<const std::vector<uint8_t>> fontImage;
};

struct PageItem {
    int line = 0;  // where the item's statement is in the file
    DocClip clip;
    std::variant<PathItem, ImageItem, TextItem, GradientItem> content;
};

struct DocPage {
    int line = 0;
    double width = 0;  // points
    double height = 0;
    std::vector<PageItem> items;
};

struct Document {
    std::string name;  // the "document" statement, else the file name
    std::vector<DocPage> pages;
};

// Reads a document one page at a time, so that memory holds one page whatever the page count:
// a host file is mapped and read once from start to end, and the part behind the reader is
// handed back to the system as it goes. Faults are found as the pages are read: a document whose
// page 300 is wrong gives its first 299 pages before NextPage fails.
class DocumentReader {
public:
    DocumentReader();
    ~DocumentReader();
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;

    // Opens a host file and reads the statements before the first page; the file is read in
    // pieces as the pages are, so that a long document costs no more memory than a page of it. A file that cannot be read
    // fails with "<path>: cannot read"; a wrong header with "<file name>:<line>: expected ...".
    bool Open(const std::string& hostPath, std::string& error);
    // As Open, over text the caller keeps alive while the reader reads it.
    bool Start(std::string_view text, std::string_view fileName, std::string& error);
    // The next page: true with `page` replaced; false after the last page with `error` empty, or
    // at the first fault with `error` "<file name>:<line>: expected ..." (a document without
    // pages is such a fault). After a fault every call fails.
    bool NextPage(DocPage& page, std::string& error);
    // The "document" statement, else the file name.
    const std::string& Name() const;
    int PagesRead() const;
    void Close();

private:
    bool Begin(std::string_view fileName, std::string& error);

    struct State;
    std::unique_ptr<State> state_;
};

// Parses a whole document. On failure returns false, leaves `document` unspecified and sets
// `error` to "<fileName>:<line>: expected ..." naming the first statement that is wrong.
bool ParseDocument(std::string_view text, std::string_view fileName, Document& document, std::string& error);

// Reads a host file and parses all of it; a file that cannot be read fails with "<path>: cannot
// read". Holds every page: printing goes through DocumentReader instead.
bool LoadDocument(const std::string& hostPath, Document& document, std::string& error);

}  // namespace platform::engine
