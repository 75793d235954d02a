#pragma once

#include <QDate>
#include <QString>

#include <functional>

// What the intake does with one entry of the mailbox listing ("Subject:…", TAB, "From:…",
// TAB, "Date:…"): a registration (nine-character code and sender), a refusal to answer, or
// only the deletion (empty subject, not of today or yesterday, the test mail, no sender or
// no date, a sender that is not one plain address).
struct ListingVerdict
{
    enum class Kind { DeleteOnly, Registration, Refusal };
    Kind kind = Kind::DeleteOnly;
    QString code;
    QString sender;
};
ListingVerdict JudgeListingEntry(const QString &entry, const QDate &today,
                                 const std::function<bool(const QString &)> &isPlainAddress);
