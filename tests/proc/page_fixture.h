// A document page procedure run on its template inside a frame window, as the sheet runs it: made
// on a test sheet and activated, sent notices and commands, closed while its sheet still exists.
#pragma once

#include "cst_fixture.h"
#include "win/prsht.h"
#include "win/user32.h"

namespace page_test {

class PageTest : public cst_test::CstTest {
protected:
    // The page of `templateId` with `procedure` on `sheet`, activated; null when it cannot be made.
    HWND OpenPage(WORD templateId, DLGPROC procedure, cst_test::Sheet& sheet)
    {
        frame_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        HWND page = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(templateId), frame_, procedure,
                                       reinterpret_cast<LPARAM>(&sheet.page));
        if (page) Notify(page, PSN_SETACTIVE);
        return page;
    }
    LRESULT Notify(HWND page, UINT code)
    {
        PSHNOTIFY notify{};
        notify.hdr.hwndFrom = frame_;
        notify.hdr.code = code;
        return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    }
    void Command(HWND page, int id, WORD code)
    {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    // Closes the page while its sheet still exists.
    void Close()
    {
        if (frame_) DestroyWindow(frame_);
        frame_ = nullptr;
    }
    void TearDown() override
    {
        Close();
        CstTest::TearDown();
    }
    HWND frame_ = nullptr;
};

}  // namespace page_test
