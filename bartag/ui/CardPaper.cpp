/*
 * Builds the window for printing sheets of barcode cards on a printer the print system knows, and
 * drives it. The constructor lays out the settings panel, fills the printer list from QPrinterInfo
 * and picks a start printer through StartPrinter. On the first Show or WindowActivate, activated()
 * is queued: it checks that printer with selectPrinter, which warns through m_warn when the
 * printer is absent and otherwise builds the paper list. print() matches the typed printer name
 * against the available ones, normalises the number fields, fills a PrintRun and passes it to
 * PrintCards while the panel is disabled. An event filter on every control turns Enter and the
 * arrow keys into focus moves and selects a number field's text when it gets the focus.
 */
#include "CardPaper.h"

#include "PrinterPlace.h"
#include "gui/NamedWidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Compared with QPageSize::windowsId() in buildPaperList to preselect the first paper that has
// this code.
constexpr int kA4PaperCode = 9;
const QString kPrinterMissing = QStringLiteral("指定のプリンター情報が見つかりません。　　");

// The object names given here are how the tests reach the fields through findChild; the width caps
// the field in pixels.
QLineEdit *field(QWidget *parent, const char *name, const QString &text, int width)
{
    auto *edit = NamedLineEdit(name, parent, text);
    edit->setMaximumWidth(width);
    return edit;
}

// A small drawing of a sheet layout for the preview.
QPixmap layoutPreview(const SheetLayout &layout)
{
    // The width of 150 is what scale maps an A4 width onto; the height of 212 is 150 × 297/210
    // rounded, which keeps the A4 proportion.
    QPixmap sheet(150, 212);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(0, 0, sheet.width() - 1, sheet.height() - 1);
    const double scale = 150.0 / 11906; // twips of an A4 page width
    // Rows are passed to rowY as 1 through layout.rows. Three columns are read from columnX, so
    // columnX must hold at least three entries.
    for (int row = 1; row <= layout.rows; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Twips are scaled to pixels, so a columnX of 5953 gives 5953 × 150 / 11906 = 75 px.
            // Each card is drawn at 0.6 of the picture height.
            const QRectF card(layout.columnX[column] * scale, layout.rowY(row) * scale,
                              kPictureWidthTwips * scale, kPictureHeightTwips * scale * 0.6);
            painter.fillRect(card, QColor(40, 40, 40));
        }
    }
    return sheet;
}

} // namespace

const QString CardPaper::kCaption = QStringLiteral("専用バーコード印刷");

CardPaper::CardPaper(std::function<void(const QString &, const QString &)> warn, QWidget *parent)
    : QWidget(parent), m_warn(std::move(warn))
{
    setObjectName(QStringLiteral("CardPaper"));
    setWindowTitle(kCaption);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    buildWindow();
    // When no printer is known, the list stays empty and the start printer is whatever
    // StartPrinter returns for an empty default name.
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        m_printers->addItem(name);
    m_currentPrinter =
        StartPrinter(QPrinterInfo::defaultPrinter().printerName(), QPrinterInfo::availablePrinterNames());
    m_printerKind->setText(QStringLiteral("種類 : ") + m_currentPrinter);
    m_printerPlace->setText(QStringLiteral("場所 : ") + PrinterPlace(m_currentPrinter));
    // The filter goes on the window and on every widget that exists now; widgets created later do
    // not get it.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this); // keys reach the window before its controls
    QApplication::restoreOverrideCursor();
}

void CardPaper::buildWindow()
{
    // Everything except the opening text sits inside m_settingsPanel, so print() can disable all
    // the controls at once.
    auto *layout = new QVBoxLayout(this);
    auto *overview = new QLabel(
        QStringLiteral(
            "専用のレシートプリンタを使うことなく、お手持ちのプリンタで受付番号の管理が行えます。"),
        this);
    overview->setWordWrap(true);
    layout->addWidget(overview);

    m_settingsPanel = new QWidget(this);
    auto *panel = new QHBoxLayout(m_settingsPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_settingsPanel);

    auto *left = new QVBoxLayout;
    panel->addLayout(left);
    auto *types = new QGroupBox(QStringLiteral("カードの種類"), m_settingsPanel);
    auto *typesLayout = new QVBoxLayout(types);
    m_cardType = new QButtonGroup(this);
    const CardType cardTypes[] = {CardType::Common, CardType::Registration, CardType::CallOnly,
                                  CardType::CompleteOnly};
    for (CardType type : cardTypes) {
        auto *option = new QRadioButton(HeadingOf(type), types);
        option->setObjectName(QStringLiteral("optCard%1").arg(int(type)));
        // The button ids are int(CardType), so print() can turn checkedId() straight back into a
        // CardType.
        m_cardType->addButton(option, int(type));
        typesLayout->addWidget(option);
    }
    m_cardType->button(int(CardType::Common))->setChecked(true);
    left->addWidget(types);

    auto *papers = new QGroupBox(QStringLiteral("用紙の種類"), m_settingsPanel);
    auto *papersLayout = new QVBoxLayout(papers);
    m_paperType = new QButtonGroup(this);
    auto *plain = new QRadioButton(QStringLiteral("A4普通用紙"), papers);
    plain->setObjectName(QStringLiteral("optPlainA4"));
    auto *labels = new QRadioButton(QStringLiteral("ラベルシール"), papers);
    labels->setObjectName(QStringLiteral("optLabels"));
    // Id 1 means labels: showPreview and print() both test checkedId() == 1 to choose
    // kLabelLayout, and any other id chooses kPlainA4Layout.
    m_paperType->addButton(plain, 0);
    m_paperType->addButton(labels, 1);
    plain->setChecked(true);
    papersLayout->addWidget(plain);
    papersLayout->addWidget(labels);
    papersLayout->addWidget(new QLabel(QStringLiteral("（推奨: 30面 56×18mm ラベル）"), papers));
    left->addWidget(papers);
    // showPreview ignores the clicked id and reads checkedId() itself.
    connect(m_paperType, &QButtonGroup::idClicked, this, &CardPaper::showPreview);

    auto *numbers = new QGroupBox(QStringLiteral("印刷範囲"), m_settingsPanel);
    auto *numbersLayout = new QFormLayout(numbers);
    m_firstNumber = field(numbers, "txtFirst", QStringLiteral("001"), 80);
    m_sheets = field(numbers, "txtSheets", QStringLiteral("1"), 60);
    numbersLayout->addRow(QStringLiteral("開始番号"), m_firstNumber);
    auto *sheetsRow = new QHBoxLayout;
    sheetsRow->addWidget(new QLabel(QStringLiteral("用紙"), numbers));
    sheetsRow->addWidget(m_sheets);
    sheetsRow->addWidget(new QLabel(QStringLiteral("枚"), numbers));
    sheetsRow->addStretch();
    numbersLayout->addRow(sheetsRow);
    left->addWidget(numbers);
    // Fields are normalised when editing ends, and print() normalises them again because it can
    // run while a field still has the focus.
    connect(m_firstNumber, &QLineEdit::editingFinished, this,
            [this] { m_firstNumber->setText(NormaliseFirstNumber(m_firstNumber->text())); });
    connect(m_sheets, &QLineEdit::editingFinished, this,
            [this] { m_sheets->setText(NormaliseSheets(m_sheets->text())); });

    auto *right = new QVBoxLayout;
    panel->addLayout(right);
    m_preview = new QLabel(m_settingsPanel);
    m_preview->setObjectName(QStringLiteral("picPreview"));
    right->addWidget(m_preview, 0, Qt::AlignCenter);
    // showPreview dereferences m_paperType and m_preview, so this call has to come after both are
    // created.
    showPreview();

    auto *printerBox = new QGroupBox(QStringLiteral("プリンタ"), m_settingsPanel);
    auto *printerLayout = new QVBoxLayout(printerBox);
    m_printers = new QComboBox(printerBox);
    m_printers->setObjectName(QStringLiteral("cmbPrinter"));
    // Editable, so a name can be typed in; activated() and print() both read currentText().
    m_printers->setEditable(true);
    m_printerKind = new QLabel(QStringLiteral("種類 : "), printerBox);
    m_printerPlace = new QLabel(QStringLiteral("場所 : "), printerBox);
    m_papers = new QComboBox(printerBox);
    m_papers->setObjectName(QStringLiteral("cmbPaper"));
    printerLayout->addWidget(m_printers);
    printerLayout->addWidget(m_printerKind);
    printerLayout->addWidget(m_printerPlace);
    printerLayout->addWidget(m_papers);
    right->addWidget(printerBox);

    auto *barcode = new QGroupBox(QStringLiteral("バーコード設定"), m_settingsPanel);
    auto *barcodeLayout = new QHBoxLayout(barcode);
    m_barLeft = field(barcode, "txtBarLeft", QStringLiteral("1"), 40);
    m_barTop = field(barcode, "txtBarTop", QStringLiteral("1"), 40);
    m_barHeight = field(barcode, "txtBarHeight", QStringLiteral("20"), 40);
    m_barData = field(barcode, "txtBarData", QStringLiteral("0123456789"), 110);
    m_check = new QCheckBox(QStringLiteral("チェックあり"), barcode);
    m_check->setObjectName(QStringLiteral("chkCheck"));
    for (QWidget *widget : {static_cast<QWidget *>(m_barLeft), static_cast<QWidget *>(m_barTop),
                            static_cast<QWidget *>(m_barHeight), static_cast<QWidget *>(m_barData),
                            static_cast<QWidget *>(m_check)})
        barcodeLayout->addWidget(widget);
    right->addWidget(barcode);

    auto *buttons = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral("印　刷"), m_settingsPanel);
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_close = new QPushButton(QStringLiteral("終　了"), m_settingsPanel);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_properties = new QPushButton(QStringLiteral("プロパティ"), m_settingsPanel);
    m_properties->setObjectName(QStringLiteral("cmdProperties"));
    buttons->addStretch();
    buttons->addWidget(m_properties);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    right->addLayout(buttons);
    // The bool that print() returns is dropped when it runs from a click.
    connect(m_print, &QPushButton::clicked, this, &CardPaper::print);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

void CardPaper::showPreview()
{
    m_preview->setPixmap(layoutPreview(m_paperType->checkedId() == 1 ? kLabelLayout : kPlainA4Layout));
}

bool CardPaper::event(QEvent *event)
{
    // Once, when the window is first shown or activated: a desktop without a window
    // manager never activates a window, and running it at every activation would put up
    // the missing-printer message again each time the message box hands the focus back.
    if (!m_activatedOnce && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
        m_activatedOnce = true;
        // Deferred to the event loop, so the check, and any warning box, comes after the show or
        // activation event has been handled.
        QTimer::singleShot(0, this, &CardPaper::activated);
    }
    return QWidget::event(event);
}

void CardPaper::activated()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the window repaint under the wait cursor before the printer query.
    QCoreApplication::processEvents();
    m_printers->setEditText(m_currentPrinter);
    // The printers are asked also when the program lives on a network file system: on
    // Linux the print system does not depend on where the program is installed.
    const bool selected = selectPrinter(m_printers->currentText());
    // Print, Close and the lists are enabled whatever the check found; only Properties depends on
    // the printer being found.
    m_close->setEnabled(true);
    m_print->setEnabled(true);
    m_properties->setEnabled(selected);
    m_printers->setEnabled(true);
    m_papers->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

bool CardPaper::selectPrinter(const QString &name)
{
    // Exact, case-sensitive match. An empty or unknown name warns through m_warn, returns false
    // and leaves m_currentPrinter unchanged.
    QString match;
    for (const QString &printer : QPrinterInfo::availablePrinterNames()) {
        if (printer == name)
            match = printer; // the last one that matches
    }
    if (match.isEmpty()) {
        m_warn(kCaption, kPrinterMissing);
        return false;
    }
    m_currentPrinter = match;
    const QPrinterInfo info = QPrinterInfo::printerInfo(match);
    m_printerKind->setText(QStringLiteral("種類 : ") + info.printerName());
    m_printerPlace->setText(QStringLiteral("場所 : ") + PrinterPlace(info.printerName()));
    // The paper list is built only while it is empty, so once it has entries it is kept as it is.
    if (m_papers->count() == 0)
        buildPaperList();
    return true;
}

void CardPaper::buildPaperList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_papers->clear();
    // Because processEvents runs for each page size, Close and Print are disabled and the list is
    // hidden while it fills, so they cannot be used halfway through.
    m_papers->hide();
    m_close->setEnabled(false);
    m_print->setEnabled(false);
    int a4 = -1;
    for (const QPageSize &size : QPrinterInfo::printerInfo(m_currentPrinter).supportedPageSizes()) {
        QCoreApplication::processEvents();
        const QSizeF millimetres = size.size(QPageSize::Millimeter);
        const int code = size.windowsId();
        // The text comes from PaperText with the code and the size rounded to millimetres (an A4
        // sheet gives 210 and 297). The item's data holds the QPageSize that print() reads back.
        m_papers->addItem(PaperText(code, qRound(millimetres.width()), qRound(millimetres.height())),
                          QVariant::fromValue(size));
        // Only the first paper with the A4 code is chosen; when there is none, the combo keeps the
        // current index it got while filling.
        if (code == kA4PaperCode && a4 < 0)
            a4 = m_papers->count() - 1;
    }
    if (a4 >= 0)
        m_papers->setCurrentIndex(a4);
    m_close->setEnabled(true);
    m_print->setEnabled(true);
    m_papers->show();
    QApplication::restoreOverrideCursor();
}

bool CardPaper::print()
{
    const QString wanted = m_printers->currentText().trimmed();
    if (wanted.isEmpty())
        return false;
    QString printer;
    for (const QString &name : QPrinterInfo::availablePrinterNames()) {
        QCoreApplication::processEvents();
        const QString candidate = name.trimmed();
        // The shorter name must appear inside the longer one: a typed "Office" matches
        // "Office-Laser", and "Office-Laser 2" matches "Office". The first related name in list
        // order wins.
        const bool related =
            candidate.size() <= wanted.size() ? wanted.contains(candidate) : candidate.contains(wanted);
        if (related) {
            printer = name;
            break;
        }
    }
    if (printer.isEmpty())
        return false;
    m_currentPrinter = printer;
    // A printer chosen in the list when none could be found at the start: its papers.
    if (m_papers->count() == 0)
        buildPaperList();
    // The printer reported no page sizes, so nothing is printed.
    if (m_papers->count() == 0)
        return false;
    if (m_papers->currentIndex() < 0)
        m_papers->setCurrentIndex(0);

    PrintRun run;
    run.printerName = printer;
    run.pageSize = m_papers->currentData().value<QPageSize>();
    run.type = CardType(m_cardType->checkedId());
    run.layout = m_paperType->checkedId() == 1 ? &kLabelLayout : &kPlainA4Layout;
    // The normalised values are written back into the fields, so the window shows the numbers that
    // were printed.
    m_firstNumber->setText(NormaliseFirstNumber(m_firstNumber->text()));
    m_sheets->setText(NormaliseSheets(m_sheets->text()));
    run.firstNumber = m_firstNumber->text().toInt();
    run.sheets = SheetCount(m_sheets->text());
    // toInt() gives 0 for text that is not a number.
    run.barcode = {m_barLeft->text().toInt(), m_barTop->text().toInt(), m_barHeight->text().toInt(),
                   m_check->isChecked()};

    // The panel stays disabled while PrintCards runs. Its callback keeps events flowing, so the
    // window repaints, but the settings cannot change in the middle of a run.
    m_settingsPanel->setEnabled(false);
    const bool printed = PrintCards(run, m_tails, [] { QCoreApplication::processEvents(); });
    m_settingsPanel->setEnabled(true);
    return printed;
}

bool CardPaper::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a number field selects its text, so that typing replaces it ("7", not
    // "0017"); queued, because a mouse click places the cursor after the focus arrives.
    if (event->type() == QEvent::FocusIn && (watched == m_firstNumber || watched == m_sheets)) {
        // The cast holds because watched equals one of the two QLineEdit members.
        auto *edit = static_cast<QLineEdit *>(watched);
        // The edit is the context object, so the queued call is dropped if the edit is destroyed
        // before it runs.
        QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    // Returning true consumes the key, so Return never reaches the focused control, a button
    // included; it moves the focus instead.
    if (key->key() == Qt::Key_Down || (enter && !shift)) {
        focusNextChild();
        return true;
    }
    if (key->key() == Qt::Key_Up || (enter && shift)) {
        // Not back beyond the first control of the tab order.
        QWidget *first = nextInFocusChain();
        while (first && first != this && !(first->focusPolicy() & Qt::TabFocus))
            first = first->nextInFocusChain();
        // Up on the first control changes nothing, but the key is still consumed.
        if (QApplication::focusWidget() != first)
            focusPreviousChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
