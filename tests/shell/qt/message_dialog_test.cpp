/*
 * Checks the message dialog and the helpers around it. Captions and button texts follow the active
 * language and fall back to built-in English. The answer is the button pressed, with Escape
 * counting as No. CheckComponentCall asks through a replaceable hook when a status fails and ends
 * the guarded action on Terminate. GuardAction turns a thrown exception into an error message, and
 * EventPump handles events already waiting. ScopedHrCheck and ScopedMessagePresenter swap in hooks
 * for one scope, and OnNextModal answers a modal window as soon as it opens.
 */
#include "shell/qt/message_dialog.h"

#include <stdexcept>

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>

#include "platform/com/hresult.h"
#include "shell/qt/action_guard.h"
#include "shell/qt/component_check.h"
#include "shell/qt/event_pump.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

constexpr shell::TextId kQuestion{"Ambrel", "frmMain", "IDS_10", "Replace VIDEO_TS?"};

class MessageDialogTest : public ShellQtTest {
protected:
    // Same setup as the language switch tests. Language 1 is built in, 2 has German texts and 3
    // lacks these message texts.
    ShellApplication shell{
        {"Ambrel", "SOFTWARE\\Morvane\\Ambrel", std::string(translation::kConverterBuiltInLanguage),
         QString::fromStdString(Folder().Write("Translate.sib", kThreeLanguages))}};
};

struct CaptionCase {
    int language;
    shell::MessageKind kind;
    const char* caption;
    std::vector<QString> buttons;
    // Names a case after its language and kind, e.g. Language2_Confirmation. The array must follow
    // the order of MessageKind's values, because the kind is cast to an index.
    friend void PrintTo(const CaptionCase& c, std::ostream* os) {
        const char* const kinds[] = {"Information", "Warning", "Error", "Confirmation"};
        *os << "Language" << c.language << "_" << kinds[static_cast<int>(c.kind)];
    }
};

class MessageDialogCaptions : public MessageDialogTest,
                              public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(MessageDialogCaptions, FollowTheActiveLanguage) {
    const CaptionCase& c = GetParam();
    shell.Languages().SetActiveLanguage(c.language);
    // The given text Text? is shown unchanged whatever the language, and only the caption and
    // buttons are translated.
    const shell::Message message = shell::MakeMessage(c.kind, kQuestion, "Text?");
    MessageDialog dialog(nullptr, message);
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    EXPECT_EQ(dialog.text(), "Text?");
    std::vector<QString> buttons;
    // Buttons are collected in the fixed order Yes, No, OK, Cancel, and those the dialog lacks are
    // skipped, so the list compares directly with the expected one.
    for (auto button : {shell::MessageButton::Yes, shell::MessageButton::No,
                        shell::MessageButton::Ok, shell::MessageButton::Cancel}) {
        if (QAbstractButton* shown = dialog.Button(button))
            buttons.push_back(shown->text());
    }
    EXPECT_EQ(buttons, c.buttons);
}

// A confirmation shows two buttons, and every other kind shows only OK.
INSTANTIATE_TEST_SUITE_P(
    MessageDialog, MessageDialogCaptions,
    ::testing::Values(CaptionCase{1, shell::MessageKind::Confirmation, "Confirm", {"&Yes", "&No"}},
                      CaptionCase{
                          2, shell::MessageKind::Confirmation, "Bestätigen", {"&Ja", "&Nein"}},
                      // Texts a language lacks are the built-in English ones.
                      CaptionCase{3, shell::MessageKind::Confirmation, "Confirm", {"&Yes", "&No"}},
                      CaptionCase{1, shell::MessageKind::Information, "Information", {"OK"}},
                      CaptionCase{1, shell::MessageKind::Error, "Error", {"OK"}},
                      CaptionCase{1, shell::MessageKind::Warning, "Warning", {"OK"}}),
    [](const auto& info) { return ::testing::PrintToString(info.param); });

struct AnswerCase {
    const char* what;
    shell::MessageButton press; // None: Esc
    shell::MessageButton answer;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.what; }
};

class MessageDialogAnswers : public MessageDialogTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageDialogAnswers, WithTheButtonPressed) {
    const AnswerCase& c = GetParam();
    // The answer is queued before ShowMessage starts its modal run. It then clicks the chosen
    // button, or sends Escape for None.
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<MessageDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (c.press == shell::MessageButton::None)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            Click(dialog->Button(c.press));
    });
    // ShowMessage returns the button that closed the dialog.
    EXPECT_EQ(ShowMessage(nullptr, shell::MakeMessage(shell::MessageKind::Confirmation, kQuestion)),
              c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    MessageDialog, MessageDialogAnswers,
    ::testing::Values(AnswerCase{"Yes", shell::MessageButton::Yes, shell::MessageButton::Yes},
                      AnswerCase{"No", shell::MessageButton::No, shell::MessageButton::No},
                      AnswerCase{"EscIsNo", shell::MessageButton::None, shell::MessageButton::No}),
    [](const auto& info) { return std::string(info.param.what); });

struct CheckCase {
    const char* what;
    HRESULT status;
    HrCheckAnswer answer;
    // Whether the question hook was called.
    bool asked;
    // Whether the terminate hook was called.
    bool terminated;
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }
};

class ComponentCallCheck : public ShellQtTest, public ::testing::WithParamInterface<CheckCase> {};

// A failed call asks; Yes ends the program and the action, No and Cancel go
// on with the status; a success asks nothing.
TEST_P(ComponentCallCheck, AsksOnFailureAndEndsTheProgramOnYes) {
    const CheckCase& c = GetParam();
    QString title, text;
    bool terminated = false;
    // The first hook stands in for the question box and returns the case's answer. The second
    // records termination in place of ending the program.
    ScopedHrCheck check(
        [&](QWidget*, const QString& t, const QString& x) {
            title = t;
            text = x;
            return c.answer;
        },
        [&] { terminated = true; });
    bool ended = false;
    HRESULT result = S_OK;
    // On Terminate the action is left before ended is set, and GuardAction returns false.
    // Otherwise the action finishes and returns true.
    const bool completed = GuardAction(nullptr, [&] {
        result = CheckComponentCall("GetEstimationSizeKB", c.status);
        ended = true;
    });
    // A non-empty title means the question hook ran.
    EXPECT_EQ(!title.isEmpty(), c.asked);
    EXPECT_EQ(terminated, c.terminated);
    EXPECT_EQ(completed, !c.terminated);
    EXPECT_EQ(ended, !c.terminated);
    if (!c.terminated) {
        EXPECT_EQ(result, c.status);
    }
    if (c.asked) {
        // The title joins the call name, the status name and its hex value.
        EXPECT_EQ(title, "HRCHECK: GetEstimationSizeKB E_FAIL (0x80004005)");
        EXPECT_TRUE(text.startsWith("GetEstimationSizeKB returned E_FAIL (0x80004005)"));
        EXPECT_TRUE(
            text.endsWith("\nPress [Y]es to terminate, [N]o to continue and [C]ancel to Debug"));
    }
}

// S_FALSE counts as success and asks nothing. Continue and Debug both let the call return its
// status.
INSTANTIATE_TEST_SUITE_P(
    ComponentCallCheck, ComponentCallCheck,
    ::testing::Values(CheckCase{"Success", S_OK, HrCheckAnswer::Terminate, false, false},
                      CheckCase{"FalseIsNoFailure", S_FALSE, HrCheckAnswer::Terminate, false,
                                false},
                      CheckCase{"Yes", E_FAIL, HrCheckAnswer::Terminate, true, true},
                      CheckCase{"No", E_FAIL, HrCheckAnswer::Continue, true, false},
                      CheckCase{"Cancel", E_FAIL, HrCheckAnswer::Debug, true, false}),
    [](const auto& info) { return std::string(info.param.what); });

// With no ScopedHrCheck the real box named HrCheckBox appears. Pressing N answers No, and the
// status comes back unchanged.
TEST(ComponentCallCheckBox, IsTheRealQuestionBoxWithThreeButtons) {
    QString title;
    OnNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        EXPECT_EQ(modal->objectName(), "HrCheckBox");
        QTest::keyClick(modal, Qt::Key_N);
    });
    EXPECT_EQ(CheckComponentCall("MovieCount", E_POINTER), E_POINTER);
    EXPECT_EQ(title, "HRCHECK: MovieCount E_POINTER (0x80004003)");
}

TEST(GuardAction, ShowsTheErrorOfAnActionAndGoesOn) {
    std::vector<shell::Message> shown;
    // For this scope every shown message is recorded, and each is answered with Ok.
    ScopedMessagePresenter presenter([&](QWidget*, const shell::Message& message) {
        shown.push_back(message);
        return shell::MessageButton::Ok;
    });
    EXPECT_FALSE(GuardAction(nullptr, [] { throw std::runtime_error("Disk full"); }));
    // A thrown value that is not a std::exception is reported as Unknown error.
    EXPECT_FALSE(GuardAction(nullptr, [] { throw 42; }));
    // An action that finishes returns true and shows nothing, so exactly two messages are
    // recorded.
    EXPECT_TRUE(GuardAction(nullptr, [] {}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, shell::MessageKind::Error);
    EXPECT_EQ(shown[0].text, "Disk full");
    EXPECT_EQ(shown[1].text, "Unknown error");
}

TEST(EventPump, HandlesTheEventsWaitingNow) {
    bool handled = false;
    // The zero-delay timer is queued before the pump is made. One call to the pump handles it.
    QTimer::singleShot(0, [&] { handled = true; });
    const auto pump = EventPump();
    pump();
    EXPECT_TRUE(handled);
}

} // namespace
} // namespace morvane::shell::qt::test
