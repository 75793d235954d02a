#pragma once

#include <QDateTime>
#include <QString>

// One entry of a remote folder.
class FTPFile
{
public:
    QString FileName;
    quint64 FileSize = 0;
    QDateTime FileDate; // the server's time, to the second (as the listing states it)
    int FileType = 0;   // 16 for a folder, 0 for a file
    bool SearchEnd = true;
};
