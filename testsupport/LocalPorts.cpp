#include "LocalPorts.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

} // namespace

int FreeLocalPort()
{
    // The system's own range starts at the first number of ip_local_port_range.
    int systemRangeStart = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        systemRangeStart = std::max(2048, range.readAll().simplified().split(' ').value(0).toInt());
    // With the usual start of 32768, candidates fall in 20768..32767. An unreadable or small value
    // gives a start of 2048 and candidates in 1024..2047, so the bound below is never under 1024.
    const int lowest = std::max(1024, systemRangeStart - 12000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = lowest + int(QRandomGenerator::global()->bounded(systemRangeStart - lowest));
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0)
            return 0;
        const sockaddr_in address = loopback(port);
        // A successful bind proves the port is free at this moment. The socket is closed without
        // listening, which frees the port again.
        const bool free = ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(socket);
        if (free)
            return port;
    }
    // Returns 0 when every one of the 200 draws was already taken.
    return 0;
}

bool LocalPortAnswers(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const sockaddr_in address = loopback(port);
    // A blocking connect succeeds only while something listens on the port.
    const bool answers = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(socket);
    return answers;
}

bool WaitForLocalPort(int port, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!LocalPortAnswers(port)) {
        // The deadline is checked only after a failed try, so a zero wait still makes one attempt.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

namespace {

// The socket inodes the process holds open.
QSet<QByteArray> socketInodesOf(qint64 pid)
{
    QSet<QByteArray> inodes;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &name : descriptors.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        char text[64] = {};
        const QByteArray path = QFile::encodeName(descriptors.filePath(name));
        const ssize_t size = ::readlink(path.constData(), text, sizeof text - 1);
        // readlink writes no ending zero and gives -1 on failure, which yields an empty link.
        // "socket:[12345]" yields "12345".
        const QByteArray link(text, size > 0 ? size : 0); // "socket:[12345]"
        if (link.startsWith("socket:["))
            inodes.insert(link.mid(8).chopped(1));
    }
    return inodes;
}

// Whether one of `inodes` listens on 127.0.0.1:`port` (/proc/net/tcp: local address in
// hex, state 0A for listening, the inode in the tenth column).
bool listensOn(const QSet<QByteArray> &inodes, int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // Port 2121 (hex 849) becomes "0100007F:0849". Only IPv4 loopback rows match, so a listener on
    // every address is not found.
    const QByteArray address = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (columns.size() > 9 && columns[1] == address && columns[3] == "0A" && inodes.contains(columns[9]))
            return true;
    }
    return false;
}

} // namespace

bool WaitUntilProcessListens(qint64 pid, int port, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!listensOn(socketInodesOf(pid), port)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}
