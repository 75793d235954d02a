#pragma once

#include "platform/MessagePrompt.h"

#include <QList>

// Answers message boxes from a script and records every message that was shown.
// When the script runs out, the message's default answer is given.
class ScriptedPrompt final : public MessagePrompt
{
public:
    void queueAnswer(Answer answer) { m_script.append(answer); }
    Answer ask(const Message &message) override
    {
        m_shown.append(message);
        return m_script.isEmpty() ? message.defaultAnswer : m_script.takeFirst();
    }
    const QList<Message> &shown() const { return m_shown; }

private:
    QList<Answer> m_script;
    QList<Message> m_shown;
};
