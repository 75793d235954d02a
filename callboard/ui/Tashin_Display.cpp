/*
 * Builds the station's main window: an MDI area that holds the number display, and a bottom
 * toolbar with a scrolling message band. The constructor only builds widgets and timers, and
 * startUp must run next. When the station life does not settle, startUp returns false and nothing
 * is shown. Otherwise it creates the display, places the frame and starts three single-shot
 * timers, each of which re-arms itself at the end of its tick. These are the exit-request and
 * handheld-command pass, the host merge and the news band. Closing stops all three, may store the
 * window size in twips, and ends the station life.
 */
#include "Tashin_Display.h"

#include "MarqueeLabel.h"
#include "Rudodo_Display.h"
#include "files/ChangeWatch.h"
#include "files/PathResolver.h"
#include "gui/WindowPlacement.h"
#include "installation/Installation.h"
#include "platform/TerminationSignals.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr double kTwipsPerInch = 1440.0;

// The screens as "M_ANNAI" counts them: the primary one, then the others left to right.
QList<QScreen *> screensInOrder()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    // The primary screen is removed before sorting and put back in front, so it stays first even
    // when it is not the leftmost.
    screens.removeAll(primary);
    std::sort(screens.begin(), screens.end(),
              [](QScreen *a, QScreen *b) { return a->geometry().x() < b->geometry().x(); });
    if (primary)
        screens.prepend(primary);
    return screens;
}

// StationLife opens settings without an owner, so the frame's owner-taking callback is wrapped to
// pass nullptr.
StationLifeServices lifeServices(const FrameServices &frame)
{
    return {frame.station,
            frame.prompt,
            frame.waitForHost,
            frame.chooseHost,
            [open = frame.openSettings] { open(nullptr); },
            frame.today};
}

} // namespace

// The initializers read m_services after it has been moved in, which relies on the header
// declaring m_services before the members built from it.
Tashin_Display::Tashin_Display(FrameServices services)
    : m_services(std::move(services)), m_folder(m_services.station.installationFolder),
      m_settings(SettingsPathOf(m_folder)), m_life(lifeServices(m_services)),
      m_handheld(m_services.station, LockWaiter::eventLoop()),
      m_hostFollower(m_services.station, LockWaiter::eventLoop()), m_news(m_folder)
{
    setObjectName(QStringLiteral("Tashin_Display"));
    setWindowTitle(kStationCaption);
    m_area = new QMdiArea(this);
    m_area->setBackground(QColor(15, 37, 64));
    setCentralWidget(m_area);

    m_band = new MarqueeLabel(this);
    m_band->setObjectName(QStringLiteral("lblBand"));
    QFont bandFont(QStringLiteral("ＭＳ Ｐゴシック"));
    bandFont.setBold(true);
    m_band->setFont(bandFont);
    QPalette palette = m_band->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
    m_band->setPalette(palette);
    m_band->setAutoFillBackground(true);
    auto *bandBar = new QToolBar(this);
    bandBar->setMovable(false);
    bandBar->setFloatable(false);
    bandBar->addWidget(m_band);
    m_band->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addToolBar(Qt::BottomToolBarArea, bandBar);
    // Double-clicking the band closes the frame, which runs closeEvent and so the station's end.
    connect(m_band, &MarqueeLabel::doubleClicked, this, &QWidget::close);

    // Every timer is single-shot and restarted by its own tick, so a slow pass never overlaps the
    // next one.
    m_exitTimer.setSingleShot(true);
    connect(&m_exitTimer, &QTimer::timeout, this, &Tashin_Display::exitTick);
    m_mergeTimer.setSingleShot(true);
    connect(&m_mergeTimer, &QTimer::timeout, this, &Tashin_Display::mergeTick);
    m_tickerTimer.setSingleShot(true);
    m_tickerTimer.setInterval(m_services.timings.newsMs);
    connect(&m_tickerTimer, &QTimer::timeout, this, &Tashin_Display::newsTick);
}

bool Tashin_Display::startUp(const QString &commandLine)
{
    const StationLife::Start start = m_life.start(commandLine);
    // Marking this makes closeEvent skip storing the size and ending the station, since nothing
    // was started.
    if (start != StationLife::Start::Settled) {
        m_endingWithoutWork = true;
        return false;
    }
    m_hostFollower.setCurrentHost(m_life.hostFolder());
    m_band->setCaption(m_settings.text(Key::Display::Mssg1).trimmed());

    m_display = new Rudodo_Display(m_services.station, m_services.timings);
    m_displayWindow = m_area->addSubWindow(m_display, Qt::FramelessWindowHint);
    // Clearing the pointer keeps resizeEvent and closeEvent away from a sub-window that is already
    // gone.
    connect(m_display, &Rudodo_Display::closed, this, [this] { m_displayWindow = nullptr; });
    // Queued, so the modal settings dialog opens after the display's signal has returned rather
    // than inside it.
    connect(
        m_display, &Rudodo_Display::settingsRequested, this, [this] { m_services.openSettings(this); },
        Qt::QueuedConnection);
    placeOnScreen();
    m_displayWindow->showMaximized();
    m_area->tileSubWindows();
    m_band->restartAnimation();

    // The first intervals come from the "First" timings, and each later pass uses the regular
    // ones.
    m_exitTimer.start(m_services.timings.exitFirstMs);
    m_mergeTimer.start(m_services.timings.mergeFirstMs);
    m_tickerTimer.start();

    // A command file of a handheld terminal is answered at once, not at the next tick.
    const QString exchange = Installation(m_folder).exchangeFolder();
    auto *watch = new ChangeWatch([exchange] { return QStringList{exchange}; }, this);
    connect(watch, &ChangeWatch::changed, this, [this] {
        // A change found during a pass, or after the timer has stopped for closing, does not start
        // a second pass.
        if (!m_inExitTick && m_exitTimer.isActive())
            exitTick();
    });
    return true;
}

void Tashin_Display::placeOnScreen()
{
    const QList<QScreen *> screens = screensInOrder();
    const long long choice = NumericValue(m_settings.text(Key::User::MAnnai));
    // A setting of 1 or 2 picks the second or third screen only when that screen exists, and
    // anything else picks the primary one. With two screens, a setting of 2 falls back to the
    // primary because 2 < 2 fails. With no screens at all, a 1024×768 area is assumed.
    QScreen *screen =
        (choice == 1 || choice == 2) && choice < screens.size() ? screens[choice] : screens.value(0, nullptr);
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // What the display may use: the desktop's free area, less the keypad's column when the
    // keypad shares this screen (it opens on the primary one).
    QRect usable = screen ? screen->availableGeometry() : area;
    if (m_settings.text(Key::User::KAnnai) == u"1" && screen == QGuiApplication::primaryScreen())
        usable.setRight(KeypadColumn(usable).left() - 1);
    const QString touchImage = m_settings.text(Key::Display::TouchImage);
    if (NumericValue(touchImage) == 0) {
        // The whole usable area without a title bar. Not the window manager's full-screen
        // state: that keeps every other window, the keypad and our own questions, below.
        setWindowFlag(Qt::FramelessWindowHint, true);
        setGeometry(usable);
        show();
        return;
    }
    // Stored sizes are in twips at the screen's logical resolution; a size smaller than a
    // quarter of the screen opens at half the screen.
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96;
    const double dpiY = screen ? screen->logicalDotsPerInchY() : 96;
    // A stored width of 15360 twips at 96 dpi gives 15360 × 96 / 1440 = 1024 px.
    int width = int(NumericValue(m_settings.text(Key::User::Width)) * dpiX / kTwipsPerInch);
    int height = int(NumericValue(m_settings.text(Key::User::Height)) * dpiY / kTwipsPerInch);
    // On a 1920 px wide screen, a stored width below 480 px opens at 960 px.
    if (width < area.width() / 4)
        width = area.width() / 2;
    if (height < area.height() / 4)
        height = area.height() / 2;
    resize(width, height);
    show();
    // A stored size larger than the screen (another screen, a lower resolution) is brought
    // inside what the desktop and the keypad leave free.
    PlaceFrameInside(this, usable, Qt::TopLeftCorner);
}

void Tashin_Display::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    QFont bandFont = m_band->font();
    // The band font follows the window height: a 768 px high frame gives 24 px text in a 36 px
    // band, and it never goes below 14 px.
    bandFont.setPixelSize(std::max(14, height() / 32));
    m_band->setFont(bandFont);
    m_band->setFixedHeight(bandFont.pixelSize() * 3 / 2);
    // The display sub-window is tiled and maximized again so that it fills the resized MDI area.
    m_area->tileSubWindows();
    if (m_displayWindow)
        m_displayWindow->showMaximized();
    if (m_display)
        m_display->clearClock();
}

void Tashin_Display::exitTick()
{
    // One pass at a time (the bounded lock wait lets events run).
    m_exitTimer.stop();
    m_inExitTick = true;
    // Handheld commands are taken here before the exit request is looked at.
    m_handheld.scanHandheldCommands();
    m_inExitTick = false;
    // The request is reset before closing so that the stored flag does not end the next start at
    // once. The other two timers are stopped so that no tick runs while the frame closes.
    if (NumericValue(m_settings.text(Key::User::SExit)) != 0) {
        m_life.store(Key::User::SExit, QStringLiteral("0"));
        m_mergeTimer.stop();
        m_tickerTimer.stop();
        close();
        return;
    }
    // The timer is re-armed only when the frame stays open.
    m_exitTimer.start(m_services.timings.exitMs);
}

void Tashin_Display::mergeTick()
{
    // A positive result becomes the new interval, and zero or less keeps the previous one.
    if (const int interval = m_hostFollower.hostFollowTick(); interval > 0)
        m_mergeTimer.setInterval(interval);
    m_mergeTimer.start();
}

void Tashin_Display::newsTick()
{
    // The band is changed and its animation restarted only when a caption comes back.
    if (const auto caption = m_news.newsTick(m_services.today(), m_band->caption())) {
        m_band->setCaption(*caption);
        m_band->restartAnimation();
    }
    m_tickerTimer.start();
}

void Tashin_Display::closeEvent(QCloseEvent *event)
{
    m_exitTimer.stop();
    m_mergeTimer.stop();
    m_tickerTimer.stop();
    if (!m_endingWithoutWork) {
        // The size is stored only in window mode and not when minimized. It goes back to twips the
        // same way: 1024 px at 96 dpi is stored as 15360.
        if (m_settings.text(Key::Display::TouchImage) == u"1" && !isMinimized()) {
            QScreen *screen = this->screen();
            const double dpiX = screen ? screen->logicalDotsPerInchX() : 96;
            const double dpiY = screen ? screen->logicalDotsPerInchY() : 96;
            m_life.store(Key::User::Width, QString::number(qRound(width() * kTwipsPerInch / dpiX)));
            m_life.store(Key::User::Height, QString::number(qRound(height() * kTwipsPerInch / dpiY)));
        }
        // The display's sub-window is closed before the station's end is run.
        if (m_displayWindow)
            m_displayWindow->close();
        m_powerOffRequested = m_life.end(EndingBySignal());
    }
    // The close is always accepted, and the frame never refuses it.
    event->accept();
    QMainWindow::closeEvent(event);
}
