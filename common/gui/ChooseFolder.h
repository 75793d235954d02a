#pragma once

#include <QString>

class QWidget;

// The folder chooser titled "フォルダの選択"; only folders can be chosen.
// Answers the chosen folder's path, or "" when the user cancels.
QString ChooseFolder(QWidget *owner);
