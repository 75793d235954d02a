/*
 * Runs the kiosk screen: a shop-name band, a stack of pages (issuing, issued number, reception
 * stopped, staff panel) and a notice strip at the bottom. refresh rereads the settings and today's
 * list when a ChangeWatch reports a change, every 30 s, and after a shown number times out. It
 * picks Stopped or Issuing unless the staff panel or an issued number is on screen. Presses reach
 * issue, which ignores a repeat within kRepeatPressMs and calls IssueTicket. It then shows the
 * number and hands the ticket to the TicketPrinter, whose finished signal sets the print notice.
 * showNotice combines three notice sources into the strip.
 */
#include "KioskWindow.h"

#include "TicketPrinter.h"
#include "TicketerSettings.h"
#include "daylist/ReceptionList.h"
#include "daylist/WaitingEstimate.h"
#include "files/ChangeWatch.h"
#include "gui/ShopColours.h"
#include "platform/Clock.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"
#include "settings/Settings.h"
#include "text/NumericValue.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The pages of the kiosk's middle.
enum Page { Issuing, Issued, Stopped, Staff };

// A change of the settings or of the list shows at once; the timer is the safety net.
constexpr int kRefreshMs = 30000;
// The staff panel returns to issuing after 30 s without a PIN entry. The timer restarts when the
// panel opens and on each PIN attempt.
constexpr int kStaffIdleMs = 30000;

QLabel *centredLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// This caption is the window title.
const QString KioskWindow::kCaption = QStringLiteral("発券機");

// Widgets are built before any signal is connected or refresh runs, because refresh writes into
// them.
KioskWindow::KioskWindow(QString installationFolder, const Clock &clock, std::function<quint32()> random,
                         QWidget *parent)
    : QWidget(parent), m_folder(std::move(installationFolder)), m_clock(clock), m_random(std::move(random)),
      m_printer(new TicketPrinter(this))
{
    setWindowTitle(kCaption);
    buildWidgets();
    // A successful print clears the print notice. A failure keeps its text until the next print
    // finishes. Calling showNotice with nothing redraws the strip with the other notices kept.
    connect(m_printer, &TicketPrinter::finished, this, [this](const PrintOutcome &outcome) {
        m_printNotice =
            outcome.printed ? QString() : QStringLiteral("印刷できませんでした：") + outcome.notice;
        showNotice(QString());
    });
    // While this timer runs, refresh leaves the issued number in place. Its timeout runs refresh
    // after the timer has stopped, so the screen goes back to Issuing or Stopped.
    m_numberShown.setSingleShot(true);
    m_numberShown.setInterval(kNumberShownMs);
    connect(&m_numberShown, &QTimer::timeout, this, &KioskWindow::refresh);
    m_staffIdle.setSingleShot(true);
    m_staffIdle.setInterval(kStaffIdleMs);
    connect(&m_staffIdle, &QTimer::timeout, this, &KioskWindow::closeStaffPanel);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &KioskWindow::refresh);
    m_refresh.start();
    // The watched paths are given as a function rather than a fixed list. Any change to the
    // settings file or today's list triggers refresh.
    auto *watch = new ChangeWatch(
        [this] {
            return QStringList{SettingsPathOf(m_folder), TodayListPath(m_folder)};
        },
        this);
    connect(watch, &ChangeWatch::changed, this, &KioskWindow::refresh);
    // The first refresh fills the shop name, the notices and the page before the window is shown.
    refresh();
}

KioskWindow::~KioskWindow() = default;

void KioskWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_shopName = centredLabel(QStringLiteral("shopName"), this);
    m_shopName->setAutoFillBackground(true);
    layout->addWidget(m_shopName);

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    auto *issuing = new QWidget(m_pages);
    auto *issuingLayout = new QVBoxLayout(issuing);
    m_figures = centredLabel(QStringLiteral("figures"), issuing);
    issuingLayout->addWidget(m_figures);
    m_issueButton = new QPushButton(QStringLiteral("発券"), issuing);
    m_issueButton->setObjectName(QStringLiteral("issueButton"));
    // Without focus, the button leaves Return and Space to keyPressEvent, which drops
    // auto-repeats.
    m_issueButton->setFocusPolicy(Qt::NoFocus); // Enter and space go to the window
    m_issueButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_issueButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #1f6fd1; color: white; border-radius: 24px; }"
                       "QPushButton:pressed { background: #174f96; }"));
    connect(m_issueButton, &QPushButton::clicked, this, &KioskWindow::issue);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_issueButton, 6);
    buttonRow->addStretch(1);
    issuingLayout->addLayout(buttonRow, 3);
    m_hint = centredLabel(QStringLiteral("hint"), issuing);
    m_hint->setText(QStringLiteral("ボタンを押して、番号札をお取りください"));
    issuingLayout->addWidget(m_hint, 1);
    m_pages->addWidget(issuing);

    auto *issued = new QWidget(m_pages);
    auto *issuedLayout = new QVBoxLayout(issued);
    auto *numberCaption = centredLabel(QStringLiteral("numberCaption"), issued);
    numberCaption->setText(QStringLiteral("受付番号"));
    m_issuedNumber = centredLabel(QStringLiteral("issuedNumber"), issued);
    m_issuedText = centredLabel(QStringLiteral("issuedText"), issued);
    m_issuedText->setText(QStringLiteral("お取りください"));
    QPalette takeIt = m_issuedText->palette();
    takeIt.setColor(QPalette::WindowText, QColor(192, 0, 0));
    m_issuedText->setPalette(takeIt);
    issuedLayout->addStretch(1);
    issuedLayout->addWidget(numberCaption);
    issuedLayout->addWidget(m_issuedNumber);
    issuedLayout->addWidget(m_issuedText);
    issuedLayout->addStretch(1);
    // The next customer need not wait until the number has gone.
    m_nextIssueButton = new QPushButton(QStringLiteral("発券"), issued);
    m_nextIssueButton->setObjectName(QStringLiteral("nextIssueButton"));
    m_nextIssueButton->setFocusPolicy(Qt::NoFocus);
    m_nextIssueButton->setStyleSheet(m_issueButton->styleSheet());
    connect(m_nextIssueButton, &QPushButton::clicked, this, &KioskWindow::issue);
    auto *nextRow = new QHBoxLayout;
    nextRow->addStretch(1);
    nextRow->addWidget(m_nextIssueButton, 2);
    nextRow->addStretch(1);
    issuedLayout->addLayout(nextRow);
    m_pages->addWidget(issued);

    m_stopped = centredLabel(QStringLiteral("stopped"), m_pages);
    m_stopped->setText(kReceptionStopped);
    m_pages->addWidget(m_stopped);

    m_staffPanel = new QWidget(m_pages);
    auto *staffLayout = new QVBoxLayout(m_staffPanel);
    auto *staffTitle = centredLabel(QStringLiteral("staffTitle"), m_staffPanel);
    staffTitle->setText(QStringLiteral("係員メニュー"));
    m_pin = new QLineEdit(m_staffPanel);
    m_pin->setObjectName(QStringLiteral("pin"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setPlaceholderText(QStringLiteral("暗証番号"));
    m_pin->setAlignment(Qt::AlignCenter);
    connect(m_pin, &QLineEdit::returnPressed, this, &KioskWindow::checkPin);
    m_pinMessage = centredLabel(QStringLiteral("pinMessage"), m_staffPanel);
    m_staffActions = new QWidget(m_staffPanel);
    auto *actions = new QHBoxLayout(m_staffActions);
    // Each staff button is named for lookup and wired to its own slot.
    const auto action = [&](const QString &name, const QString &text, auto slot) {
        auto *button = new QPushButton(text, m_staffActions);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        actions->addWidget(button);
    };
    // Settings are reread at press time for the reprint. With no ticket issued since start nothing
    // prints, and the panel closes either way.
    action(QStringLiteral("reprint"), QStringLiteral("最後の券を再印刷"), [this] {
        if (m_lastTicket)
            printTicket(*m_lastTicket, ReadTicketerSettings(Settings(SettingsPathOf(m_folder))));
        closeStaffPanel();
    });
    // m_leaving must be set before close(), since closeEvent refuses the close without it.
    action(QStringLiteral("leave"), QStringLiteral("発券機を終了"), [this] {
        m_leaving = true;
        close();
    });
    action(QStringLiteral("back"), QStringLiteral("戻る"), [this] { closeStaffPanel(); });
    staffLayout->addStretch(1);
    staffLayout->addWidget(staffTitle);
    staffLayout->addWidget(m_pin);
    staffLayout->addWidget(m_pinMessage);
    staffLayout->addWidget(m_staffActions);
    staffLayout->addStretch(1);
    m_pages->addWidget(m_staffPanel);

    m_notice = centredLabel(QStringLiteral("notice"), this);
    m_notice->setAutoFillBackground(true);
    QPalette noticePalette = m_notice->palette();
    noticePalette.setColor(QPalette::Window, QColor(255, 236, 140));
    noticePalette.setColor(QPalette::WindowText, Qt::black);
    m_notice->setPalette(noticePalette);
    m_notice->hide();
    layout->addWidget(m_notice);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    background.setColor(QPalette::WindowText, QColor(34, 34, 34));
    setPalette(background);
    applyFonts();
}

void KioskWindow::showAsSet()
{
    const TicketerSettings settings = ReadTicketerSettings(Settings(SettingsPathOf(m_folder)));
    if (settings.mode == KioskMode::Framed) {
        resize(800, 600);
        show();
    } else {
        // No title bar and so no close button; the window stays above others.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        showFullScreen();
    }
    // The keys of hardware buttons and foot switches come to the kiosk.
    raise();
    activateWindow();
}

QString KioskWindow::shownNumber() const
{
    // This is empty unless the issued page is showing, so a test can tell an issued number from a
    // timed-out one.
    return m_pages->currentIndex() == Issued ? m_issuedNumber->text() : QString();
}

QString KioskWindow::noticeText() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

bool KioskWindow::printerIdle() const
{
    return m_printer->isIdle();
}

void KioskWindow::applyFonts()
{
    // One size unit drives every font and margin: the smaller of the height and three quarters of
    // the width, divided by 20, never below 8. For example, 1920×1080 gives 54, so the number is
    // 378 px. 800×600 gives 30.
    const int unit = qMax(8, qMin(height(), width() * 3 / 4) / 20);
    const auto sized = [](QWidget *widget, int pixels, bool bold) {
        QFont font = widget->font();
        font.setPixelSize(qMax(8, pixels));
        font.setBold(bold);
        widget->setFont(font);
    };
    sized(m_shopName, unit * 3 / 2, true);
    m_shopName->setContentsMargins(unit / 2, unit / 3, unit / 2, unit / 3);
    sized(m_figures, unit * 6 / 5, false);
    m_figures->setContentsMargins(0, unit / 2, 0, unit / 2);
    sized(m_issueButton, unit * 3, true);
    m_issueButton->setMinimumHeight(unit * 5);
    m_issueButton->setMaximumHeight(unit * 9);
    sized(m_hint, unit, false);
    // This sizes every label on the issued page, including the number and the take-it text. Those
    // two are resized on the next lines, so the order matters.
    for (QLabel *caption : m_pages->widget(Issued)->findChildren<QLabel *>())
        sized(caption, unit * 3 / 2, true);
    sized(m_issuedNumber, unit * 7, true);
    sized(m_issuedText, unit * 2, true);
    sized(m_nextIssueButton, unit * 3 / 2, true);
    m_nextIssueButton->setMinimumHeight(unit * 5 / 2);
    sized(m_stopped, unit * 3 / 2, true);
    // Every child of the staff panel, including the PIN field and the action buttons, gets the
    // base unit.
    for (QWidget *widget : m_staffPanel->findChildren<QWidget *>())
        sized(widget, unit, false);
    sized(m_notice, unit * 2 / 3, false);
    m_notice->setContentsMargins(unit / 3, unit / 4, unit / 3, unit / 4);
}

void KioskWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyFonts();
}

void KioskWindow::refresh()
{
    const Settings settings(SettingsPathOf(m_folder));
    const TicketerSettings ticketer = ReadTicketerSettings(settings);
    m_shopName->setText(ticketer.shopName);
    QPalette title = m_shopName->palette();
    title.setColor(QPalette::Window, ShopColour(ticketer.shopColour));
    title.setColor(QPalette::WindowText, Qt::white);
    m_shopName->setPalette(title);
    // An unusable-settings message comes before the ordinary notices.
    m_settingsNotice = ticketer.notices.join(u'\n');
    if (!ticketer.unusable.isEmpty())
        m_settingsNotice = ticketer.unusable + u'\n' + m_settingsNotice;
    showNotice(QString());

    // The shop name and notices above are always updated. The page is left alone while staff work
    // or a number is shown.
    if (m_pages->currentIndex() == Staff || m_numberShown.isActive())
        return;
    const QString dayKey = settings.text(Key::User::Today).trimmed();
    // The day key is compared with the clock's yyMMdd through NumericValue. A missing or blank key
    // always means stopped.
    const bool open =
        !dayKey.isEmpty() &&
        NumericValue(dayKey) == NumericValue(m_clock.now().date().toString(QStringLiteral("yyMMdd")));
    if (!open) {
        m_pages->setCurrentIndex(Stopped);
        return;
    }
    // Waiting count and minutes come from the settings together with today's list as read now.
    const WaitingFigures figures = ReadWaitingFigures(settings, ReadListRecords(TodayListPath(m_folder)));
    m_figures->setText(
        QStringLiteral("お待ちの方　%1人\n待ち時間の目安　約%2分").arg(figures.waiting).arg(figures.minutes));
    m_pages->setCurrentIndex(Issuing);
}

void KioskWindow::showNotice(const QString &notice)
{
    QStringList lines;
    // The order is: the message passed in, then the print notice, then the settings notice. The
    // passed message is not stored, so the next call without one drops it.
    for (const QString &line : {notice, m_printNotice, m_settingsNotice})
        if (!line.isEmpty())
            lines << line;
    m_notice->setText(lines.join(u'\n'));
    // The strip is hidden when all three sources are empty.
    m_notice->setVisible(!lines.isEmpty());
}

void KioskWindow::keyPressEvent(QKeyEvent *event)
{
    // Control and Alt must both be held. Other modifiers held as well do not stop the staff key.
    const bool staffKey =
        event->key() == Qt::Key_K && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ==
                                         (Qt::ControlModifier | Qt::AltModifier);
    if (staffKey) {
        openStaffPanel();
        return;
    }
    // On the staff panel, Return and Space issue nothing, and only Escape leaves.
    if (m_pages->currentIndex() == Staff) {
        if (event->key() == Qt::Key_Escape)
            closeStaffPanel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // A held key's repeats issue nothing.
        if (!event->isAutoRepeat())
            issue();
        return;
    }
    // Everything else (Escape, Alt+F4 as a key, function keys) is swallowed.
}

void KioskWindow::closeEvent(QCloseEvent *event)
{
    // The window manager's close (Alt+F4, a close button) is refused: only staff end the
    // kiosk, or the system by a signal (whose end of the event loop closes the windows).
    if (m_leaving || EndingBySignal())
        event->accept();
    else
        event->ignore();
}

void KioskWindow::issue()
{
    // This check also covers the two issue buttons, not just keys.
    if (m_pages->currentIndex() == Staff)
        return;
    // The interval is measured from the last press that got this far. The timer restarts before
    // IssueTicket, so a failed issue also counts as a press.
    if (m_sinceLastPress.isValid() && m_sinceLastPress.elapsed() < kRepeatPressMs)
        return; // a double tap is one ticket
    m_sinceLastPress.start();
    const IssueOutcome outcome = IssueTicket(m_folder, m_clock.now(), m_random);
    // A closed day switches to Stopped without a notice. Any other failure shows the message and
    // leaves the page as it was.
    if (outcome.result == IssueOutcome::Result::DayNotOpen) {
        m_pages->setCurrentIndex(Stopped);
        return;
    }
    if (!outcome.issued()) {
        showNotice(outcome.message);
        return;
    }
    // The ticket is kept for the staff reprint button.
    m_lastTicket = outcome.ticket;
    showIssued(outcome.ticket);
    printTicket(outcome.ticket, outcome.settings);
}

void KioskWindow::showIssued(const IssuedTicket &ticket)
{
    m_issuedNumber->setText(TicketNumberText(ticket.number));
    m_pages->setCurrentIndex(Issued);
    // Each new ticket restarts the full display period.
    m_numberShown.start();
}

void KioskWindow::printTicket(const IssuedTicket &ticket, const TicketerSettings &settings)
{
    m_printer->print(settings, ticket);
}

void KioskWindow::openStaffPanel()
{
    // Stopping the number timer keeps its timeout from running refresh while staff use the panel.
    m_numberShown.stop();
    const bool pinNeeded = !ReadTicketerSettings(Settings(SettingsPathOf(m_folder))).pin.isEmpty();
    m_pin->clear();
    m_pin->setVisible(pinNeeded);
    m_pinMessage->setText(pinNeeded ? QStringLiteral("暗証番号を入れて Enter を押してください") : QString());
    // With no PIN set, the actions are shown at once.
    m_staffActions->setVisible(!pinNeeded);
    m_pages->setCurrentIndex(Staff);
    if (pinNeeded)
        m_pin->setFocus();
    m_staffIdle.start();
}

void KioskWindow::checkPin()
{
    m_staffIdle.start();
    // The PIN is reread from the settings on each attempt, so a changed PIN applies without a
    // restart. A wrong entry clears the field.
    if (m_pin->text() != ReadTicketerSettings(Settings(SettingsPathOf(m_folder))).pin) {
        m_pin->clear();
        m_pinMessage->setText(QStringLiteral("暗証番号が違います"));
        return;
    }
    m_pin->hide();
    m_pinMessage->clear();
    m_staffActions->show();
    // Focus returns to the window so Escape reaches keyPressEvent and closes the panel.
    setFocus();
}

void KioskWindow::closeStaffPanel()
{
    m_staffIdle.stop();
    m_pin->clear();
    // Issuing is set first so refresh no longer sees the staff page. refresh then switches to
    // Stopped if the day is closed.
    m_pages->setCurrentIndex(Issuing);
    setFocus();
    refresh();
}
