#include "ChooseFolder.h"

#include <QFileDialog>

QString ChooseFolder(QWidget *owner)
{
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("フォルダの選択"), QString(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}
