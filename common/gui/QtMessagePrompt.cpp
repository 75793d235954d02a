/*
 * Turns a platform-neutral MessagePrompt::Message into a modal QMessageBox and maps the result
 * back. The converters below translate the icon, the button set and the default answer into Qt's
 * values. ask() shows the box with m_owner as its parent, and answerOf turns the Qt button that
 * exec() reports back into an Answer.
 */
#include "gui/QtMessagePrompt.h"

#include <QMessageBox>

namespace {

QMessageBox::StandardButton buttonOf(MessagePrompt::Answer answer)
{
    switch (answer) {
    case MessagePrompt::Answer::Ok:
        return QMessageBox::Ok;
    case MessagePrompt::Answer::Cancel:
        return QMessageBox::Cancel;
    case MessagePrompt::Answer::Yes:
        return QMessageBox::Yes;
    case MessagePrompt::Answer::No:
        return QMessageBox::No;
    case MessagePrompt::Answer::Retry:
        return QMessageBox::Retry;
    }
    // Reached only for a value outside the enumeration; this function and the two after it fall
    // back to Ok or NoIcon.
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons buttonsOf(MessagePrompt::Buttons buttons)
{
    switch (buttons) {
    case MessagePrompt::Buttons::Ok:
        return QMessageBox::Ok;
    case MessagePrompt::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessagePrompt::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessagePrompt::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessagePrompt::Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(MessagePrompt::Icon icon)
{
    switch (icon) {
    case MessagePrompt::Icon::None:
        return QMessageBox::NoIcon;
    case MessagePrompt::Icon::Information:
        return QMessageBox::Information;
    case MessagePrompt::Icon::Question:
        return QMessageBox::Question;
    case MessagePrompt::Icon::Warning:
        return QMessageBox::Warning;
    case MessagePrompt::Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Takes the int that QMessageBox::exec() returns. Any value not listed, Ok among them, comes back
// as Answer::Ok.
MessagePrompt::Answer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MessagePrompt::Answer::Cancel;
    case QMessageBox::Yes:
        return MessagePrompt::Answer::Yes;
    case QMessageBox::No:
        return MessagePrompt::Answer::No;
    case QMessageBox::Retry:
        return MessagePrompt::Answer::Retry;
    default:
        return MessagePrompt::Answer::Ok;
    }
}

} // namespace

MessagePrompt::Answer QtMessagePrompt::ask(const Message &message)
{
    // Texts join their lines with CR LF, as the Windows programs did; Qt wants LF alone.
    QString text = message.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(iconOf(message.icon), message.title, text, buttonsOf(message.buttons), m_owner);
    // A question stays in front until it is answered, above the keypad too (which lives in
    // the window manager's "above" layer) and above a display that takes the front.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Enter presses this button. It comes from the message's defaultAnswer, which is Ok unless the
    // caller sets it.
    box.setDefaultButton(buttonOf(message.defaultAnswer));
    // exec() blocks in a local event loop until the box is closed, so ask() returns only with an
    // answer.
    return answerOf(box.exec());
}
