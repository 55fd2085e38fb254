// The exports of QELMAR_U that other libraries read: the image library's handle, the vendor word
// and the locale's default paper key.
#include "ui/ui_common.h"

#include <cstring>

#include "devmode/devmode_ops.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "win/wstr.h"

HINSTANCE GetImgResInst() { return Ui_ResourceLibrary(); }

void GetCompanyName(LPWSTR buffer, int count)
{
    Ui_EnsureAttachComplete();
    if (!buffer || count <= 0) return;
    std::memset(buffer, 0, static_cast<size_t>(count) * sizeof(WCHAR));
    const WCHAR* vendor = Ui_TextSettings().vendorWord;
    for (int i = 0; i + 1 < count && vendor[i]; ++i) buffer[i] = vendor[i];
}

int Prc_GetDefaultInPaperKey(LPSTR buffer, int size)
{
    const char* key = Mdl_GetLocaleDefaultPaperKey(Ui_Model());
    if (!key) key = "";
    const int length = static_cast<int>(std::strlen(key));
    if (buffer && size > 0) CopyAscii(buffer, static_cast<size_t>(size), key);
    return length + 1;
}
