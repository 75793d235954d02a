#include "gui/ChooseFolder.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// Qt's file model names an entry's type and formats its date from the system's locale,
// which on a shop's computer is often C: English words in a Japanese dialog. The chooser
// shows both in Japanese whatever the locale.
class JapaneseFolderModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kTypeColumn:
            if (files->isDir(source))
                return QStringLiteral("フォルダー");
            break;
        case kModifiedColumn:
            return QLocale(QLocale::Japanese, QLocale::Japan)
                .toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd H:mm"));
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kTypeColumn = 2;
    static constexpr int kModifiedColumn = 3;
};

} // namespace

QString ChooseFolder(QWidget *owner)
{
    QFileDialog dialog(owner, QStringLiteral("フォルダの選択"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new JapaneseFolderModel(&dialog));
    // Above the keypad, which lives in the window manager's "above" layer.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
