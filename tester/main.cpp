/*
 * Builds the tester's window around a QxTestLogic and passes traffic both ways. Clicks, function
 * keys and a 100 ms timer go into the logic; its signals come back and make the window copy the
 * state into the widgets. The constructor keeps an order the rest relies on: audio, player and
 * detector, then the logic, the widgets, the signal connections, and last the logic's Create and
 * the timer. The destructor lets the detector go before the logic, and the player last. Closing
 * runs through the logic, which can hold the close event for some seconds.
 */
#include "main.h"

#include "Exception.h"
#include "Prompt.h"
#include "WidgetTranslation.h"
#include "TransponderPanel.h"
#include "WindowPlacement.h"
#include "uDSPlay.h"
#include "uQuinxUSB.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tester {

namespace {

// The size follows from the panel grid: five panels of 150 starting at x 2 end at 752, and five
// rows of 120 take 600 of the height, leaving 58 for the top strip and the tabs.
constexpr int ClientWidth = 757;
constexpr int ClientHeight = 658;
constexpr int Columns = 5;

QPixmap LightPicture(const QColor &colour)
{
    // A new pixmap has undefined contents, so it is cleared before the disc is drawn. The disc's
    // outline, 1 wide around 1.5 to 14.5, covers 1 to 15 and leaves a clear pixel on each side.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(200), 1));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return picture;
}

// The three lights are placed on the same spot of their parent; Refresh decides which of them is
// visible.
QLabel *Light(QWidget *parent, const QColor &colour)
{
    auto *light = new QLabel(parent);
    light->setGeometry(0, 0, 16, 16);
    light->setPixmap(LightPicture(colour));
    return light;
}

// Returns an empty string when the dialog is cancelled, which the caller takes as "do not save". A
// name typed without a suffix gets one: "laps" becomes "laps.log".
QString ChooseLogFile(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Save to file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("log"));
    dialog.setNameFilters({QStringLiteral("Log Files (*.log)"), QStringLiteral("All files (*.*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void SetButton(QPushButton *button, const ButtonState &state)
{
    button->setText(state.caption);
    button->setEnabled(state.enabled);
}

}  // namespace

QColor LogLineDelegate::LevelColour(int level)
{
    switch (level) {
    case 2: return Qt::red;
    case 3: return Qt::green;
    case 4: return Qt::yellow;
    case 5: return Qt::white;
    default: return Qt::cyan;
    }
}

void LogLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row without this role reads as level 0 and is drawn in cyan.
    const int level = index.data(LevelRole).toInt();
    QColor text = LevelColour(level);
    QColor background = Qt::black;
    if (option.state.testFlag(QStyle::State_Selected)) {
        background = option.palette.color(QPalette::Highlight);
        // Red would not read on the selection: a red row on red, in the hint background's colour.
        if (level == 2) {
            background = Qt::red;
            text = option.palette.color(QPalette::ToolTipBase);
        }
    }
    // The view uses one painter for its rows, so the pen is put back afterwards.
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setPen(text);
    // Single line: a line break in a message is drawn as a space and cannot spill into the next
    // row.
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data().toString());
    painter->restore();
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
}

TQXTestMain::TQXTestMain(const TesterOptions &options, Services services, QWidget *parent)
    : QWidget(parent), options_(options), services_(std::move(services))
{
    // The tester speaks English whatever the catalogue.
    platform::SinTraducir(this);
    setWindowTitle(QStringLiteral("Quinx USB Tester by Kolvar"));
    setFixedSize(ClientWidth, ClientHeight);

    // FormCreate: the sound, the detector, the logic; the connection follows once the event loop runs.
    if (services_.audio == nullptr) {
        // The logic does not exist yet when this callback is made. Messages that arrive before it
        // does are dropped by the check, here and in the detector's callback below.
        audio_ = std::make_unique<timing::DispositivoAudioQt>([this](const QString &text, int level) {
            if (logic_)
                logic_->Log(0, text, level);
        });
    }
    player_ = std::make_unique<timing::TDSPlay>(services_.audio ? *services_.audio : *audio_);
    // A detector handed in by the services stays the caller's: ownDetector_ remains empty, and the
    // caller must keep the detector alive as long as the logic refers to it.
    timing::TQuinx *detector = services_.detector;
    if (detector == nullptr) {
        auto usb = std::make_unique<timing::TQuinxUSB>(services_.library ? *services_.library
                                                                          : timing::TQuinxLibrary::Program());
        usb->OnLog = [this](const QString &text, int level) {
            if (logic_)
                logic_->Log(0, text, level);
        };
        ownDetector_ = std::move(usb);
        detector = ownDetector_.get();
    }
    logic_ = std::make_unique<QxTestLogic>(*detector, options_.debug, services_.clock);
    logic_->PlaySound = [this] { player_->Reproducir(); };

    BuildTopStrip();
    BuildPages();
    // Connected before Create runs, so that what Create announces already reaches the widgets. The
    // widgets must exist by now, since these slots use them without a check.
    connect(logic_.get(), &QxTestLogic::changed, this, &TQXTestMain::Refresh);
    connect(logic_.get(), &QxTestLogic::transponderChanged, this,
            [this](int n) { Panels[n - 1]->Show(logic_->Transponder(n)); });
    connect(logic_.get(), &QxTestLogic::lineAdded, this, &TQXTestMain::AddLine);
    connect(BtnConnect, &QPushButton::clicked, this, &TQXTestMain::btnConnectClick);
    connect(BtnStart, &QPushButton::clicked, this, &TQXTestMain::BtnStartClick);
    connect(BtnReset, &QPushButton::clicked, this, &TQXTestMain::BtnResetClick);
    connect(CheckSound, &QCheckBox::toggled, this, [this](bool on) { logic_->SetSoundOn(on); });
    connect(Savetofile1, &QAction::triggered, this, &TQXTestMain::Savetofile1Click);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &TQXTestMain::Timer1Timer);

    // Picks up rows logged before lineAdded was connected. It has to come before LoadSound and
    // Create: a row they log is added through the signal, and this loop would add it a second
    // time.
    for (int row = 0; row < logic_->Lines().size(); ++row)
        AddLine(row);
    LoadSound(services_.soundFile.isEmpty()
                  ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources/count.wav"))
                  : services_.soundFile);
    PageControl->setCurrentIndex(0);
    logic_->Create();
    Timer1.start();
    // Key preview: the function keys reach the window before any of its controls.
    qApp->installEventFilter(this);

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
        // On a screen smaller than the window its title bar stays on the screen.
        platform::MantenerEnPantalla(this);
    }
    // With this window as context the call is dropped if the window is destroyed before the event
    // loop gets to it.
    QTimer::singleShot(0, this, [this] { logic_->Connect(options_.port); });
}

TQXTestMain::~TQXTestMain()
{
    // The filter and the timer both use logic_, so they stop before it is reset.
    qApp->removeEventFilter(this);
    Timer1.stop();
    // The detector goes first: letting it go disconnects, which the logic still hears; the window no longer.
    disconnect(logic_.get(), nullptr, this, nullptr);
    // Does nothing when the detector came from the services.
    ownDetector_.reset();
    logic_.reset();
    // After the logic, whose PlaySound calls the player. The audio device goes later still, with
    // the members, because it is declared before the player.
    player_.reset();
}

// Creates the window's layout, to which BuildPages adds the tabs, so this runs first. Captions and
// enabled states set here hold only until Refresh copies the logic's.
void TQXTestMain::BuildTopStrip()
{
    BtnConnect = new QPushButton(QStringLiteral("&Connect"), this);
    auto *portLabel = new QLabel(QStringLiteral("Port"), this);
    QuinxPort = new QLabel(this);
    QuinxPort->setFrameShape(QFrame::Panel);
    QuinxPort->setFrameShadow(QFrame::Sunken);
    QuinxPort->setFixedWidth(96);
    auto *lights = new QWidget(this);
    lights->setFixedSize(16, 16);
    GreenLight = Light(lights, QColor(0, 0xC0, 0));
    RedLight = Light(lights, Qt::red);
    YellowLight = Light(lights, Qt::yellow);
    lClock = new QLabel(QStringLiteral("00:00:00.000"), this);
    QFont clockFont = lClock->font();
    clockFont.setPointSize(12);
    clockFont.setBold(true);
    lClock->setFont(clockFont);
    // Fixed to the width of a full time, so that changing digits do not shift the rest of the
    // strip.
    lClock->setFixedWidth(lClock->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000")) + 8);
    Paint(lClock, palette().color(QPalette::Window), Qt::black);
    lDebug = new QLabel(this);
    QFont debugFont = lDebug->font();
    debugFont.setPointSizeF(debugFont.pointSizeF() * 0.85);
    lDebug->setFont(debugFont);
    BtnStart = new QPushButton(QStringLiteral("&Start"), this);
    BtnStart->setEnabled(false);
    BtnReset = new QPushButton(QStringLiteral("&Reset"), this);
    CheckSound = new QCheckBox(QStringLiteral("Sound"), this);
    // Matches the logic, where sound also starts on. The toggled signal is connected later, so
    // this call does not reach the logic.
    CheckSound->setChecked(true);
    // Wide enough for the longer caption, so the strip keeps its place when the text changes.
    BtnConnect->setFixedWidth(BtnConnect->fontMetrics().horizontalAdvance(QStringLiteral("DISCONNECT")) + 20);
    for (QPushButton *button : {BtnStart, BtnReset})
        button->setFixedWidth(74);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(4, 4, 4, 0);
    strip->setSpacing(6);
    strip->addWidget(BtnConnect);
    strip->addWidget(portLabel);
    strip->addWidget(QuinxPort);
    strip->addWidget(lights);
    strip->addWidget(lClock);
    // The only item with a stretch: it takes the spare width and pushes the buttons to the right
    // edge.
    strip->addWidget(lDebug, 1);
    strip->addWidget(BtnStart);
    strip->addWidget(BtnReset);
    strip->addWidget(CheckSound);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(strip);
}

void TQXTestMain::BuildPages()
{
    PageControl = new QTabWidget(this);
    PageControl->setDocumentMode(true);
    PageControl->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab, QTabBar::tab:!selected, QTabBar::tab:hover"
                       " { background: black; color: white; padding: 3px 10px 3px 3px; border: none; }"
                       "QTabBar::tab:selected { font-weight: bold; border-bottom: 2px solid white; }"));

    auto *transponders = new QWidget;
    for (int n = 1; n <= Transponders; ++n) {
        auto *panel = new TransponderPanel(n, transponders);
        // Fills the grid row by row. Panel 7 has index 6, so column 1 and row 1, at x 152 and y
        // 120; panel 24 lands in column 3 of row 4, at x 452 and y 480.
        panel->move(((n - 1) % Columns) * TransponderPanel::PanelWidth + 2,
                    ((n - 1) / Columns) * TransponderPanel::PanelHeight);
        Panels[n - 1] = panel;
    }
    PanelAlarmas = new QFrame(transponders);
    PanelAlarmas->setFrameShape(QFrame::Box);
    // Takes the cell the 24 panels leave free, the last of the 5 by 5 grid, at x 602 and y 480.
    // Columns - 1 serves as the row too, which holds only while the grid is square; another number
    // of columns or transponders needs a new place here.
    PanelAlarmas->setGeometry((Columns - 1) * TransponderPanel::PanelWidth + 2, (Columns - 1) * TransponderPanel::PanelHeight,
                              TransponderPanel::PanelWidth, TransponderPanel::PanelHeight);
    auto *indicators = new QVBoxLayout(PanelAlarmas);
    indicators->setContentsMargins(20, 8, 20, 8);
    indicators->setSpacing(6);
    for (QLabel **indicator : {&AlarmIndicator, &ErrorIndicator, &ClockIndicator}) {
        *indicator = new QLabel(PanelAlarmas);
        (*indicator)->setAlignment(Qt::AlignCenter);
        QFont font = (*indicator)->font();
        font.setBold(true);
        (*indicator)->setFont(font);
        indicators->addWidget(*indicator);
    }
    AlarmIndicator->setText(QStringLiteral("ALARM"));
    ErrorIndicator->setText(QStringLiteral("ERROR"));
    ClockIndicator->setText(QStringLiteral("CLOCK"));
    PageControl->addTab(transponders, QStringLiteral("Transponders"));

    LBLog = new QListWidget;
    // The list does not own its delegate, so the delegate gets the list as parent and is deleted
    // with it.
    LBLog->setItemDelegate(new LogLineDelegate(LBLog));
    // Lets the list measure one row and use that size for the others, which suits the delegate's
    // fixed row height.
    LBLog->setUniformItemSizes(true);
    Paint(LBLog->viewport(), Qt::black, Qt::white);
    LBLog->setStyleSheet(QStringLiteral("QListWidget { background: black; }"));
    Savetofile1 = new QAction(QStringLiteral("&Save to file"), LBLog);
    LBLog->addAction(Savetofile1);
    // With this policy the list shows its own actions as the right-click menu, so no menu is built
    // by hand.
    LBLog->setContextMenuPolicy(Qt::ActionsContextMenu);
    PageControl->addTab(LBLog, QStringLiteral("Log"));

    layout()->addWidget(PageControl);
}

// A sound that cannot be loaded does not stop the tester: the exception ends here as a red line in
// the log. The logic must exist before this is called.
void TQXTestMain::LoadSound(const QString &file)
{
    try {
        player_->CargarFichero(file);
    } catch (const std::exception &e) {
        logic_->Log(0, QStringLiteral("Sound not loaded: ") + platform::ExceptionText(e), 2);
    }
}

// Rows are appended, so list and log stay in step only if this is called once for each row, in
// order. The item holds its own copy of text and level.
void TQXTestMain::AddLine(int row)
{
    const LogLine &line = logic_->Lines().at(row);
    auto *item = new QListWidgetItem(line.text);
    item->setData(LogLineDelegate::LevelRole, line.level);
    LBLog->addItem(item);
    LBLog->scrollToBottom();
}

// Copies the whole state each time without comparing, so it can be called at any moment after the
// widgets and the logic exist, and a missed change is made good by the next call.
void TQXTestMain::Refresh()
{
    const QxTestLogic &l = *logic_;
    SetButton(BtnConnect, l.ConnectButton());
    SetButton(BtnStart, l.StartButton());
    QuinxPort->setText(l.PortText());
    GreenLight->setVisible(l.GreenLight());
    RedLight->setVisible(l.RedLight());
    YellowLight->setVisible(l.YellowLight());
    lClock->setText(l.ClockText());
    lDebug->setText(l.DebugText());
    const QColor box = l.IndicatorBoxBlack() ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
    Paint(PanelAlarmas, box, Qt::white);
    Paint(AlarmIndicator, l.AlarmLit() ? QColor(Qt::red) : QColor(Qt::black), Qt::white);
    Paint(ErrorIndicator, l.ErrorLit() ? QColor(Qt::red) : QColor(Qt::black), Qt::white);
    Paint(ClockIndicator, l.ClockLit() ? QColor(Qt::red) : QColor(Qt::black), Qt::white);
}

// Uses the port of the command line, as the first connection does; the port label only displays
// text from the logic.
void TQXTestMain::btnConnectClick()
{
    logic_->ConnectClick(options_.port);
}

void TQXTestMain::BtnStartClick()
{
    logic_->StartClick();
}

void TQXTestMain::BtnResetClick()
{
    logic_->ResetAll();
}

void TQXTestMain::Timer1Timer()
{
    logic_->Tick();
}

// An empty name means the choice was cancelled. The exception is caught here because Qt does not
// support one passing out of a slot into the event loop.
void TQXTestMain::Savetofile1Click()
{
    const QString file = services_.chooseLogFile ? services_.chooseLogFile() : ChooseLogFile(this);
    if (file.isEmpty())
        return;
    try {
        logic_->SaveLog(file);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TQXTestMain::closeEvent(QCloseEvent *event)
{
    // A second request while the first waits for the detector is refused: the first ends the program.
    if (closing_ == Closing::InProgress) {
        event->ignore();
        return;
    }
    if (closing_ == Closing::No) {
        // Set before the call, because another close request can arrive while Close is still
        // running. With the logic's default times that is up to 5 s of waiting and a 2 s pause.
        // Once Done, a further close event is accepted at once, without stopping the detector
        // again.
        closing_ = Closing::InProgress;
        logic_->Close();
        closing_ = Closing::Done;
    }
    event->accept();
}

// Sees the events of the whole application, so it first narrows them down: debug mode, a widget,
// and one inside this window. Keys pressed in a dialog or message box, which are windows of their
// own, pass untouched.
bool TQXTestMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && logic_->Debug() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Combinations are left alone, so Alt+F4 is not taken for a lap. Other modifiers, such as
        // the keypad's, do not count.
        const bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) == 0;
        // The codes of F1 to F24 are consecutive, so the difference gives the transponder: F1 is
        // 1, F12 is 12, F24 is 24, the last panel. A true result ends the key's journey here; a
        // false one lets it go on to the focused widget.
        if (plain && key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F24)
            return logic_->ManualLap(key->key() - Qt::Key_F1 + 1);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tester
