// The sheets of the four shipped models as a person meets them: each printer installed as the
// print command installs it (so every sheet has its My Tab page), the sheet opened through the
// spooler and played step by step at the idles of its modal loops.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devmode_block.h"
#include "model/model_items.h"
#include "print_sheets.h"
#include "render_fixture.h"
#include "snmp_agent.h"
#include "xpd/xpd_file.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/user32.h"
#include "win/wstr.h"

namespace {

using Step = std::function<void(HWND dialog)>;

const char* const kModels[] = {"8840", "8840P", "8471", "8471P"};

constexpr int kBasicsPage = 1, kLayoutPage = 2, kCoverPage = 4;

class RealSheetTest : public RenderTest {
protected:
    // Opens the model's printing preferences (or printer properties) on a new printer and plays
    // `steps`, one at each idle of the innermost modal loop; then cancels what is still open.
    void Play(const std::string& model, bool printerProperties, const std::vector<Step>& steps)
    {
        const qelprint::JobOptions options = Options(model);
        std::string error;
        bool installed = false;
        ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error, &installed)) << error;
        if (installed) qelprint::InitializeNewPrinter(options);
        qelprint::SheetRun run;
        run.printerProperties = printerProperties;
        size_t next = 0;
        run.present = [&](HWND dialog) {
            if (next < steps.size()) steps[next++](dialog);
            else Cancel(dialog);
        };
        qelprint::SheetOutcome outcome;
        ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
        EXPECT_EQ(next, steps.size()) << "every step was played";
    }
    static bool IsSheet(HWND dialog) { return SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0) != 0; }
    static void Cancel(HWND dialog)
    {
        if (IsSheet(dialog)) SendMessageW(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        else SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    static HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
    static Step ShowPage(int index)
    {
        return [index](HWND sheet) { SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0); };
    }
    static void Click(HWND dialog, int id)
    {
        HWND control = GetDlgItem(dialog, id);
        ASSERT_NE(control, nullptr) << id;
        RECT r{};
        GetClientRect(control, &r);
        platform::ClickWindow(control, r.right / 2, r.bottom / 2);
    }
    // A choice in a combo box made with the mouse, told to its page as the mouse tells it.
    static void Choose(HWND page, int id, int index)
    {
        HWND combo = GetDlgItem(page, id);
        const auto notify = [&](WORD code) {
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(combo));
        };
        notify(CBN_DROPDOWN);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        notify(CBN_SELCHANGE);
        notify(CBN_SELENDOK);
        notify(CBN_CLOSEUP);
    }
    static LRESULT Count(HWND page, int id) { return SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0); }
    static LRESULT Selection(HWND page, int id) { return SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0); }
    static std::u16string SelectedText(HWND page, int id)
    {
        const LRESULT index = Selection(page, id);
        if (index < 0) return u"";
        WCHAR text[128] = {};
        SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

// The entry-paper combos of Basics (3014) and Cover Page (3020, 3023) list at least the item for
// no entry paper and have one selected as soon as their page is shown.
TEST_F(RealSheetTest, EntryPaperCombosAreFilledOnEverySheet)
{
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        const auto filled = [](int id) {
            return [id](HWND sheet) {
                HWND page = Page(sheet);
                ASSERT_NE(GetDlgItem(page, id), nullptr) << id;
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, id))) << id;
                EXPECT_GE(Count(page, id), 1) << id;
                EXPECT_GE(Selection(page, id), 0) << id;
            };
        };
        const auto both = [&](HWND sheet) {
            filled(3020)(sheet);
            filled(3023)(sheet);
        };
        Play(model, false, {ShowPage(kBasicsPage), filled(3014), ShowPage(kCoverPage), both});
    }
}

// Acquisition Setting (154) from the Configure page of a new printer: with "Printer of the port"
// chosen the greyed-out manual address is not in use, so OK takes the choice without a word; with
// the manual address chosen and left empty, OK warns and the dialog stays open.
TEST_F(RealSheetTest, AcquisitionSettingChecksTheAddressOnlyWhenItIsInUse)
{
    constexpr int kAcquisitionButton = 1858, kFromPort = 1852, kManual = 1855, kAddress = 1857;
    const struct {
        const char* name;
        int source;
        bool closed;
        size_t boxes;
    } cases[] = {
        {"printer of the port", kFromPort, true, 0},
        {"manual address, empty", kManual, false, 1},
    };
    for (const char* model : kModels) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(model) + ": " + c.name);
            platform::TakeMessageBoxes();
            Play(model, true,
                 {[](HWND sheet) { Click(Page(sheet), kAcquisitionButton); },
                  [&](HWND dialog) {
                      ASSERT_FALSE(IsSheet(dialog)) << "the dialog opened";
                      Click(dialog, c.source);
                      SetDlgItemTextW(dialog, kAddress, u"");
                      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kAddress)) != FALSE, c.source == kManual);
                      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  },
                  [&](HWND shown) { EXPECT_EQ(IsSheet(shown), c.closed); }});
            EXPECT_EQ(platform::TakeMessageBoxes().size(), c.boxes);
        }
    }
}

// With "Pages per Sheet" off the N-up list (1025) stays disabled whatever Print Type (1286) is
// chosen; checking the box enables it.
TEST_F(RealSheetTest, NupListFollowsItsCheckBoxAfterAPrintTypeChange)
{
    constexpr int kNup = 1779, kNupList = 1025, kPrintType = 1286;
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        Play(model, false, {ShowPage(kLayoutPage), [](HWND sheet) {
                                HWND page = Page(sheet);
                                ASSERT_EQ(IsDlgButtonChecked(page, kNup), BST_UNCHECKED);
                                const LRESULT types = Count(page, kPrintType);
                                ASSERT_GE(types, 2);
                                for (LRESULT i = 0; i < types; ++i) {
                                    Choose(page, kPrintType, static_cast<int>(i));
                                    if (IsDlgButtonChecked(page, kNup) == BST_UNCHECKED) {
                                        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kNupList))) << "type " << i;
                                    }
                                }
                                Choose(page, kPrintType, 0);
                                Click(page, kNup);
                                EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kNupList)));
                            }});
    }
}

// A new printer's sheet, its Restore Defaults and the factory Easy Set give one set of defaults:
// the sheet opens on its factory Easy Set (not "Untitled"), and Restore Defaults keeps the paper
// and collation it opened with.
TEST_F(RealSheetTest, ANewPrinterOpensOnTheDefaultsRestoreDefaultsGives)
{
    constexpr int kEasySet = 1132, kPaperSize = 1000, kCollate = 1014, kRestoreDefaults = 1032;
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        std::u16string paper;
        UINT collate = 0;
        const auto opened = [&](HWND sheet) {
            HWND page = Page(sheet);
            paper = SelectedText(page, kPaperSize);
            collate = IsDlgButtonChecked(page, kCollate);
            EXPECT_FALSE(paper.empty());
            EXPECT_NE(wstr::ToUtf8(SelectedText(page, kEasySet)), "Untitled") << "opened";
            Click(page, kRestoreDefaults);
        };
        const auto restored = [&](HWND sheet) {
            HWND page = Page(sheet);
            EXPECT_EQ(wstr::ToUtf8(SelectedText(page, kPaperSize)), wstr::ToUtf8(paper));
            EXPECT_EQ(IsDlgButtonChecked(page, kCollate), collate);
            EXPECT_NE(wstr::ToUtf8(SelectedText(page, kEasySet)), "Untitled") << "after Restore Defaults";
        };
        Play(model, false, {ShowPage(kBasicsPage), opened, restored});
    }
}

// A spooler form chosen as the paper is judged by the custom-paper rules at its own size: trays 1
// and 2 hold no custom paper wider than 297 mm or longer than 432 mm, so Envelope C3 (324 x 458 mm)
// makes them unavailable and Envelope C4 (229 x 324 mm) leaves them available.
TEST_F(RealSheetTest, AFormChosenAsThePaperMeetsTheTrayRulesAtItsOwnSize)
{
    constexpr int kPaperSize = 1000, kTray = 1006;
    const struct {
        const char16_t* paper;
        bool traysUnavailable;
    } cases[] = {{u"Envelope C3", true}, {u"Envelope C4", false}};
    const auto indexOf = [](HWND page, int id, const std::u16string& text) {
        for (LRESULT i = 0; i < Count(page, id); ++i) {
            WCHAR item[128] = {};
            SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            if (text == item) return static_cast<int>(i);
        }
        return -1;
    };
    // Whether the rules mark the tray's item unavailable.
    const auto marked = [](HWND page, const char* tray) {
        for (LRESULT i = 0; i < Count(page, kTray); ++i) {
            const auto* item = reinterpret_cast<const OptionRecordHead*>(
                SendDlgItemMessageW(page, kTray, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            if (item && std::strcmp(item->key, tray) == 0) return item->flagged != 0;
        }
        ADD_FAILURE() << "no tray " << tray;
        return false;
    };
    for (const char* model : kModels) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(model) + ": " + wstr::ToUtf8(c.paper));
            Play(model, false,
                 {ShowPage(kBasicsPage),
                  [&](HWND sheet) {
                      HWND page = Page(sheet);
                      const int index = indexOf(page, kPaperSize, c.paper);
                      ASSERT_GE(index, 0);
                      Choose(page, kPaperSize, index);
                  },
                  [&](HWND sheet) {
                      HWND page = Page(sheet);
                      EXPECT_EQ(SelectedText(page, kPaperSize), c.paper);
                      EXPECT_EQ(marked(page, "InTray1"), c.traysUnavailable);
                      EXPECT_EQ(marked(page, "InTray2"), c.traysUnavailable);
                  }});
        }
    }
}

// The paper list of Basics offers the print server's forms of a model paper's size under names of
// their own ("Letter Small", "A4 Small", "Note", and a form an administrator added at Letter size),
// while a form named as one of the model's papers ("A4", "Letter", "Legal") is that paper and is
// not offered again.
TEST_F(RealSheetTest, ServerFormsOfAModelPapersSizeAreOfferedUnderTheirOwnNames)
{
    constexpr int kPaperSize = 1000;
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(Options(model), testing_support::DriverDirectory(), error)) << error;
        std::u16string printerName = qelprint::PrinterName(*qelprint::FindModel(model));
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, &administer));
        std::u16string formName = u"Staff Letter";
        FORM_INFO_1W form{0, formName.data(), {215900, 279400}, {0, 0, 215900, 279400}};
        AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form));  // the sandbox keeps it for the next model
        ClosePrinter(printer);
        std::vector<std::u16string> items;
        Play(model, false, {ShowPage(kBasicsPage), [&](HWND sheet) {
                                HWND page = Page(sheet);
                                for (LRESULT i = 0; i < Count(page, kPaperSize); ++i) {
                                    WCHAR text[128] = {};
                                    SendDlgItemMessageW(page, kPaperSize, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                                        reinterpret_cast<LPARAM>(text));
                                    items.push_back(text);
                                }
                            }});
        const auto offered = [&](const char16_t* name) {
            return std::count(items.begin(), items.end(), std::u16string(name));
        };
        for (const char16_t* name : {u"Letter Small", u"A4 Small", u"Note", u"Staff Letter"})
            EXPECT_EQ(offered(name), 1) << wstr::ToUtf8(name);
        for (const char16_t* name : {u"A4", u"Letter", u"Legal"}) EXPECT_EQ(offered(name), 0) << wstr::ToUtf8(name);
    }
}

// Every item of every combo box of every page of the printing preferences, chosen one at a time as
// the mouse chooses it, on the four models: no choice reaches past what the driver holds (the
// sanitizer build runs it too: papers the paper list adds after the model's, such as the spooler's
// Envelope C4 and C6, meet the custom-paper rules), and the sheet stays open throughout; a dialog
// or question a choice opens is cancelled. The sheet is opened as an application opens it, and each
// choice is made at an idle of its loop, so that what a choice posts runs before the next.
TEST_F(RealSheetTest, EveryItemOfEveryComboOnEveryDocumentPageCanBeChosen)
{
    const auto isCombo = [](HWND window) {
        WCHAR name[32] = {};
        GetClassNameW(window, name, 32);
        return std::u16string(name) == u"ComboBox";
    };
    // The combo boxes shown on a page. My Tab's panel (a child dialog) holds copies of controls
    // the other pages show, which are chosen there.
    const auto collect = [&](HWND page, std::vector<HWND>& out) {
        for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child) && isCombo(child)) out.push_back(child);
    };
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        struct Sweep {
            int page = -1, pages = 0;
            bool collected = false;
            std::vector<HWND> combos;  // of the page shown, in window order
            size_t combo = 0;
            int item = 0, choices = 0, pagesWithCombos = 0;
            bool ended = false;
        } sweep;
        const auto next = [&](HWND sheet) {
            if (sweep.page < 0) {
                HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
                sweep.pages = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
            }
            if (sweep.page >= 0 && !sweep.collected) {
                collect(Page(sheet), sweep.combos);
                sweep.collected = true;
                sweep.pagesWithCombos += sweep.combos.empty() ? 0 : 1;
            }
            // The next choice on the page shown, past what the last choices hid or greyed.
            for (; sweep.page >= 0 && sweep.combo < sweep.combos.size(); ++sweep.combo, sweep.item = 0) {
                HWND combo = sweep.combos[sweep.combo];
                if (!IsWindow(combo) || !IsWindowVisible(combo) || !IsWindowEnabled(combo) ||
                    sweep.item >= SendMessageW(combo, CB_GETCOUNT, 0, 0))
                    continue;
                Choose(GetParent(combo), GetDlgCtrlID(combo), sweep.item++);
                ++sweep.choices;
                return;
            }
            if (++sweep.page >= sweep.pages) {
                sweep.ended = true;
                Cancel(sheet);
                return;
            }
            SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(sweep.page), 0);
            sweep.combos.clear();
            sweep.collected = false;
            sweep.combo = 0;
            sweep.item = 0;
        };
        const qelprint::JobOptions options = Options(model);
        std::string error;
        bool installed = false;
        ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error, &installed)) << error;
        if (installed) qelprint::InitializeNewPrinter(options);
        std::u16string name = qelprint::PrinterName(*qelprint::FindModel(model));
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        platform::SetModalScript([&](HWND dialog, int) {
            if (sweep.ended || !IsSheet(dialog)) Cancel(dialog);
            else next(dialog);
            return true;
        });
        std::vector<BYTE> out(kDevModeWithExtraSize);
        const LONG answer = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                                nullptr, DM_OUT_BUFFER | DM_PROMPT);
        platform::SetModalScript({});
        ClosePrinter(printer);
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_TRUE(sweep.ended) << "the sheet stayed open until every page was swept";
        EXPECT_EQ(sweep.page, sweep.pages);
        EXPECT_GE(sweep.pagesWithCombos, 5);
        EXPECT_GT(sweep.choices, 100);
    }
}

// A new printer's Configure page names the printer's own model among its device options, and a
// P model's perfect binder as installed.
TEST_F(RealSheetTest, ANewPrinterNamesItsOwnModelAndBinderOnTheConfigurePage)
{
    constexpr int kOptionList = 1078;
    const struct {
        const char* model;
        const char16_t* machine;
        const char16_t* binder;
    } cases[] = {
        {"8840", u"Printer Model\tnorvik 8840", u"Perfect Binder\tNone"},
        {"8840P", u"Printer Model\tnorvik 8840P", u"Perfect Binder\tPerfect Binder (CY-618/619)"},
        {"8471", u"Printer Model\tnorvik 8471", u"Perfect Binder\tNone"},
        {"8471P", u"Printer Model\tnorvik 8471P", u"Perfect Binder\tPerfect Binder (CY-618/619)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        std::vector<std::u16string> rows;
        const auto look = [&](HWND sheet) {
            HWND list = GetDlgItem(Page(sheet), kOptionList);
            const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                WCHAR text[256] = {};
                SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                rows.push_back(text);
            }
        };
        Play(c.model, true, {look});
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.machine), rows.end());
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.binder), rows.end());
    }
}

// The Configure page of printer properties asking the device of its printer: a real SNMP agent
// plays the printer on port 161 of a loopback address of this process's own. The test is skipped
// where snmpd is not installed or may not open that port.
class DeviceAddressSheetTest : public RealSheetTest {
protected:
    static constexpr int kAcquisitionButton = 1858, kRefresh = 1062, kConsumables = 1101;
    static constexpr int kManual = 1855, kAddress = 1857;

    void SetUp() override
    {
        RealSheetTest::SetUp();
        agent_ = std::make_unique<testing_support::SnmpAgent>(QELMAR_SNMPD_CONFIG, address_, 161);
        if (!agent_->Installed())
            GTEST_SKIP() << "snmpd is not installed (Debian package snmpd): the agent test is skipped";
        if (!agent_->Ready()) GTEST_SKIP() << "snmpd could not listen on port 161 of " << address_;
    }
    void TearDown() override
    {
        agent_.reset();
        RealSheetTest::TearDown();
    }
    static std::u16string Wide(const std::string& text) { return wstr::FromUtf8(text); }
    // A "MessageStr" text of the installed description data, up to its first line break.
    static std::u16string MessageText(int number)
    {
        const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.XPD";
        XpdFile* file = Xpd_Open(path.c_str(), 0);
        std::u16string text;
        char key[16];
        std::snprintf(key, sizeof key, "MSG%04d", number);
        Xpd_VisitTextItems(file, "MessageStr", [&](const char* itemKey, const XpdTextItem& item) {
            if (std::strcmp(itemKey, key) != 0) return true;
            WCHAR value[300] = {};
            Xpd_ReadWString(file, item.text, value, 300);
            text = wstr::View(value);
            return false;
        });
        if (file) Xpd_Close(file);
        return text.substr(0, text.find(u"\\n"));
    }
    // The printer's stored device record: its four printer data values in order.
    static std::vector<BYTE> StoredDevDMode(const std::string& model)
    {
        std::u16string name = qelprint::PrinterName(*qelprint::FindModel(model));
        HANDLE printer = nullptr;
        std::vector<BYTE> bytes;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) return bytes;
        for (const DevDModeChunk& chunk : kDevDModeChunks) {
            std::vector<BYTE> value(chunk.size);
            std::u16string valueName = chunk.name;
            DWORD type = 0, size = 0;
            if (GetPrinterDataW(printer, valueName.data(), &type, value.data(), chunk.size, &size) != ERROR_SUCCESS)
                value.assign(chunk.size, 0);
            bytes.insert(bytes.end(), value.begin(), value.end());
        }
        ClosePrinter(printer);
        return bytes;
    }
    // Puts the model's printer on `port` as a connection to a network printer.
    void UsePort(const std::string& model, const std::u16string& port)
    {
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(Options(model), testing_support::DriverDirectory(), error)) << error;
        std::u16string name = qelprint::PrinterName(*qelprint::FindModel(model));
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &administer));
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
        auto* record = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        std::u16string portName = port;
        record->pPortName = portName.data();
        record->Attributes |= PRINTER_ATTRIBUTE_NETWORK;
        record->pDevMode = nullptr;
        record->pSecurityDescriptor = nullptr;
        EXPECT_TRUE(SetPrinterW(printer, 2, info.data(), 0)) << GetLastError();
        ClosePrinter(printer);
    }
    // Answers the message box shown with `button`.
    static Step Answer(int button)
    {
        return [button](HWND box) {
            ASSERT_FALSE(IsSheet(box));
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        };
    }
    // The Consumables dialog shows the agent's cyan supply, 50 of 200, as a bar at 25: the device
    // behind the address was asked.
    static Step SeesTheAgentsSupplies(bool* seen)
    {
        return [seen](HWND dialog) {
            for (int row = 1; row <= 12 && !*seen; ++row) {
                HWND bar = GetDlgItem(dialog, 1782 + 4 * row);
                *seen = bar && IsWindowVisible(bar) && SendMessageW(bar, PBM_GETPOS, 0, 0) == 25;
            }
            Cancel(dialog);
        };
    }
    const std::string address_ = testing_support::OwnLoopbackAddress();
    std::unique_ptr<testing_support::SnmpAgent> agent_;
};

// A manual address typed with a user name and password: OK takes the user part out of the field
// and says so, and the dialog stays; the next OK keeps the address without it. The device is then
// asked at the host, and the printer's stored record holds no password.
TEST_F(DeviceAddressSheetTest, AUserPartOfTheAcquisitionAddressIsToldAndNeitherAskedNorStored)
{
    // Every model, and passwords that hold the "/" that begins a path, with an "@" before it too.
    const struct {
        const char* model;
        std::string password;
    } cases[] = {
        {"8840", "s3cretPW2"},  {"8840P", "s3cretPW2"}, {"8471", "s3cretPW2"},
        {"8471P", "s3cretPW2"}, {"8840", "pa/ss"},      {"8840", "p@ss/w0rd"},
    };
    const std::u16string kept = Wide("http://" + address_ + "/");
    for (const auto& c : cases) {
        const char* model = c.model;
        const std::u16string typed = Wide("http://bob:" + c.password + "@" + address_ + "/");
        SCOPED_TRACE(std::string(model) + ", password " + c.password);
        platform::TakeMessageBoxes();
        bool seen = false;
        Play(model, true,
             {[](HWND sheet) { Click(Page(sheet), kAcquisitionButton); },
              [&](HWND dialog) {
                  ASSERT_FALSE(IsSheet(dialog)) << "the dialog opened";
                  Click(dialog, kManual);
                  SetDlgItemTextW(dialog, kAddress, typed.c_str());
                  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
              },
              Answer(IDOK),
              [&](HWND dialog) {
                  const auto boxes = platform::TakeMessageBoxes();
                  ASSERT_EQ(boxes.size(), 1u);
                  EXPECT_EQ(boxes[0].caption, MessageText(1));
                  EXPECT_FALSE(MessageText(151).empty());
                  EXPECT_EQ(boxes[0].text.rfind(MessageText(151), 0), 0u) << "the user part is not used";
                  WCHAR shown[64] = {};
                  GetDlgItemTextW(dialog, kAddress, shown, 64);
                  EXPECT_EQ(std::u16string(wstr::View(shown)), kept) << "the dialog stays with the address kept";
                  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
              },
              [](HWND sheet) {
                  ASSERT_TRUE(IsSheet(sheet)) << "the dialog closed";
                  Click(Page(sheet), kConsumables);
              },
              SeesTheAgentsSupplies(&seen), [](HWND sheet) { SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); }});
        EXPECT_TRUE(seen) << "the device at the address's host was asked";
        EXPECT_TRUE(platform::TakeMessageBoxes().empty());
        const std::vector<BYTE> stored = StoredDevDMode(model);
        ASSERT_EQ(stored.size(), sizeof(DevDMode));
        const std::u16string password = Wide(c.password);
        const auto* first = reinterpret_cast<const BYTE*>(password.data());
        EXPECT_EQ(std::search(stored.begin(), stored.end(), first, first + password.size() * 2), stored.end());
        DevOption devOption;
        std::memcpy(&devOption, stored.data() + offsetof(DevDMode, devOption), sizeof devOption);
        EXPECT_EQ(devOption.CustomAcquisition, 2);
        EXPECT_EQ(std::u16string(wstr::View(devOption.IPAddress)), kept);
    }
}

// The printer's port named by a printing URL with a port number (and a user part) leads the
// device queries to the URL's host; a URL that names no host gives no address, and Refresh says
// the printer did not answer.
TEST_F(DeviceAddressSheetTest, APortAddressWithAPortNumberAsksItsHost)
{
    const struct {
        const char* what;
        std::u16string port;
        bool asked;
    } cases[] = {
        {"port number", Wide("http://" + address_ + ":631/ipp/print"), true},
        {"user part and port number", Wide("https://bob:s3cretPW2@" + address_ + ":443/ipp"), true},
        {"no host", u"http://:631/ipp/print", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UsePort("8840", c.port);
        platform::TakeMessageBoxes();
        bool seen = false;
        if (c.asked)
            Play("8840", true, {[](HWND sheet) { Click(Page(sheet), kConsumables); }, SeesTheAgentsSupplies(&seen)});
        else Play("8840", true, {[](HWND sheet) { Click(Page(sheet), kRefresh); }, Answer(IDYES), Answer(IDOK)});
        EXPECT_EQ(seen, c.asked);
        const auto boxes = platform::TakeMessageBoxes();
        if (c.asked) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 2u) << "the question to read the printer, then the answer";
            EXPECT_FALSE(MessageText(154).empty());
            EXPECT_EQ(boxes[1].text.rfind(MessageText(154), 0), 0u) << "the printer did not answer";
        }
    }
}

// A printer addressed by an IPv6 literal: the host of its port's URL, "::1", is asked over IPv6,
// where an agent listens that IPv4 cannot reach.
TEST_F(DeviceAddressSheetTest, AnIpv6PortAddressIsAskedOverIpv6)
{
    testing_support::SnmpAgent agent(QELMAR_SNMPD_CONFIG, "::1", 161);
    if (!agent.Ready()) GTEST_SKIP() << "snmpd could not listen on port 161 of ::1";
    UsePort("8840", u"http://[::1]:631/ipp/print");
    platform::TakeMessageBoxes();
    bool seen = false;
    Play("8840", true, {[](HWND sheet) { Click(Page(sheet), kConsumables); }, SeesTheAgentsSupplies(&seen)});
    EXPECT_TRUE(seen) << "the agent on ::1 was asked";
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
}

// Get Device Information reads the printer through the communication module, which this driver
// set lacks, and says so when that is what stops it; a printer that does not answer at all is
// told as the Consumables dialog tells it for the same address. Each message names the address.
TEST_F(DeviceAddressSheetTest, GetDeviceInformationNamesWhyThePrinterCannotBeRead)
{
    UsePort("8840", Wide("http://" + address_ + "/ipp"));
    const struct {
        const char* what;
        bool answering;
        int message;
    } cases[] = {{"the printer answers", true, 152}, {"the printer is silent", false, 154}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.answering) agent_->Stop();
        platform::TakeMessageBoxes();
        std::vector<Step> steps = {[](HWND sheet) { Click(Page(sheet), kRefresh); }, Answer(IDYES), Answer(IDOK)};
        if (!c.answering) {
            steps.push_back([](HWND sheet) { Click(Page(sheet), kConsumables); });
            steps.push_back(Answer(IDOK));
        }
        Play("8840", true, steps);
        const auto boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.answering ? 2u : 3u) << "the question, the answer (and the consumables')";
        EXPECT_FALSE(MessageText(c.message).empty());
        EXPECT_EQ(boxes[1].text.rfind(MessageText(c.message), 0), 0u) << boxes[1].text.size();
        EXPECT_TRUE(boxes[1].text.ends_with(u"\n" + Wide(address_)))
            << "the address asked: " << wstr::ToUtf8(boxes[1].text);
        if (!c.answering) {
            EXPECT_EQ(boxes[2].text.rfind(MessageText(154), 0), 0u) << "Consumables: the printer did not answer";
        }
    }
}

// Consumables for a printer whose port gives no address (a local port, a URL without a host, a
// URL that is no printing path): nothing can be asked, and the person is told so when the dialog
// opens, as Get Device Information tells it; the dialog opens once the box is answered.
TEST_F(DeviceAddressSheetTest, ConsumablesWithoutAnAddressSayWhy)
{
    for (const char16_t* port : {u"LPT1:", u"http://:631/ipp/print", u"http://localhost:631/"}) {
        SCOPED_TRACE(wstr::ToUtf8(port));
        UsePort("8840", port);
        platform::TakeMessageBoxes();
        bool opened = false;
        Play("8840", true,
             {[](HWND sheet) { Click(Page(sheet), kConsumables); }, Answer(IDOK),
              [&](HWND dialog) {
                  opened = !IsSheet(dialog) && IsWindowVisible(dialog);
                  Cancel(dialog);
              }});
        EXPECT_TRUE(opened) << "the dialog opens after the box";
        const auto boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(MessageText(154), 0), 0u) << "the printer cannot be asked";
    }
}

}  // namespace
