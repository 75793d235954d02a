#pragma once

#include "CardPrinting.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The window "専用バーコード印刷": prints sheets of operation-barcode cards on any printer
// the system knows.
class CardPaper : public QWidget
{
    Q_OBJECT
public:
    // `warn` shows a message box (title, text); the program passes a real one.
    explicit CardPaper(std::function<void(const QString &title, const QString &text)> warn,
                       QWidget *parent = nullptr);

    static const QString kCaption;

    // Prints with the current fields; false when nothing was printed.
    bool print();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void activated();
    bool selectPrinter(const QString &name);
    void buildPaperList();
    void showPreview();

    std::function<void(const QString &, const QString &)> m_warn;
    TailSequence m_tails;
    QString m_currentPrinter;
    bool m_activatedOnce = false;
    QWidget *m_settingsPanel = nullptr;
    QButtonGroup *m_cardType = nullptr;
    QButtonGroup *m_paperType = nullptr;
    QLabel *m_preview = nullptr;
    QLineEdit *m_firstNumber = nullptr;
    QLineEdit *m_sheets = nullptr;
    QComboBox *m_printers = nullptr;
    QLabel *m_printerKind = nullptr;
    QLabel *m_printerPlace = nullptr;
    QComboBox *m_papers = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_properties = nullptr;
    QLineEdit *m_barLeft = nullptr;
    QLineEdit *m_barTop = nullptr;
    QLineEdit *m_barHeight = nullptr;
    QLineEdit *m_barData = nullptr;
    QCheckBox *m_check = nullptr;
};
