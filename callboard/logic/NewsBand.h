#pragma once

#include "files/FileTimes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The message band of the main frame: the message "MSSG 1" and, with "NEWS" on, the
// day's news topics of "news.sjis" (written by the notifier).

// The band's text with news: the message (blanks around it removed), the heading, then
// "◆", the topic (blanks around it removed) and two ideographic spaces for every line, as
// many whole topics as fit into 800 characters.
QString NewsCaption(const QString &message, const QStringList &topics);

class NewsBand
{
public:
    explicit NewsBand(QString installationFolder);

    // One minute's look: the caption the band must show now, or nullopt when it keeps what
    // it shows. A news file of another day, one already shown, or one that cannot be read
    // (the notifier may be writing it) changes nothing; the last is read again next time.
    std::optional<QString> newsTick(const QDate &today, const QString &shownCaption);

private:
    QString m_folder;
    // The issue shown last: the full-precision last-write time and size of "news.sjis".
    FileStamp m_shownIssue;
};

// Deletes old day lists and old day logs once at start-up: "*.tmp" in "temp" last written
// more than 180 calendar days before `today`, "*.log" in "log" more than 7; a folder that
// holds at most one such file is left alone (and a "temp" folder like that ends the
// clean-up before the logs are looked at).
void CleanOldFiles(const QString &installationFolder, const QDate &today);
