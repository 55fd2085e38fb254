// Change questions and corrections: the staple and punch positions a new binding edge no longer
// allows, EMF spooling on printer connections, and the perfect-binding cover tray.
#include <cstring>
#include <string>
#include <vector>

#include "cst_fixture.h"
#include "cst/cst_corrections.h"
#include "model.h"
#include "model/sheet_helpers.h"

namespace {

using cst_test::CstTest;
using cst_test::RowOf;
using cst_test::Sheet;

std::u16string Text(MessageTable table, int number)
{
    WCHAR text[kMessageChars] = {};
    Ui_GetMessageText(table, number, text, kMessageChars);
    return text;
}

// A question as the box shows it: the heading (without its last two characters unless whole)
// and the messages on their own lines, escapes turned into line breaks.
std::u16string Question(std::initializer_list<int> messages, bool wholeHeading)
{
    std::u16string text = Text(MessageTable::Change, 1);
    if (!wholeHeading) text.resize(text.size() - 2);
    for (int m : messages) text += u"\r\n" + Text(MessageTable::Change, m);
    for (size_t i = 0; (i = text.find(u"\\n", i)) != std::u16string::npos;) text.replace(i, 2, u" \n");
    return text;
}

class CstCorrectionsTest : public CstTest {
protected:
    void Answer(int answer)
    {
        platform::SetMessageBoxScript([answer](const platform::MessageBoxRecord&) { return answer; });
    }
};

// Staple OneStapleLeftTop (3) and punch TwoHolesLeft (4) cannot stay when the binding moves to
// the right (16): the question names both, Yes moves them to their replacements.
TEST_F(CstCorrectionsTest, BindingEdgeChangeMovesStapleAndPunch)
{
    LoadRules("");
    const struct {
        const char* what;
        WORD control;
        BYTE binding;
        int answer, result;
        bool asked;
        BYTE staple, punch;
    } cases[] = {
        {"binding edge changed, Yes", 1046, 16, IDYES, kConstraintAccepted, true, 4, 5},
        {"binding edge changed, No", 1046, 16, IDNO, kConstraintQuestionNo, true, 3, 4},
        {"paper changed under a fixed edge", 1000, 16, IDYES, kConstraintAccepted, false, 3, 4},
        {"binding edge allowing both", 1046, 15, IDYES, kConstraintAccepted, false, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        OEMDEV& oem = sheet.oem();
        oem.nBinding = c.binding;
        oem.bStaple = 1;
        oem.nStapleMode = 3;
        oem.bPunch = 1;
        oem.nPunchNum = 4;
        HWND page = Page(201, sheet);
        ASSERT_NE(page, nullptr);
        Answer(c.answer);
        EXPECT_EQ(DoConstraints(0, page, nullptr, c.control, -1), c.result);
        EXPECT_EQ(oem.nStapleMode, c.staple);
        EXPECT_EQ(oem.nPunchNum, c.punch);
        const auto boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes[0].text, Question({110, 121}, true));
            EXPECT_EQ(boxes[0].caption, Text(MessageTable::Change, 0));
        }
    }
}

TEST_F(CstCorrectionsTest, AutomaticBindingRechecksStapleOnEveryPaperChange)
{
    LoadRules("");
    Sheet sheet;
    OEMDEV& oem = sheet.oem();
    oem.nBinding = 14;
    oem.bStaple = 1;
    oem.nStapleMode = 6;  // TwoStaplesRight: moved on the left and the top edge
    HWND page = Page(201, sheet);
    const LONG position = Mdl_GetBindingPosition(g_modelRecord, oem.nOrientation, &oem);
    ASSERT_TRUE(position == 15 || position == 17);
    Answer(IDYES);
    EXPECT_EQ(DoConstraints(0, page, nullptr, 1000, -1), kConstraintAccepted);
    EXPECT_EQ(oem.nStapleMode, position == 15 ? 5 : 7);
    const auto boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Question({position == 15 ? 114 : 113}, true));
}

// EMF spooling on a printer connection: what the question tells and what is switched off.
TEST_F(CstCorrectionsTest, EmfSpoolingOnAConnection)
{
    LoadRules("");
    const struct {
        const char* what;
        BOOL nt6, connection;
        std::u16string question;
        std::vector<LONG> silent;
    } cases[] = {
        {"before NT 6", FALSE, TRUE, Question({163, 164, 154}, false), {1159, 1276, 1205}},
        {"NT 6 or later", TRUE, TRUE, Question({164}, false), {1205}},
        {"local printer", TRUE, FALSE, u"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        sheet.devOption().EMFSpool = 1;
        sheet.oem().nOverlay_Switch_op = 0;
        HWND page = Page(200, sheet);
        DoConstraints(1, page, nullptr, 2266, -1);  // binds the rows to the sheet
        CstEvalState& state = Cst_State();
        state.nt6 = c.nt6;
        state.connection = c.connection;
        std::vector<Correction> corrections;
        std::u16string question(1024, u'\0');
        BOOL has = TRUE;
        Cst_BuildChangeQuestions(page, 2266, corrections, question.data(), 1024, TRUE, &has);
        question.resize(std::char_traits<char16_t>::length(question.c_str()));
        for (size_t i = 0; (i = question.find(u"\\n", i)) != std::u16string::npos;) question.replace(i, 2, u" \n");
        EXPECT_EQ(question, c.question);
        EXPECT_FALSE(has);  // told, not corrected here
        EXPECT_TRUE(corrections.empty());
        Cst_BuildSilentCorrections(page, 2266, corrections, &has);
        std::vector<LONG> controls;
        for (const Correction& correction : corrections) {
            controls.push_back(correction.controlId);
            EXPECT_EQ(correction.value, 0);
            EXPECT_NE(correction.field, nullptr);
        }
        EXPECT_EQ(controls, c.silent);
        EXPECT_EQ(has != 0, !c.silent.empty());
        // Applying them switches overlays and per-page settings off.
        sheet.oem().bOverlay = 1;
        Cst_ApplyCorrections(page, 2266, corrections);
        EXPECT_EQ(sheet.oem().bOverlay, c.silent.empty() ? 1 : 0);
    }
}

// The perfect-binding cover-tray rule: one message of each kind, and the cover tray the rule
// names (cover mode 1 for rule code 14).
TEST_F(CstCorrectionsTest, PerfectBindingCoverTrayAsksOneMessageOfEachKind)
{
    LoadRules("", proc_test::DeviceLibrary::ScriptedRules);
    auto script = reinterpret_cast<void (*)(const int*)>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_CoverTrayRule"));
    ASSERT_NE(script, nullptr);
    const struct {
        int rule[7];
        std::initializer_list<int> messages;
        BYTE mode, tray;
    } cases[] = {
        {{0, 702, 703, 0, 705, 706, 3}, {705, 702}, 0, 3},
        {{701, 0, 0, 704, 0, 0, 14}, {704, 701}, 1, 14},
    };
    for (const auto& c : cases) {
        script(c.rule);
        Sheet sheet;
        OEMDEV& oem = sheet.oem();
        oem.bPerfectBinding = 1;
        oem.nCoverMode = 0;
        oem.nCoverTray = 1;
        HWND page = Page(200, sheet);
        Answer(IDYES);
        EXPECT_EQ(DoConstraints(0, page, nullptr, 2304, -1), kConstraintAccepted);
        const auto boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Question(c.messages, false));
        EXPECT_EQ(oem.nCoverMode, c.mode);
        EXPECT_EQ(oem.nCoverTray, c.tray);
    }
    const int none[7] = {};
    script(none);
}

}  // namespace
