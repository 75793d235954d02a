#include "HandheldExchange.h"

#include "FolderListing.h"
#include "IniRedWrt.h"
#include "ListRecord.h"
#include "NumericValue.h"
#include "PathResolver.h"
#include "ReceptionList.h"
#include "TalkRequest.h"
#include "TextEncoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kBaseNameLength = 18;
const QString kRemoveMark = QStringLiteral("削除");

} // namespace

QString HandheldCommand::baseNameOf(const QString &fileName)
{
    return fileName.trimmed().toLower().remove(QStringLiteral(".snd"));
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
    return ResolvePath(JoinPath(m_services.installationFolder, QStringLiteral("pda")));
}

void HandheldExchange::answer(const QString &listedName, const QString &baseName, bool carriedOut) const
{
    // An answer of the same name that the terminal has not fetched yet is replaced: the
    // command itself left in the folder would be applied again at every pass.
    const QString folder = exchangeFolder();
    const QString answerName = baseName + (carriedOut ? QStringLiteral(".ack") : QStringLiteral(".nak"));
    const QByteArray from = QFile::encodeName(JoinPath(folder, listedName));
    const QByteArray to = QFile::encodeName(JoinPath(folder, answerName));
    if (std::rename(from.constData(), to.constData()) != 0)
        std::fprintf(stderr, "callboard: cannot answer %s\n", from.constData());
}

void HandheldExchange::scanHandheldCommands()
{
    QStringList names;
    ListFolder(exchangeFolder() + u'/', QStringLiteral("*.snd"), names, {});
    QString rememberedTicket;
    for (const QString &name : std::as_const(names)) {
        if (name == u"." || name == u"..")
            continue;
        const auto command = HandheldCommand::fromFileName(name);
        if (!command) {
            QFile::remove(JoinPath(exchangeFolder(), name)); // no answer for a name of another length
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
    if (ReadSetting(Section::User, QStringLiteral("TODAY"), settings).trimmed().isEmpty())
        return false;
    if (UpdateList(TodayListPath(m_services.installationFolder), false, change) != UpdateResult::Stored)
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
    if (NumericValue(ReadSetting(Section::Display, QStringLiteral("TALK SELECT"), settings)) != 0) {
        WriteTalkRequest(m_services.installationFolder, number);
        m_services.launch(QStringLiteral("voicer"), QStringLiteral("-zorv"));
        return;
    }
    const QString chime = ResolvePath(JoinPath(m_services.installationFolder, QStringLiteral("chime.wav")));
    if (QFileInfo::exists(chime))
        m_services.playSound(chime);
}
