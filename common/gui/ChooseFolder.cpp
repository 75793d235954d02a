#include "ChooseFolder.h"

#include <QFileDialog>

QString ChooseFolder(QWidget *owner)
{
    QFileDialog dialog(owner, QStringLiteral("フォルダの選択"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // Above the keypad, which lives in the window manager's "above" layer.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
