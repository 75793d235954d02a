#pragma once

#include "platform/MessagePrompt.h"

class QWidget;

// Message boxes as the shop staff see them.
class QtMessagePrompt final : public MessagePrompt
{
public:
    explicit QtMessagePrompt(QWidget *owner = nullptr) : m_owner(owner) {}
    Answer ask(const Message &message) override;

private:
    QWidget *m_owner;
};
