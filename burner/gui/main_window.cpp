/*
 * Builds the burner's main window by hand at a fixed size and hands it to a BurnerSession as its
 * view. The window supplies messages, questions, folder text, the size bar, the title and deferred
 * steps; the options dialog serves as the options view, and the progress window shows the
 * session's progress. Engine events reach the session on this window's thread through an
 * EngineEventRelay. Start must follow construction: it initializes the session, reads the
 * arguments, shows any first-run dialog, then arms a short timer that runs the update check and
 * autostart. Most handlers run their work under GuardAction, so errors are reported rather than
 * escaping the event loop.
 */
#include "burner/gui/main_window.h"

#include <algorithm>

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "burner/gui/blocking_call.h"
#include "burner/gui/burning_options.h"
#include "burner/gui/engine_events.h"
#include "burner/texts.h"
#include "platform/maker/addresses.h"
#include "shell/open_document.h"
#include "shell/qt/action_guard.h"
#include "shell/qt/event_pump.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/open_document.h"
#include "shell/qt/pictures.h"
#include "shell/qt/preferences_window.h"
#include "shell/qt/process_window.h"
#include "shell/qt/progress_view.h"
#include "shell/qt/toolbar_frame.h"
#include "shell/qt/welcome_window.h"
#include "shell/sound.h"
#include "shell/start_dialog.h"

namespace morvane::burner::gui {

namespace {

using shell::qt::GuardAction;

// The client area and the size bar, in pixels: the bar's outline is 481
// wide, the fill starts one pixel in, and the marks stand 218 (DVD) and 397
// (DVD DL) pixels from the fill's left edge.
constexpr int kClientWidth = 503;
constexpr int kClientHeight = 209;
constexpr int kMargin = 11;
constexpr int kToolBarHeight = 27;
// The top edge of the bar outline. The fill sits one pixel inside it, at kBarTop + 1, with a
// height of kBarHeight - 2 = 19.
constexpr int kBarTop = 103;
constexpr int kBarHeight = 21;
constexpr int kFillLeft = kMargin + 1;
const QColor kFillColour(132, 170, 213);
const QColor kOutlineColour(0x7a, 0x86, 0x94);
// The program number of the burner in the update file's version list.
constexpr int kBurnerProgramNumber = 6;

// The burning-options glyph: three sliders, drawn at 1x and 2x.
QIcon OptionsGlyph() {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        // With the device pixel ratio set, the 32-pixel map is drawn in the same 16-unit
        // coordinates, so one set of drawing commands serves both sizes.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(0x33, 0x3d, 0x4d);
        const qreal knobs[] = {5, 10.5, 7.5};
        for (int i = 0; i < 3; ++i) {
            // The three slider rows lie at y = 3.5, 8 and 12.5, inside the 16-unit square; the
            // middle knob is orange and the other two use the bar's fill colour.
            const qreal y = 3.5 + i * 4.5;
            p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(2, y), QPointF(14, y));
            p.setPen(QPen(ink, 1.0));
            p.setBrush(i == 1 ? QColor(0xf0, 0x8a, 0x24) : kFillColour);
            p.drawEllipse(QPointF(knobs[i], y), 2.2, 2.2);
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QLabel* SmallLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    // The label is one point smaller than the default font but never below 6 points; for example,
    // a 9-point font gives 8.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
    label->setFont(font);
    return label;
}

QFrame* Shape(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // Auto-fill makes the frame paint its palette's Window colour, which Paint sets; without it
    // the shapes would show no colour of their own.
    frame->setAutoFillBackground(true);
    return frame;
}

void Paint(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

QString TextOf(const shell::TextId& id) {
    return QString::fromStdString(shell::Text(id));
}

} // namespace

TfrmMain::TfrmMain(shell::qt::ShellApplication& shell, MainWindowOptions options)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      shell_(shell), startOptions_(std::move(options)) {
    setObjectName("frmMain");
    // The start-up caption is kept apart from applicationTitle_, which SetApplicationTitle
    // overwrites during a burn, so Caption can still return the original.
    mainCaption_ = shell_.MainCaption().toStdString();
    applicationTitle_ = mainCaption_;
    setWindowTitle(shell_.MainCaption());
    setWindowIcon(shell::qt::ProgramIcon("Torvesk"));
    setFixedSize(kClientWidth, kClientHeight);
    setAcceptDrops(true);
    BuildControls();

    // The owned windows: the options dialog joins this window's language;
    // the progress window keeps its own translator.
    options_ = new TfrmBurningOptions(this, shell_.Languages(), shell_.Title());
    connect(options_, &TfrmBurningOptions::recorderChosen, this, &TfrmMain::cbRecorderClick);
    process_ = std::make_unique<shell::qt::TfrmProcess>(this, shell_.Languages(), "Torvesk");
    process_->SetupForBurner();
    progressView_ = std::make_unique<shell::qt::ProgressWindowView>(process_.get());

    toolbar_ = new shell::qt::TfrToolBar(this, shell_.Languages(), shell_.Title());
    toolbar_->setObjectName("frToolBar1");
    toolbar_->setGeometry(0, 0, kClientWidth, kToolBarHeight);

    // A runBlocking supplied by the caller is kept; otherwise the session's blocking calls run
    // through RunWhilePainting, so the window keeps painting while they run.
    if (!startOptions_.burner.runBlocking)
        startOptions_.burner.runBlocking = RunWhilePainting;
    // The order matters here: the session needs the window, the options dialog and the progress
    // view already built, and the progress view and relay need the session's progress and engine,
    // so they come after it.
    core_ = std::make_unique<BurnerSession>(*this, *options_, *progressView_, startOptions_.burner);
    progressView_->SetProgress(&core_->Progress());
    // The relay is bound to this window, so engine events are handled on its thread.
    events_ = std::make_unique<EngineEventRelay>(this, core_->Engine());
    toolbar_->SetGuideLink(QString::fromStdString(core_->Settings().GuideLink()));

    translator_ = new shell::qt::WindowTranslator(this, shell_.Languages(), "Torvesk");
    connect(translator_, &shell::qt::WindowTranslator::Translated, this, &TfrmMain::Retranslate);
    Layout();

    // Centres the window on its screen's available area by moving its centre onto the area's
    // centre.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmMain::~TfrmMain() {
    // No question of the update check and no engine event reaches a window
    // that is going.
    delete updates_.data();
    // After Detach, no further engine event is delivered to this window while its members are
    // being destroyed.
    if (events_)
        events_->Detach();
}

void TfrmMain::BuildControls() {
    BuildFolderRow();
    BuildSizeBar();
    BuildBottomPanel();
    BuildTimers();
}

// The DVD folder: its label, field and browse button.
void TfrmMain::BuildFolderRow() {
    lblInput_ = new QLabel("DVD folder:", this);
    lblInput_->setObjectName("lblInput");
    edInput_ = new QLineEdit(this);
    edInput_->setObjectName("edInput");
    lblInput_->setBuddy(edInput_);
    // textChanged fires both for typing and for SetFolderText, so the tooltip follows every change
    // of the folder.
    connect(edInput_, &QLineEdit::textChanged, this, &TfrmMain::edInputChange);
    btnInput_ = new QPushButton("Browse...", this);
    btnInput_->setObjectName("btnInput");
    connect(btnInput_, &QPushButton::clicked, this, &TfrmMain::btnInputClick);
}

// The size on disc: the bar, the marks of the two disc sizes and their texts.
void TfrmMain::BuildSizeBar() {
    lblEstimation_ = new QLabel("Size on disc:", this);
    lblEstimation_->setObjectName("lblEstimation");

    shTotal_ = Shape(this, "shTotal");
    shTotal_->setFrameShape(QFrame::Box);
    shTotal_->setLineWidth(1);
    Paint(shTotal_, Qt::white);
    QPalette outline = shTotal_->palette();
    outline.setColor(QPalette::WindowText, kOutlineColour);
    shTotal_->setPalette(outline);
    shSize_ = Shape(this, "shSize");
    Paint(shSize_, kFillColour);
    shDVD_ = Shape(this, "shDVD");
    // Both marks are darker than the outline so they stand out over the fill.
    Paint(shDVD_, kOutlineColour.darker(140));
    shDLDVD_ = Shape(this, "shDLDVD");
    Paint(shDLDVD_, kOutlineColour.darker(140));
    lblDVD_ = SmallLabel(this, "lblDVD", "DVD");
    lblDVD_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblDLDVD_ = SmallLabel(this, "lblDLDVD", "DVD DL");
    lblDLDVD_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Placeholder text, until ShowSize sets the real size.
    lblSize_ = SmallLabel(this, "lblSize", "0.00 Mb");
    lblSize_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The bottom panel: the line above it, preferences, burning options, "Burn".
void TfrmMain::BuildBottomPanel() {
    // A line above the buttons along the bottom.
    auto* bevel = new QFrame(this);
    bevel->setObjectName("bvlBottom");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    // Sits at y = 161, two pixels high, just above the buttons that Layout places from y = 171.
    bevel->setGeometry(kMargin, kClientHeight - 48, kClientWidth - 2 * kMargin, 2);

    acOptions_ = new QAction(OptionsGlyph(), "Burning options...", this);
    acOptions_->setObjectName("acOptions");
    acOptions_->setToolTip("Burning options...");
    acOptions_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // With a window context, Ctrl+O works wherever the focus is in this window, but not in the
    // separate windows it owns.
    acOptions_->setShortcutContext(Qt::WindowShortcut);
    addAction(acOptions_);
    connect(acOptions_, &QAction::triggered, this, &TfrmMain::acOptionsExecute);
    // Esc opens the burning options too (the window's cancel button).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, acOptions_, &QAction::trigger);

    btnPreferences_ = new QToolButton(this);
    btnPreferences_->setObjectName("btnPreferences");
    btnPreferences_->setIcon(shell::qt::Picture("btnPreferences"));
    btnPreferences_->setIconSize(QSize(16, 16));
    btnPreferences_->setToolTip("Program preferences...");
    connect(btnPreferences_, &QToolButton::clicked, this, &TfrmMain::btnPreferencesClick);
    btnOptions_ = new QToolButton(this);
    btnOptions_->setObjectName("btnOptions");
    // The button takes its icon and trigger from the action, so the button, Ctrl+O and Esc all end
    // in acOptionsExecute.
    btnOptions_->setDefaultAction(acOptions_);
    btnOptions_->setIconSize(QSize(16, 16));
    btnOptions_->setToolTip("Burning options...");

    btnBurn_ = new QPushButton("Burn", this);
    btnBurn_->setObjectName("btnBurn");
    btnBurn_->setDefault(true);
    QFont bold = btnBurn_->font();
    bold.setBold(true);
    btnBurn_->setFont(bold);
    connect(btnBurn_, &QPushButton::clicked, this, &TfrmMain::btnBurnClick);
}

void TfrmMain::BuildTimers() {
    tmShow_ = new QTimer(this);
    tmShow_->setObjectName("tmShow");
    // These single-shot 50 ms timers move work out of the call that starts them; the work then
    // runs later from the event loop.
    tmShow_->setInterval(50);
    tmShow_->setSingleShot(true);
    connect(tmShow_, &QTimer::timeout, this, &TfrmMain::tmShowTimer);
    tmErasingComplete_ = new QTimer(this);
    tmErasingComplete_->setObjectName("tmErasingComplete");
    tmErasingComplete_->setInterval(50);
    tmErasingComplete_->setSingleShot(true);
    connect(tmErasingComplete_, &QTimer::timeout, this, &TfrmMain::tmErasingCompleteTimer);
}

// Fixed places as designed; buttons as wide as their translated texts need.
void TfrmMain::Layout() {
    const int right = kClientWidth - kMargin;
    // Browse is at least 80 pixels wide and the folder field takes what is left: with 80, the
    // field spans 492 - 11 - 80 - 6 = 395 pixels.
    const int browseWidth = std::max(80, btnInput_->sizeHint().width() + 8);
    lblInput_->setGeometry(kMargin, 34, right - kMargin, 16);
    edInput_->setGeometry(kMargin, 52, right - kMargin - browseWidth - 6, 23);
    btnInput_->setGeometry(right - browseWidth, 51, browseWidth, 25);
    lblEstimation_->setGeometry(kMargin, 84, right - kMargin, 16);

    shTotal_->setGeometry(kMargin, kBarTop, kSizeOutlineWidth, kBarHeight);
    const int markTop = kBarTop;
    const int markHeight = kBarHeight + 5;
    // Each mark is one pixel wide, at the fill's left edge plus its offset, and reaches 5 pixels
    // below the 21-pixel bar to meet its label.
    shDVD_->setGeometry(kFillLeft + kSingleLayerMark, markTop, 1, markHeight);
    shDLDVD_->setGeometry(kFillLeft + kDualLayerMark, markTop, 1, markHeight);
    // Each label is 81 pixels wide and starts 40 pixels left of its mark, so its centred text lies
    // over the mark's single pixel (40 + 1 + 40).
    lblDVD_->setGeometry(kFillLeft + kSingleLayerMark - 40, markTop + markHeight + 1, 81, 14);
    lblDLDVD_->setGeometry(kFillLeft + kDualLayerMark - 40, markTop + markHeight + 1, 81, 14);
    // The size text sits inside the bar, inset 4 pixels, and ends 4 pixels before the single-layer
    // mark.
    lblSize_->setGeometry(kFillLeft + 4, kBarTop + 1, kSingleLayerMark - 8, kBarHeight - 2);
    // Raised above the bar shapes so that the fill never covers the text or the marks.
    lblSize_->raise();
    shDVD_->raise();
    shDLDVD_->raise();

    const int bottom = kClientHeight - 9;
    btnPreferences_->setGeometry(kMargin, bottom - 28, 28, 28);
    btnOptions_->setGeometry(kMargin + 32, bottom - 28, 28, 28);
    // Burn is at least 96 pixels wide, with its right edge aligned to the browse button's, and
    // stands one pixel taller than the tool buttons.
    const int burnWidth = std::max(96, btnBurn_->sizeHint().width() + 16);
    btnBurn_->setGeometry(right - burnWidth, bottom - 29, burnWidth, 29);
}

void TfrmMain::Start(const QStringList& arguments) {
    // The session is initialized here rather than in the constructor, so its slower steps follow
    // the window's first paint.
    core_->Initialize();
    // The recorder of the last good burn is chosen again when it is there.
    core_->SelectRememberedRecorder();
    std::vector<std::string> words;
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    // The arguments exclude the program name and are converted to std::string, the form the
    // session reads.
    FormShow(words);
}

void TfrmMain::FormShow(const std::vector<std::string>& arguments) {
    core_->ReadCommandLine(arguments);
    const BurnerSettings& settings = core_->Settings();
    // The choice depends on the fromapp flag and the first-run setting, which is why the command
    // line is read first.
    switch (shell::ChooseStartDialog(core_->FromApp(), settings.FirstRun())) {
    case shell::StartDialog::Preferences: {
        btnPreferencesClick();
        // The first run is marked done only after the preferences dialog; if saving that fails, it
        // is only logged and the start goes on.
        if (const errors::Status done = settings.MarkFirstRunDone(); !done)
            qWarning("torvesk: %s", done.Message().c_str());
        break;
    }
    case shell::StartDialog::Welcome: {
        shell::qt::TfrmWelcome welcome(this, shell_.Languages(), shell_.Title());
        welcome.exec();
        break;
    }
    case shell::StartDialog::None:
        break;
    }
    core_->LoadEjectOption();
    // The update check and autostart wait for this timer, so they run from the event loop after
    // FormShow has returned.
    tmShow_->start();
}

void TfrmMain::tmShowTimer() {
    tmShow_->stop();
    GuardAction(this, [this] {
        // A start from the converter (fromapp) skips the update check; autostart is tried either
        // way.
        if (!core_->FromApp())
            StartUpdateCheck();
        core_->StartIfAutostart();
    });
}

void TfrmMain::StartUpdateCheck() {
    // There is at most one check per window: the call does nothing while updates_ still holds one.
    if (updates_)
        return;
    shell::net::UpdateCheckSettings settings = startOptions_.updates;
    // The caller's settings are copied, then given this program's registry key and program number.
    settings.settingsKey = shell_.UserKey();
    settings.programNumber = kBurnerProgramNumber;
    updates_ = shell::qt::StartUpdateCheck(this, std::move(settings));
}

void TfrmMain::WaitForUpdateCheck() {
    // Blocks until a started check has finished; does nothing when none was started.
    if (updates_)
        updates_->Checker().Wait();
}

QWidget* TfrmMain::MessageParent() {
    // While the progress window is shown, messages are placed over it, so that during a burn they
    // are not hidden behind it.
    return process_->isVisible() ? static_cast<QWidget*>(process_.get()) : this;
}

void TfrmMain::ShowMessage(const shell::Message& message) {
    shell::qt::ShowMessage(MessageParent(), message);
}

bool TfrmMain::Ask(const shell::Message& question) {
    // Any answer other than Yes, including closing the box, counts as no.
    return shell::qt::ShowMessage(MessageParent(), question) == shell::MessageButton::Yes;
}

std::string TfrmMain::FolderText() const {
    return edInput_->text().toStdString();
}

void TfrmMain::SetFolderText(const std::string& text) {
    edInput_->setText(QString::fromStdString(text));
}

void TfrmMain::ShowSize(const SizeBar& bar) {
    shSize_->setGeometry(kFillLeft, kBarTop + 1, bar.fillWidth, kBarHeight - 2);
    // A zero width hides the fill entirely, instead of leaving an empty frame in the bar.
    shSize_->setVisible(bar.fillWidth > 0);
    const QString text = QString::fromStdString(bar.text);
    lblSize_->setText(text);
    lblSize_->setToolTip(text);
    shSize_->setToolTip(text);
    // The same text serves as the tooltip of all three shapes, so hovering anywhere over the bar
    // shows it.
    shTotal_->setToolTip(text);
}

std::string TfrmMain::Caption() const {
    // Always the caption from start-up, even while the title shows a percentage.
    return mainCaption_;
}

// The task bar shows the main window's title: during a burn it carries the
// percentage.
void TfrmMain::SetApplicationTitle(const std::string& title) {
    applicationTitle_ = title;
    setWindowTitle(QString::fromStdString(title));
}

void TfrmMain::SetMainWindowEnabled(bool enabled) {
    // Disabling the window also disables every child control on it.
    setEnabled(enabled);
}

void TfrmMain::ProcessPendingMessages() {
    shell::qt::ProcessPendingEvents();
}

void TfrmMain::ScheduleContinueAfterErase() {
    // Continuing after an erase is put off to the timer instead of running inside the current
    // call.
    tmErasingComplete_->start();
}

void TfrmMain::PlayCompletionSound() {
    shell::PlayCompletionSound();
}

void TfrmMain::tmErasingCompleteTimer() {
    tmErasingComplete_->stop();
    GuardAction(this, [this] { core_->Job().ContinueAfterErase(); });
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // A burn under way is stopped from its progress window, not by closing
    // the program under it.
    if (core_->Job().Running()) {
        event->ignore();
        return;
    }
    // The settings are saved with the active language; an error is reported under GuardAction, and
    // the window closes afterwards all the same.
    GuardAction(this, [this] { core_->SaveSettings(shell_.Languages().ActiveLanguage()); });
    process_->hide();
    event->accept();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted; any other drag is left unaccepted, so no drop is
    // offered.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    std::vector<std::string> names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            names.push_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    GuardAction(this, [&] { core_->DropFiles(names); });
}

void TfrmMain::btnInputClick() {
    GuardAction(this, [this] {
        const QString start = QString::fromStdString(core_->BrowseStartFolder());
        const QString folder = QFileDialog::getExistingDirectory(
            this, TextOf(texts::kChooseFolderTitle), start, QFileDialog::ShowDirsOnly);
        // An empty result means the folder dialog was cancelled, and nothing changes.
        if (!folder.isEmpty())
            core_->BrowseChosen(folder.toStdString());
    });
}

void TfrmMain::edInputChange(const QString& text) {
    edInput_->setToolTip(shell::qt::PlainToolTip(text));
}

void TfrmMain::btnBurnClick() {
    GuardAction(this, [this] { core_->Job().Burn(); });
}

void TfrmMain::acOptionsExecute() {
    // The modal result is ignored: the job reads the title and eject choice at burn time, and a
    // recorder choice takes effect at once through recorderChosen.
    GuardAction(this, [this] { options_->ShowOptions(); });
}

void TfrmMain::btnPreferencesClick() {
    GuardAction(this, [this] {
        const BurnerSettings& settings = core_->Settings();
        shell::qt::ShowPreferences(this, shell_.Languages(),
                                   QString::fromStdString(settings.GuideLink()),
                                   QString::fromStdString(settings.FreeOffersLink()),
                                   QString::fromStdString(settings.HowToTranslateLink()),
                                   QString::fromStdString(settings.PathToEditor()));
    });
}

void TfrmMain::cbRecorderClick() {
    // Reached through the options dialog's recorderChosen signal, when the user picks an entry in
    // the recorder list.
    GuardAction(this, [this] { core_->SelectChosenRecorder(); });
}

void TfrmMain::Retranslate() {
    // Lays the window out again so its buttons fit their translated texts.
    Layout();
}

} // namespace morvane::burner::gui
