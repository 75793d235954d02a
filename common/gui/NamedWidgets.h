#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the programs' dialogs are made of, each with the object name that tests and
// the help texts find it by.

// A button that Enter presses only where it is made the default.
QPushButton *NamedButton(const QString &caption, const char *name, QWidget *parent);
QLineEdit *NamedLineEdit(const char *name, QWidget *parent, const QString &text = QString());
QCheckBox *NamedCheckBox(const QString &caption, const char *name, QWidget *parent);
QComboBox *NamedComboBox(const QStringList &items, bool editable, const char *name, QWidget *parent);

// Shows a stored value in a list: the item of the same text or number, else the text
// itself (typed into an editable list, or added as an item).
void ShowInList(QComboBox *box, const QString &value);

// Widgets side by side from the left, the rest of the row empty unless `stretch` is false.
QWidget *WidgetRow(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretch = true);
// A titled frame whose widgets stand one below the other.
QGroupBox *ColumnGroup(const QString &title, QWidget *parent);
// A note in dark red that wraps.
QLabel *NoteLabel(const QString &text, QWidget *parent);

// A window manager shortens a title that is wider than its window ("しばらく… さい…"):
// the dialog is made wide enough for its title, the frame's buttons and icon beside it.
void MakeRoomForTitle(QDialog *dialog);
