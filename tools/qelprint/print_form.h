// Overlay form jobs of the print command: the registered form a job prints over, checked whole
// before the job starts; the form a job records, found by the path its file dialog gave and
// registered for the user once the job is whole; and the file of a job that fails, taken back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print_setup.h"
#include "win/platform_control.h"
#include "win/types.h"

namespace qelprint {

// The form's name a person would type for a form file: the file's name without its folder and
// extension ("logo" for C:\Users\Public\logo.zlf).
std::u16string FormNameOf(std::u16string_view path);

// The path given to record a form into as the form file dialog is given it: a Windows path, its
// forward slashes written as backslashes, so that the folder the dialog keeps for the next form is
// written as Windows writes it.
std::u16string FormDialogPath(const std::string& path);

// Whether `path`, given to record a form into, can name a form file; false with the refusal in
// `error`: a path that goes on from a drive's current folder ("C:Forms\x.zlf", which the command
// keeps none of: it is refused rather than guessed), or the name of a device ("nul", "con.zlf",
// "C:\Users\Public\lpt1"), which is no file, or a folder ("C:\Users\Public\").
bool CheckFormPath(const std::string& path, std::string& error);

// What the form file dialog made of the file the command gave it.
struct FormDialogRecord {
    bool answered = false;    // the file was typed in and OK pressed
    bool refused = false;     // the dialog was still open afterwards, and was cancelled
    std::u16string refusal;   // the text of the last message box it showed
    std::string notReplaced;  // why the file it asked to replace was kept (FileNotReplacedByAForm)
    std::u16string path;      // the file it gave the driver (with the extension it adds); empty: none
};

// Why the file a form file dialog's box `boxText` asks to replace ("PATH already exists.\nDo you
// want to replace it?") is kept: it is no form file, and a form replaces only a form; "" when it
// is a form (sound or damaged) or the box asks nothing of the kind.
std::string FileNotReplacedByAForm(const std::u16string& boxText);

// Whether the user's registered form `number` of the printer is there to print under the pages:
// registered, its file present, a form file and sound as a whole. False with what is missing or
// damaged in `error`: the renderer leaves out a form it cannot read without a word, and would
// define one cut short as it stands.
bool CheckRegisteredForm(const std::u16string& printerName, int number, std::string& error);

// The user's registered forms of the printer, their files' paths in form number order (form 1
// first); empty when none is registered. The Overlay Information dialog of the printing
// preferences stores its deletions and imports at once, and the forms after a deleted one move up
// a number.
std::vector<std::u16string> RegisteredForms(const std::u16string& printerName);
// What the end of a registry view of the process's own (BeginPrivateRegistry, begun before
// `registeredAtOpen` was read) leaves to the list of forms: the list's values are not published as
// the view holds them; when the view's list differs from `registeredAtOpen`, it is written over
// the store as it is then, the forms registered meanwhile by other commands kept after it. `key`
// is the forms key opened in the view, which the caller closes after the view's end.
platform::PrivateRegistryMerge FormListMerge(const std::u16string& printerName, HKEY& key,
                                             const std::vector<std::u16string>& registeredAtOpen);
// A form as a person names it: its number, its name and its file ("2 "logo" (C:\Users\Public\logo.zlf)").
std::string FormText(size_t number, const std::u16string& path);

// A registry value: its type and bytes, or that there is none.
struct StoredValue {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const StoredValue&) const = default;
};
// The value `name` of the user's key `path` (below HKEY_CURRENT_USER), or that there is none.
StoredValue ReadUserValue(const std::u16string& path, const char16_t* name);

// The form file as it was before a job that records a form into `path` (a Windows path): read for
// the file the command typed, and again for the one the dialog gave when that differs, before the
// driver creates it.
struct FormFileBefore {
    std::u16string path;
    bool fileExisted = false;               // a regular file was at `path`
    std::optional<std::vector<BYTE>> file;  // its bytes, when it is no larger than a form can be
};
FormFileBefore ReadFormFileBefore(const std::u16string& path);
// The new form file a recording makes (one not there before it), noted while the command lives in
// the sandbox's state folder "recording", held locked: a recording killed before its form is
// registered in the store leaves its note, and the next command removes the form file it names
// unless that form is registered by then or a recording still running makes it.
class NewFormNote {
public:
    NewFormNote() = default;
    ~NewFormNote();
    NewFormNote(const NewFormNote&) = delete;
    NewFormNote& operator=(const NewFormNote&) = delete;
    // Notes the file of `before` for the printer, in place of one noted before; nothing when the
    // file was there already.
    void Note(const std::u16string& printerName, const FormFileBefore& before);

private:
    void End();
    int fd_ = -1;
    std::string name_;  // the note's host path
};
// Removes the new form files that recordings ended without registering left (see NewFormNote),
// and their notes.
void RemoveFormsOfEndedRecordings();
// Takes back the file of a form job that failed: the file it created is removed, or the one it
// replaced gets its former bytes back.
void PutBackFormFile(const FormFileBefore& before);

// Why a form job ended before it recorded its form into `path`: the reason the file dialog gave;
// else `jobFailure`, how the job failed once it had started or before the driver asked for the
// file (the step and its cause: a full disk, the file-size limit); else why the file cannot be
// created there (tried without leaving a file behind).
std::string FormNotRecordedText(const std::string& path, const FormDialogRecord& dialog, const std::string& jobFailure);

// What a form job registered in the user's form values of its own view (see print_job.cpp): the
// form's path and the folder the form file dialog starts in next.
struct RecordedForm {
    std::u16string path;
    StoredValue initialDir;
};
// Reads, in the job's view, what a form job recorded into `path` (the file its dialog gave): the
// path and the size of its file into `summary`. False with `error` when it is not registered or
// the file holds no page after its head, which no later job can print.
bool ReadRecordedForm(const std::u16string& printerName, const std::u16string& path, RecordedForm& form,
                      PrintSummary& summary, std::string& error);
// Registers the recorded form for the user in the sandbox's store, once the job's view has ended,
// in one transaction: the number it is registered under (its own number, as commands recording at
// once each get one; the one it had when it was registered already) into `summary`, which also
// becomes "FormLastAccessed", and the dialog's next folder. False with `error` when it cannot be
// stored (then nothing is).
bool PublishRecordedForm(const std::u16string& printerName, const RecordedForm& form, PrintSummary& summary,
                         std::string& error);

}  // namespace qelprint
