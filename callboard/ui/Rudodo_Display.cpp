/*
 * The station's full-screen number display, laid out on a fixed 1600x900 canvas that m_placement
 * scales to the window and driven by three single-shot timers that each restart themselves at the
 * end of their handler. The list timer applies waiting operation codes and, when today's list file
 * has changed, refreshes the grid of called numbers and the waiting figures and then announces a
 * pending call, letting the event loop run between those steps; a change watch on the data folders
 * brings that pass forward. The clock timer draws the time, steps the call-panel rotation and
 * triggers the web upload, while the foreground timer brings the window back to the front. Closing
 * stops the timers and marks the display closed so that queued steps end.
 */
#include "Rudodo_Display.h"

#include "DisplaySnapshot.h"
#include "MarqueeLabel.h"
#include "PanelFigures.h"
#include "PictureLabel.h"
#include "StationSetup.h"
#include "daylist/ReceptionList.h"
#include "daylist/WaitingEstimate.h"
#include "diagnostics/BenchTrace.h"
#include "exchange/HandOverFile.h"
#include "files/ChangeWatch.h"
#include "files/PathResolver.h"
#include "gui/ActiveWindow.h"
#include "gui/ScannerInput.h"
#include "gui/ShopColours.h"
#include "settings/FormBits.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScreen>

namespace {

// Every element has its place on a canvas of this size; the display scales it to the window.
constexpr QSizeF kCanvas(1600, 900);

const QColor kBackground(15, 37, 64);
const QColor kGridBackground(224, 224, 224); // the grid's template colours
const QColor kGridText(255, 63, 159);
const QString kGridFont = QStringLiteral("Arial Black");
const QString kTextFont = QStringLiteral("ＭＳ Ｐゴシック");
const QString kCounterSuffix = QStringLiteral("　へおこし下さい。");

// An invalid background colour turns automatic filling off, so the widget stays transparent over
// the display; textLabel relies on this for every label it makes.
void paint(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(background.isValid());
}

QLabel *textLabel(QWidget *parent, const QString &family, Qt::Alignment alignment, bool bold = true)
{
    auto *label = new QLabel(parent);
    QFont font(family);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(alignment);
    paint(label, QColor(), Qt::white);
    return label;
}

} // namespace

// m_settings reads keys from the settings file; the writes below go through the file's path with
// WriteSetting instead.
Rudodo_Display::Rudodo_Display(StationServices services, StationTimings timings, QWidget *parent)
    : QWidget(parent), m_services(services), m_timings(timings),
      m_settings(SettingsPathOf(services.installationFolder)), m_operations(services), m_placement(kCanvas)
{
    setObjectName(QStringLiteral("Rudodo_Display"));
    setWindowTitle(QStringLiteral("番号案内表示"));
    paint(this, kBackground, Qt::white);
    buildScreen();
    loadPictures();

    // Opening: everything empty and hidden until the first tick fills it in.
    const QString settings = SettingsPathOf(m_services.installationFolder);
    m_shopName->setText(m_settings.text(Key::Rudodo1::UserName));
    paint(m_shopName, ShopColour(NumericValue(m_settings.text(Key::Rudodo1::ShopColor))), Qt::white);
    WriteSetting(Key::Ftp::FtpBack, QString(), settings);
    m_messageLine->setCaption(m_settings.text(Key::Display::Mssg2));
    m_messageLine->restartAnimation();
    m_fixedMessage->setText(m_settings.text(Key::Display::Mssg3));
    // The call panel and both waiting panels start hidden; the first list pass's
    // updateWaitingPanels shows whichever waiting panel the Machi setting chooses.
    showCallPanel(false);
    for (QWidget *widget : {static_cast<QWidget *>(m_timeText), static_cast<QWidget *>(m_countText),
                            static_cast<QWidget *>(m_countTitle)})
        widget->hide();
    for (auto *place : m_timeDigits)
        place->hide();
    for (auto *place : m_timeTitles)
        place->hide();
    for (auto *place : m_countDigits)
        place->hide();
    // The Display form bit is set while the display is open and cleared again in closeEvent.
    SetFormBit(SettingsPathOf(m_services.installationFolder), FormBit::Display, true);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        QCursor::setPos(screen, 50, 50);

    // The scanner types like a keyboard into the display.
    new ScannerInput(this, ScannerCollector::LongScan::StopCollecting, [this](const QString &code) {
        HandOverScannedCode(m_services.installationFolder, code, m_services.playSound);
    });

    // Single-shot timers restarted by their own handlers: a handler that runs long delays its next
    // tick instead of letting ticks pile up.
    m_listTimer.setSingleShot(true);
    m_clockTimer.setSingleShot(true);
    m_foregroundTimer.setSingleShot(true);
    connect(&m_listTimer, &QTimer::timeout, this, &Rudodo_Display::listTick);
    connect(&m_clockTimer, &QTimer::timeout, this, &Rudodo_Display::clockTick);
    connect(&m_foregroundTimer, &QTimer::timeout, this, &Rudodo_Display::foregroundTick);
    connect(m_messageLine, &MarqueeLabel::doubleClicked, this, [this] {
        // The timers are stopped before closing; when the display sits in an MDI sub-window, the
        // sub-window is closed rather than the display inside it.
        m_listTimer.stop();
        m_clockTimer.stop();
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
            subWindow->close();
        else
            close();
    });
    // The first list pass waits listFirstMs; every later one waits listMs, as set in
    // finishListTick.
    m_listTimer.start(m_timings.listFirstMs);
    m_clockTimer.start(m_timings.clockMs);
    m_foregroundTimer.start(m_timings.foregroundMs);

    // Codes handed over, a lock key released, a ticket drawn: the list pass comes at once.
    const QString folder = m_services.installationFolder;
    auto *watch = new ChangeWatch(
        [folder] {
            return QStringList{folder, JoinPath(folder, QStringLiteral("temp")), SettingsPathOf(folder),
                               HandOverPath(folder), TodayListPath(folder)};
        },
        this);
    connect(watch, &ChangeWatch::changed, this, [this] {
        // A change brings the pass forward only while the list timer is waiting: never during a
        // pass, and not after the timers were stopped for closing.
        if (!m_inListTick && m_listTimer.isActive())
            listTick();
    });
}

void Rudodo_Display::buildScreen()
{
    m_shopName = textLabel(this, kTextFont, Qt::AlignCenter);
    m_shopName->setObjectName(QStringLiteral("lblShopName"));
    m_shopName->installEventFilter(this);
    m_placement.place(m_shopName, {0, 0, 1180, 100}, 60);

    auto *clockPanel = new QWidget(this);
    paint(clockPanel, QColor(8, 22, 40), Qt::white);
    m_placement.place(clockPanel, {1180, 0, 420, 100});
    m_hour = textLabel(this, QStringLiteral("Liberation Sans"), Qt::AlignRight | Qt::AlignVCenter);
    m_colon = textLabel(this, QStringLiteral("Liberation Sans"), Qt::AlignCenter);
    m_minute = textLabel(this, QStringLiteral("Liberation Sans"), Qt::AlignLeft | Qt::AlignVCenter);
    m_placement.place(m_hour, {1220, 0, 150, 100}, 76);
    m_placement.place(m_colon, {1370, 0, 40, 100}, 76);
    m_placement.place(m_minute, {1410, 0, 150, 100}, 76);

    // Places fill column by column: place p sits in column p / kGridRows and row p % kGridRows, so
    // place kGridRows + 1 lands at canvas (184, 184), with 158x58 cells on a 164x64 pitch.
    for (int place = 0; place < kGridPlaces; ++place) {
        auto *cell = new QLabel(this);
        cell->setObjectName(QStringLiteral("lblGrid%1").arg(place));
        cell->setAlignment(Qt::AlignCenter);
        QFont gridFont(kGridFont);
        gridFont.setWeight(QFont::Black); // the family alone does not carry the weight
        cell->setFont(gridFont);
        paint(cell, kGridBackground, kGridText);
        const int column = place / kGridRows;
        const int row = place % kGridRows;
        m_placement.place(cell, {20.0 + column * 164, 120.0 + row * 64, 158, 58}, 46);
        m_grid[place] = cell;
    }

    const auto picture = [this](QRectF rect) {
        auto *label = new PictureLabel(this);
        m_placement.place(label, rect);
        return label;
    };
    // Call panel: "番号", the number in large red digits, "番の方", the counter line.
    m_callTitles[0] = picture({1030, 120, 240, 80});
    for (int place = 0; place < 3; ++place)
        m_callDigits[place] = picture({1030.0 + place * 130, 205, 130, 195});
    m_callTitles[1] = picture({1425, 340, 165, 60});
    // The counter is what a called customer looks for: its digits are as tall as the room
    // between the number and the waiting panel allows.
    for (int place = 0; place < 2; ++place)
        m_counterDigits[place] = picture({1030.0 + place * 76, 410, 76, 114});
    m_callText = textLabel(this, kTextFont, Qt::AlignLeft | Qt::AlignVCenter);
    m_callText->setObjectName(QStringLiteral("lblCounterText"));
    m_placement.place(m_callText, {1190, 410, 410, 114}, 34);

    // Waiting panels share one place: time ("約", digits, "分") or count (digits, "人").
    m_timeTitles[0] = picture({1030, 545, 540, 82});
    m_countTitle = picture({1030, 545, 540, 82});
    m_timeText = textLabel(this, kTextFont, Qt::AlignRight | Qt::AlignBottom);
    m_timeText->setText(QStringLiteral("約"));
    m_placement.place(m_timeText, {1030, 640, 120, 130}, 56);
    m_countText = textLabel(this, kTextFont, Qt::AlignLeft | Qt::AlignBottom);
    m_countText->setText(QStringLiteral("人"));
    m_placement.place(m_countText, {1470, 640, 110, 130}, 64);
    for (int place = 0; place < 3; ++place) {
        m_timeDigits[place] = picture({1160.0 + place * 100, 630, 100, 150});
        m_countDigits[place] = picture({1160.0 + place * 100, 630, 100, 150});
    }
    m_timeTitles[1] = picture({1465, 690, 90, 90});

    m_fixedMessage = textLabel(this, kTextFont, Qt::AlignCenter);
    m_placement.place(m_fixedMessage, {20, 790, 1560, 48}, 36);
    m_messageLine = new MarqueeLabel(this);
    m_messageLine->setObjectName(QStringLiteral("lblMessageLine"));
    m_messageLine->setFont(QFont(kTextFont));
    paint(m_messageLine, QColor(8, 22, 40), QColor(255, 230, 90));
    m_placement.place(m_messageLine, {0, 845, 1600, 55}, 40);
}

void Rudodo_Display::loadPictures()
{
    const QString folder = ResolvePath(JoinPath(m_services.installationFolder, QStringLiteral("image")));
    // 56 names: one "-g.gif", the digits 0 to 9 in each of five sets such as "7r.gif", and taitol1
    // to taitol5; each is loaded once and later places copy it from m_pictures.
    QStringList names{QStringLiteral("-g.gif")};
    for (const char *set : {"b", "br", "g", "o", "r"})
        for (int digit = 0; digit <= 9; ++digit)
            names << QString::number(digit) + QString::fromLatin1(set) + QStringLiteral(".gif");
    for (int title = 1; title <= 5; ++title)
        names << QStringLiteral("taitol%1.gif").arg(title);
    for (const QString &name : std::as_const(names))
        m_pictures.insert(name, QPixmap(ResolvePath(JoinPath(folder, name)))); // missing: empty picture

    m_callTitles[0]->setPicture(picture(QStringLiteral("taitol4.gif")), QStringLiteral("taitol4.gif"));
    m_callTitles[1]->setPicture(picture(QStringLiteral("taitol5.gif")), QStringLiteral("taitol5.gif"));
    m_timeTitles[0]->setPicture(picture(QStringLiteral("taitol2.gif")), QStringLiteral("taitol2.gif"));
    m_timeTitles[1]->setPicture(picture(QStringLiteral("taitol3.gif")), QStringLiteral("taitol3.gif"));
    m_countTitle->setPicture(picture(QStringLiteral("taitol1.gif")), QStringLiteral("taitol1.gif"));
}

QPixmap Rudodo_Display::picture(const QString &name) const
{
    // An unknown name answers a null pixmap, which the place shows as nothing.
    return m_pictures.value(name);
}

// places and names must both hold count entries; an empty name blanks its place, since the lookup
// gives a null pixmap and PictureLabel then drops the name too.
void Rudodo_Display::setPlaces(PictureLabel *const *places, int count, const QString *names)
{
    for (int index = 0; index < count; ++index)
        places[index]->setPicture(picture(names[index]), names[index]);
}

void Rudodo_Display::resizeEvent(QResizeEvent *event)
{
    // Every placed widget is moved and sized for the new window size before the base handler runs.
    m_placement.apply(size());
    QWidget::resizeEvent(event);
}

// Called from both the list and the clock tick, so a sub-window restored from maximised is
// maximised again within one tick.
void Rudodo_Display::keepMaximised()
{
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget());
        subWindow && !subWindow->isMaximized())
        subWindow->showMaximized();
}

void Rudodo_Display::listTick()
{
    // One pass at a time: the timer stays off while it works, and a notification that
    // arrives while waits let events run is taken by the pass that runs. The pass runs in
    // steps with the event loop between them (the bands and the clock keep their frames):
    // the codes, the refresh from the list, the announcement.
    m_listTimer.stop();
    m_inListTick = true;
    keepMaximised();
    // m_webRefresh hears of a batch only when codes were actually applied.
    if (m_operations.applyPendingOperations() == CallOperations::BatchResult::Applied)
        m_webRefresh.batchApplied();

    const QString listPath = TodayListPath(m_services.installationFolder);
    // Without a list file, or with an unchanged one, the pass ends at once with only the waiting
    // panels updated.
    if (QFileInfo::exists(listPath)) {
        // Any change of the list, also a second one within the same second, is seen.
        const FileStamp stamp = StampOf(listPath);
        if (!(stamp == m_listStamp)) {
            m_listStamp = stamp;
            QTimer::singleShot(0, this, [this, listPath] {
                // The display may have closed while the event loop ran; the pass then ends here,
                // leaving the list timer off and m_inListTick set, so the change watch cannot
                // start another pass.
                if (m_closed)
                    return;
                refresh(listPath);
                // refresh has just blanked every digit place, so forgetting the last texts makes
                // finishListTick draw the waiting figure again even when its text is unchanged.
                m_lastWaitingTimeText.clear();
                m_lastWaitingCountText.clear();
                QTimer::singleShot(0, this, [this] {
                    if (m_closed)
                        return;
                    m_operations.announcePendingCall();
                    finishListTick();
                });
            });
            // The timer stays stopped and m_inListTick set until the deferred steps reach
            // finishListTick.
            return;
        }
    }
    finishListTick();
}

void Rudodo_Display::finishListTick()
{
    updateWaitingPanels();
    m_inListTick = false;
    m_listTimer.start(m_timings.listMs);
}

void Rudodo_Display::updateWaitingPanels()
{
    // Machi chooses the panel; a result other than Time or Count hides both sets.
    const WaitingPanel panel = WaitingPanelOf(NumericValue(m_settings.text(Key::Display::Machi)));
    const bool showTime = panel == WaitingPanel::Time;
    const bool showCount = panel == WaitingPanel::Count;
    for (auto *place : m_timeDigits)
        place->setVisible(showTime);
    for (auto *place : m_timeTitles)
        place->setVisible(showTime);
    m_timeText->setVisible(showTime);
    for (auto *place : m_countDigits)
        place->setVisible(showCount);
    m_countTitle->setVisible(showCount);
    m_countText->setVisible(showCount);

    if (showTime) {
        const QString timeCalc = m_settings.text(Key::Display::TimeCalc);
        // Digits are redrawn only when the TimeCalc text changes; a new average is drawn by
        // refresh itself.
        if (timeCalc != m_lastWaitingTimeText) {
            m_lastWaitingTimeText = timeCalc;
            drawWaitingTime(ShownWaitingMinutes(timeCalc, m_waitingAverage));
        }
    } else if (showCount) {
        // The count depends on whether a HOST link is set (non-blank after trimming), on the
        // MachCont setting and on the waiting count refresh took from the list.
        const QString count = ShownWaitingCount(!m_settings.text(Key::Table::Host).trimmed().isEmpty(),
                                                m_settings.text(Key::Display::MachCont), m_ownWaiting);
        if (count != m_lastWaitingCountText) {
            m_lastWaitingCountText = count;
            const DigitPlaces places = WaitingCountPlaces(count);
            setPlaces(m_countDigits.data(), 3, places.data());
        }
    }
}

void Rudodo_Display::drawWaitingTime(long long minutes)
{
    const DigitPlaces places = WaitingTimePlaces(minutes);
    setPlaces(m_timeDigits.data(), 3, places.data());
}

void Rudodo_Display::refresh(const QString &listPath)
{
    // An empty counter word is replaced by the default and written back, so the setting holds it
    // from then on.
    QString counterWord = m_settings.text(Key::Display::Counter).trimmed();
    if (counterWord.isEmpty()) {
        counterWord = QStringLiteral("番窓口");
        WriteSetting(Key::Display::Counter, counterWord, SettingsPathOf(m_services.installationFolder));
    }
    m_callText->setText(counterWord + kCounterSuffix);
    // The call panel is hidden and every digit place blanked before the new snapshot is read; the
    // rotation decides on clock ticks when a call shows again.
    showCallPanel(false);
    const QString nothing[3];
    setPlaces(m_callDigits.data(), 3, nothing);
    setPlaces(m_counterDigits.data(), 2, nothing);
    setPlaces(m_countDigits.data(), 3, nothing);
    setPlaces(m_timeDigits.data(), 3, nothing);

    // The list records and the current time from the services give the recent calls, the called
    // numbers, the wait samples and the waiting count.
    const DisplaySnapshot snapshot = TakeSnapshot(ReadListRecords(listPath), m_services.now());
    m_rotation.setRecentCalls(snapshot.recent);

    // Only a Numb value of 1 asks LayOutCalledNumbers for descending order.
    const bool descending = NumericValue(m_settings.text(Key::Display::Numb)) == 1;
    const GridTexts texts = LayOutCalledNumbers(snapshot.called, descending);
    // Only the places whose number changed are drawn again.
    for (int place = 0; place < kGridPlaces; ++place)
        if (m_grid[place]->text() != texts[place])
            m_grid[place]->setText(texts[place]);

    // One figure for the averaging method: the average of the latest waits, drawn here
    // and kept by the list timer.
    m_waitingAverage = AverageWaitMinutes(snapshot.waitSamples);
    m_ownWaiting = snapshot.waiting;
    // The time panel is drawn here with the new average because updateWaitingPanels redraws only
    // when the TimeCalc text changes.
    if (WaitingPanelOf(NumericValue(m_settings.text(Key::Display::Machi))) == WaitingPanel::Time)
        drawWaitingTime(ShownWaitingMinutes(m_settings.text(Key::Display::TimeCalc), m_waitingAverage));

    TraceMark("refresh");
}

void Rudodo_Display::showCallPanel(bool shown)
{
    // The counter text needs both the panel shown and a call with a counter, so drawCallPanel also
    // updates it.
    m_callPanelShown = shown;
    for (auto *place : m_callDigits)
        place->setVisible(shown);
    for (auto *place : m_counterDigits)
        place->setVisible(shown);
    for (auto *place : m_callTitles)
        place->setVisible(shown);
    m_callText->setVisible(shown && m_callTextWanted);
}

void Rudodo_Display::drawCallPanel(const RecentCall &call)
{
    // Three places for the number and two for the counter; a call without a counter hides the
    // counter text at once if the panel is showing.
    const DigitPlaces number = CalledNumberPlaces(call.digits);
    setPlaces(m_callDigits.data(), 3, number.data());
    const auto counter = CounterPlaces(call.counter);
    setPlaces(m_counterDigits.data(), 2, counter.data());
    m_callTextWanted = !call.counter.isEmpty();
    m_callText->setVisible(m_callPanelShown && m_callTextWanted);
}

void Rudodo_Display::clockTick()
{
    keepMaximised();
    const QTime now = m_services.now();
    // Hour and minute are rewritten only when empty or different, so most seconds touch only the
    // colon, which shows in odd seconds and is blank in even ones.
    if (m_hour->text().isEmpty() || NumericValue(m_hour->text()) != now.hour())
        m_hour->setText(now.toString(QStringLiteral("HH")));
    if (m_minute->text().isEmpty() || NumericValue(m_minute->text()) != now.minute())
        m_minute->setText(now.toString(QStringLiteral("mm")));
    m_colon->setText(now.second() % 2 ? QStringLiteral(":") : QString());

    // The CallTime setting is handed to the rotation, which answers what to draw, whether the
    // panel shows and whether the colon must be forced back on.
    const auto tick = m_rotation.tick(NumericValue(m_settings.text(Key::Display::CallTime)));
    if (tick.draw)
        drawCallPanel(*tick.draw);
    if (tick.visible != m_callPanelShown)
        showCallPanel(tick.visible);
    if (tick.resetColon)
        m_colon->setText(QStringLiteral(":"));

    if (m_webRefresh.tick()) {
        // The notifier is started with -JFTP only when FtpUser, FtpCode and Domain are all
        // non-empty; otherwise the due refresh passes without a launch.
        if (!m_settings.text(Key::Ftp::FtpUser).isEmpty() && !m_settings.text(Key::Ftp::FtpCode).isEmpty() &&
            !m_settings.text(Key::Ftp::Domain).isEmpty())
            m_services.launch(QStringLiteral("notifier"), QStringLiteral("-JFTP"));
    }
    m_clockTimer.start(m_timings.clockMs);
}

bool Rudodo_Display::eventFilter(QObject *watched, QEvent *event)
{
    // Releasing a mouse button over the shop name asks for the settings; the event still goes on
    // to the label.
    if (watched == m_shopName && event->type() == QEvent::MouseButtonRelease)
        emit settingsRequested();
    return QWidget::eventFilter(watched, event);
}

void Rudodo_Display::foregroundTick()
{
    // A dialog or message box of our own is open: it keeps the front.
    if (!HasBit(NumericValue(m_settings.text(Key::User::Form)), FormBit::Keypad) &&
        !QApplication::activeModalWidget()) {
        // Besides the open-dialog case, nothing is pulled forward while the Keypad bit is set; the
        // window is raised only when m_foreignActivation.look answers true for the current active
        // window.
        if (m_foreignActivation.look(CurrentActiveWindow())) {
            window()->raise();
            window()->activateWindow();
            RequestActivation(window()->winId());
        }
    }
    m_foregroundTimer.start(m_timings.foregroundMs);
}

// Empty texts make the next clockTick write hour and minute again whatever the time.
void Rudodo_Display::clearClock()
{
    m_hour->clear();
    m_minute->clear();
}

void Rudodo_Display::closeEvent(QCloseEvent *event)
{
    // m_closed ends any list step still queued; the Display form bit set at opening is cleared
    // here.
    m_closed = true;
    m_listTimer.stop();
    m_clockTimer.stop();
    m_foregroundTimer.stop();
    SetFormBit(SettingsPathOf(m_services.installationFolder), FormBit::Display, false);
    emit closed();
    QWidget::closeEvent(event);
}

QString Rudodo_Display::gridText(int place) const
{
    // Places outside the grid answer an empty string.
    return place >= 0 && place < kGridPlaces ? m_grid[place]->text() : QString();
}

bool Rudodo_Display::isCallPanelShown() const
{
    return m_callPanelShown;
}

QString Rudodo_Display::callPanelPictures() const
{
    // Five names, the three number places then the two counter places, joined by spaces; a blank
    // place gives an empty name, so two blank counter places end the string in two spaces.
    QStringList names;
    for (auto *place : m_callDigits)
        names << place->pictureName();
    for (auto *place : m_counterDigits)
        names << place->pictureName();
    return names.join(u' ');
}

QString Rudodo_Display::waitingPictures() const
{
    QStringList names;
    // The time digits are reported when visible, otherwise the count digits, also when neither
    // panel shows.
    const auto &places = m_timeDigits[0]->isVisibleTo(this) ? m_timeDigits : m_countDigits;
    for (auto *place : places)
        names << place->pictureName();
    return names.join(u' ');
}
