#include "HandheldExchange.h"

#include "TalkRequest.h"
#include "daylist/ListRecord.h"
#include "daylist/ReceptionList.h"
#include "files/FolderListing.h"
#include "files/PathResolver.h"
#include "installation/Installation.h"
#include "settings/IniRedWrt.h"
#include "text/NumericValue.h"
#include "text/TextEncoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr int kBaseNameLength = 18;
const QString kRemoveMark = QStringLiteral("削除");

// The names in `folder` that end in ".snd" in any case and are not folders, as the bytes
// the terminal wrote, each byte one character (Latin-1): a name that is not valid text in
// the locale is still answered or removed under its own name.
QStringList commandFileNames(const QString &folder)
{
    QStringList names;
    const QByteArray native = QFile::encodeName(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QString::fromLatin1(entry->d_name);
        if (!MatchesWildcard(name, QStringLiteral("*.snd")) || name == u"." || name == u"..")
            continue;
        struct stat info
        {
        };
        const QByteArray path = native + '/' + entry->d_name;
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QByteArray nativePath(const QString &folder, const QString &latin1Name)
{
    return QFile::encodeName(folder) + '/' + latin1Name.toLatin1();
}

} // namespace

QString HandheldCommand::baseNameOf(const QString &fileName)
{
    // Only ASCII letters are lowered: a name read as bytes keeps its other bytes, so that
    // the answer can be named from it.
    QString base = fileName.trimmed();
    for (QChar &c : base) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return base.remove(QStringLiteral(".snd"));
}

std::optional<HandheldCommand> HandheldCommand::fromFileName(const QString &fileName)
{
    HandheldCommand command;
    command.baseName = baseNameOf(fileName);
    if (command.baseName.size() != kBaseNameLength)
        return std::nullopt;
    const QString &b = command.baseName;
    command.firstValue = SignedNumericValue(b.mid(0, 2));
    command.counter = SignedNumericValue(b.mid(2, 2));
    command.ticketNumber = b.mid(4, 3);
    command.issuedAt = b.mid(7, 2) + u':' + b.mid(9, 2) + u':' + b.mid(11, 2);
    command.letter = b.at(17);
    return command;
}

std::optional<QString> MarkOfLetter(QChar letter)
{
    switch (letter.unicode()) {
    case u's':
        return StatusMark::Called;
    case u'e':
        return StatusMark::Completed;
    case u'd':
        return kRemoveMark;
    case u'c':
        return QString();
    default:
        return std::nullopt;
    }
}

HandheldExchange::HandheldExchange(StationServices services, LockWaiter waiter)
    : m_services(std::move(services)), m_waiter(std::move(waiter))
{
}

QString HandheldExchange::exchangeFolder() const
{
    return Installation(m_services.installationFolder).exchangeFolder();
}

void HandheldExchange::answer(const QString &listedName, const QString &baseName, bool carriedOut) const
{
    // An answer of the same name that the terminal has not fetched yet is replaced: the
    // command itself left in the folder would be applied again at every pass.
    const QString folder = exchangeFolder();
    const QString answerName = baseName + (carriedOut ? QStringLiteral(".ack") : QStringLiteral(".nak"));
    const QByteArray from = nativePath(folder, listedName);
    const QByteArray to = nativePath(folder, answerName);
    if (std::rename(from.constData(), to.constData()) != 0)
        std::fprintf(stderr, "callboard: cannot answer %s\n", from.constData());
}

void HandheldExchange::scanHandheldCommands()
{
    const QStringList names = commandFileNames(exchangeFolder());
    QString rememberedTicket;
    for (const QString &name : names) {
        const auto command = HandheldCommand::fromFileName(name);
        if (!command) {
            // No answer for a name of another length.
            std::remove(nativePath(exchangeFolder(), name).constData());
            continue;
        }
        if (command->ticketNumber == rememberedTicket) {
            answer(name, command->baseName, false);
            continue;
        }
        if (command->firstValue < 0 || command->counter < 0) {
            answer(name, command->baseName, false);
            continue;
        }
        rememberedTicket = command->ticketNumber;
        const auto mark = MarkOfLetter(command->letter);
        if (!mark) { // a letter without an operation changes nothing
            answer(name, command->baseName, false);
            continue;
        }
        const bool timed = *mark == StatusMark::Called || *mark == StatusMark::Completed;
        const QString time = timed ? m_services.now().toString(QStringLiteral("HH:mm:ss")) : QString();
        const QString key = command->ticketNumber + u'\t' + command->issuedAt;
        answer(name, command->baseName, applyHandheldCommand(*mark, command->counter, key, time));
    }
}

bool HandheldExchange::applyHandheldCommand(const QString &mark, long long counter, const QString &key,
                                            const QString &time)
{
    const QString settings = SettingsPathOf(m_services.installationFolder);
    const ListLock lock = ListLock::takeAfterBoundedWait(settings, m_waiter);

    QString calledNumber;
    const auto change = [&](const QByteArray &text) -> std::optional<QByteArray> {
        calledNumber.clear();
        const auto span = FindRecord(text, toCp932(key) + '\t');
        if (!span)
            return std::nullopt;
        auto record = ListRecord::fromLine(RecordLine(text, *span));
        if (!record)
            return std::nullopt; // a short line is not changed
        // A record that carries a status belongs to the counter that set it.
        if (!record->trimmed(ListRecord::Status).isEmpty() && counter != 0 &&
            NumericValue(record->field(ListRecord::Counter)) != counter)
            return std::nullopt;
        if (mark == kRemoveMark)
            return RemoveRecord(text, *span);
        record->setField(ListRecord::Status, mark);
        record->setField(ListRecord::CalledAt, time);
        record->setField(ListRecord::DoneAt, time);
        record->setField(ListRecord::Counter,
                         mark.isEmpty() || counter == 0 ? QString() : QString::number(counter));
        if (mark == StatusMark::Called)
            calledNumber = record->trimmed(ListRecord::Number);
        return ReplaceRecord(text, *span, *record);
    };
    const auto listPath = DayListPathIfSettled(m_services.installationFolder);
    if (!listPath || UpdateList(*listPath, MissingList::IsAnError, change) != UpdateResult::Stored)
        return false;
    // Announced once the list is stored, so that a call that did not reach the list is
    // never heard.
    if (!calledNumber.isEmpty())
        announce(calledNumber);
    return true;
}

void HandheldExchange::announce(const QString &number) const
{
    const QString settings = SettingsPathOf(m_services.installationFolder);
    if (NumericValue(ReadSetting(Key::Display::TalkSelect, settings)) != 0) {
        WriteTalkRequest(m_services.installationFolder, number);
        m_services.launch(QStringLiteral("voicer"), QStringLiteral("-zorv"));
        return;
    }
    const QString chime = Installation(m_services.installationFolder).chime();
    if (QFileInfo::exists(chime))
        m_services.playSound(chime);
}
