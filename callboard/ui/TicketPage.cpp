/*
 * Builds the ticket-machine page of the settings in two columns: numbering, printing and kiosk
 * screen on the left, ticket contents on the right. load fills every control from a SettingsForm
 * and apply writes them back into the same form. Choice boxes write back the stored text unchanged
 * unless staff pick another item. The printer-name and device fields are enabled only for the
 * output choice that uses them.
 */
#include "TicketPage.h"

#include "gui/NamedWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A list of captions for stored values (`values`, in the same order).
QComboBox *choiceBox(const QStringList &captions, const QStringList &values, const char *name,
                     QWidget *parent)
{
    QComboBox *box = NamedComboBox({}, false, name, parent);
    // values is indexed with each caption's position, so it needs at least as many entries as
    // captions.
    for (qsizetype item = 0; item < captions.size(); ++item)
        box->addItem(captions[item], values[item]);
    return box;
}

// Shows the stored value (the first item when it is none of them) and remembers what was
// shown, so that a choice staff leave alone keeps its stored text.
void showChoice(QComboBox *box, const QString &stored)
{
    // The stored text is trimmed and lowercased before matching, so only lowercase values can be
    // found. An empty or unknown stored value shows the first item.
    const int item = box->findData(stored.trimmed().toLower());
    box->setCurrentIndex(item < 0 ? 0 : item);
    box->setProperty("shownAtLoad", box->currentIndex());
}

QString chosen(const QComboBox *box, const QString &stored)
{
    // For example, a stored "Kiosk " that shows its item and is left alone is written back as
    // "Kiosk ", not as the item's value.
    return box->currentIndex() == box->property("shownAtLoad").toInt() ? stored
                                                                       : box->currentData().toString();
}

QGridLayout *fieldGrid(QGroupBox *group)
{
    auto *grid = new QGridLayout;
    // Column 1 takes the spare width, so fields grow while captions stay at their natural width.
    grid->setColumnStretch(1, 1);
    // The group's layout must be a QVBoxLayout, because qobject_cast gives null for any other
    // layout.
    qobject_cast<QVBoxLayout *>(group->layout())->addLayout(grid);
    return grid;
}

} // namespace

TicketPage::TicketPage(QWidget *parent) : QWidget(parent)
{
    auto *numbers = ColumnGroup(QStringLiteral("■番号"), this);
    m_firstNumber = NamedLineEdit("txtFirstNo", numbers);
    m_firstNumber->setMaximumWidth(80);
    m_restartEachDay =
        NamedCheckBox(QStringLiteral("毎日、最初の番号から発券する"), "chkFirstClear", numbers);
    numbers->layout()->addWidget(
        WidgetRow(numbers, {new QLabel(QStringLiteral("最初の番号 (1～999)"), numbers), m_firstNumber}));
    numbers->layout()->addWidget(m_restartEachDay);

    auto *printing = ColumnGroup(QStringLiteral("■印刷"), this);
    m_output =
        choiceBox({QStringLiteral("プリンター (CUPS)"), QStringLiteral("レシートプリンター (ESC/POS 直接)"),
                   QStringLiteral("印刷しない (画面に表示のみ)")},
                  kTicketOutputs, "cmbTicketOutput", printing);
    m_printer = NamedLineEdit("txtTicketPrinter", printing);
    m_printer->setPlaceholderText(QStringLiteral("空欄: 既定のプリンター"));
    m_device = NamedLineEdit("txtTicketDevice", printing);
    m_device->setPlaceholderText(QStringLiteral("/dev/usb/lp0 または 192.168.1.50:9100"));
    m_paper = choiceBox({QStringLiteral("80mm"), QStringLiteral("58mm")}, kTicketPapers, "cmbTicketPaper",
                        printing);
    m_cardPaper = NamedCheckBox(QStringLiteral("名刺サイズのカード用紙 (91×55mm) に印刷する"), "chkCardPaper",
                                printing);
    m_copies =
        NamedComboBox({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
                      false, "cmbCopies", printing);
    QGridLayout *printGrid = fieldGrid(printing);
    printGrid->addWidget(new QLabel(QStringLiteral("印刷方法"), printing), 0, 0);
    printGrid->addWidget(m_output, 0, 1);
    printGrid->addWidget(new QLabel(QStringLiteral("プリンター名"), printing), 1, 0);
    printGrid->addWidget(m_printer, 1, 1);
    printGrid->addWidget(new QLabel(QStringLiteral("接続先"), printing), 2, 0);
    printGrid->addWidget(m_device, 2, 1);
    printGrid->addWidget(new QLabel(QStringLiteral("用紙幅"), printing), 3, 0);
    printGrid->addWidget(WidgetRow(printing, {m_paper}), 3, 1);
    printGrid->addWidget(new QLabel(QStringLiteral("印刷枚数"), printing), 4, 0);
    printGrid->addWidget(WidgetRow(printing, {m_copies}), 4, 1);
    printing->layout()->addWidget(m_cardPaper);

    auto *screen = ColumnGroup(QStringLiteral("■発券機の画面"), this);
    m_mode = choiceBox({QStringLiteral("全画面 (お客様用)"), QStringLiteral("ウィンドウ (受付カウンター用)")},
                       kKioskModes, "cmbKioskMode", screen);
    m_pin = NamedLineEdit("txtPin", screen);
    m_pin->setMaximumWidth(120);
    QGridLayout *screenGrid = fieldGrid(screen);
    screenGrid->addWidget(new QLabel(QStringLiteral("表示"), screen), 0, 0);
    screenGrid->addWidget(m_mode, 0, 1);
    screenGrid->addWidget(new QLabel(QStringLiteral("係員の暗証番号"), screen), 1, 0);
    screenGrid->addWidget(WidgetRow(screen, {m_pin}), 1, 1);
    screen->layout()->addWidget(NoteLabel(
        QStringLiteral(
            "※係員メニュー (終了・再印刷) は Ctrl+Alt+K で開きます。暗証番号が空欄なら入力は不要です。"),
        screen));

    auto *contents = ColumnGroup(QStringLiteral("■券の内容"), this);
    m_barcode = NamedCheckBox(QStringLiteral("呼出用のバーコードを印刷する"), "chkBarcode", contents);
    m_mailQr = NamedCheckBox(QStringLiteral("メール登録のQRコードを印刷する"), "chkMailQr", contents);
    m_webQr = NamedCheckBox(QStringLiteral("呼出状況ページのQRコードを印刷する"), "chkWebQr", contents);
    for (QCheckBox *box : {m_barcode, m_mailQr, m_webQr})
        contents->layout()->addWidget(box);
    QGridLayout *textGrid = fieldGrid(contents);
    // Six message lines, with object names txtTicketText1 to txtTicketText6 and captions numbered
    // from 1.
    for (int line = 0; line < 6; ++line) {
        m_texts[line] =
            NamedLineEdit(QStringLiteral("txtTicketText%1").arg(line + 1).toLatin1().constData(), contents);
        textGrid->addWidget(new QLabel(QStringLiteral("メッセージ%1").arg(line + 1), contents), line, 0);
        textGrid->addWidget(m_texts[line], line, 1);
    }
    contents->layout()->addWidget(NoteLabel(QStringLiteral("※空欄のメッセージは印刷されません。"), contents));

    auto *left = new QVBoxLayout;
    left->addWidget(numbers);
    left->addWidget(printing);
    left->addWidget(screen);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(contents);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);

    // Changing the output choice enables or disables the printer and device fields at once.
    connect(m_output, &QComboBox::currentIndexChanged, this, &TicketPage::enableForOutput);
}

void TicketPage::load(const SettingsForm &form)
{
    m_firstNumber->setText(form.firstNumber);
    m_restartEachDay->setChecked(form.restartEachDay);
    showChoice(m_output, form.output);
    m_printer->setText(form.printer);
    m_device->setText(form.device);
    showChoice(m_paper, form.paper);
    m_cardPaper->setChecked(form.cardPaper);
    // The stored count of copies starts at 1 and the index at 0, so 2 copies selects index 1.
    m_copies->setCurrentIndex(form.copies - 1);
    m_barcode->setChecked(form.barcode);
    // Without the mail service the registration note is always on, as it has always been
    // stored; the box says so and cannot be changed.
    m_mailQr->setChecked(form.mailQr || !form.mailServiceSet);
    m_mailQr->setEnabled(form.mailServiceSet);
    m_webQr->setChecked(form.webQr);
    for (int line = 0; line < 6; ++line)
        m_texts[line]->setText(form.ticketTexts[line]);
    showChoice(m_mode, form.kioskMode);
    m_pin->setText(form.pin);
    // This is called directly because showChoice may leave the index unchanged, and then no change
    // signal fires.
    enableForOutput();
}

void TicketPage::apply(SettingsForm &form) const
{
    form.firstNumber = m_firstNumber->text();
    form.restartEachDay = m_restartEachDay->isChecked();
    form.output = chosen(m_output, form.output);
    form.printer = m_printer->text();
    form.device = m_device->text();
    form.paper = chosen(m_paper, form.paper);
    form.cardPaper = m_cardPaper->isChecked();
    form.copies = m_copies->currentIndex() + 1;
    form.barcode = m_barcode->isChecked();
    // Without the mail service the stored value is kept, so the box forced on at load never
    // overwrites it.
    if (form.mailServiceSet)
        form.mailQr = m_mailQr->isChecked();
    form.webQr = m_webQr->isChecked();
    for (int line = 0; line < 6; ++line)
        form.ticketTexts[line] = m_texts[line]->text();
    form.kioskMode = chosen(m_mode, form.kioskMode);
    form.pin = m_pin->text();
}

void TicketPage::enableForOutput()
{
    const QString output = m_output->currentData().toString();
    // The printer name applies only to the first output and the device only to the second. The
    // third output disables both.
    m_printer->setEnabled(output == kTicketOutputs[0]);
    m_device->setEnabled(output == kTicketOutputs[1]);
}
