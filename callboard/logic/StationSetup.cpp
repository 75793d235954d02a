/*
 * Handles the station's file work at start and end on an installation folder. It checks folders
 * and free room, deletes leftover news, talk and pda files, writes first-run defaults and checks a
 * ticket machine's folder. It also settles the day key, sets aside keypad hand-over files from
 * another day and removes temporaries left by interrupted writes. Each function builds its paths
 * from the folder it is given and shares no state with the others; StationLife's start and end
 * call several of them in turn.
 */
#include "StationSetup.h"

#include "daylist/ReceptionList.h"
#include "exchange/HandOverFile.h"
#include "files/AtomicFile.h"
#include "files/FolderListing.h"
#include "files/PathResolver.h"
#include "files/StoreFailures.h"
#include "installation/Installation.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Holds a reference to a key, so these entries live only inside WriteFirstRunDefaults.
struct DefaultValue
{
    const SettingKey &key;
    const char *value;
};

} // namespace

bool PrepareStationFolders(const QString &installationFolder, QString *error)
{
    // A null error pointer is allowed; then failures are only reported by the return value.
    if (!Installation(installationFolder).ensureFolders(error))
        return false;
    // A day's list and the settings take some ten kilobytes: a disk without room for a
    // few of them would lose every call.
    constexpr qint64 kRoomNeeded = 256 * 1024;
    QString reason;
    // The message names the folder and the reason the room check gave.
    if (!HasRoomToStore(ResolvePath(installationFolder), kRoomNeeded, &reason)) {
        if (error)
            *error = QStringLiteral("インストールフォルダに保存できないため起動できません。　\n%1\n(%2)\n"
                                    "ディスクの空きを確認して下さい。　")
                         .arg(installationFolder, reason);
        return false;
    }
    return true;
}

void DeleteLeftoverFiles(const QString &installationFolder, Leftovers when)
{
    // Only regular files that match are removed; subfolders with matching names are left.
    const auto deleteMatching = [](const QString &folder, const QString &pattern) {
        QStringList names;
        ListFolder(folder + u'/', pattern, names, nullptr);
        for (const QString &name : std::as_const(names)) {
            const QString path = JoinPath(ResolvePath(folder), name);
            if (QFileInfo(path).isFile())
                QFile::remove(path);
        }
    };
    // These are removed at either occasion; the pda folder is emptied only at the end.
    for (const char *pattern : {"news.sjis", "news.txt", "*.talk"})
        deleteMatching(installationFolder, QString::fromLatin1(pattern));
    if (when == Leftovers::AtEnd)
        deleteMatching(JoinPath(installationFolder, QStringLiteral("pda")), QStringLiteral("*"));
}

bool NeedsFirstRunDefaults(const QString &installationFolder)
{
    const QString settings = SettingsPathOf(installationFolder);
    // A missing settings file, or a FIRST NO of zero or below, counts as a first run.
    return !QFileInfo::exists(ResolvePath(settings)) ||
           NumericValue(ReadSetting(Key::Rudodo1::FirstNo, settings)) <= 0;
}

void WriteFirstRunDefaults(const QString &installationFolder)
{
    // HOST is written empty, so a first run starts stand-alone.
    const DefaultValue defaults[] = {
        {Key::Print1::CardPrinter, "0"},
        {Key::Rudodo1::UserName, "○○○○○○店"},
        {Key::Rudodo1::Mssg6, ""},
        {Key::Rudodo1::ShopColor, "3"},
        {Key::Rudodo1::Page, "1"},
        {Key::Rudodo1::FirstNo, "1"},
        {Key::Rudodo1::FirstClea, "1"},
        {Key::Display::Mssg1, "※このメッセージをダブルクリックすると、この画面を終了できます。"},
        {Key::Display::Mssg2, "※表示中の番号の方は、会計窓口へお越し下さい。"},
        {Key::Display::Mssg3, "番号をお呼びするまで、しばらくお待ち下さい。"},
        {Key::Display::Machi, "0"},
        {Key::Display::News, "0"},
        {Key::Display::TouchImage, "3"},
        {Key::Display::Type, "0"},
        {Key::Display::Counter, "番窓口"},
        {Key::Display::MachiTime, "1"},
        {Key::Display::TimeCalc, " 6"},
        {Key::Display::ShukeiPrint, "1"},
        {Key::Display::Numb, "0"},
        {Key::User::Rudodo1, "001"},
        {Key::User::UserTime, "24"},
        {Key::User::SDown, "0"},
        {Key::User::KAnnai, "1"},
        {Key::Ftp::FtpMssg0, "○○○○○○店"},
        {Key::Ftp::FtpMssg1, "◆営業時間"},
        {Key::Ftp::FtpMssg2, "　AM10:00～PM20:00"},
        {Key::Ftp::FtpMssg3, "※毎週水曜日と第２,４火曜日は定休日です。"},
        {Key::Ftp::FtpMssg4, "ただ今、○○○○キャンペーンを実施中！！　詳しくは担当者までお問い合せ下さい。"},
        {Key::Ftp::FtpMssg5, "01-2345-6789"},
        {Key::Ftp::FtpMssge, "本日の業務は終了いたしました"},
        {Key::Table::Host, ""},
    };
    const QString settings = SettingsPathOf(installationFolder);
    // The defaults are written one key at a time, in this order.
    for (const DefaultValue &value : defaults)
        WriteSetting(value.key, QString::fromUtf8(value.value), settings);
}

bool IsValidHostFolder(const QString &folder)
{
    const QString trimmed = folder.trimmed();
    // The trimmed folder must hold a settings file of its own.
    return !trimmed.isEmpty() && QFileInfo(ResolvePath(SettingsPathOf(trimmed))).isFile();
}

void SettleDayKey(const QString &installationFolder, const QString &hostFolder, const QDate &today)
{
    const QString settings = SettingsPathOf(installationFolder);
    const QString local = ReadSetting(Key::User::Today, settings);
    // Stand-alone, the day key is today's date as six digits; linked, it is the host's key.
    const QString wanted = hostFolder.isEmpty() ? today.toString(QStringLiteral("yyMMdd"))
                                                : ReadSetting(Key::User::Today, SettingsPathOf(hostFolder));
    // The host's key names the station's list file: only a real day key is taken.
    if (IsDigitsOfLength(wanted, 6) && NumericValue(wanted) != NumericValue(local))
        WriteSetting(Key::User::Today, wanted, settings);
}

void SetAsideCodesOfAnotherDay(const QString &installationFolder, const QDate &today)
{
    // The file taken by an earlier pass first, then the one the keypad appends to: each
    // take() takes them in that order.
    for (const QString &path : {TakenHandOverPath(installationFolder), HandOverPath(installationFolder)}) {
        const QFileInfo entry(path);
        // A file last written today is left for the keypad.
        if (!entry.exists() || entry.lastModified().date() == today)
            continue;
        if (auto taken = TakenHandOver::take(installationFolder))
            taken->setAsideAsOfAnotherDay();
    }
}

void RemoveInterruptedWrites(const QString &installationFolder, const QDateTime &now)
{
    // A write in progress by another program of the installation is younger than this.
    constexpr int kStaleSeconds = 60;
    // Only temporaries last written more than 60 seconds before now are removed.
    const QDateTime before = now.addSecs(-kStaleSeconds);
    QStringList folders{installationFolder,
                        ResolvePath(JoinPath(installationFolder, QStringLiteral("temp")))};
    for (const QString &file : {SettingsPathOf(installationFolder), TodayListPath(installationFolder)}) {
        // When the settings or today's list is replaced through a target in another folder, that
        // folder's temporaries are removed too.
        const QString target = ReplacementTarget(ResolvePath(file));
        if (!target.isEmpty())
            folders.append(QFileInfo(target).absolutePath());
    }
    // Removing duplicates cleans each folder once when a target lies in a folder already listed.
    folders.removeDuplicates();
    for (const QString &folder : folders)
        RemoveStaleTemporaries(folder, before);
}
