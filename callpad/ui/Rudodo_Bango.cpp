/*
 * A touch keypad window where each press changes m_entry, a KeypadEntry, and then calls showEntry,
 * which copies the entry's number, range fields and mode onto the widgets. The entry hands
 * operation codes back through handOver, which appends them to the hand-over file and notes when a
 * display reminder is due; the ScannerInput callback hands scanned codes over directly. A
 * single-shot timer, restarted at the end of each refreshTick, polls today's list, rebuilds the
 * board and re-applies settings, and a ChangeWatch runs a tick early when a watched path changes.
 * closeEvent stops this cycle, asks about the display and clears the keypad's FORM bit.
 */
#include "Rudodo_Bango.h"

#include "BoardLayout.h"
#include "WaitingTimeChoice.h"
#include "daylist/ListLock.h"
#include "daylist/ReceptionList.h"
#include "exchange/HandOverFile.h"
#include "files/ChangeWatch.h"
#include "files/PathResolver.h"
#include "gui/ActiveWindow.h"
#include "gui/ScannerInput.h"
#include "platform/MessagePrompt.h"
#include "platform/ProgramStart.h"
#include "platform/TerminationSignals.h"
#include "settings/FormBits.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace {

// Delay before the first tick, so the first board is drawn soon after the window is built.
constexpr int kRefreshFirstMs = 100;
// Delay between later ticks; refreshTick re-arms the single-shot timer with it as its last step.
constexpr int kRefreshMs = 2000;

// Board and range field colours.
const QColor kEmptyCell(192, 192, 192);
const QColor kWaitingCell(0, 192, 192);
const QColor kCalledCell(255, 63, 159);
const QColor kActiveField(255, 255, 192);
const QColor kInactiveField(224, 224, 224);
const QColor kSingleModeButton(0, 192, 192);
const QColor kRangeModeButton(192, 192, 0);

// Each choice is padded to three characters, and loadWaitingTime matches the setting's shown text
// against them exactly, so a value padded any other way is added as an extra item.
const QStringList kWaitingChoices{u"  5"_s, u" 10"_s, u" 15"_s, u" 20"_s, u" 25"_s, u" 30"_s,
                                  u" 35"_s, u" 40"_s, u" 45"_s, u" 50"_s, u" 55"_s, u" 60"_s,
                                  u" 90"_s, u"120"_s, u"150"_s, u"180"_s};

// Setting both the Window and Button roles lets the same call colour labels and push buttons;
// autoFillBackground makes a label actually paint its Window colour.
void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Labels that report a click: the range fields.
class ClickableLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Empty by default, in which case a press only goes on to QLabel.
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (clicked)
            clicked();
        QLabel::mousePressEvent(event);
    }
};

// Always builds a ClickableLabel, which buildWindow relies on when it casts the range fields back
// to attach their click callbacks.
QLabel *entryField(QWidget *parent, const char *name)
{
    auto *field = new ClickableLabel(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrameShape(QFrame::Panel);
    field->setFrameShadow(QFrame::Sunken);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    field->setFont(font);
    setBackground(field, QColor(255, 255, 255));
    return field;
}

} // namespace

// One title shared by the window, every prompt it raises and m_foreignActivation.
const QString Rudodo_Bango::kTitle = QStringLiteral("番号管理");

// Member order matters here: m_settings is built from m_services, which is moved in first. The
// entry's callbacks hand codes over, take a ListLock on the settings file, pump pending events,
// get and set the scanner's last accepted code, and read completed numbers from today's list;
// m_scanner stays null until the end of this constructor, so the two scanner callbacks are usable
// only after it.
Rudodo_Bango::Rudodo_Bango(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)),
      m_settings(SettingsPathOf(m_services.installationFolder)),
      m_entry({[this](const QString &code) { handOver(code); },
               [this] {
                   // Each call builds a new ListLock and hands it out under shared ownership.
                   return std::make_shared<ListLock>(
                       ListLock::markPadRun(SettingsPathOf(m_services.installationFolder)));
               },
               [] { QCoreApplication::processEvents(); },
               [this] { return m_scanner->collector().lastAccepted(); },
               [this](const QString &code) { m_scanner->collector().setLastAccepted(code); },
               [this] {
                   // Reads the list file anew on every call instead of keeping an earlier result.
                   return CompletedNumbersOf(ReadListRecords(TodayListPath(m_services.installationFolder)));
               }})
{
    setObjectName(QStringLiteral("Rudodo_Bango"));
    setWindowTitle(kTitle);
    // In the window manager's "above" layer: on one screen with the display it stays
    // visible without ever taking the keyboard back.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // buildWindow comes first, because showEntry and loadWaitingTime write into the widgets it
    // creates.
    buildWindow();
    showEntry();
    loadWaitingTime();
    // Scanned codes bypass handOver, so they never raise the display reminder; the entry is then
    // shown the code and redrawn.
    m_scanner =
        new ScannerInput(this, ScannerCollector::LongScan::KeepCollecting, [this](const QString &code) {
            HandOverScannedCode(m_services.installationFolder, code, m_services.playSound);
            m_entry.showScanned(code);
            showEntry();
        });

    // Single-shot and re-armed at the end of each tick, so a slow tick can never overlap the next
    // one.
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &Rudodo_Bango::refreshTick);
    m_refreshTimer.start(kRefreshFirstMs);

    // A ticket drawn, a call applied, the list lock released: the board follows at once.
    const QString folder = m_services.installationFolder;
    // The path list is a lambda over a copy of the folder, so it does not reach into this object.
    auto *watch = new ChangeWatch(
        [folder] {
            return QStringList{JoinPath(folder, QStringLiteral("temp")), SettingsPathOf(folder),
                               TodayListPath(folder)};
        },
        this);
    connect(watch, &ChangeWatch::changed, this, [this] {
        // The timer is active only between ticks and is stopped in closeEvent, so a change never
        // starts a tick inside another one or after closing; the early tick re-arms the timer for
        // a full interval.
        if (m_refreshTimer.isActive())
            refreshTick();
    });
}

// Four-column grid: row 0 holds the number or range fields, rows 1 to 4 the keypad with the action
// buttons in column 3, row 5 the waiting-time row and row 6 the board.
void Rudodo_Bango::buildWindow()
{
    auto *layout = new QGridLayout(this);
    layout->setSpacing(6);

    // The number field, covered in range mode by the From and To fields.
    m_number = entryField(this, "lblNinzu");
    auto *range = new QWidget(this);
    range->setObjectName(QStringLiteral("frmIkkatsu"));
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    for (int index = 0; index < 2; ++index) {
        m_rangeFields[index] = entryField(range, index == 0 ? "lblIkkatsu0" : "lblIkkatsu1");
        // Index 0 makes From the active field, index 1 makes To active.
        static_cast<ClickableLabel *>(m_rangeFields[index])->clicked = [this, index] {
            m_entry.activate(index == 0 ? KeypadEntry::Field::From : KeypadEntry::Field::To);
            showEntry();
        };
    }
    // Fields and words share the row in the ratio 3:1:3:1.
    rangeLayout->addWidget(m_rangeFields[0], 3);
    m_rangeWords = {new QLabel(QStringLiteral("～"), range), new QLabel(QStringLiteral("番"), range)};
    rangeLayout->addWidget(m_rangeWords[0], 1, Qt::AlignCenter);
    rangeLayout->addWidget(m_rangeFields[1], 3);
    rangeLayout->addWidget(m_rangeWords[1], 1, Qt::AlignCenter);
    m_numberOrRange = new QStackedWidget(this);
    // Page 0 is the single number and page 1 the range; showEntry picks the page from rangeMode.
    m_numberOrRange->addWidget(m_number);
    m_numberOrRange->addWidget(range);
    layout->addWidget(m_numberOrRange, 0, 0, 1, 4);

    const auto keyButton = [this](const QString &caption, const QString &name) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        // Buttons never take keyboard focus, so a press leaves the focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return button;
    };
    for (int digit = 0; digit <= 9; ++digit) {
        auto *button = keyButton(QString::number(digit), QStringLiteral("cmdDigit%1").arg(digit));
        connect(button, &QPushButton::clicked, this, [this, digit] {
            m_entry.digit(digit);
            showEntry();
        });
        // Digits 1 to 9 form a 3 by 3 block with 7 8 9 on top: digit 7 goes to row 1 + 2/3 = 1,
        // column 6 % 3 = 0, and digit 1 to row 1 + 8/3 = 3, column 0; 0 sits in row 4 below them.
        if (digit == 0)
            layout->addWidget(button, 4, 0);
        else
            layout->addWidget(button, 1 + (9 - digit) / 3, (digit - 1) % 3);
    }
    auto *clear = keyButton(QStringLiteral("とりけし"), u"cmdClear"_s);
    // Clear spans the two columns beside 0.
    layout->addWidget(clear, 4, 1, 1, 2);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_entry.clear();
        showEntry();
    });

    auto *call = keyButton(QStringLiteral("呼出"), u"cmdCall"_s);
    auto *complete = keyButton(QStringLiteral("完了"), u"cmdComplete"_s);
    auto *remove = keyButton(QStringLiteral("削除"), u"cmdDelete"_s);
    m_modeButton = keyButton(QStringLiteral("複指定"), u"cmdMode"_s);
    setBackground(call, QColor(255, 170, 200));
    setBackground(complete, QColor(190, 215, 255));
    setBackground(remove, QColor(235, 235, 235));
    layout->addWidget(call, 1, 3);
    layout->addWidget(complete, 2, 3);
    layout->addWidget(remove, 3, 3);
    layout->addWidget(m_modeButton, 4, 3);
    connect(call, &QPushButton::clicked, this, [this] {
        m_entry.call();
        showEntry();
    });
    connect(complete, &QPushButton::clicked, this, [this] {
        m_entry.complete();
        showEntry();
    });
    // Delete goes through a confirmation instead of straight to the entry.
    connect(remove, &QPushButton::clicked, this, &Rudodo_Bango::askAndRemove);
    connect(m_modeButton, &QPushButton::clicked, this, [this] {
        m_entry.toggleRangeMode();
        showEntry();
    });

    m_waitingRow = new QWidget(this);
    auto *waiting = new QHBoxLayout(m_waitingRow);
    waiting->setContentsMargins(0, 0, 0, 0);
    m_waitingTime = new QComboBox(m_waitingRow);
    m_waitingTime->setObjectName(QStringLiteral("cmbWaitingTime"));
    m_waitingTime->addItems(kWaitingChoices);
    waiting->addWidget(new QLabel(QStringLiteral("お待ち時間"), m_waitingRow));
    waiting->addStretch();
    waiting->addWidget(new QLabel(QStringLiteral("目安"), m_waitingRow));
    waiting->addWidget(m_waitingTime);
    waiting->addWidget(new QLabel(QStringLiteral("分"), m_waitingRow));
    layout->addWidget(m_waitingRow, 5, 0, 1, 4);
    // activated fires only on a choice by the user, not on setCurrentIndex in loadWaitingTime, so
    // loading a value never writes it back.
    connect(m_waitingTime, &QComboBox::activated, this, &Rudodo_Bango::waitingTimeChosen);

    auto *board = new QWidget(this);
    auto *boardLayout = new QGridLayout(board);
    boardLayout->setSpacing(2);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    for (int cell = 0; cell < kBoardCells; ++cell) {
        auto *label = new QLabel(board);
        label->setObjectName(QStringLiteral("NoLabel%1").arg(cell));
        label->setAlignment(Qt::AlignCenter);
        // With an ignored size policy the text does not grow the board; the layout's stretch alone
        // sizes the cells.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        setBackground(label, kEmptyCell);
        // Cells fill row by row: the index divided by kBoardColumns gives the row and the
        // remainder the column.
        boardLayout->addWidget(label, cell / kBoardColumns, cell % kBoardColumns);
        m_board[cell] = label;
    }
    layout->addWidget(board, 6, 0, 1, 4);
    // Rows 0 to 4 get stretch 3 each and the board row 7, so the board takes 7 of 22 parts of the
    // spare height; the waiting row, with no stretch, keeps its natural height.
    for (int row = 1; row <= 4; ++row)
        layout->setRowStretch(row, 3);
    layout->setRowStretch(0, 3);
    layout->setRowStretch(6, 7);

    resize(560, 640);
}

void Rudodo_Bango::resizeEvent(QResizeEvent *event)
{
    // Everything scales with the window so that it can be used with a finger.
    const int unit = std::max(8, std::min(width() / 14, height() / 20));
    // At the starting size of 560 by 640, unit is min(560/14, 640/20) = 32: keys 32 px, number and
    // range fields 64, range words 48, waiting row and board 21; unit never drops below 8.
    QFont keys = font();
    keys.setPixelSize(unit);
    keys.setBold(true);
    // Every push button child gets the key font, the mode button included.
    for (auto *button : findChildren<QPushButton *>())
        button->setFont(keys);
    QFont field = m_number->font();
    field.setPixelSize(unit * 2);
    m_number->setFont(field);
    for (QLabel *range : m_rangeFields)
        range->setFont(field);
    // "～" and "番" read with the digits beside them.
    QFont words = keys;
    words.setPixelSize(unit * 3 / 2);
    for (QLabel *word : m_rangeWords)
        word->setFont(words);
    QFont small = font();
    // The small font is also kept at 8 px or more.
    small.setPixelSize(std::max(8, unit * 2 / 3));
    m_waitingRow->setFont(small);
    for (QLabel *cell : m_board)
        cell->setFont(small);
    QWidget::resizeEvent(event);
}

// Rewrites every widget that depends on the entry, so each handler only changes the entry and then
// calls this.
void Rudodo_Bango::showEntry()
{
    m_number->setText(m_entry.number());
    m_rangeFields[0]->setText(m_entry.from());
    m_rangeFields[1]->setText(m_entry.to());
    const bool range = m_entry.rangeMode();
    m_numberOrRange->setCurrentIndex(range ? 1 : 0);
    m_modeButton->setText(range ? QStringLiteral("単指定") : QStringLiteral("複指定"));
    setBackground(m_modeButton, range ? kRangeModeButton : kSingleModeButton);
    // Any active field other than From highlights To, so exactly one range field is highlighted at
    // any time.
    const bool fromActive = m_entry.activeField() == KeypadEntry::Field::From;
    setBackground(m_rangeFields[0], fromActive ? kActiveField : kInactiveField);
    setBackground(m_rangeFields[1], fromActive ? kInactiveField : kActiveField);
    // After the press that handed codes over, once for all its codes.
    if (m_stationReminderDue) {
        // Cleared before the prompt opens, so a showEntry reached while it is open does not raise
        // a second one.
        m_stationReminderDue = false;
        m_services.prompt->ask({kTitle,
                                QStringLiteral("番号案内表示（番号呼出）が起動していません。　\n"
                                               "入力は、番号案内表示を起動すると反映されます。　"),
                                MessagePrompt::Icon::Warning, MessagePrompt::Buttons::Ok,
                                MessagePrompt::Answer::Ok});
    }
}

// Cancel is the default answer, and anything but Ok, closing the prompt included, leaves the entry
// untouched.
void Rudodo_Bango::askAndRemove()
{
    const QString text = m_entry.rangeMode()
                             ? QStringLiteral("受付リストから指定番号を一括削除しますか？　　")
                             : QStringLiteral("受付リストから削除しますか？　　");
    const auto answer =
        m_services.prompt->ask({kTitle, text, MessagePrompt::Icon::Warning, MessagePrompt::Buttons::OkCancel,
                                MessagePrompt::Answer::Cancel});
    if (answer != MessagePrompt::Answer::Ok)
        return;
    m_entry.remove();
    showEntry();
}

// The reminder depends only on whether a program named callboard is running for the installation
// folder, not on the append's result.
void Rudodo_Bango::handOver(const QString &code)
{
    AppendOperationCode(m_services.installationFolder, code);
    if (!IsProgramRunning(m_services.installationFolder, QStringLiteral("callboard")))
        m_stationReminderDue = true;
}

void Rudodo_Bango::refreshTick()
{
    const QString settings = SettingsPathOf(m_services.installationFolder);
    const QString listPath = TodayListPath(m_services.installationFolder);
    if (QFileInfo::exists(listPath)) {
        // Any change of the list is seen, also a second one within the same second.
        const FileStamp stamp = StampOf(listPath);
        // While the Notifier lock is held the stamp is not stored, so the next tick sees the same
        // change again and rebuilds then; a missing list leaves the board as it was.
        if (!(stamp == m_listStamp) && !IsLockHeld(settings, LockKey::Notifier)) {
            m_listStamp = stamp;
            rebuildBoard();
        }
    }
    // Only the lowest bit of the Machi setting counts: 1 or 3 show the row, 0 or 2 hide it.
    m_waitingRow->setVisible(NumericValue(m_settings.text(Key::Display::Machi)) & 1);
    // Sets the keypad's bit again whenever something else cleared it, checked once per tick.
    if (!HasBit(NumericValue(m_settings.text(Key::User::Form)), FormBit::Keypad))
        changeFormBit(true);

    // The keypad lives in the window manager's "above" layer, so it stays visible beside
    // whatever window staff use; it is shown again when it was hidden, but never takes the
    // keyboard from the window the user chose.
    if (m_foreignActivation.look(CurrentActiveWindow()) && (!isVisible() || isMinimized()))
        showNormal();
    m_refreshTimer.start(kRefreshMs);
}

void Rudodo_Bango::rebuildBoard()
{
    // The second argument is true only when the Numb setting is exactly 1.
    const Board board =
        LayOutBoard(BoardNumbersOf(ReadListRecords(TodayListPath(m_services.installationFolder))),
                    NumericValue(m_settings.text(Key::Display::Numb)) == 1);
    for (int cell = 0; cell < kBoardCells; ++cell) {
        m_board[cell]->setText(board[cell].text);
        const BoardState state = board[cell].state;
        // Called and waiting cells get their own colours; every other state shows as empty.
        setBackground(m_board[cell], state == BoardState::Called    ? kCalledCell
                                     : state == BoardState::Waiting ? kWaitingCell
                                                                    : kEmptyCell);
    }
}

void Rudodo_Bango::loadWaitingTime()
{
    const QString shown = ShownWaitingTime(m_settings.text(Key::Display::TimeCalc));
    int index = m_waitingTime->findText(shown);
    if (index < 0) { // a value the list does not offer, set elsewhere: show it as it is
        // Each such value adds one item that stays, so a later load of the same value finds it.
        m_waitingTime->addItem(shown);
        index = m_waitingTime->count() - 1;
    }
    m_waitingTime->setCurrentIndex(index);
}

void Rudodo_Bango::waitingTimeChosen(int index)
{
    // Stores the chosen text in its converted form, then setFocus takes the focus off the combo
    // box back to the window.
    WriteSetting(Key::Display::TimeCalc, StoredWaitingTime(m_waitingTime->itemText(index)),
                 SettingsPathOf(m_services.installationFolder));
    setFocus();
}

bool Rudodo_Bango::event(QEvent *event)
{
    // Reloading on each activation brings in a waiting time changed elsewhere while the window was
    // in the background.
    if (event->type() == QEvent::WindowActivate)
        loadWaitingTime();
    return QWidget::event(event);
}

void Rudodo_Bango::changeFormBit(bool set)
{
    SetFormBit(SettingsPathOf(m_services.installationFolder), FormBit::Keypad, set);
}

void Rudodo_Bango::closeEvent(QCloseEvent *event)
{
    // Stopped first, because a tick after the bit is cleared below would set it again, and the
    // change watch only runs ticks while the timer is active.
    m_refreshTimer.stop();
    const QString settings = SettingsPathOf(m_services.installationFolder);
    // Stopped by the system: the display is not asked about, it keeps running. Otherwise the
    // keypad counts as open until its question is answered, so that the display does not
    // take the front from the question.
    if (!EndingBySignal()) {
        const auto answer = m_services.prompt->ask(
            {QStringLiteral("処理終了"), QStringLiteral("番号案内表示も終了しますか？　　"),
             MessagePrompt::Icon::Information, MessagePrompt::Buttons::YesNo, MessagePrompt::Answer::No});
        // SExit is written only on Yes; No, or an ending by signal, leaves it as it was.
        if (answer == MessagePrompt::Answer::Yes)
            WriteSetting(Key::User::SExit, QStringLiteral("1"), settings);
    }
    changeFormBit(false);
    QWidget::closeEvent(event);
}
