#include "StationSetup.h"

#include "daylist/ReceptionList.h"
#include "exchange/HandOverFile.h"
#include "files/AtomicFile.h"
#include "files/FolderListing.h"
#include "files/PathResolver.h"
#include "files/StoreFailures.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct DefaultValue
{
    const QString &section;
    const char *key;
    const char *value;
};

} // namespace

bool PrepareStationFolders(const QString &installationFolder, QString *error)
{
    for (const char *folder : {"temp", "log", "pda", "pda/cab"}) {
        if (!EnsureFolder(JoinPath(installationFolder, QString::fromLatin1(folder)), error))
            return false;
    }
    // A day's list and the settings take some ten kilobytes: a disk without room for a
    // few of them would lose every call.
    constexpr qint64 kRoomNeeded = 256 * 1024;
    QString reason;
    if (!HasRoomToStore(ResolvePath(installationFolder), kRoomNeeded, &reason)) {
        if (error)
            *error = QStringLiteral("インストールフォルダに保存できないため起動できません。　\n%1\n(%2)\n"
                                    "ディスクの空きを確認して下さい。　")
                         .arg(installationFolder, reason);
        return false;
    }
    return true;
}

void DeleteLeftoverFiles(const QString &installationFolder, bool pdaFiles)
{
    const auto deleteMatching = [](const QString &folder, const QString &pattern) {
        QStringList names;
        ListFolder(folder + u'/', pattern, names, nullptr);
        for (const QString &name : std::as_const(names)) {
            const QString path = JoinPath(ResolvePath(folder), name);
            if (QFileInfo(path).isFile())
                QFile::remove(path);
        }
    };
    for (const char *pattern : {"news.sjis", "news.txt", "*.talk"})
        deleteMatching(installationFolder, QString::fromLatin1(pattern));
    if (pdaFiles)
        deleteMatching(JoinPath(installationFolder, QStringLiteral("pda")), QStringLiteral("*"));
}

bool NeedsFirstRunDefaults(const QString &installationFolder)
{
    const QString settings = SettingsPathOf(installationFolder);
    return !QFileInfo::exists(ResolvePath(settings)) ||
           NumericValue(ReadSetting(Section::Rudodo1, QStringLiteral("FIRST NO"), settings)) <= 0;
}

void WriteFirstRunDefaults(const QString &installationFolder)
{
    const DefaultValue defaults[] = {
        {Section::Print1, "CARD PRINTER", "0"},
        {Section::Rudodo1, "USER NAME", "○○○○○○店"},
        {Section::Rudodo1, "MSSG 6", ""},
        {Section::Rudodo1, "SHOP COLOR", "3"},
        {Section::Rudodo1, "PAGE", "1"},
        {Section::Rudodo1, "FIRST NO", "1"},
        {Section::Rudodo1, "FIRST CLEA", "1"},
        {Section::Display, "MSSG 1", "※このメッセージをダブルクリックすると、この画面を終了できます。"},
        {Section::Display, "MSSG 2", "※表示中の番号の方は、会計窓口へお越し下さい。"},
        {Section::Display, "MSSG 3", "番号をお呼びするまで、しばらくお待ち下さい。"},
        {Section::Display, "MACHI", "0"},
        {Section::Display, "NEWS", "0"},
        {Section::Display, "TOUCH IMAGE", "3"},
        {Section::Display, "TYPE", "0"},
        {Section::Display, "COUNTER", "番窓口"},
        {Section::Display, "MACHI TIME", "1"},
        {Section::Display, "TIME CALC", " 6"},
        {Section::Display, "SHUKEI PRINT", "1"},
        {Section::Display, "NUMB", "0"},
        {Section::User, "RUDODO 1", "001"},
        {Section::User, "USER TIME", "24"},
        {Section::User, "S_DOWN", "0"},
        {Section::User, "K_ANNAI", "1"},
        {Section::Ftp, "FTP MSSG0", "○○○○○○店"},
        {Section::Ftp, "FTP MSSG1", "◆営業時間"},
        {Section::Ftp, "FTP MSSG2", "　AM10:00～PM20:00"},
        {Section::Ftp, "FTP MSSG3", "※毎週水曜日と第２,４火曜日は定休日です。"},
        {Section::Ftp, "FTP MSSG4",
         "ただ今、○○○○キャンペーンを実施中！！　詳しくは担当者までお問い合せ下さい。"},
        {Section::Ftp, "FTP MSSG5", "01-2345-6789"},
        {Section::Ftp, "FTP MSSGE", "本日の業務は終了いたしました"},
        {Section::Table, "HOST", ""},
    };
    const QString settings = SettingsPathOf(installationFolder);
    for (const DefaultValue &value : defaults)
        WriteSetting(value.section, QString::fromLatin1(value.key), QString::fromUtf8(value.value), settings);
}

bool IsValidHostFolder(const QString &folder)
{
    const QString trimmed = folder.trimmed();
    return !trimmed.isEmpty() && QFileInfo(ResolvePath(SettingsPathOf(trimmed))).isFile();
}

void SettleDayKey(const QString &installationFolder, const QString &hostFolder, const QDate &today)
{
    const QString settings = SettingsPathOf(installationFolder);
    const QString local = ReadSetting(Section::User, QStringLiteral("TODAY"), settings);
    const QString wanted = hostFolder.isEmpty() ? today.toString(QStringLiteral("yyMMdd"))
                                                : ReadSetting(Section::User, QStringLiteral("TODAY"),
                                                              SettingsPathOf(hostFolder));
    // The host's key names the station's list file: only a real day key is taken.
    if (IsDigitsOfLength(wanted, 6) && NumericValue(wanted) != NumericValue(local))
        WriteSetting(Section::User, QStringLiteral("TODAY"), wanted, settings);
}

void SetAsideCodesOfAnotherDay(const QString &installationFolder, const QDate &today)
{
    // The file taken by an earlier pass first, then the one the keypad appends to: each
    // take() takes them in that order.
    for (const QString &path : {TakenHandOverPath(installationFolder), HandOverPath(installationFolder)}) {
        const QFileInfo entry(path);
        if (!entry.exists() || entry.lastModified().date() == today)
            continue;
        if (auto taken = TakenHandOver::take(installationFolder))
            taken->setAsideAsOfAnotherDay();
    }
}

void SetFormBits(const QString &installationFolder, int bits, bool set)
{
    // The keypad changes its own bit of the same key: read and write under one lock.
    UpdateSetting(
        Section::User, QStringLiteral("FORM"),
        [bits, set](const QString &current) {
            const long long form = NumericValue(current);
            return QString::number(set ? (form | bits) : (form & ~static_cast<long long>(bits)));
        },
        SettingsPathOf(installationFolder));
}

void RemoveInterruptedWrites(const QString &installationFolder, const QDateTime &now)
{
    // A write in progress by another program of the installation is younger than this.
    constexpr int kStaleSeconds = 60;
    const QDateTime before = now.addSecs(-kStaleSeconds);
    QStringList folders{installationFolder,
                        ResolvePath(JoinPath(installationFolder, QStringLiteral("temp")))};
    for (const QString &file : {SettingsPathOf(installationFolder), TodayListPath(installationFolder)}) {
        const QString target = ReplacementTarget(ResolvePath(file));
        if (!target.isEmpty())
            folders.append(QFileInfo(target).absolutePath());
    }
    folders.removeDuplicates();
    for (const QString &folder : folders)
        RemoveStaleTemporaries(folder, before);
}
