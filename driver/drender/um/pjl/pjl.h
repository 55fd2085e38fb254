// The PJL of a job: the command templates of QELMAR_M.XPD kept in the RenderPdev, the job-header
// generator that picks the lines that apply to the job's settings, the expansion of one template
// line with its variables, the value formatters and text conversions, and the encryption of
// secret job strings. Nothing of the job language itself is compiled in: the data file holds
// every command text.
#pragma once

#include <cstddef>

#include "model.h"
#include "core/render_pdev.h"
#include "xpd.h"

// ---- Templates (pjl_templates.cpp) ----

// Reads the "BeginPage", "PJL_StartCommand" and "PJL_EndCommand" lists of QELMAR_M.XPD beside
// the module into the RenderPdev and the key selection of "PJL_Encryption". A missing file or
// section leaves its list null. A file that fails the whole-file check (or lacks the job start,
// language switch or job end) is not used: false, with the last error ERROR_INVALID_DATA.
bool Rnd_LoadCommandTemplates(RenderPdev* pdev);
// The same from an open file (tests use it with files of their own).
void Rnd_LoadCommandTemplatesFrom(RenderPdev* pdev, XpdFile* file);
// Frees the three lists; each pointer is cleared.
void Rnd_FreeCommandTemplates(RenderPdev* pdev);

// Index of the first line named exactly `name`; the index of the empty end record when none.
unsigned Rnd_FindTemplate(const TemplateLine* lines, const char* name);

// One key/value item of a colour-setting command set.
struct ColorCommandLine {
    char key[32];
    char value[32];
};
static_assert(sizeof(ColorCommandLine) == 64);
unsigned Rnd_FindColorSettingItem(const ColorCommandLine* items, const char* key);

// One named colour-setting command set; the array of sets ends with an entry whose name is empty,
// each set's lines with a line whose key is empty. A set whose lines could not be read has none
// (null).
struct ColorCommandSet {
    char name[32];
    ColorCommandLine* items;
};

// ---- Colour-setting command sets (pjl_color_sets.cpp) ----

// Reads "ColorSettingCommand" of QELMAR_D.XPD, as the library read it at load, into the
// RenderPdev. A missing file or entry leaves the sets null: the job header then has no set for
// any colour mode.
void Rnd_ReadColorSettingCommands(RenderPdev* pdev);
// The same from an open file (tests use it with files of their own).
void Rnd_ReadColorSettingCommandsFrom(RenderPdev* pdev, XpdFile* file);
// Frees the sets with their lines; the pointer is cleared.
void Rnd_FreeColorSettingCommands(RenderPdev* pdev);

// Copies a value text authored in the data files into a variable's output: at most `size` bytes,
// converted from the active code page to UTF-8 when `utf8`; a pair of backslashes becomes CR LF.
// Returns 1.
int Rnd_CopyValueText(const char* text, int utf8, char* out, unsigned size);
// The same copy for a text from outside the driver (typed by a user, answered by a server), which
// keeps its backslashes: it never writes line ends of its own.
int Rnd_CopyText(const char* text, int utf8, char* out, unsigned size, bool authored);

// Custom paper list of the RenderPdev: counts, then up to 29 entries of 68 bytes.
#pragma pack(push, 1)
struct CustomPaperEntry {
    WCHAR name[20];
    LONG width;  // 0.001 mm
    LONG length;
    LONG imageable[4];
    SHORT paperId;
    SHORT inchFlag;
};
static_assert(sizeof(CustomPaperEntry) == 68);
struct CustomPaperList {
    SHORT documentCount;
    SHORT deviceCount;
    CustomPaperEntry entries[29];
};
static_assert(sizeof(CustomPaperList) == 1976);
#pragma pack(pop)
constexpr int kCustomPaperEntries = 29;

// The custom paper the job prints on: its number (0 for the user size and server forms, 1 to 30
// for the papers of the list), unit flag (nonzero: inch) and width and length (0.1 mm, or 1/1000 inch with the
// flag). 0 when the paper is no custom paper or has no paper item.
struct CustomPaperSize {
    LONG number;
    LONG inch;
    LONG size[2];
};
int Rnd_GetCustomPaperPjlSize(const ModelRecord* model, const OEMDEV* oem, const CustomPaperList* list,
                              CustomPaperSize* out);

// Appends the device custom papers of "M-CustomPaperData" behind the document's own entries.
void Rnd_LoadDeviceCustomPapers(RenderPdev* pdev);
// Position of the media type of the document's tray, and of the resolution, in the model's
// tables; 1 when found.
int Rnd_FindTrayMediaTypeIndex(const ModelRecord* model, const OEMDEV* oem, SHORT* index);
// The id of the tray table's row `key` ("InTrayAuto", "PITray1"...), which the description data
// may set; `fallback` when the table has no such row.
SHORT Rnd_TrayIdOfKey(const char* key, SHORT fallback);
// The id of the automatic tray ("InTrayAuto"), 7 when the table has no such row.
SHORT Rnd_AutomaticTrayId();
int Rnd_FindResolutionIndex(const ModelRecord* model, const OEMDEV* oem, SHORT* index);

// ---- Text conversions (pjl_text.cpp) ----

// UTF-16 (`count` units) to the code page or to UTF-8 into `out` (zero-filled first), cut to
// `size` bytes; a UTF-8 text is cut only between characters. 1, or 0 when memory is short.
int Rnd_WideToAnsiText(const WCHAR* text, unsigned count, char* out, int size, unsigned codePage);
int Rnd_WideToUtf8Text(const WCHAR* text, unsigned count, char* out, int size);
// A NUL-terminated UTF-16 text (at most `limit` units) through one of the two above.
int Rnd_WideToJobText(const WCHAR* text, size_t limit, int utf8, unsigned char* out, int size);
// Length of the longest prefix of `length` UTF-8 bytes that ends between characters.
size_t Rnd_Utf8BoundaryLength(const unsigned char* text, size_t length);
// Makes a text from outside the driver (names typed by users, answers of a server) safe inside
// a quoted PJL value: control bytes are removed and double quotes become single quotes, so the
// text can neither end the quoted string nor start a new command. Returns the new length; the
// freed tail is zeroed.
size_t Rnd_CleanOutsideText(unsigned char* text, size_t length);

BOOL Rnd_GetJobOwner(HANDLE printer, DWORD jobId, WCHAR out[260]);
// The user name for the job: the thread's user, or the job's owner under the system account.
// kind 1 UTF-8, 2 code page. 1 always.
int Rnd_GetUserNameText(HANDLE printer, char* out, int size, int kind, DWORD jobId);
// The host name kept in the job's settings block. kind 1 UTF-8, 2 code page.
int Rnd_GetHostNameText(const RenderPdev* pdev, int size, char* out, int kind);

// ---- Expansion (pjl_expand.cpp) ----

constexpr size_t kPjlValueSize = 1024;
constexpr size_t kPjlLineSize = 2048;

// Expands one template line and writes it with Rnd_WriteOutput. 0 for a null line or a dropped
// line, 1 otherwise (an empty line writes nothing and gives 1; "/OMIT" with an empty value
// gives the evaluator's result and writes nothing).
int Rnd_ExpandTemplateLine(RenderPdev* pdev, const char* line);
// Expands the line named `name` of a template's lines; nothing when absent.
int Rnd_ExpandNamedLine(RenderPdev* pdev, const TemplateLine* lines, const char* name);
// Copies the text of a line without its quotes, escapes resolved. No terminator is written.
unsigned Rnd_UnquoteTemplateText(const char* source, char* destination, unsigned capacity);
// Evaluates the reference at `reference` ("%s{kind(name),length,encoding,cipher}").
int Rnd_EvalTemplateVariable(RenderPdev* pdev, const char* reference, unsigned char* value, size_t valueSize,
                             size_t* valueLength, char* encryptionMode);

// ---- Variables (pjl_variables.cpp) ----

// The request of one reference as the evaluator hands it to a variable.
struct PjlRequest {
    RenderPdev* pdev;
    const OEMDEV* oem;
    const DevOption* devOption;
    int api;    // the API form
    int utf8;   // UTF-8 output, else the active code page
    char mode;  // cipher mode 0, 1 DES, 2 AES
    char* out;
    unsigned size;  // n: the bytes the value may hold
};
// Produces the value of the variable `name` into request.out. 0 drops the line.
int Rnd_EvalNamedVariable(const char* name, const PjlRequest& request);

// ---- Formatters (pjl_formatters.cpp) ----
int Rnd_FormatText(const PjlRequest& request, const char* text);
int Rnd_FormatOutsideText(const PjlRequest& request, const char* text);
int Rnd_FormatNumber(const PjlRequest& request, long value);
int Rnd_FormatOutPaperSize(const PjlRequest& request);
int Rnd_FormatCustomWidthInch(const PjlRequest& request);
int Rnd_FormatCustomLengthInch(const PjlRequest& request);
int Rnd_FormatCustomPaperNo(const PjlRequest& request);
int Rnd_FormatCustomPaperUnit(const PjlRequest& request);
int Rnd_FormatCustomPaperWidth(const PjlRequest& request);
int Rnd_FormatCustomPaperHeight(const PjlRequest& request);
// The name of the device custom paper the job prints on (custom paper numbers 10 to 29); fails
// for any other paper.
int Rnd_FormatCustomPaperName(const PjlRequest& request);
int Rnd_FormatMediaWeight(const PjlRequest& request);
int Rnd_FormatMediaColor(const PjlRequest& request);
int Rnd_FormatBindingSide(const PjlRequest& request);
int Rnd_FormatCoverTray(const PjlRequest& request);
int Rnd_FormatCopiesOffset(const PjlRequest& request);
int Rnd_FormatSheetsOffset(const PjlRequest& request);
int Rnd_FormatStampPattern(const PjlRequest& request, bool second);
int Rnd_FormatStampPatternIndex(const PjlRequest& request);
int Rnd_WideValueToText(const WCHAR* text, size_t limit, const PjlRequest& request);
// PJL value text of the item with `id` in an option table; "NOSET" when absent.
const char* Rnd_MediaTypeText(const ModelRecord* model, LONG id);
const char* Rnd_MediaWeightText(const ModelRecord* model, LONG id);
const char* Rnd_MediaColorText(const ModelRecord* model, LONG id);
SHORT Rnd_GetTrayMediaWeight(SHORT tray, const OEMDEV* oem);
SHORT Rnd_GetTrayMediaColor(SHORT tray, const OEMDEV* oem);
BYTE Rnd_GetTrayPrePunched(SHORT tray, const OEMDEV* oem);

// ---- Per-page variables (pjl_per_page.cpp) ----
int Rnd_FormatPPSParam2(const PjlRequest& request);
int Rnd_FormatPerPageParams(const PjlRequest& request);
int Rnd_FormatPPSMediaPrePrinted(const PjlRequest& request);
int Rnd_FormatPPSInsertPage(const PjlRequest& request);
int Rnd_FormatPPSInsertPages(const PjlRequest& request);
int Rnd_FormatPPSIndex(const PjlRequest& request, const char* name);
int Rnd_FormatPerPageMediaName(const PjlRequest& request);
int Rnd_FormatChapterPages(const PjlRequest& request);

// ---- Middle-server answers (pjl_input_controls.cpp) ----
// The variables whose names begin with "Inp" and "InterimScreenID".
int Rnd_FormatInputVariable(const char* name, const PjlRequest& request);

// ---- Job string encryption (pjl_encryption.cpp) ----

struct PjlEncryptionSetting {
    LONG keyId;  // "EncKeyID", default 1
    LONG subId;  // "ModelID", default 0
};
void Rnd_ReadPjlEncryption(XpdFile* file);
PjlEncryptionSetting Rnd_PjlEncryption();
void Rnd_ResetPjlEncryption();
LONG Rnd_GetAesKeySelection(const DevOption* devOption, const DeviceOptionEntry* table, LONG* keyId, LONG* subId);
LONG Rnd_GetDesKeySelection(const DevOption* devOption, const DeviceOptionEntry* table, LONG* keyId, LONG* subId);
// Encrypts the NUL-terminated text in `buffer` in place with the model's cipher; the length of
// the result, 0 on failure. A model without cipher leaves the text and gives its length.
int Rnd_EncryptJobString(HANDLE printer, char mode, const DevOption* devOption, const DeviceOptionEntry* table,
                         char* buffer, unsigned size);

// ---- The job header and trailer (pjl_header.cpp) ----

void Rnd_WriteJobHeader(RenderPdev* pdev);
// The line "EndJob" of every "PJL_EndCommand" template named "Trailer".
void Rnd_WriteJobTrailer(RenderPdev* pdev);
