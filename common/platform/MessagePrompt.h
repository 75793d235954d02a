#pragma once

#include <QString>

// The one way the programs show a modal message box. Logic asks through this interface;
// the programs answer with a real message box, tests with a scripted answerer.
class MessagePrompt
{
public:
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum class Answer { Ok, Cancel, Yes, No, Retry };

    struct Message
    {
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok;
    };

    virtual ~MessagePrompt() = default;
    virtual Answer ask(const Message &message) = 0;
};
