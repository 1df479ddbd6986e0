// Texts from a translation file are plain text: a caption that looks like
// markup (an image as tall as a window, bold type) is shown as it is written
// and nothing it names is loaded, on every kind of control a translation
// reaches and on a label a window fills in later.
#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shell/qt/preferences_window.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/toolbar_frame.h"
#include "shell/qt/window_translator.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

constexpr int kImageSize = 600;

// What a tool tip shows: Qt renders one that looks like markup as rich text.
QString ShownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

class TranslatedTexts : public ShellQtTest {
protected:
    TranslatedTexts() {
        QImage image(kImageSize, kImageSize, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(QString::fromStdString(picture));
    }

    std::string Image() const { return "<img src=\"" + picture + "\">"; }

    std::string TranslationFile() const {
        return "[Language]\nName=English\nCredit=" + Image() +
               " credit\n"
               "[Shell/frmPreferences]\nCaption=<b>Preferences</b>\nlblStep1.Caption=" +
               Image() +
               " titles\nbtnClose.Caption=<b>Close</b>\n"
               "[Shell/frToolBar]\ntbtnForum.Hint=" +
               Image() +
               " forum\n"
               "[Test/frmOther]\nCaption=<b>Other</b>\nlblNote.Caption=" +
               Image() +
               " titles\nlblNote.Hint=<b>hint</b>\nchkAgain.Caption=<b>again</b>\n"
               "grpBox.Caption=<b>group</b>\n";
    }

    std::string picture = Folder() / "tall.png";
    ShellApplication shell{
        {"Ambrel", "SOFTWARE\\Morvane\\Ambrel", std::string(translation::kConverterBuiltInLanguage),
         QString::fromStdString(Folder().Write("Translate.sib", TranslationFile()))}};
};

TEST_F(TranslatedTexts, AreShownAsWrittenAndLoadNothing) {
    QWidget other;
    other.setObjectName("frmOther");
    auto* layout = new QVBoxLayout(&other);
    auto* toolbar = new TfrToolBar(&other, shell.Languages(), "Ambrel");
    layout->addWidget(toolbar);
    auto* note = new QLabel("Note", &other);
    note->setObjectName("lblNote");
    layout->addWidget(note);
    auto* again = new QCheckBox("Again", &other);
    again->setObjectName("chkAgain");
    layout->addWidget(again);
    auto* group = new QGroupBox("Group", &other);
    group->setObjectName("grpBox");
    layout->addWidget(group);
    new WindowTranslator(&other, shell.Languages(), "Test");
    // A label the window fills in itself, after its translator, with a
    // text of its string table.
    auto* later = new QLabel(&other);
    later->setText(QString::fromStdString(Image() + " later"));
    layout->addWidget(later);
    other.show();
    TfrmPreferences dialog(&other, shell.Languages(), shell.Title(), shell.VersionText());
    dialog.show();
    QCoreApplication::processEvents();

    const QString image = QString::fromStdString(Image());
    struct LabelCase {
        QLabel* label;
        QString text;
    };
    const LabelCase labels[] = {
        {dialog.findChild<QLabel*>("lblStep1"), image + " titles"},
        {dialog.findChild<QLabel*>("lblAuthorName"), image + " credit"},
        {note, image + " titles"},
        {later, image + " later"},
    };
    for (const LabelCase& c : labels) {
        ASSERT_TRUE(c.label) << c.text.toStdString();
        EXPECT_EQ(c.label->text(), c.text);
        // One line of text: the picture was not loaded.
        EXPECT_LT(c.label->sizeHint().height(), kImageSize / 4) << c.text.toStdString();
    }
    EXPECT_EQ(ShownToolTip(toolbar->Button("tbtnForum")->toolTip()), image + " forum");
    EXPECT_EQ(ShownToolTip(note->toolTip()), "<b>hint</b>");
    EXPECT_EQ(other.windowTitle(), "<b>Other</b>");
    EXPECT_EQ(again->text(), "<b>again</b>");
    EXPECT_EQ(group->title(), "<b>group</b>");
    EXPECT_EQ(dialog.windowTitle(), "<b>Preferences</b>");
    EXPECT_EQ(dialog.findChild<QPushButton*>("btnClose")->text(), "<b>Close</b>");
}

} // namespace
} // namespace morvane::shell::qt::test
