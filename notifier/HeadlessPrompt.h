#pragma once

#include "platform/MessagePrompt.h"

#include <functional>

// Message boxes of a notifier that runs without a display (unattended, started by a
// service): nobody could answer them, so each is written to the day log and to stderr and
// answered with its default, instead of hanging the run.
class HeadlessPrompt final : public MessagePrompt
{
public:
    explicit HeadlessPrompt(std::function<void(const QString &)> log) : m_log(std::move(log)) {}
    Answer ask(const Message &message) override;

private:
    std::function<void(const QString &)> m_log;
};
