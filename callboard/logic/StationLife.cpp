#include "StationLife.h"

#include "NewsBand.h"
#include "StationSetup.h"
#include "platform/MessagePrompt.h"
#include "settings/FormBits.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <cstdio>

const QString kStationCaption = QStringLiteral("番号呼出");

StationLife::StationLife(StationLifeServices services)
    : m_services(std::move(services)), m_folder(m_services.station.installationFolder),
      m_settings(SettingsPathOf(m_folder))
{
}

void StationLife::store(const SettingKey &key, const QString &value) const
{
    // The station goes on: a key that could not be stored is tried again at its next use,
    // and the store layer has said why on stderr.
    if (!m_settings.write(key, value))
        std::fprintf(stderr, "callboard: %s not stored\n", QString(key.name).toLocal8Bit().constData());
}

void StationLife::inform(const QString &text, const QString &title) const
{
    m_services.prompt->ask({title, text, MessagePrompt::Icon::Information, MessagePrompt::Buttons::Ok,
                            MessagePrompt::Answer::Ok});
}

bool StationLife::connectToHost()
{
    m_hostFolder = m_settings.text(Key::Table::Host).trimmed();
    if (m_hostFolder.isEmpty())
        return true; // stand-alone
    m_services.waitForHost();
    m_hostFolder = m_settings.text(Key::Table::Host).trimmed();
    if (IsValidHostFolder(m_hostFolder))
        return true;
    inform(QStringLiteral("接続先設定を行って下さい。　"));
    m_services.chooseHost();
    m_hostFolder = m_settings.text(Key::Table::Host).trimmed();
    if (m_hostFolder.isEmpty())
        return false;
    if (!IsValidHostFolder(m_hostFolder)) {
        m_services.prompt->ask(
            {QStringLiteral("ネットワーク異常"), QStringLiteral("ネットワーク上に接続先が見つかりません。　"),
             MessagePrompt::Icon::Warning, MessagePrompt::Buttons::Ok, MessagePrompt::Answer::Ok});
        return false;
    }
    return true;
}

StationLife::Start StationLife::start(const QString &commandLine)
{
    if (commandLine == u"-INIT") {
        m_services.openSettings();
        return Start::SettingsOnly;
    }
    if (NeedsFirstRunDefaults(m_folder)) {
        WriteFirstRunDefaults(m_folder);
        inform(QStringLiteral("はじめてお使いの方は、各種設定から行って下さい。　　"));
        m_services.openSettings();
    }
    if (!connectToHost())
        return Start::NoHost;
    store(Key::Display::MachCont, QStringLiteral("0"));
    store(Key::User::SExit, QStringLiteral("0"));
    // Only this program takes "MLOCK", and only one copy runs: a "1" found now was left by
    // a crash and would keep the notifier off the list for ever.
    store(Key::User::Mlock, QStringLiteral("0"));
    SettleDayKey(m_folder, m_hostFolder, m_services.today());
    CleanOldFiles(m_folder, m_services.today());
    SetFormBit(SettingsPathOf(m_folder), FormBit::Display, true);
    if (m_settings.text(Key::User::KAnnai) == u"1")
        m_services.station.launch(QStringLiteral("callpad"), QStringLiteral("-qx"));
    // With the mail service set up, the approach notices and the registrations by mail
    // need their watcher beside the station (it ends with the station).
    if (!m_settings.text(Key::Mail::UserId).trimmed().isEmpty() &&
        !m_settings.text(Key::Mail::UserCode).trimmed().isEmpty())
        m_services.station.launch(QStringLiteral("turnwatch"), QString());
    return Start::Settled;
}

bool StationLife::end(bool endingBySignal)
{
    if (!m_settings.text(Key::Ftp::Domain).isEmpty() && !m_settings.text(Key::Ftp::FtpMssge).isEmpty())
        m_services.station.launch(QStringLiteral("notifier"), QStringLiteral("-JWEND"));
    SetFormBit(SettingsPathOf(m_folder), FormBit::Display, false);
    DeleteLeftoverFiles(m_folder, Leftovers::AtEnd);
    // Stopped by the system (a service manager, a logout): no question, no power-off.
    if (NumericValue(m_settings.text(Key::User::SDown)) != 1 || endingBySignal)
        return false;
    const auto answer = m_services.prompt->ask(
        {QStringLiteral("シャットダウン"), QStringLiteral("パソコンをシャットダウンします。　　"),
         MessagePrompt::Icon::Information, MessagePrompt::Buttons::YesNo,
         MessagePrompt::Answer::No}); // Enter never powers the computer off
    return answer == MessagePrompt::Answer::Yes;
}
