#include "NewsBand.h"

#include "files/FileAttributes.h"
#include "files/FolderListing.h"
#include "files/PathResolver.h"
#include "installation/Installation.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kHeading = QStringLiteral("　　　　◆◆トピックス 　");
// The news file comes from the web host: only its beginning is read, and the band takes
// whole topics up to a length whose picture stays a few megabytes on a large screen (a
// band of a day's topics takes minutes to run by already).
constexpr qint64 kNewsBytesRead = 64 * 1024;
constexpr qsizetype kCaptionLimit = 800;
const QString kTopicMark = QStringLiteral("◆");
const QString kTopicEnd = QStringLiteral("　　");

// The lines of a text; line ends removed, no empty topic after the last line end.
QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n') || text.isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// Deletes the files of `pattern` in `folder` last written more than `keepDays` calendar
// days before `today`; false when the folder holds at most one such file.
bool deleteOlderThan(const QString &folder, const QString &pattern, int keepDays, const QDate &today)
{
    QStringList names;
    ListFolder(folder + u'/', pattern, names, {});
    if (names.size() <= 1)
        return false;
    for (auto name = names.crbegin(); name != names.crend(); ++name) {
        const QString path = JoinPath(folder, *name);
        // Only the folder's own files: a link may lead to a file elsewhere that is not ours
        // to make writable or delete.
        const QFileInfo entry(path);
        if (entry.isSymLink() || !entry.isFile())
            continue;
        AddAttributes(path, Attribute::Normal);
        const QDate written = QFileInfo(path).lastModified().date();
        if (written.isValid() && written.daysTo(today) > keepDays)
            QFile::remove(path);
    }
    return true;
}

} // namespace

QString NewsCaption(const QString &message, const QStringList &topics)
{
    QString caption = message.trimmed() + kHeading;
    for (const QString &topic : topics) {
        const QString piece = kTopicMark + topic.trimmed() + kTopicEnd;
        if (caption.size() + piece.size() > kCaptionLimit)
            break;
        caption += piece;
    }
    return caption;
}

NewsBand::NewsBand(QString installationFolder) : m_folder(std::move(installationFolder)) {}

std::optional<QString> NewsBand::newsTick(const QDate &today, const QString &shownCaption)
{
    const QString settings = SettingsPathOf(m_folder);
    if (NumericValue(ReadSetting(Key::Display::News, settings)) == 0) {
        const QString message = ReadSetting(Key::Display::Mssg1, settings);
        if (message == shownCaption)
            return std::nullopt;
        return message;
    }
    const QString news = ResolvePath(JoinPath(m_folder, QStringLiteral("news.sjis")));
    const QFileInfo info(news);
    if (!info.exists() || info.lastModified().date() != today)
        return std::nullopt; // news of another day is never shown
    const FileStamp issue = StampOf(news);
    if (issue == m_shownIssue)
        return std::nullopt;
    QFile file(news);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kNewsBytesRead);
    m_shownIssue = issue;
    return NewsCaption(ReadSetting(Key::Display::Mssg1, settings), linesOf(fromCp932(bytes)));
}

void CleanOldFiles(const QString &installationFolder, const QDate &today)
{
    constexpr int kDayListDays = 180;
    constexpr int kLogDays = 7;
    const Installation installation(installationFolder);
    if (!deleteOlderThan(installation.listFolder(), QStringLiteral("*.tmp"), kDayListDays, today))
        return;
    deleteOlderThan(installation.logFolder(), QStringLiteral("*.log"), kLogDays, today);
}
