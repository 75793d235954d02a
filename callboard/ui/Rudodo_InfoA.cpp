/*
 * A settings dialog with three pages (screen, web notice, ticket machine). It fills its controls
 * from a SettingsForm read out of the installation's settings file and writes an edited copy of
 * that form back when OK is pressed. The web test launches the notifier program and polls on a
 * timer until that program's window is gone, then re-reads the setting that tells whether the web
 * service is set up. The dialog stays on top, drops that hint on its native window while an
 * outside program or page is opened, and takes it back on its next activation. Busy cursors are
 * counted so that each one pushed is popped again.
 */
#include "Rudodo_InfoA.h"

#include "ConnectionDialogs.h"
#include "PowerOff.h"
#include "TicketPage.h"
#include "files/PathResolver.h"
#include "gui/ChooseFolder.h"
#include "gui/NamedWidgets.h"
#include "gui/ShopColours.h"
#include "platform/MessagePrompt.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The first poll after the notifier is launched comes after 100 ms; later polls come every 1500 ms
// for as long as the notifier's window is found.
constexpr int kFirstTestTickMs = 100;
constexpr int kTestTickMs = 1500;
// After help is opened at a section, the busy cursor is kept for 1.5 s and then released if it is
// still set.
constexpr int kLinkHourglassMs = 1500;
// The web test counts as running while a window with this title is found for the installation
// folder.
const QString kNotifierTitle = QStringLiteral("お知らせメール/Web");
const QString kHelpPage = QStringLiteral("help/index.htm");
const QString kSecuritySection = QStringLiteral("security");
// Background of the page button whose page is shown.
const QColor kPressedPage(0, 255, 255);

// "詳細はこちら": blue, red while the pointer is over it.
class LinkLabel : public QLabel
{
public:
    // The callback is moved into the label and runs on every mouse release, so it must stay
    // callable for the label's lifetime.
    LinkLabel(const QString &text, std::function<void()> clicked, QWidget *parent)
        : QLabel(text, parent), m_clicked(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        paint(Qt::blue);
    }

protected:
    void enterEvent(QEnterEvent *) override { paint(Qt::red); }
    void leaveEvent(QEvent *) override { paint(Qt::blue); }
    // The release of any mouse button runs the callback; neither the button nor the press is
    // checked.
    void mouseReleaseEvent(QMouseEvent *) override { m_clicked(); }

private:
    // Only the WindowText role of the label's own palette is changed, so the underlined font set
    // in the constructor is kept.
    void paint(const QColor &colour)
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, colour);
        setPalette(palette);
    }
    std::function<void()> m_clicked;
};

// A picture of the buttons at the right of a window's title bar: minimise, maximise, close.
QPixmap frameButtonsPicture()
{
    // Three 22×18 faces with 2-pixel gaps give a 70×18 picture (3×22 + 2×2 = 70).
    constexpr int kWidth = 22, kHeight = 18, kGap = 2;
    QPixmap picture(3 * kWidth + 2 * kGap, kHeight);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int button = 0; button < 3; ++button) {
        // The half-pixel offset and the one-pixel-smaller size put the antialiased border on pixel
        // centres, so it stays inside the picture; for example the middle face starts at x = 24.5.
        const QRectF face(button * (kWidth + kGap) + 0.5, 0.5, kWidth - 1, kHeight - 1);
        painter.setPen(QColor(120, 120, 120));
        // Index 2 is the close button: red with a white cross, while the other two are light grey
        // with black symbols.
        painter.setBrush(button == 2 ? QColor(200, 40, 40) : QColor(235, 235, 235));
        painter.drawRoundedRect(face, 3, 3);
        painter.setPen(QPen(button == 2 ? Qt::white : Qt::black, 1.6));
        painter.setBrush(Qt::NoBrush);
        const QPointF centre = face.center();
        if (button == 0) {
            painter.drawLine(centre + QPointF(-5, 4), centre + QPointF(5, 4));
        } else if (button == 1) {
            painter.drawRect(QRectF(centre - QPointF(5, 4), QSizeF(10, 8)));
        } else {
            painter.drawLine(centre + QPointF(-4, -4), centre + QPointF(4, 4));
            painter.drawLine(centre + QPointF(-4, 4), centre + QPointF(4, -4));
        }
    }
    return picture;
}

} // namespace

// Used as the window title and as the title of the dialog's message prompts.
const QString Rudodo_InfoA::kCaption = QStringLiteral("発券情報の設定");

// The lambdas capture the folder by value, but the prompt is kept as a pointer and captured by
// reference, so the prompt must outlive the returned services.
SettingsDialogServices SettingsDialogServices::forInstallation(const QString &installationFolder,
                                                               MessagePrompt &prompt)
{
    SettingsDialogServices services;
    services.installationFolder = installationFolder;
    services.prompt = &prompt;
    services.launch = [installationFolder](const QString &program, const QString &switchText) {
        LaunchProgram(installationFolder, program, switchText);
    };
    services.openPage = [](const QUrl &page) { QDesktopServices::openUrl(page); };
    services.notifierRunning = [installationFolder] {
        return FindWindowByTitle(installationFolder, kNotifierTitle);
    };
    // The network dialog receives a folder chooser bound to the owner widget and runs modally
    // until it is closed.
    services.linkWithTicketMachine = [installationFolder, &prompt](QWidget *owner) {
        Table_Network(
            installationFolder, prompt, [owner] { return ChooseFolder(owner); }, owner)
            .exec();
    };
    services.showFirstUseNotice = [installationFolder](QWidget *owner) {
        First_Info(installationFolder, owner).exec();
    };
    services.editMailPorts = [installationFolder](QWidget *owner) {
        Mail_Port(installationFolder, owner).exec();
    };
    // Evaluated once, when the services are built, not each time the dialog is shown.
    services.powerOffOffered = PowerOffAvailable();
    return services;
}

// m_settings is initialised from m_services after the move, so it depends on m_services being
// declared before m_settings.
Rudodo_InfoA::Rudodo_InfoA(SettingsDialogServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services)),
      m_settings(SettingsPathOf(m_services.installationFolder))
{
    setObjectName(QStringLiteral("Rudodo_InfoA"));
    setWindowTitle(kCaption);
    QFont dialogFont(QStringLiteral("ＭＳ Ｐゴシック"));
    dialogFont.setPointSize(10);
    setFont(dialogFont);

    auto *pageRow = new QHBoxLayout;
    // The index of each button is the index of its page in m_pages, so this order must match the
    // order of addWidget below.
    m_pageButtons[0] = NamedButton(QStringLiteral("画面選択"), "cmdScreenPage", this);
    m_pageButtons[1] = NamedButton(QStringLiteral("お知らせWeb"), "cmdWebPage", this);
    m_pageButtons[2] = NamedButton(QStringLiteral("発券機"), "cmdTicketPage", this);
    for (int page = 0; page < int(m_pageButtons.size()); ++page) {
        m_pageButtons[page]->setMinimumWidth(140);
        pageRow->addWidget(m_pageButtons[page]);
        // page is captured by value, so each button shows its own page.
        connect(m_pageButtons[page], &QPushButton::clicked, this, [this, page] { showPage(page); });
    }
    pageRow->addStretch();

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildScreenPage());
    m_pages->addWidget(buildWebPage());
    m_ticketPage = new TicketPage(this);
    m_pages->addWidget(m_ticketPage);

    m_ok = NamedButton(QStringLiteral("OK"), "cmdOk", this);
    m_ok->setDefault(true); // Enter presses OK; Esc is Cancel, as in every dialog
    m_cancel = NamedButton(QStringLiteral("ｷｬﾝｾﾙ"), "cmdCancel", this);
    auto *help = NamedButton(QStringLiteral("ヘルプ"), "cmdHelp", this);
    auto *barcodes = NamedButton(QStringLiteral("ﾊﾞｰｺｰﾄﾞ印刷"), "cmdBarcodes", this);
    auto *link = NamedButton(QStringLiteral("発券機と連動"), "cmdLink", this);
    auto *buttonRow = new QHBoxLayout;
    // The stretch inserted at index 2 keeps OK and Cancel at the left and pushes Help, Barcodes
    // and Link to the right.
    for (QPushButton *button : {m_ok, m_cancel, help, barcodes, link}) {
        button->setMinimumWidth(110);
        buttonRow->addWidget(button);
    }
    buttonRow->insertStretch(2);
    // Both buttons are turned on by the zero-delay callback queued in showEvent.
    m_ok->setEnabled(false); // usable once the dialog is fully shown
    m_cancel->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(pageRow);
    layout->addWidget(m_pages);
    layout->addLayout(buttonRow);

    // store accepts the dialog only when the settings were written.
    connect(m_ok, &QPushButton::clicked, this, &Rudodo_InfoA::store);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { openHelp(QString()); });
    connect(barcodes, &QPushButton::clicked, this, [this] {
        // The on-top hint is dropped first so the barcode program can come in front of this
        // dialog.
        leaveTheTopFor([this] { m_services.launch(QStringLiteral("bartag"), QStringLiteral("-zorv")); });
    });
    connect(link, &QPushButton::clicked, this, &Rudodo_InfoA::linkWithTicketMachine);
    // Single-shot and restarted by each tick, so polls never overlap and the delay can change
    // between the first and later polls.
    m_testTimer.setSingleShot(true);
    connect(&m_testTimer, &QTimer::timeout, this, &Rudodo_InfoA::webTestTick);

    // The screen page is selected before the form is loaded.
    showPage(0);
    loadForm();
    // Above every other window, the keypad (in the window manager's "above" layer) too, for
    // as long as it is open: staff type into it while the keypad stays on the screen.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// The override cursor belongs to the whole application, so every cursor this dialog pushed is
// popped even if it is destroyed mid-test.
Rudodo_InfoA::~Rudodo_InfoA()
{
    while (m_busyCursors > 0)
        setBusy(false);
}

QWidget *Rudodo_InfoA::buildScreenPage()
{
    auto *page = new QWidget(this);

    auto *title = ColumnGroup(QStringLiteral("■タイトル名称"), page);
    m_shopName = NamedLineEdit("txtShopName", title);
    m_shopName->setMinimumWidth(300);
    title->layout()->addWidget(m_shopName);

    auto *colours = ColumnGroup(QStringLiteral("■タイトル色の設定"), page);
    auto *colourGroup = new QButtonGroup(colours);
    auto *colourRow = new QHBoxLayout;
    // mid(colour, 1) takes one character, giving one button its circled digit.
    const QString numbers = QStringLiteral("①②③④⑤⑥");
    for (int colour = 0; colour < 6; ++colour) {
        auto *button = new QRadioButton(numbers.mid(colour, 1), colours);
        button->setObjectName(QStringLiteral("optColour%1").arg(colour + 1));
        // Button ids run 1 to 6, the same values as the stored shop colour.
        const QColor background = ShopColour(colour + 1);
        button->setStyleSheet(
            QStringLiteral("QRadioButton { background: %1; color: white; padding: 6px 10px; "
                           "font-weight: bold; }")
                .arg(background.name()));
        colourGroup->addButton(button, colour + 1);
        colourRow->addWidget(button);
        m_colours[colour] = button;
    }
    colourRow->addStretch();
    // addLayout needs the box layout type, so ColumnGroup's layout is expected to be a
    // QVBoxLayout.
    qobject_cast<QVBoxLayout *>(colours->layout())->addLayout(colourRow);
    colours->layout()->addWidget(
        NoteLabel(QStringLiteral("※設定内容は次回起動から有効になります。"), colours));

    auto *screen = ColumnGroup(QStringLiteral("■画面設定"), page);
    auto *screenGroup = new QButtonGroup(screen);
    const QStringList screenCaptions = {QStringLiteral("通常モニタを使う"), QStringLiteral("モニタ２を使う"),
                                        QStringLiteral("モニタ３を使う")};
    for (int choice = 0; choice < 3; ++choice) {
        m_screens[choice] = new QRadioButton(screenCaptions[choice], screen);
        m_screens[choice]->setObjectName(QStringLiteral("optScreen%1").arg(choice));
        // Ids 0 to 2 are the values stored in form.screen.
        screenGroup->addButton(m_screens[choice], choice);
        screen->layout()->addWidget(m_screens[choice]);
    }
    screen->layout()->addWidget(NoteLabel(
        QStringLiteral("※モニタ２,３を使うには別途モニタを用意して、デュアルモニタ機能をお使い下さい。"),
        screen));
    m_keypad = NamedCheckBox(QStringLiteral("番号入力画面を表示する"), "chkKeypad", screen);
    screen->layout()->addWidget(m_keypad);
    auto *picture = new QLabel(screen);
    picture->setPixmap(frameButtonsPicture());
    m_frameButtons = NamedCheckBox(QStringLiteral("表示する"), "chkFrameButtons", screen);
    screen->layout()->addWidget(
        WidgetRow(screen, {new QLabel(QStringLiteral("画面右上のコントロールボタン"), screen), picture,
                           new QLabel(QStringLiteral("を"), screen), m_frameButtons}));

    auto *messages = ColumnGroup(QStringLiteral("■画面メッセージ"), page);
    m_bandMessage = NamedLineEdit("txtBandMessage", messages);
    m_news = NamedCheckBox(QStringLiteral("最新のニューストピックスを表示する"), "chkNews", messages);
    m_scrollingMessage = NamedLineEdit("txtScrollingMessage", messages);
    m_fixedMessage = NamedLineEdit("txtFixedMessage", messages);
    m_waitingTime =
        NamedCheckBox(QStringLiteral("「ただ今のお待ち時間」を表示する"), "chkWaitingTime", messages);
    m_minutes = NamedComboBox(kMinutesPerPersonItems, true, "cboMinutes", messages);
    m_waitingCount =
        NamedCheckBox(QStringLiteral("「ただ今のお待ち人数」を表示する"), "chkWaitingCount", messages);
    m_voice = NamedCheckBox(QStringLiteral("音声呼出を使用する"), "chkVoice", messages);
    m_descending = NamedCheckBox(QStringLiteral("番号を大きい順に表示する"), "chkDescending", messages);
    m_powerOff = NamedCheckBox(QStringLiteral("本プログラムの終了時に、パソコンをｼｬｯﾄﾀﾞｳﾝする"),
                               "chkPowerOff", messages);
    m_callSeconds = NamedComboBox(kCallSecondsItems, false, "cboCallSeconds", messages);
    auto *messageLayout = messages->layout();
    messageLayout->addWidget(m_bandMessage);
    messageLayout->addWidget(m_news);
    messageLayout->addWidget(
        NoteLabel(QStringLiteral("※上記メッセージを 「ダブルクリック」 すると画面を終了します。"), messages));
    messageLayout->addWidget(m_scrollingMessage);
    messageLayout->addWidget(m_fixedMessage);
    messageLayout->addWidget(m_waitingTime);
    messageLayout->addWidget(WidgetRow(messages, {new QLabel(QStringLiteral("　　目安時間"), messages),
                                                  m_minutes, new QLabel(QStringLiteral("分"), messages)}));
    messageLayout->addWidget(
        WidgetRow(messages, {m_waitingCount, NoteLabel(QStringLiteral("※発券機と連動で有効"), messages)}));
    messageLayout->addWidget(WidgetRow(
        messages,
        {m_voice, NoteLabel(QStringLiteral("※音声合成エンジン eSpeak NG を採用しています。"), messages)}));
    messageLayout->addWidget(m_descending);
    messageLayout->addWidget(m_powerOff);
    messageLayout->addWidget(
        WidgetRow(messages, {new QLabel(QStringLiteral("案内番号点灯時間"), messages), m_callSeconds,
                             new QLabel(QStringLiteral("秒"), messages)}));

    // The two waiting displays exclude each other.
    connect(m_waitingTime, &QCheckBox::toggled, this, [this](bool ticked) {
        // Ticking one box unticks the other; unticking it emits toggled(false), which changes
        // nothing, so the handlers do not loop, and both boxes may still be off.
        if (ticked)
            m_waitingCount->setChecked(false);
    });
    connect(m_waitingCount, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked)
            m_waitingTime->setChecked(false);
    });

    auto *left = new QVBoxLayout;
    left->addWidget(title);
    left->addWidget(colours);
    left->addWidget(screen);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(messages);
    right->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 4, 0, 4);
    // The two columns share the width equally.
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return page;
}

QWidget *Rudodo_InfoA::buildWebPage()
{
    auto *page = new QWidget(this);

    auto *account = ColumnGroup(QStringLiteral("■お知らせWebの接続"), page);
    m_webAccount = NamedLineEdit("txtWebAccount", account);
    m_webAccountCode = NamedLineEdit("txtWebAccountCode", account);
    m_webTest = NamedButton(QStringLiteral("接続確認"), "cmdWebTest", account);
    auto *ports = NamedButton(QStringLiteral("ﾒｰﾙのﾎﾟｰﾄ番号..."), "cmdMailPorts", account);
    auto *details = new LinkLabel(
        QStringLiteral("詳細はこちら"), [this] { openHelp(kSecuritySection); }, account);
    details->setObjectName(QStringLiteral("lblDetails"));
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("ユーザー名"), account), 0, 0);
    fields->addWidget(m_webAccount, 0, 1);
    fields->addWidget(m_webTest, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("ユーザーID."), account), 1, 0);
    fields->addWidget(m_webAccountCode, 1, 1);
    fields->addWidget(ports, 1, 2);
    fields->setColumnStretch(1, 1);
    qobject_cast<QVBoxLayout *>(account->layout())->addLayout(fields);
    account->layout()->addWidget(NoteLabel(
        QStringLiteral(
            "※弊社からお知らせした「ユーザー名」と「ユーザーID」を入力後、設定が正しく行われたか接続確認"
            "を行ってください。接続が完了すると「お知らせWeb」がご利用可能になります。"),
        account));
    account->layout()->addWidget(WidgetRow(
        account,
        {NoteLabel(
             QStringLiteral("※接続確認の際、ウイルス駆除ソフト及び、パソコンのセキュリティ(ファイヤウォー"
                            "ル)等が、警告メッセージを表示する場合があります。"),
             account),
         details},
        false));

    auto *texts = ColumnGroup(QStringLiteral("■お知らせWebの表示内容"), page);
    auto *grid = new QGridLayout;
    const QStringList captions = {QStringLiteral("ユーザー名"),         QStringLiteral("メッセージ1"),
                                  QStringLiteral("メッセージ2"),        QStringLiteral("メッセージ3"),
                                  QStringLiteral("メッセージ4 (注1) "), QStringLiteral("電話番号　(注2)")};
    int gridRow = 0;
    for (int line = 0; line < 6; ++line) {
        auto *caption = new QLabel(captions[line], texts);
        m_pageTexts[line] =
            NamedLineEdit(QStringLiteral("txtPageText%1").arg(line).toLatin1().constData(), texts);
        grid->addWidget(caption, gridRow, 0);
        grid->addWidget(m_pageTexts[line], gridRow, 1);
        // Captions, fields and the sample are collected so that applyWebServiceState can enable or
        // disable them together.
        m_pageTextWidgets << caption << m_pageTexts[line];
        ++gridRow;
        if (line == 0) {
            auto *sample = new QLabel(QStringLiteral("○○○ △△△… 番の方をお呼びしています。"), texts);
            grid->addWidget(sample, gridRow++, 1);
            m_pageTextWidgets << sample;
        }
    }
    grid->setColumnStretch(1, 1);
    qobject_cast<QVBoxLayout *>(texts->layout())->addLayout(grid);
    texts->layout()->addWidget(
        NoteLabel(QStringLiteral("注１)メッセージ４はスクロール(流れ)文字指定です。"), texts));
    texts->layout()->addWidget(NoteLabel(
        QStringLiteral(
            "注2)電話番号を記載される場合は、必ず市外局番から「-」付きで記入して下さい。　不要なユーザー"
            "様は空白にして下さい。"),
        texts));

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(account);
    layout->addWidget(texts);
    layout->addStretch();

    connect(m_webTest, &QPushButton::clicked, this, &Rudodo_InfoA::startWebTest);
    connect(ports, &QPushButton::clicked, this, [this] { m_services.editMailPorts(this); });
    return page;
}

// Every button's style is cleared before the chosen one is coloured, so only one looks pressed;
// page must be 0, 1 or 2.
void Rudodo_InfoA::showPage(int page)
{
    for (QPushButton *button : m_pageButtons)
        button->setStyleSheet(QString());
    m_pageButtons[page]->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid #5a8a8a; padding: 5px; }")
            .arg(kPressedPage.name()));
    m_pages->setCurrentIndex(page);
}

void Rudodo_InfoA::loadForm()
{
    setBusy(true);
    // m_form keeps what was read; whether a file named ticketer exists in the installation folder
    // is passed to LoadSettingsForm.
    m_form =
        LoadSettingsForm(m_settings, m_services.powerOffOffered,
                         QFile::exists(JoinPath(m_services.installationFolder, QStringLiteral("ticketer"))));
    m_shopName->setText(m_form.shopName);
    // Expects shopColour in 1 to 6 and screen in 0 to 2, as they index the button arrays directly.
    m_colours[m_form.shopColour - 1]->setChecked(true);
    m_screens[m_form.screen]->setChecked(true);
    m_keypad->setChecked(m_form.keypad);
    m_frameButtons->setChecked(m_form.frameButtons);
    m_bandMessage->setText(m_form.bandMessage);
    m_news->setChecked(m_form.news);
    m_scrollingMessage->setText(m_form.scrollingMessage);
    m_fixedMessage->setText(m_form.fixedMessage);
    m_waitingTime->setChecked(m_form.waitingTime);
    // Set after the waiting-time box: if the form had both on, ticking this one clears the
    // waiting-time box through the toggled handler, leaving only the count.
    m_waitingCount->setChecked(m_form.waitingCount);
    m_waitingCount->setEnabled(m_form.waitingCountOffered());
    ShowInList(m_minutes, m_form.minutesPerPerson);
    // The minutes list can be changed only when the form's fixedMinutes flag is set.
    m_minutes->setEnabled(m_form.fixedMinutes);
    m_voice->setChecked(m_form.voice);
    m_descending->setChecked(m_form.descending);
    m_powerOff->setVisible(m_form.powerOffOffered);
    m_powerOff->setChecked(m_form.powerOff);
    ShowInList(m_callSeconds, m_form.callSeconds);
    m_webAccount->setText(m_form.webAccount);
    m_webAccountCode->setText(m_form.webAccountCode);
    for (int line = 0; line < 6; ++line)
        m_pageTexts[line]->setText(m_form.pageTexts[line]);
    // The ticket page takes its own fields from the same form.
    m_ticketPage->load(m_form);
    // Long texts are shown from their beginning.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setCursorPosition(0);
    // Runs after the fields are filled, so it decides their enabled state last.
    applyWebServiceState();
    setBusy(false);
}

// The message lines, their captions, the sample and the news box are usable only while the form
// says the web service is set up.
void Rudodo_InfoA::applyWebServiceState()
{
    for (QWidget *widget : m_pageTextWidgets)
        widget->setEnabled(m_form.webServiceSet);
    m_news->setEnabled(m_form.webServiceSet);
}

SettingsForm Rudodo_InfoA::formFromControls() const
{
    // Starts from the loaded form, so values with no control here (such as the web-service and
    // link state) pass through unchanged; if no radio button is checked, the loaded colour or
    // screen is kept.
    SettingsForm form = m_form;
    form.shopName = m_shopName->text();
    for (int colour = 0; colour < 6; ++colour)
        if (m_colours[colour]->isChecked())
            form.shopColour = colour + 1;
    for (int choice = 0; choice < 3; ++choice)
        if (m_screens[choice]->isChecked())
            form.screen = choice;
    form.keypad = m_keypad->isChecked();
    form.frameButtons = m_frameButtons->isChecked();
    form.bandMessage = m_bandMessage->text();
    form.news = m_news->isChecked(); // stored only while the web service is set up
    form.scrollingMessage = m_scrollingMessage->text();
    form.fixedMessage = m_fixedMessage->text();
    form.setWaitingTime(m_waitingTime->isChecked());
    form.setWaitingCount(m_waitingCount->isChecked());
    form.minutesPerPerson = m_minutes->currentText();
    form.voice = m_voice->isChecked();
    form.descending = m_descending->isChecked();
    form.powerOff = m_powerOff->isChecked();
    form.callSeconds = m_callSeconds->currentText();
    for (int line = 0; line < 6; ++line)
        form.pageTexts[line] = m_pageTexts[line]->text();
    // The ticket page writes its fields last, over this copy.
    m_ticketPage->apply(form);
    return form;
}

// On a failed write the dialog stays open with the typed values; on success it closes with accept.
void Rudodo_InfoA::store()
{
    if (!WriteSettings(SettingsToStore(formFromControls()), m_settings)) {
        // Nothing was written: say so and keep what was typed.
        m_services.prompt->ask({kCaption, QStringLiteral("設定を保存できませんでした。　　"),
                                MessagePrompt::Icon::Warning, MessagePrompt::Buttons::Ok,
                                MessagePrompt::Answer::Ok});
        return;
    }
    accept();
}

// Runs for OK, Cancel and closing alike: polling stops, the test's status page is deleted and all
// pushed busy cursors are popped before the dialog closes.
void Rudodo_InfoA::done(int result)
{
    m_testTimer.stop();
    // The status page that the notifier built for a web test is not kept.
    QFile::remove(JoinPath(m_services.installationFolder, QStringLiteral("index.htm")));
    while (m_busyCursors > 0)
        setBusy(false);
    QDialog::done(result);
}

void Rudodo_InfoA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued with zero delay so it runs after the show has been handled; OK and Cancel become
    // usable only then.
    QTimer::singleShot(0, this, [this] {
        m_ok->setEnabled(true);
        m_cancel->setEnabled(true);
        // The first-use notice appears once per settings file: it is shown while FstDsp is empty
        // and FstDsp is then set to "1".
        if (ReadSetting(Key::User::FstDsp, m_settings).isEmpty()) {
            m_services.showFirstUseNotice(this);
            WriteSetting(Key::User::FstDsp, QStringLiteral("1"), m_settings);
        }
    });
}

void Rudodo_InfoA::startWebTest()
{
    // The typed account is written before it is checked, so even an account that is refused is
    // kept in the settings.
    WriteSettings(WebAccountToStore(m_webAccount->text(), m_webAccountCode->text()), m_settings);
    if (!IsWebAccountAcceptable(m_webAccount->text(), m_webAccountCode->text())) {
        m_services.prompt->ask({kCaption, QStringLiteral("設定内容が異なります。　　"),
                                MessagePrompt::Icon::Warning, MessagePrompt::Buttons::Ok,
                                MessagePrompt::Answer::Ok});
        return;
    }
    // The notifier is launched with its switch text, and the fields stay disabled until
    // webTestTick sees its window gone.
    m_services.launch(QStringLiteral("notifier"), QStringLiteral("-JWEB"));
    setBusy(true);
    for (QWidget *widget : {static_cast<QWidget *>(m_webAccount), static_cast<QWidget *>(m_webAccountCode),
                            static_cast<QWidget *>(m_webTest)})
        widget->setEnabled(false);
    // For example, with a start at 0 ms the first check is at 100 ms; if the notifier is still
    // open, later checks come at 1600 ms, 3100 ms and so on.
    m_testTimer.start(kFirstTestTickMs);
}

void Rudodo_InfoA::webTestTick()
{
    m_testTimer.stop();
    if (m_services.notifierRunning()) {
        m_testTimer.start(kTestTickMs);
        return;
    }
    // The web service counts as set up once the Ftp domain setting holds any text.
    m_form.webServiceSet = !ReadSetting(Key::Ftp::Domain, m_settings).isEmpty();
    applyWebServiceState();
    for (QWidget *widget : {static_cast<QWidget *>(m_webAccount), static_cast<QWidget *>(m_webAccountCode),
                            static_cast<QWidget *>(m_webTest)})
        widget->setEnabled(true);
    // Pops the cursor pushed by startWebTest.
    setBusy(false);
}

void Rudodo_InfoA::linkWithTicketMachine()
{
    const QString title = QStringLiteral("発券機と連動");
    // A warning with Cancel as the default is shown only while no table host is stored; with a
    // stored host the network dialog opens at once.
    if (ReadSetting(Key::Table::Host, m_settings).isEmpty()) {
        const QString text =
            QStringLiteral("番号呼出を弊社「ヨナル シリーズ」の番号案内と連動します。　　\r\n\r\n"
                           " ※本機能には「ネットワーク(LAN)」が必要です。　　\r\n"
                           " ※番号呼出を単独でお使いの場合は、設定する必要はございません。　　");
        const auto answer =
            m_services.prompt->ask({title, text, MessagePrompt::Icon::Warning,
                                    MessagePrompt::Buttons::OkCancel, MessagePrompt::Answer::Cancel});
        if (answer != MessagePrompt::Answer::Ok)
            return;
    }
    m_services.linkWithTicketMachine(this);
    // Re-read after the modal network dialog, since that dialog may have stored or cleared the
    // host.
    const bool linked = !ReadSetting(Key::Table::Host, m_settings).isEmpty();
    m_form.setLinked(linked);
    // If linking no longer offers the waiting count, the box is unticked before it is disabled, so
    // a hidden choice cannot be stored.
    if (!m_form.waitingCountOffered())
        m_waitingCount->setChecked(false);
    m_waitingCount->setEnabled(m_form.waitingCountOffered());
}

void Rudodo_InfoA::openHelp(const QString &section)
{
    const QString page = JoinPath(m_services.installationFolder, kHelpPage);
    // The missing-file message uses Information and returns before any busy cursor is pushed.
    if (!QFile::exists(ResolvePath(page))) {
        // There is no online help to fall back on.
        m_services.prompt->ask(
            {kCaption, QStringLiteral("ヘルプファイル（help/index.htm）が見つかりません。　　"),
             MessagePrompt::Icon::Information, MessagePrompt::Buttons::Ok, MessagePrompt::Answer::Ok});
        return;
    }
    QUrl url = QUrl::fromLocalFile(ResolvePath(page));
    if (!section.isEmpty()) {
        url.setFragment(section);
        setBusy(true);
        // The delayed release pops one cursor only if any remain, since done or another release
        // may already have popped it.
        QTimer::singleShot(kLinkHourglassMs, this, [this] {
            if (m_busyCursors > 0)
                setBusy(false);
        });
    }
    // The URL is captured by value, so the page opens with the fragment set above.
    leaveTheTopFor([this, url] { m_services.openPage(url); });
}

// The hint drops only when a native window exists; event() restores it when the dialog is
// activated again.
void Rudodo_InfoA::leaveTheTopFor(const std::function<void()> &opening)
{
    // Changed on the native window only: the widget's own flags would hide and re-show it.
    if (windowHandle())
        windowHandle()->setFlag(Qt::WindowStaysOnTopHint, false);
    opening();
}

bool Rudodo_InfoA::event(QEvent *event)
{
    // Restores the on-top hint only when it is missing, so ordinary activations do not touch the
    // window flags.
    if (event->type() == QEvent::WindowActivate && windowHandle() &&
        !(windowHandle()->flags() & Qt::WindowStaysOnTopHint))
        windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
    return QDialog::event(event);
}

// Counts pushes so each restore matches a push: after two busy calls and three release calls the
// cursor is restored twice, and the third call is ignored.
void Rudodo_InfoA::setBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyCursors;
    } else if (m_busyCursors > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyCursors;
    }
}
