/*
 * Writes each message as one line, line breaks turned to blanks, to the log and stderr, then
 * returns its default answer.
 */
#include "HeadlessPrompt.h"

#include <cstdio>

MessagePrompt::Answer HeadlessPrompt::ask(const Message &message)
{
    QString text = message.text;
    text.replace(u'\n', u' ');
    const QString line = message.title + QStringLiteral(": ") + text;
    m_log(line);
    std::fprintf(stderr, "notifier: %s\n", line.toUtf8().constData());
    return message.defaultAnswer;
}
