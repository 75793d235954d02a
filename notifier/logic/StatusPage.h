#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The status web page the notifier publishes: the page template "index.htm_" filled with
// the shop's texts and the numbers being called.

// The numbers of the day list whose status is exactly "呼", ascending, each as three digits
// and a blank; "---" when there is none (or no list).
QString CalledNumbersText(const QString &listPath);

// Minute boundaries passed from `from` to `to` (times of day): 10:00:59 → 10:15:00 is 15;
// after midnight the count is negative.
int MinuteBoundariesBetween(const QTime &from, const QTime &to);

// Whether a page built at "FTP BACK" is still fresh at `now`: built less than 15 minute
// boundaries ago on the same day. A value that is not eight characters is never fresh.
bool PageIsFresh(const QString &ftpBack, const QTime &now);

// The page colour of "SHOP COLOR" (read as a decimal number; outside 1–6 counts as 3).
QString PageColour(const QString &shopColour);

// The telephone line of "FTP MSSG5": a tel: link for a number written with "-" that is
// shorter than 16 characters, the text as typed otherwise, nothing for an empty text.
QString TelephonePart(const QString &telephone);

struct PageTexts
{
    QString colour;
    QDateTime now;
    QString shopName;     // USER NAME
    QString pageName;     // FTP MSSG0
    QStringList messages; // FTP MSSG1 … FTP MSSG4
    QString telephone;    // FTP MSSG5
    QString calledNumbers;
    QString displayMessage; // MSSG 2 of [DISPLAY INFOMATION]
};

// The template with its placeholders replaced, in their fixed order, each everywhere.
QString FillPageTemplate(QString page, const PageTexts &texts);

// The end-of-reception page: every line holding `marker` becomes one table row with
// `endMessage`; every line ends in CR LF. An empty marker changes nothing (it would match
// every line).
QString ApplyEndMessage(const QString &page, const QString &marker, const QString &endMessage);

// The page's name: "annai.htm" when another installation with web settings lives beside
// this one (folders "rudodo2", "rudodo3", "rudodo" in the same parent folder, this one
// excluded), "index.htm" otherwise.
QString PageName(const QString &installationFolder);

struct NotifierContext;

// Builds the page when it is due: at most once per 15 minute boundaries unless "FTP BACK"
// was emptied; writes "FTP BACK" and the page file (Shift_JIS) in the installation folder.
// Answers the page's name ("index.htm" when there is no template, and nothing is written).
QString BuildStatusPage(const NotifierContext &context);
