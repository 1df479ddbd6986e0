#include "converter/gui/main_window.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

#include "converter/gui/burner_keeper.h"
#include "converter/gui/glyphs.h"
#include "converter/gui/launch_dialog.h"
#include "converter/gui/open_filter.h"
#include "converter/gui/preset_list_model.h"
#include "converter/gui/shape.h"
#include "converter/gui/title_list_model.h"
#include "converter/gui/window_user.h"
#include "converter/natural_order.h"
#include "converter/size_estimate.h"
#include "converter/texts.h"
#include "shell/folders.h"
#include "shell/qt/action_guard.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/pictures.h"
#include "shell/qt/preferences_window.h"
#include "shell/qt/process_window.h"
#include "shell/qt/progress_view.h"
#include "shell/qt/shell_application.h"
#include "shell/qt/toolbar_frame.h"
#include "shell/qt/welcome_window.h"
#include "shell/qt/window_translator.h"
#include "shell/start_dialog.h"

namespace morvane::converter::gui {

namespace fs = std::filesystem;
using shell::qt::GuardAction;

namespace {

// The main panel lies below the toolbar (27 pixels) and its separator.
constexpr int kToolBarHeight = 27;
constexpr int kPanelTop = kToolBarHeight + 2;
constexpr int kBottomPanelHeight = 48;
constexpr int kBottomPanelTop = TfrmMain::kClientHeight - kBottomPanelHeight;

// The size bar, in the main panel's coordinates.
constexpr int kBarLeft = 11;
constexpr int kBarTop = 297;
constexpr int kBarHeight = 21;
constexpr int kDualLayerMarkLeft = 533;
constexpr int kSingleLayerMarkLeft = kBarLeft + 1 + kSingleLayerPixels; // 297

const QColor kSizeColour(132, 169, 213); // the colour value 14002820

constexpr int kStartTimerMilliseconds = 50;

QString Qs(const std::string& text) {
    return QString::fromStdString(text);
}

void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, kPanelTop + top, width, height);
}

QFrame* Separator(QWidget* parent, int top, int left = 0, int width = TfrmMain::kClientWidth) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(left, top, width, 2);
    return line;
}

QToolButton* GlyphButton(QWidget* parent, const char* name, QAction* action, Glyph glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    action->setIcon(GlyphIcon(glyph));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(false);
    return button;
}

} // namespace

// Marks the window busy with a batch of files or a build for the life of
// the scope, and closes the window afterwards when that was asked meanwhile.
class TfrmMain::ActivityScope {
public:
    ActivityScope(TfrmMain& window, Activity activity) : window_(window) {
        window_.activity_ = activity;
        window_.UpdateControls();
    }
    ~ActivityScope() { window_.EndActivity(); }
    ActivityScope(const ActivityScope&) = delete;
    ActivityScope& operator=(const ActivityScope&) = delete;

private:
    TfrmMain& window_;
};

TfrmMain::TfrmMain(shell::qt::ShellApplication& shell, std::vector<std::string> commandLineFiles)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      shell_(shell), commandLineFiles_(std::move(commandLineFiles)) {
    setObjectName("frmMain");
    setWindowTitle(shell_.MainCaption());
    setFixedSize(kClientWidth, kClientHeight);
    setAcceptDrops(true);

    BuildActions();
    BuildControls();

    frmWelcome_ = new shell::qt::TfrmWelcome(this, shell_.Languages(), shell_.Title());
    frmLaunchBurner_ = new TfrmLaunchBurner(this, shell_.Languages());
    frmProcess_ =
        std::make_unique<shell::qt::TfrmProcess>(this, shell_.Languages(), shell_.Title());

    user_ = std::make_unique<WindowUser>(this, client_, *frmLaunchBurner_);
    progressView_ = std::make_unique<shell::qt::ProgressWindowView>(frmProcess_.get());
    progress_ = std::make_unique<shell::JobProgress>(*progressView_, *user_, kRunProgressTexts,
                                                     shell_.MainCaption().toStdString());
    progressView_->SetProgress(progress_.get());
    progressView_->SetShownHandler([this] {
        runShown_ = true;
        UpdateControls();
    });
    burners_ = new BurnerKeeper(this);

    toolbar_->SetGuideLink(Qs(settings_.Stores().GuideLink()));
    LoadPresets();
    // The list of presets is as wide as their names, the field keeps its
    // size; the whole name of the chosen one is its hint.
    cbPresets_->view()->setMinimumWidth(cbPresets_->view()->sizeHintForColumn(0) + 24);
    SetCapacityHints();

    tmShow_ = new QTimer(this);
    tmShow_->setObjectName("tmShow");
    tmShow_->setSingleShot(true);
    tmShow_->setInterval(kStartTimerMilliseconds);
    connect(tmShow_, &QTimer::timeout, this, &TfrmMain::tmShowTimer);

    translator_ = new shell::qt::WindowTranslator(this, shell_.Languages(), shell_.Title());
    connect(translator_, &shell::qt::WindowTranslator::Translated, this, &TfrmMain::Retranslate);
    Retranslate();
    UpdateControls();

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = frameGeometry();
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
}

TfrmMain::~TfrmMain() {
    delete updates_.data();
}

void TfrmMain::BuildActions() {
    auto add = [this](QAction*& action, const char* name, const QString& text, const QString& hint,
                      QKeySequence shortcut) {
        action = new QAction(text, this);
        action->setObjectName(name);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setProperty("category", "Files");
        addAction(action);
    };
    add(acBrowse_, "acBrowse", "Browse...", "Browse...", QKeySequence(Qt::CTRL | Qt::Key_D));
    add(acRemove_, "acRemove", "Remove", "Remove", QKeySequence(Qt::Key_Delete));
    add(acRemoveAll_, "acRemoveAll", "Remove All", {}, {});
    add(acSelectAll_, "acSelectAll", {}, {}, QKeySequence(Qt::CTRL | Qt::Key_A));
    add(acUp_, "acUp", {}, "Move up", QKeySequence(Qt::CTRL | Qt::Key_Up));
    add(acDown_, "acDown", {}, "Move down", QKeySequence(Qt::CTRL | Qt::Key_Down));
    connect(acBrowse_, &QAction::triggered, this, &TfrmMain::acBrowseExecute);
    connect(acRemove_, &QAction::triggered, this, &TfrmMain::acRemoveExecute);
    connect(acRemoveAll_, &QAction::triggered, this, &TfrmMain::acRemoveAllExecute);
    connect(acSelectAll_, &QAction::triggered, this, &TfrmMain::acSelectAllExecute);
    connect(acUp_, &QAction::triggered, this, &TfrmMain::acUpExecute);
    connect(acDown_, &QAction::triggered, this, &TfrmMain::acDownExecute);
    acUp_->setEnabled(false);
    acDown_->setEnabled(false);
}

void TfrmMain::BuildControls() {
    // Everything the window shows lies on one panel, which a run disables
    // (the progress window, a window of its own, stays usable).
    client_ = new QWidget(this);
    client_->setObjectName("pnlClient");
    client_->setGeometry(0, 0, kClientWidth, kClientHeight);
    BuildToolbar();
    BuildTitleList();
    BuildOutputRow();
    BuildSizeBar();
    BuildBottomPanel();
}

// The toolbar along the top, with the line below it.
void TfrmMain::BuildToolbar() {
    toolbar_ = new shell::qt::TfrToolBar(client_, shell_.Languages(), shell_.Title());
    toolbar_->setObjectName("frToolBar1"); // its texts stay those of frToolBar
    toolbar_->setGeometry(0, 0, kClientWidth, kToolBarHeight);
    Separator(client_, kToolBarHeight);
}

// The list of titles with its buttons and its context menu.
void TfrmMain::BuildTitleList() {
    lblDVDTitles_ = new QLabel("DVD titles:", client_);
    lblDVDTitles_->setObjectName("lblDVDTitles");
    Place(lblDVDTitles_, 11, 6, 300, 15);

    titleModel_ = std::make_unique<TitleListModel>(session_.Titles());
    lvFiles_ = new QTreeView(client_);
    lvFiles_->setObjectName("lvFiles");
    lvFiles_->setModel(titleModel_.get());
    lvFiles_->setRootIsDecorated(false);
    lvFiles_->setItemsExpandable(false);
    lvFiles_->setUniformRowHeights(true);
    lvFiles_->setHeaderHidden(true);
    lvFiles_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFiles_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFiles_->setTextElideMode(Qt::ElideMiddle);
    lvFiles_->setAllColumnsShowFocus(true);
    lvFiles_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Columns of fixed widths: the name (elided in the middle) and the
    // duration.
    lvFiles_->header()->setStretchLastSection(false);
    lvFiles_->header()->setSectionResizeMode(QHeaderView::Fixed);
    lvFiles_->setColumnWidth(TitleListModel::kNameColumn, kNameColumnWidth);
    lvFiles_->setColumnWidth(TitleListModel::kDurationColumn, kDurationColumnWidth);
    Place(lvFiles_, 11, 22, 557, 172);
    titleModel_->BindSelection(lvFiles_->selectionModel());
    connect(titleModel_.get(), &TitleListModel::focusMoved, this, [this](int row) {
        if (row >= 0)
            lvFiles_->scrollTo(titleModel_->index(row, 0));
    });
    connect(titleModel_.get(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first) {
                lvFiles_->scrollTo(titleModel_->index(first, 0));
                RowsAdded();
            });

    btnInputBatch_ = GlyphButton(client_, "btnInputBatch", acBrowse_, Glyph::AddFiles);
    btnRemove_ = GlyphButton(client_, "btnRemove", acRemove_, Glyph::Remove);
    btnMoveUp_ = GlyphButton(client_, "btnMoveUp", acUp_, Glyph::MoveUp);
    btnMoveDown_ = GlyphButton(client_, "btnMoveDown", acDown_, Glyph::MoveDown);
    Place(btnInputBatch_, 576, 22, 27, 27);
    Place(btnRemove_, 576, 52, 27, 27);
    Place(btnMoveUp_, 576, 90, 27, 27);
    Place(btnMoveDown_, 576, 120, 27, 27);

    pmFiles_ = new QMenu(client_);
    pmFiles_->setObjectName("pmFiles");
    pmFiles_->addAction(acBrowse_);
    pmFiles_->addSeparator();
    pmFiles_->addAction(acRemove_);
    pmFiles_->addAction(acRemoveAll_);
    connect(lvFiles_, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) {
        pmFiles_->popup(lvFiles_->viewport()->mapToGlobal(where));
    });
}

// The output folder with its browse button, and the presets.
void TfrmMain::BuildOutputRow() {
    Separator(client_, kPanelTop + 204, 11, 592);

    lblOutputFolder_ = new QLabel("Output folder:", client_);
    lblOutputFolder_->setObjectName("lblOutputFolder");
    Place(lblOutputFolder_, 11, 213, 300, 15);
    edOutputFolder_ = new QLineEdit(client_);
    edOutputFolder_->setObjectName("edOutputFolder");
    edOutputFolder_->setAcceptDrops(false); // files dropped here are titles
    // The window watches the field's focus to suspend the list's shortcuts.
    edOutputFolder_->installEventFilter(this);
    Place(edOutputFolder_, 11, 230, 288, 23);
    connect(edOutputFolder_, &QLineEdit::textChanged, this, &TfrmMain::edOutputFolderChange);
    btnOutput_ = new QPushButton("Browse...", client_);
    btnOutput_->setObjectName("btnOutput");
    Place(btnOutput_, 304, 229, 100, 25);
    connect(btnOutput_, &QPushButton::clicked, this, &TfrmMain::btnOutputClick);

    lblPresets_ = new QLabel("Presets:", client_);
    lblPresets_->setObjectName("lblPresets");
    Place(lblPresets_, 414, 213, 189, 15);
    presetModel_ = std::make_unique<PresetListModel>(session_.Presets());
    cbPresets_ = new QComboBox(client_);
    cbPresets_->setObjectName("cbPresets");
    cbPresets_->setModel(presetModel_.get());
    cbPresets_->setEditable(false);
    Place(cbPresets_, 414, 230, 189, 23);
    connect(cbPresets_, &QComboBox::activated, this, &TfrmMain::cbPresetsClick);
    connect(presetModel_.get(), &PresetListModel::selectionMoved, cbPresets_, [this](int index) {
        cbPresets_->setCurrentIndex(index);
        cbPresets_->setToolTip(shell::qt::PlainToolTip(cbPresets_->currentText()));
    });
}

// The size estimate: the bar, the marks of the two disc sizes and their texts.
void TfrmMain::BuildSizeBar() {
    lblEstimation_ = new QLabel("Maximum estimation of the output size:", client_);
    lblEstimation_->setObjectName("lblEstimation");
    Place(lblEstimation_, 11, 279, 592, 15);

    const QColor window = palette().color(QPalette::Base);
    const QColor outline = palette().color(QPalette::WindowText);
    shTotal_ = new FilledShape(client_, window, outline);
    shTotal_->setObjectName("shTotal");
    Place(shTotal_, kBarLeft, kBarTop, kSizeBarFrameWidth, kBarHeight);
    shSize_ = new FilledShape(client_, kSizeColour, kSizeColour);
    shSize_->setObjectName("shSize");
    Place(shSize_, kBarLeft + 1, kBarTop + 1, kSizeBarInitialWidth, kBarHeight - 2);
    shDVD_ = new FilledShape(client_, window, outline);
    shDVD_->setObjectName("shDVD");
    Place(shDVD_, kSingleLayerMarkLeft, kBarTop, 1, kBarHeight);
    shDLDVD_ = new FilledShape(client_, window, outline);
    shDLDVD_->setObjectName("shDLDVD");
    Place(shDLDVD_, kDualLayerMarkLeft, kBarTop, 1, kBarHeight);

    QFont small = font();
    small.setPixelSize(8);
    lblSize_ = new QLabel(kSizeInitialText, client_);
    lblSize_->setObjectName("lblSize");
    lblSize_->setFont(small);
    lblSize_->setAttribute(Qt::WA_TranslucentBackground);
    // The texts are centred on the bar's height, as the window's 10-pixel
    // labels at 6 pixels below its top are.
    Place(lblSize_, 16, kBarTop + 1, 120, kBarHeight - 2);
    lblDVD_ = new QLabel("DVD", client_);
    lblDVD_->setObjectName("lblDVD");
    lblDVD_->setFont(small);
    Place(lblDVD_, kSingleLayerMarkLeft + 5, kBarTop + 1, 80, kBarHeight - 2);
    lblDLDVD_ = new QLabel("DVD DL", client_);
    lblDLDVD_->setObjectName("lblDLDVD");
    lblDLDVD_->setFont(small);
    Place(lblDLDVD_, kDualLayerMarkLeft + 5, kBarTop + 1, 64, kBarHeight - 2);
}

// The bottom panel: the preferences and "Create DVD".
void TfrmMain::BuildBottomPanel() {
    Separator(client_, kBottomPanelTop - 2);
    btnPreferences_ = new QPushButton(client_);
    btnPreferences_->setObjectName("btnPreferences");
    btnPreferences_->setIcon(shell::qt::Picture("btnPreferences"));
    btnPreferences_->setIconSize(QSize(16, 16));
    btnPreferences_->setToolTip("Program preferences...");
    btnPreferences_->setGeometry(11, kBottomPanelTop + 9, 30, 30);
    connect(btnPreferences_, &QPushButton::clicked, this, &TfrmMain::btnPreferencesClick);
    btnConvert_ = new QPushButton("Create DVD", client_);
    btnConvert_->setObjectName("btnConvert");
    btnConvert_->setGeometry(kClientWidth - 11 - 160, kBottomPanelTop + 9, 160, 30);
    connect(btnConvert_, &QPushButton::clicked, this, &TfrmMain::btnConvertClick);
}

void TfrmMain::LoadPresets() {
    const PresetsLoad load = settings_.LoadPresets(session_.Presets());
    if (load.missing) {
        shell::Message message = texts::Make(shell::MessageKind::Error, texts::kPresetsFileMissing);
        message.file = load.path;
        user_->ShowMessage(message);
        user_->ProcessPendingMessages();
        return;
    }
    if (!load.result.ok) {
        shell::Message message = texts::Make(shell::MessageKind::Error, texts::kPresetsFileFaulty);
        message.text = load.result.error + "\n\n" + message.text;
        message.file = load.path;
        user_->ShowMessage(message);
    }
    session_.ApplyPreset();
    GuardAction(this, [&] { UpdateSizeEstimate(); });
}

void TfrmMain::SetCapacityHints() {
    const char separator = UserDecimalSeparator();
    const QString dvd = "DVD: " + Qs(FixedTwoDecimals(4.32, separator)) + " Gb";
    const QString dualLayer = "DVD DL: " + Qs(FixedTwoDecimals(7.90, separator)) + " Gb";
    lblDVD_->setToolTip(dvd);
    shDVD_->setToolTip(dvd);
    lblDLDVD_->setToolTip(dualLayer);
    shDLDVD_->setToolTip(dualLayer);
}

void TfrmMain::Retranslate() {
    const QString columns = shell_.Languages().Find(shell_.Title(), objectName(), "lvFiles.Items");
    titleModel_->SetColumnTitles(columns.isNull() ? QStringList{"Name:", "Duration:"}
                                                  : columns.split('\n'));
}

// --- Showing and closing ---------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    GuardAction(this, [&] { FormShow(); });
}

// As the window is about to become visible: the preferences on the very
// first start, the welcome window on every later one; then the settings,
// and the start timer.
void TfrmMain::FormShow() {
    // No other program starts the converter's window.
    switch (shell::ChooseStartDialog(false, settings_.FirstRun())) {
    case shell::StartDialog::Preferences: {
        ShowPreferencesDialog();
        const std::string error = settings_.MarkFirstRunDone();
        if (!error.empty())
            qWarning("ambrel: %s", error.c_str());
        break;
    }
    case shell::StartDialog::Welcome:
        frmWelcome_->exec();
        break;
    case shell::StartDialog::None:
        break;
    }
    LoadSettings();
    tmShow_->start();
}

void TfrmMain::LoadSettings() {
    frmLaunchBurner_->SetLaunchChoice(settings_.LaunchBurner());
    edOutputFolder_->setText(Qs(settings_.InitialOutputFolder()));
    edOutputFolder_->home(false); // a long path shows from its start
}

void TfrmMain::tmShowTimer() {
    tmShow_->stop();
    GuardAction(this, [&] { StartUpdateCheck(); });
    AddFiles(std::exchange(commandLineFiles_, {}));
}

void TfrmMain::StartUpdateCheck() {
    shell::net::UpdateCheckSettings check;
    check.settingsKey = kConverterKey;
    check.programNumber = 10;
    updates_ = shell::qt::StartUpdateCheck(this, std::move(check));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (Busy()) {
        // The work on the stack below finishes first; the window closes
        // when it has returned.
        closeWanted_ = true;
        if (activity_ == Activity::Running)
            progress_->RequestStop();
        else
            stopAdding_ = true;
        event->ignore();
        return;
    }
    if (updates_)
        updates_->Checker().DetachAsker();
    GuardAction(this, [&] { SaveSettings(); });
    frmProcess_->HideWindow();
    event->accept();
}

void TfrmMain::SaveSettings() {
    ConverterSettings::Snapshot snapshot;
    snapshot.launchBurner = frmLaunchBurner_->LaunchChoice();
    snapshot.preset = session_.Presets().SelectedIndex();
    snapshot.languageIndex = shell_.Languages().ActiveLanguage();
    snapshot.outputFolder = edOutputFolder_->text().toStdString();
    const std::string error = settings_.Save(snapshot);
    if (!error.empty())
        qWarning("ambrel: the settings cannot be saved: %s", error.c_str());
}

void TfrmMain::EndActivity() {
    activity_ = Activity::Idle;
    runShown_ = false;
    stopAdding_ = false;
    user_->ArmBatchStop(nullptr);
    UpdateControls();
    if (closeWanted_) {
        closeWanted_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// --- Adding files ------------------------------------------------------------

void TfrmMain::AddFiles(const std::vector<std::string>& paths) {
    if (Busy())
        return;
    if (!paths.empty()) {
        ActivityScope adding(*this, Activity::Adding);
        user_->ArmBatchStop(&stopAdding_);
        // The rows appear one by one as the files are taken; the pointer
        // says the window is at work meanwhile.
        client_->setCursor(Qt::BusyCursor);
        struct RestoreCursor {
            QWidget* widget;
            ~RestoreCursor() { widget->unsetCursor(); }
        } restore{client_};
        GuardAction(this, [&] {
            try {
                session_.AddFiles(paths, *user_);
            } catch (const BatchStopped&) {
                // The window is closing: the titles added so far stay.
            }
        });
        // The last title's preset was pushed after its row came.
        GuardAction(this, [&] { UpdateSizeEstimate(); });
    }
    session_.Titles().SelectLastIfNoneSelected();
}

// A row was appended for an accepted title (the preset is pushed again by
// the core): the move actions and the estimate follow it.
void TfrmMain::RowsAdded() {
    UpdateControls();
    const bool ok = GuardAction(this, [&] { UpdateSizeEstimate(); });
    if (!ok)
        stopAdding_ = true; // the batch ends here; the rows added stay
}

void TfrmMain::acBrowseExecute() {
    if (Busy())
        return;
    QFileDialog dialog(this);
    dialog.setObjectName("OpenDialog1");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(OpenDialogFilters());
    dialog.setSizeGripEnabled(true);
    std::vector<std::string> files;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles())
            files.push_back(file.toStdString());
    }
    // Files picked together come in the order their names are read in.
    SortNaturally(files);
    AddFiles(files);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!Busy() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    if (Busy())
        return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    event->acceptProposedAction();
    // The files are taken after the drop has ended, so the program they
    // came from is not held up by the messages.
    QTimer::singleShot(0, this, [this, paths] { AddFiles(paths); });
}

// --- List edits --------------------------------------------------------------

void TfrmMain::acRemoveExecute() {
    if (Busy())
        return;
    GuardAction(this, [&] {
        lvFiles_->setUpdatesEnabled(false);
        session_.Remove();
        lvFiles_->setUpdatesEnabled(true);
        UpdateControls();
        UpdateSizeEstimate();
    });
    lvFiles_->setUpdatesEnabled(true);
}

void TfrmMain::acRemoveAllExecute() {
    if (Busy())
        return;
    GuardAction(this, [&] {
        lvFiles_->setUpdatesEnabled(false);
        session_.RemoveAll();
        lvFiles_->setUpdatesEnabled(true);
        UpdateControls();
        UpdateSizeEstimate();
    });
    lvFiles_->setUpdatesEnabled(true);
}

void TfrmMain::acSelectAllExecute() {
    if (Busy() || !lvFiles_->hasFocus())
        return;
    session_.Titles().SelectAll();
}

void TfrmMain::acUpExecute() {
    if (Busy())
        return;
    GuardAction(this, [&] { session_.Titles().MoveUp(); });
}

void TfrmMain::acDownExecute() {
    if (Busy())
        return;
    GuardAction(this, [&] { session_.Titles().MoveDown(); });
}

void TfrmMain::cbPresetsClick(int index) {
    if (Busy()) {
        cbPresets_->setCurrentIndex(session_.Presets().SelectedIndex());
        return;
    }
    GuardAction(this, [&] {
        session_.Presets().Select(index);
        session_.ApplyPreset();
        UpdateSizeEstimate();
    });
}

// --- Output folder, preferences ---------------------------------------------

void TfrmMain::btnOutputClick() {
    if (Busy())
        return;
    GuardAction(this, [&] {
        std::error_code ec;
        const std::string text = edOutputFolder_->text().toStdString();
        const std::string last =
            !text.empty() && fs::is_directory(text, ec) ? text : settings_.LastOutputFolder();
        const std::string start = last.empty() ? text : last;
        QFileDialog dialog(this);
        dialog.setObjectName("BrowseForFolder");
        dialog.setWindowTitle(QString());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
        dialog.setDirectory(Qs(start));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        QString folder = dialog.selectedFiles().front();
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        edOutputFolder_->setText(folder);
        edOutputFolder_->home(false);
        const std::string error = settings_.StoreLastOutputFolder(folder.toStdString());
        if (!error.empty())
            throw std::runtime_error(error);
    });
}

void TfrmMain::edOutputFolderChange(const QString& text) {
    edOutputFolder_->setToolTip(shell::qt::PlainToolTip(text));
}

std::string TfrmMain::OutputFolder() const {
    std::string text = edOutputFolder_->text().trimmed().toStdString();
    if (text.empty())
        return text;
    // "~" stands for the home folder, as in a terminal.
    if (text == "~" || text.rfind("~/", 0) == 0)
        text = shell::HomeFolder() + text.substr(1);
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(text), ec);
    if (ec)
        path = fs::path(text);
    std::string folder = path.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

void TfrmMain::btnPreferencesClick() {
    GuardAction(this, [&] { ShowPreferencesDialog(); });
}

void TfrmMain::ShowPreferencesDialog() {
    const shell::ApplicationStores& stores = settings_.Stores();
    shell::qt::ShowPreferences(this, Qs(stores.GuideLink()), Qs(stores.HowToTranslateLink()),
                               Qs(stores.PathToEditor()), true);
}

// --- The run -------------------------------------------------------------------

void TfrmMain::btnConvertClick() {
    if (Busy())
        return;
    GuardAction(this, [&] {
        {
            ActivityScope running(*this, Activity::Running);
            RunOnce();
        }
        // Where the user mends what the checks found.
        switch (lastOutcome_.value_or(RunOutcome::Created)) {
        case RunOutcome::NoTitles:
            btnInputBatch_->setFocus();
            break;
        case RunOutcome::NoOutputFolder:
        case RunOutcome::OutputOnOpticalDrive:
        case RunOutcome::OutputNotCreated:
            edOutputFolder_->setFocus();
            break;
        default:
            break;
        }
    });
}

// One Create-DVD run; the launch dialog keeps the choice the user made
// (also when cancelled), and a burner started at the end runs on by itself.
void TfrmMain::RunOnce() {
    lastOutcome_.reset();
    // The burner is looked up right before it is started: an application
    // minimised during the build comes back first, so the burner opens over
    // a window the user can see.
    RunOptions options = runOptions_;
    options.findBurner = [find = runOptions_.findBurner] {
        std::string program = find ? find() : FindBurnerProgram(morvane::shell::ExecutableFolder());
        RestoreApplication();
        return program;
    };
    lastRun_ = std::make_unique<CreateDvdRun>(session_, *user_, *progress_, std::move(options));
    int32_t choice = frmLaunchBurner_->LaunchChoice();
    lastOutcome_ = lastRun_->Run(OutputFolder(), choice);
    frmLaunchBurner_->SetLaunchChoice(choice);
    if (std::optional<process::Child> burner = lastRun_->TakeBurner())
        burners_->Keep(std::move(*burner));
}

// --- State of the controls -------------------------------------------------

bool TfrmMain::ControlsEnabled() const {
    return client_->isEnabled();
}

// The label and the bar show the session's figure: the most the folder can
// take, the same figure a run's capacity checks hold against the disc.
void TfrmMain::UpdateSizeEstimate() {
    ShowEstimate(session_.Estimate(UserDecimalSeparator()).kb);
}

void TfrmMain::ShowEstimate(int64_t kb) {
    const QString text = Qs(SizeText(kb, UserDecimalSeparator()));
    shSize_->resize(SizeBarWidth(kb, shTotal_->width()), shSize_->height());
    lblSize_->setText(text);
    lblSize_->resize(lblSize_->sizeHint().width(), lblSize_->height());
    for (QWidget* widget : {static_cast<QWidget*>(lblSize_), static_cast<QWidget*>(shSize_),
                            static_cast<QWidget*>(shTotal_)})
        widget->setToolTip(text);
}

// Every slot that edits ignores its work while busy; the controls also
// show it during a batch of files and once a run has shown its progress
// window (before that, the run's questions are modal).
void TfrmMain::UpdateControls() {
    const bool idle = activity_ == Activity::Idle || (activity_ == Activity::Running && !runShown_);
    for (QAction* action : {acBrowse_, acRemove_, acRemoveAll_, acSelectAll_})
        action->setEnabled(idle);
    const bool canMove = idle && session_.Titles().CanMove();
    acUp_->setEnabled(canMove);
    acDown_->setEnabled(canMove);
    cbPresets_->setEnabled(idle);
    edOutputFolder_->setReadOnly(!idle);
    btnOutput_->setEnabled(idle);
    btnConvert_->setEnabled(idle);
}

// While the output folder field has the focus the list's shortcuts are
// suspended, so Del, Ctrl+A, Ctrl+D and Ctrl+Up/Down act on the text and
// never on the rows.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edOutputFolder_) {
        if (event->type() == QEvent::FocusIn)
            SuspendShortcuts(true);
        else if (event->type() == QEvent::FocusOut)
            SuspendShortcuts(false);
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::SuspendShortcuts(bool suspend) {
    if (suspend) {
        if (!suspended_.empty())
            return;
        for (QAction* action : {acBrowse_, acRemove_, acRemoveAll_, acSelectAll_, acUp_, acDown_}) {
            suspended_.emplace_back(action, action->shortcut());
            action->setShortcut({});
        }
        return;
    }
    for (auto& [action, shortcut] : suspended_)
        action->setShortcut(shortcut);
    suspended_.clear();
}

} // namespace morvane::converter::gui
