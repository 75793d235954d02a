/*
 * Provides factory helpers that create Qt widgets parented to a given widget and tagged with an
 * object name, plus small layout and sizing helpers. Each result is owned through Qt's parent
 * chain. ShowInList selects a combo-box value by its text or by its numeric value.
 */
#include "gui/NamedWidgets.h"

#include "text/NumericValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

QPushButton *NamedButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    // fromLatin1 means the name is read as Latin-1 bytes.
    button->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a focused button does not become the dialog's default, so Enter does
    // not press it.
    button->setAutoDefault(false);
    return button;
}

QLineEdit *NamedLineEdit(const char *name, QWidget *parent, const QString &text)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

QCheckBox *NamedCheckBox(const QString &caption, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QComboBox *NamedComboBox(const QStringList &items, bool editable, const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setEditable(editable);
    // The box keeps at least four characters' width even when its items are short or empty.
    box->setMinimumContentsLength(4);
    return box;
}

void ShowInList(QComboBox *box, const QString &value)
{
    // The exact text is tried first, then the first item whose DecimalNumericValue equals that of
    // the value.
    int index = box->findText(value);
    for (int item = 0; index < 0 && item < box->count(); ++item)
        if (DecimalNumericValue(box->itemText(item)) == DecimalNumericValue(value))
            index = item;
    if (index >= 0) {
        box->setCurrentIndex(index);
    } else if (box->isEditable()) {
        box->setEditText(value);
    } else {
        box->addItem(value);
        box->setCurrentIndex(box->count() - 1);
    }
}

QWidget *WidgetRow(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretch)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    // With zero margins the row lines up when it is nested in another layout.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    // A trailing stretch packs the widgets to the left.
    if (stretch)
        layout->addStretch();
    return holder;
}

QGroupBox *ColumnGroup(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    // The layout is installed on the box; callers reach it through box->layout() to add children.
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(6);
    return box;
}

QLabel *NoteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    // Only the text colour changes, to dark red; the background stays as it was.
    palette.setColor(QPalette::WindowText, QColor(160, 0, 0));
    label->setPalette(palette);
    return label;
}

void MakeRoomForTitle(QDialog *dialog)
{
    // This is an allowance for the frame buttons and the icon beside the title text.
    constexpr int kFrameButtonsAndIcon = 160;
    QFont titleFont = dialog->font();
    titleFont.setBold(true); // window managers draw titles bold and a little larger
    // The title is measured in a bold font 1.2 times the dialog's size, to approximate the window
    // manager's title font.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle());
    // The minimum width only grows; a larger one that is already set is kept.
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), titleWidth + kFrameButtonsAndIcon));
}
