// Overlay form jobs of the print command: the registered form a job prints over, checked whole
// before the job starts; and the form a job records, found by its own path.
#pragma once

#include <string>
#include <string_view>

#include "print_setup.h"
#include "win/types.h"

namespace qelprint {

// The form's name a person would type for a form file: the file's name without its folder and
// extension ("logo" for C:\Users\Public\logo.zlf).
std::u16string FormNameOf(std::u16string_view path);

// What the form file dialog made of the file the command gave it.
struct FormDialogRecord {
    bool answered = false;   // the file was typed in and OK pressed
    bool refused = false;    // the dialog was still open afterwards, and was cancelled
    std::u16string refusal;  // the text of the last message box it showed
};

// Whether the user's registered form `number` of the printer is there to print under the pages:
// registered, its file present, a form file and sound as a whole. False with what is missing or
// damaged in `error`: the renderer leaves out a form it cannot read without a word, and would
// define one cut short as it stands.
bool CheckRegisteredForm(const std::u16string& printerName, int number, std::string& error);

// Why a form job ended before it recorded anything: the reason the file dialog gave, else why the
// file cannot be created where it was asked for (tried without leaving a file behind).
std::string FormNotRecordedText(const std::string& path, const FormDialogRecord& dialog);

// What a form job recorded into `path`: the number the path is registered under and the size of
// its file. False with `error` when it is not registered or the file holds no page after its head,
// which no later job can print.
bool ReadRecordedForm(const std::u16string& printerName, const std::string& path, PrintSummary& summary,
                      std::string& error);

}  // namespace qelprint
