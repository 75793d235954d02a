/*
 * Chooses the run's job from command-line switches and explains a refusal. ChooseJob first needs
 * any known switch, then checks the credentials of the switch group, then picks the job by fixed
 * precedence. WhyNoJob calls ChooseJob again and, only on refusal, names the reason in the same
 * group order.
 */
#include "RunMode.h"

#include "settings/IniRedWrt.h"

std::optional<NotifierJob> ChooseJob(const QString &commandLine, const QString &settingsPath)
{
    const auto has = [&](const char *job) { return commandLine.contains(QLatin1String(job)); };
    if (!has("-JRV") && !has("-JFTP") && !has("-JWEND") && !has("-JSD") && !has("-JWEB"))
        return std::nullopt;
    const auto filled = [&](const SettingKey &first, const SettingKey &second) {
        return !ReadSetting(first, settingsPath).isEmpty() && !ReadSetting(second, settingsPath).isEmpty();
    };
    // Mail switches are checked first, so "-JRV -JFTP" needs only the mail credentials. "-JWEB"
    // alone needs none.
    if (has("-JSD") || has("-JRV")) {
        if (!filled(Key::Mail::UserId, Key::Mail::UserCode))
            return std::nullopt;
    } else if (has("-JWEND") || has("-JFTP")) {
        if (!filled(Key::Ftp::FtpUser, Key::Ftp::FtpCode))
            return std::nullopt;
    }
    if (has("-JRV"))
        return NotifierJob::ReceiveAndNotify;
    if (has("-JFTP"))
        return NotifierJob::WebPage;
    if (has("-JSD"))
        return NotifierJob::MailConnectionTest;
    // This is reached only with -JWEND or -JWEB, and -JWEND wins when both are given.
    return has("-JWEND") ? NotifierJob::EndOfDayPage : NotifierJob::WebTest;
}

QString WhyNoJob(const QString &commandLine, const QString &settingsPath)
{
    if (ChooseJob(commandLine, settingsPath))
        return QString();
    const auto has = [&](const char *job) { return commandLine.contains(QLatin1String(job)); };
    // The group order is the same as in ChooseJob, so a refusal with both groups present blames
    // the mail settings.
    if (has("-JSD") || has("-JRV"))
        return QStringLiteral("メールサービスが設定されていません（USER ID / USER CODE が空です）。");
    if (has("-JWEND") || has("-JFTP"))
        return QStringLiteral("Webサービスが設定されていません（FTP USER / FTP CODE が空です）。");
    return QStringLiteral(
        "仕事の指定がありません（-JRV -JFTP -JWEND -JSD -JWEB のいずれかを付けて下さい）。");
}
