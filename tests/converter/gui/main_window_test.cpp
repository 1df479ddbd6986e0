// The main window driven like a user: files added by the add-files dialog
// and by drop, refused files reported one by one and the batch once, the
// size bar, moving and removing rows by keys and clicks, the shortcuts
// that belong to the output folder field while it has the focus, and the
// settings written when the window closes.
#include <filesystem>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "converter/gui/title_list_model.h"
#include "converter/size_estimate.h"
#include "shell/folders.h"
#include "tests/converter/gui/window_fixture.h"

namespace morvane::converter::gui::test {
namespace {

namespace fs = std::filesystem;

// Picks FILES (names in FOLDER) in the add-files dialog and accepts it.
void PickInDialog(const std::string& folder, const std::vector<std::string>& names) {
    OnNextModal([folder, names](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "OpenDialog1");
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_TRUE(dialog->nameFilters().front().startsWith("All files"));
        dialog->setDirectory(QString::fromStdString(folder));
        QString typed;
        for (const std::string& name : names)
            typed += "\"" + QString::fromStdString(name) + "\" ";
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed.trimmed());
        static_cast<QDialog*>(dialog)->accept(); // as the Open button does
    });
}

void CancelDialog() {
    OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
}

// Drops PATHS on WIDGET as a file manager would.
void Drop(QWidget* widget, const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    const QPoint where = widget->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    ASSERT_TRUE(drop.isAccepted());
}

void ClickRow(QTreeView* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, place.center());
}

class MainWindowTest : public WindowTest {};

// A batch of three files whose second is a DVD part (.VOB in capitals): two
// rows, one information message naming that file, then one question for the
// whole batch; No opens nothing. The last row ends up selected.
TEST_F(MainWindowTest, ADvdPartInABatchIsReportedThenTheBatchOnce) {
    const std::vector<std::string> clips = Clips(2);
    const std::string part = work_ / "VTS_01_1.VOB";
    fs::copy_file(clips[0], part);
    TfrmMain& window = Show();

    PickInDialog(work_.Path(), {"title0.mp4", "VTS_01_1.VOB", "title1.mp4"});
    QTest::mouseClick(Find<QToolButton>("btnInputBatch"), Qt::LeftButton);

    EXPECT_EQ(RowFiles(), clips);
    EXPECT_EQ(ProjectFiles(), clips);
    ASSERT_EQ(MessageIds(),
              (std::vector<shell::TextId>{texts::kNotATitle, texts::kSomeFilesRefused}));
    EXPECT_EQ(messages[0].kind, shell::MessageKind::Information);
    EXPECT_EQ(messages[0].text, part + "\n\n" + shell::Text(texts::kNotATitle));
    EXPECT_EQ(messages[1].kind, shell::MessageKind::Confirmation);
    EXPECT_EQ(messages[1].text, texts::RefusedFilesQuestion().text);
    EXPECT_TRUE(DesktopOpened().empty());
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(List()->model()->index(0, 1).data().toString(), "00:00:01");
    EXPECT_TRUE(window.findChild<QAction*>("acUp")->isEnabled());
}

// Files picked together in the dialog are added in natural order, whatever
// order the dialog hands them in: part2 before part10, Part3 between.
TEST_F(MainWindowTest, FilesPickedTogetherComeInNaturalOrder) {
    std::vector<std::string> files;
    for (const char* name : {"part1.mp4", "part2.mp4", "Part3.mp4", "part10.mp4"}) {
        files.push_back(work_ / name);
        fs::copy_file(ClipFile("clip.mp4"), files.back());
    }
    Show();

    PickInDialog(work_.Path(), {"part10.mp4", "Part3.mp4", "part1.mp4", "part2.mp4"});
    QTest::mouseClick(Find<QToolButton>("btnInputBatch"), Qt::LeftButton);

    EXPECT_EQ(RowFiles(), files);
    EXPECT_EQ(ProjectFiles(), files);
    EXPECT_TRUE(messages.empty());
}

// Dropped files are taken whole, however long their paths; a file without
// playing time and one that is no video are refused with their messages and
// never reach the project; Yes to the batch question opens the link.
TEST_F(MainWindowTest, DroppedFilesAreTakenWholeAndRefusalsLeaveNothing) {
    const std::string deep =
        work_ / (std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(60, 'f'));
    fs::create_directories(deep);
    const std::string longClip = deep + "/holiday.mp4";
    fs::copy_file(ClipFile("clip.mp4"), longClip);
    ASSERT_GT(longClip.size(), 260u);
    const std::string raw =
        ClipFile("raw.264", {.audio = false, .codec = "libx264", .muxer = "h264"});
    const std::string notVideo = work_.Write("notes.mp4", "shopping list\n");
    TfrmMain& window = Show();
    answer = shell::MessageButton::Yes;

    Drop(&window, {raw, longClip, notVideo});
    ASSERT_TRUE(WaitUntil([&] { return messages.size() == 3; }));

    EXPECT_EQ(RowFiles(), std::vector<std::string>{longClip});
    EXPECT_EQ(ProjectFiles(), std::vector<std::string>{longClip});
    EXPECT_EQ(MessageIds(), (std::vector<shell::TextId>{texts::kNotATitle, texts::kCannotOpenFile,
                                                        texts::kSomeFilesRefused}));
    EXPECT_EQ(messages[0].text, raw + "\n\n" + shell::Text(texts::kNotATitle));
    EXPECT_EQ(messages[1].kind, shell::MessageKind::Error);
    EXPECT_EQ(messages[1].text, shell::Text(texts::kCannotOpenFile));
    EXPECT_EQ(DesktopOpened(1), std::vector<std::string>{shell::kMakerHomePage});
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
    EXPECT_FALSE(window.findChild<QAction*>("acUp")->isEnabled()); // one row
}

// Cancelling the add-files dialog adds nothing; with rows and none
// selected the last row becomes selected; a selection is left alone.
TEST_F(MainWindowTest, CancellingTheDialogSelectsTheLastRowOnlyWhenNoneIs) {
    struct Case {
        int rows;
        std::vector<int> selectedBefore;
        std::vector<int> selectedAfter;
    };
    Show();
    const std::vector<std::string> clips = Clips(3);
    for (const Case& c : {Case{0, {}, {}}, Case{3, {}, {2}}, Case{3, {0}, {0}}}) {
        SCOPED_TRACE(c.rows);
        TitleList& titles = window_->Session().Titles();
        titles.RemoveAll();
        window_->AddFiles({clips.begin(), clips.begin() + c.rows});
        titles.ClearSelection();
        for (int row : c.selectedBefore)
            titles.Select(row);
        CancelDialog();
        QTest::mouseClick(Find<QToolButton>("btnInputBatch"), Qt::LeftButton);
        EXPECT_EQ(titles.Count(), c.rows);
        EXPECT_EQ(SelectedRows(), c.selectedAfter);
    }
    EXPECT_TRUE(messages.empty());
}

// Closing the window while a batch of files is being added ends the batch
// after the file at hand (the titles added so far stay whole, in the list
// and the project alike) and closes the window once the batch has returned;
// meanwhile nothing else is taken.
TEST_F(MainWindowTest, ClosingDuringABatchEndsItAfterTheFileAtHand) {
    const std::vector<std::string> clips = Clips(6);
    TfrmMain& window = Show();
    bool closedAtOnce = true;
    bool convertTaken = true;
    QObject::connect(List()->model(), &QAbstractItemModel::rowsInserted, [&] {
        if (window.Session().Titles().Count() != 1)
            return;
        window.close();
        closedAtOnce = !window.isVisible();
        convertTaken = Find<QPushButton>("btnConvert")->isEnabled();
    });
    window.AddFiles(clips);
    EXPECT_FALSE(closedAtOnce);
    EXPECT_FALSE(convertTaken);
    EXPECT_EQ(RowFiles(), std::vector<std::string>{clips[0]});
    EXPECT_EQ(ProjectFiles(), RowFiles());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(WaitUntil([&] { return !window.isVisible(); }, 3000));
}

// The size text turns from megabytes to gigabytes above 1,048,576 KB; the
// bar is 285 pixels for 4.32 GB and never wider than its frame less its
// border; the text is also the hint of the bar and its frame.
TEST_F(MainWindowTest, TheSizeBarFollowsTheEstimateOnItsScale) {
    struct Case {
        int64_t kb;
        std::string text; // with '#' for the user's decimal separator
        int width;
    };
    TfrmMain& window = Show();
    auto* bar = Find<QWidget>("shSize");
    auto* frame = Find<QWidget>("shTotal");
    auto* text = Find<QLabel>("lblSize");
    const std::string separator(1, UserDecimalSeparator());
    for (const Case& c :
         {Case{0, "0#00 Mb", 0}, Case{1048576, "1024#00 Mb", 65}, Case{1048577, "1#00 Gb", 65},
          Case{4529849, "4#32 Gb", 285}, Case{int64_t{9} * 1048576, "9#00 Gb", 590},
          Case{int64_t{40} * 1048576, "40#00 Gb", 590}}) {
        SCOPED_TRACE(c.kb);
        window.ShowEstimate(c.kb);
        std::string expected = c.text;
        expected.replace(expected.find('#'), 1, separator);
        EXPECT_EQ(text->text().toStdString(), expected);
        EXPECT_EQ(bar->width(), c.width);
        EXPECT_EQ(bar->toolTip(), text->text());
        EXPECT_EQ(frame->toolTip(), text->text());
    }
    // The marks sit at the capacities of a DVD and a dual-layer DVD.
    EXPECT_EQ(frame->geometry().size(), QSize(592, 21));
    EXPECT_EQ(Find<QWidget>("shDVD")->x() - bar->x(), 285);
    EXPECT_EQ(Find<QWidget>("shDLDVD")->x() - bar->x(), 521);
    EXPECT_EQ(Find<QWidget>("shDVD")->toolTip().toStdString(), "DVD: 4" + separator + "32 Gb");
    EXPECT_EQ(Find<QWidget>("lblDLDVD")->toolTip().toStdString(),
              "DVD DL: 7" + separator + "90 Gb");
    EXPECT_EQ(window.size(), QSize(614, 411));
}

// The title list's columns are 460 (name) and 60 (duration) pixels wide,
// with titles in the list and after it has been emptied.
TEST_F(MainWindowTest, TheTitleListHasItsColumnWidths) {
    TfrmMain& window = Show(Clips(2));
    ASSERT_TRUE(WaitUntil([&] { return window.Session().Titles().Count() == 2; }));
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        if (empty) {
            Find<QAction>("acRemoveAll")->trigger();
            ASSERT_EQ(window.Session().Titles().Count(), 0);
        }
        EXPECT_EQ(List()->columnWidth(TitleListModel::kNameColumn), 460);
        EXPECT_EQ(List()->columnWidth(TitleListModel::kDurationColumn), 60);
    }
}

// Rows picked with the mouse move as a block with Ctrl+Up and Ctrl+Down and
// stay selected; with the first (last) row selected nothing moves up (down);
// the project keeps the list's order throughout.
TEST_F(MainWindowTest, SelectedBlocksMoveTogetherAndTheProjectFollows) {
    const std::vector<std::string> clips = Clips(5);
    TfrmMain& window = Show(clips);
    ASSERT_TRUE(WaitUntil([&] { return window.Session().Titles().Count() == 5; }));
    QTreeView* list = List();
    auto order = [&](std::initializer_list<int> rows) {
        std::vector<std::string> files;
        for (int row : rows)
            files.push_back(clips[static_cast<size_t>(row)]);
        return files;
    };

    ClickRow(list, 2);
    ClickRow(list, 3, Qt::ControlModifier);
    ASSERT_EQ(SelectedRows(), (std::vector<int>{2, 3}));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(RowFiles(), order({0, 2, 3, 1, 4}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(ProjectFiles(), RowFiles());

    QTest::mouseClick(Find<QToolButton>("btnMoveDown"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>("btnMoveDown"), Qt::LeftButton);
    EXPECT_EQ(RowFiles(), order({0, 1, 4, 2, 3}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{3, 4}));
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier); // the last row is selected
    EXPECT_EQ(RowFiles(), order({0, 1, 4, 2, 3}));

    ClickRow(list, 0);
    ClickRow(list, 3, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier); // the first row is selected
    EXPECT_EQ(RowFiles(), order({0, 1, 4, 2, 3}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 3}));
    EXPECT_EQ(ProjectFiles(), RowFiles());
    EXPECT_TRUE(messages.empty());
}

// While the output folder field has the focus, Ctrl+A and Del act on its
// text and leave the rows alone; back on the list they act on the rows.
TEST_F(MainWindowTest, TheOutputFieldKeepsItsKeysFromTheList) {
    TfrmMain& window = Show(Clips(3));
    ASSERT_TRUE(WaitUntil([&] { return window.Session().Titles().Count() == 3; }));
    QTreeView* list = List();
    auto* field = Find<QLineEdit>("edOutputFolder");
    ClickRow(list, 1);
    const QString folder = field->text();
    ASSERT_FALSE(folder.isEmpty());

    field->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), folder);
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(window.Session().Titles().Count(), 3);
    EXPECT_EQ(ProjectFiles().size(), 3u);

    list->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
    ClickRow(list, 1);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(window.Session().Titles().Count(), 2);
    EXPECT_EQ(ProjectFiles(), RowFiles());
}

// Every list shortcut is suspended while the output folder field has the
// focus: with three titles and the middle one selected, none of them moves,
// selects, removes a row or opens the add-files dialog. Back on the list
// Ctrl+Down moves the row again.
TEST_F(MainWindowTest, NoListShortcutActsWhileTheOutputFieldHasTheFocus) {
    const std::vector<std::string> clips = Clips(3);
    TfrmMain& window = Show(clips);
    ASSERT_TRUE(WaitUntil([&] { return window.Session().Titles().Count() == 3; }));
    QTreeView* list = List();
    auto* field = Find<QLineEdit>("edOutputFolder");
    // Any dialog that opens is noted and closed.
    std::vector<QString> dialogs;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        dialogs.push_back(modal->objectName());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    closer.start(10);

    const std::pair<const char*, QKeySequence> keys[] = {
        {"Del", QKeySequence(Qt::Key_Delete)},
        {"Ctrl+A", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"Ctrl+D", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"Ctrl+Up", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {"Ctrl+Down", QKeySequence(Qt::CTRL | Qt::Key_Down)},
    };
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        ClickRow(list, 1);
        field->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return field->hasFocus(); }));
        QTest::keySequence(field, key);
        QTest::qWait(50); // room for a dialog to show
        EXPECT_EQ(RowFiles(), clips);
        EXPECT_EQ(ProjectFiles(), clips);
        EXPECT_EQ(SelectedRows(), std::vector<int>{1});
        EXPECT_TRUE(dialogs.empty());
    }

    ClickRow(list, 1);
    ASSERT_TRUE(WaitUntil([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(RowFiles(), (std::vector<std::string>{clips[0], clips[2], clips[1]}));
    EXPECT_EQ(ProjectFiles(), RowFiles());
    closer.stop();
    EXPECT_TRUE(dialogs.empty());
}

// Remove with no row selected changes neither the list nor the project; the
// estimate stays the project's. Remove All empties both.
TEST_F(MainWindowTest, RemoveWithoutSelectionChangesNothingAndRemoveAllEmpties) {
    const std::vector<std::string> clips = Clips(2);
    TfrmMain& window = Show(clips);
    ASSERT_TRUE(WaitUntil([&] { return window.Session().Titles().Count() == 2; }));
    window.Session().Titles().ClearSelection();
    auto* size = Find<QLabel>("lblSize");
    const QString estimate = size->text();
    ASSERT_NE(estimate.toStdString(), SizeText(0, UserDecimalSeparator()));

    QTest::mouseClick(Find<QToolButton>("btnRemove"), Qt::LeftButton);
    EXPECT_EQ(RowFiles(), clips);
    EXPECT_EQ(ProjectFiles(), clips);
    EXPECT_EQ(size->text(), estimate);
    EXPECT_EQ(size->text().toStdString(), window.Session().Estimate(UserDecimalSeparator()).text);

    auto* menu = Find<QMenu>("pmFiles");
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->objectName(), "acBrowse");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->objectName(), "acRemove");
    EXPECT_EQ(items[3]->objectName(), "acRemoveAll");
    items[3]->trigger();
    EXPECT_TRUE(RowFiles().empty());
    EXPECT_TRUE(ProjectFiles().empty());
    EXPECT_EQ(size->text().toStdString(), SizeText(0, UserDecimalSeparator()));
    EXPECT_FALSE(window.findChild<QAction*>("acDown")->isEnabled());
}

// A preset chosen in the combo is pushed into the project at once and the
// estimate follows; the choice is stored by position when the window closes.
TEST_F(MainWindowTest, AChosenPresetIsPushedAndRemembered) {
    TfrmMain& window = Show(Clips(1));
    ASSERT_TRUE(WaitUntil([&] { return window.Session().Titles().Count() == 1; }));
    auto* presets = Find<QComboBox>("cbPresets");
    ASSERT_EQ(presets->count(), 10);       // the shipped presets file
    EXPECT_EQ(presets->currentIndex(), 1); // the stored default
    const QString before = Find<QLabel>("lblSize")->text();

    presets->setCurrentIndex(2);
    emit presets->activated(2); // as the user's choice
    EXPECT_EQ(window.Session().Presets().SelectedIndex(), 2);
    EXPECT_NE(Find<QLabel>("lblSize")->text(), before);
    EXPECT_EQ(Find<QLabel>("lblSize")->text().toStdString(),
              window.Session().Estimate(UserDecimalSeparator()).text);

    window.close();
    EXPECT_EQ(shell::TRegedit(kConverterKey).ReadInteger("Preset", -9), 2);
}

// The output folder the run is given: absolute, "~" for the home folder, no
// trailing separator; an empty field stays empty (the run says so).
TEST_F(MainWindowTest, TheRunGetsTheOutputFolderWhole) {
    TfrmMain& window = Show();
    const std::string home = shell::HomeFolder();
    const std::string here = fs::current_path().string();
    auto* field = Find<QLineEdit>("edOutputFolder");
    for (const auto& [typed, taken] : std::vector<std::pair<std::string, std::string>>{
             {"", ""},
             {"  ", ""},
             {"~", home},
             {"~/My DVD/", home + "/My DVD"},
             {"/videos/holiday/../dvd//", "/videos/dvd"},
             {"dvd", here + "/dvd"},
             {"/", "/"}}) {
        SCOPED_TRACE(typed);
        field->setText(QString::fromStdString(typed));
        EXPECT_EQ(window.OutputFolder(), taken);
    }
}

// The output folder is stored when the window closes only when it names an
// existing folder; otherwise the stored one stays.
TEST_F(MainWindowTest, ClosingKeepsTheStoredOutputFolderUnlessTheFieldNamesOne) {
    struct Case {
        std::string field;
        std::string stored;
    };
    const std::string kept = work_ / "kept";
    const std::string other = work_ / "other";
    fs::create_directories(kept);
    fs::create_directories(other);
    for (const Case& c : {Case{work_ / "missing", kept}, Case{other, other}}) {
        SCOPED_TRACE(c.field);
        shell::TRegedit(kConverterKey).WriteString("LastOutputFolder", kept);
        window_.reset();
        TfrmMain& window = Show();
        auto* field = Find<QLineEdit>("edOutputFolder");
        EXPECT_EQ(field->text().toStdString(), kept);
        EXPECT_EQ(field->toolTip(), field->text());
        field->setText(QString::fromStdString(c.field));
        window.close();
        EXPECT_EQ(shell::TRegedit(kConverterKey).ReadString("LastOutputFolder", ""), c.stored);
        EXPECT_FALSE(fs::exists(work_ / "missing"));
    }
}

} // namespace
} // namespace morvane::converter::gui::test
