/*
 * Four setup dialogs, each keeping the path of the settings file derived from the installation
 * folder and reading or writing single keys through it. Table_Network edits the HOST link: browse
 * fills the field from the injected folder chooser, accept saves only a folder that
 * IsValidHostFolder approves, and unlink saves an empty value; every refusal goes through the
 * shared MessagePrompt. Network_Wait polls that same HOST key on a single-shot timer and accepts
 * once the folder checks valid and its bar has run up to 100. Mail_Port loads the two mail ports,
 * storing defaults for empty ones, and saves them on OK; First_Info only shows a picture and a
 * notice.
 */
#include "ConnectionDialogs.h"

#include "StationSetup.h"
#include "files/PathResolver.h"
#include "gui/NamedWidgets.h"
#include "platform/MessagePrompt.h"
#include "settings/IniRedWrt.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

Table_Network::Table_Network(const QString &installationFolder, MessagePrompt &prompt,
                             std::function<QString()> chooseFolder, QWidget *parent)
    : QDialog(parent), m_settings(SettingsPathOf(installationFolder)), m_prompt(prompt),
      m_chooseFolder(std::move(chooseFolder))
{
    setObjectName(QStringLiteral("Table_Network"));
    setWindowTitle(QStringLiteral("接続先設定"));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("txtHost"));
    m_folder->setMinimumWidth(360);
    auto *browse = NamedButton(QStringLiteral("参　照"), "cmdBrowse", this);
    m_ok = NamedButton(QStringLiteral("ＯＫ"), "cmdOk", this);
    m_ok->setDefault(true); // Enter presses it once it is usable
    auto *cancel = NamedButton(QStringLiteral("キャンセル"), "cmdCancel", this);
    m_unlink = NamedButton(QStringLiteral("連動解除"), "cmdUnlink", this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("接続先"), this), 0, 0);
    layout->addWidget(m_folder, 0, 1);
    layout->addWidget(browse, 0, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_unlink);
    layout->addLayout(buttons, 1, 0, 1, 3);
    MakeRoomForTitle(this);

    connect(browse, &QPushButton::clicked, this, &Table_Network::browse);
    connect(m_ok, &QPushButton::clicked, this, &Table_Network::accept);
    connect(cancel, &QPushButton::clicked, this, &Table_Network::reject);
    connect(m_unlink, &QPushButton::clicked, this, &Table_Network::unlink);

    // The saved host sets the starting state: with none, OK and unlink stay disabled, so nothing
    // can be saved or unlinked until browse enables OK for a valid folder.
    const QString host = ReadSetting(Key::Table::Host, m_settings).trimmed();
    m_folder->setText(host);
    m_ok->setEnabled(!host.isEmpty());
    m_unlink->setEnabled(!host.isEmpty());
}

// A critical box with OK only; its answer is ignored and the dialog stays open for another choice.
void Table_Network::refuse()
{
    m_prompt.ask({QStringLiteral("接続先設定"), QStringLiteral("接続先指定が異なります。　"),
                  MessagePrompt::Icon::Critical, MessagePrompt::Buttons::Ok, MessagePrompt::Answer::Ok});
}

void Table_Network::browse()
{
    // A cancelled chooser answers an empty string, which leaves the field and the buttons as they
    // were.
    const QString chosen = m_chooseFolder().trimmed();
    if (chosen.isEmpty())
        return;
    // The choice is shown even when invalid; OK is enabled only for a valid one, but an OK already
    // enabled by the saved host stays enabled, and accept checks the folder once more.
    m_folder->setText(chosen);
    if (IsValidHostFolder(chosen))
        m_ok->setEnabled(true);
    else
        refuse();
}

void Table_Network::accept()
{
    // The field can also be typed into, so the text is checked here whatever browse decided; an
    // invalid folder writes nothing and keeps the dialog open.
    const QString folder = m_folder->text().trimmed();
    if (!IsValidHostFolder(folder)) {
        refuse();
        return;
    }
    WriteSetting(Key::Table::Host, folder, m_settings);
    QDialog::accept();
}

void Table_Network::unlink()
{
    // Clearing the link writes an empty HOST and closes as Accepted, the same result code OK
    // gives, so a caller tells them apart only by reading the setting.
    WriteSetting(Key::Table::Host, QString(), m_settings);
    QDialog::accept();
}

// The timer is single-shot and restarted at the end of each tick, so a slow settings read delays
// the next step instead of stacking ticks; the counter starts at 10, so the first tick shows 11.
Network_Wait::Network_Wait(const QString &installationFolder, int stepMs, QWidget *parent)
    : QDialog(parent), m_settings(SettingsPathOf(installationFolder)), m_stepMs(stepMs)
{
    setObjectName(QStringLiteral("Network_Wait"));
    setWindowTitle(QStringLiteral("しばらくお待ち下さい..."));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("prgWait"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto *abort = NamedButton(QStringLiteral("中止"), "cmdAbort", this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("接続先を確認しています．．．"), this));
    layout->addWidget(m_bar);
    layout->addWidget(abort, 0, Qt::AlignCenter);
    MakeRoomForTitle(this);
    connect(abort, &QPushButton::clicked, this, [this] {
        m_timer.stop();
        reject();
    });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Network_Wait::tick);
    m_timer.start(m_stepMs);
}

int Network_Wait::progress() const
{
    return m_bar->value();
}

void Network_Wait::tick()
{
    // While no valid host is seen the bar cycles: 100 becomes 101 on the next step and wraps to 0.
    if (++m_counter > 100)
        m_counter = 0;
    m_bar->setValue(m_counter);
    // The key is read from the file on every step, so a host saved by another dialog or process
    // counts at the next step.
    const QString host = ReadSetting(Key::Table::Host, m_settings);
    if (!host.isEmpty() && IsValidHostFolder(host)) {
        if (m_counter >= 100) {
            accept();
            return;
        }
        // Once the host is valid the counter jumps to at least 98: a counter of 40 shows 41 and
        // becomes 98, the next step shows 99, and the one after reaches 100 and accepts without
        // restarting the timer.
        m_counter = std::max(m_counter, 98);
    }
    m_timer.start(m_stepMs);
}

Mail_Port::Mail_Port(const QString &installationFolder, QWidget *parent)
    : QDialog(parent), m_settings(SettingsPathOf(installationFolder))
{
    setObjectName(QStringLiteral("Mail_Port"));
    setWindowTitle(QStringLiteral("ポート番号"));
    const auto portField = [this](const char *name) {
        auto *field = NamedLineEdit(name, this);
        // Each port field takes at most three characters, enough for 25, 110, 587 or 465.
        field->setMaxLength(3);
        field->setMaximumWidth(80);
        return field;
    };
    m_smtp = portField("txtSmtp");
    m_pop3 = portField("txtPop3");
    auto *frame = new QGroupBox(QStringLiteral(" ﾎﾟｰﾄ番号 "), this);
    auto *ports = new QGridLayout(frame);
    ports->setContentsMargins(16, 14, 16, 14);
    ports->setHorizontalSpacing(14);
    ports->setVerticalSpacing(10);
    ports->addWidget(new QLabel(QStringLiteral("送信(SMTP)"), frame), 0, 0);
    ports->addWidget(m_smtp, 0, 1);
    ports->addWidget(new QLabel(QStringLiteral("受信(POP3)"), frame), 1, 0);
    ports->addWidget(m_pop3, 1, 1);
    auto *restore = NamedButton(QStringLiteral("初期値に戻す"), "cmdDefaults", frame);
    ports->addWidget(restore, 0, 2, 2, 1);

    const auto note = [this](const char *text) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        label->setWordWrap(true);
        return label;
    };
    auto *ok = NamedButton(QStringLiteral("ＯＫ"), "cmdOk", this);
    ok->setDefault(true);
    auto *cancel = NamedButton(QStringLiteral("キャンセル"), "cmdCancel", this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);
    layout->addWidget(frame);
    layout->addWidget(
        note("※プロバイダ様によっては、送信(SMTP)ポートを、587番又は、465番に変更すると送信できる場合があ"
             "ります。"));
    layout->addWidget(
        note("※ご契約されているプロバイダ様により、本システム固有のメールアドレスでメール送信ができない事"
             "があります。その場合、プロバイダ様より指示されたポート番号に変更してください。"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // Wide enough for each note to run over two or three lines, not five.
    setMinimumWidth(500);
    setMaximumWidth(640);

    connect(restore, &QPushButton::clicked, this, [this] {
        m_smtp->setText(QStringLiteral("25"));
        m_pop3->setText(QStringLiteral("110"));
    });
    connect(ok, &QPushButton::clicked, this, &Mail_Port::accept);
    connect(cancel, &QPushButton::clicked, this, &Mail_Port::reject);

    // An empty stored port is replaced by its default and written back at once, so even opening
    // and cancelling leaves 25 and 110 in the file.
    const auto load = [this](const SettingKey &key, const char *fallback, QLineEdit *field) {
        QString value = ReadSetting(key, m_settings);
        if (value.isEmpty()) {
            value = QString::fromLatin1(fallback);
            WriteSetting(key, value, m_settings);
        }
        field->setText(value);
    };
    load(Key::Mail::PortSmpt, "25", m_smtp);
    load(Key::Mail::PortPop3, "110", m_pop3);
}

void Mail_Port::accept()
{
    // The trimmed text is written as it stands; an empty field stores an empty port, which the
    // next opening turns back into the default.
    WriteSetting(Key::Mail::PortSmpt, m_smtp->text().trimmed(), m_settings);
    WriteSetting(Key::Mail::PortPop3, m_pop3->text().trimmed(), m_settings);
    QDialog::accept();
}

// The picture comes from image/first_info.png under the installation folder; a missing file leaves
// the label without a picture.
First_Info::First_Info(const QString &installationFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("First_Info"));
    setWindowTitle(QStringLiteral("呼出設定"));
    auto *picture = new QLabel(this);
    picture->setPixmap(
        QPixmap(ResolvePath(JoinPath(installationFolder, QStringLiteral("image/first_info.png")))));
    auto *ok = NamedButton(QStringLiteral("O K"), "cmdOk", this);
    ok->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignCenter);
    layout->addWidget(new QLabel(QStringLiteral("次回からは、[スタート]メニュー内の"), this));
    layout->addWidget(new QLabel(QStringLiteral("「呼出設定」から実行して下さい。"), this));
    layout->addWidget(ok, 0, Qt::AlignCenter);
    connect(ok, &QPushButton::clicked, this, &First_Info::accept);
}
