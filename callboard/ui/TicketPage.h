#pragma once

#include "SettingsForm.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The settings dialog's page "発券機": the ticket's numbering, paper and contents, and the
// ticket kiosk's printer and screen.
class TicketPage : public QWidget
{
    Q_OBJECT
public:
    explicit TicketPage(QWidget *parent = nullptr);

    void load(const SettingsForm &form);
    // Puts what the page shows into `form`; a choice staff left alone keeps its stored text.
    void apply(SettingsForm &form) const;

private:
    void enableForOutput();

    QLineEdit *m_firstNumber = nullptr;
    QCheckBox *m_restartEachDay = nullptr;
    QComboBox *m_output = nullptr;
    QLineEdit *m_printer = nullptr;
    QLineEdit *m_device = nullptr;
    QComboBox *m_paper = nullptr;
    QCheckBox *m_cardPaper = nullptr;
    QComboBox *m_copies = nullptr;
    QCheckBox *m_barcode = nullptr;
    QCheckBox *m_mailQr = nullptr;
    QCheckBox *m_webQr = nullptr;
    std::array<QLineEdit *, 6> m_texts{};
    QComboBox *m_mode = nullptr;
    QLineEdit *m_pin = nullptr;
};
