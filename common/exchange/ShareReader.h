#pragma once

#include "daylist/ListLock.h"
#include "files/FileTimes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Reads files of a ticket machine's shared folder without ever freezing the caller: a
// stalled network share, or a FIFO put where a list should be, blocks in the kernel, and
// the window thread must go on drawing and answering. Each access runs on a worker
// thread; the caller waits at most `limitMs`, letting its events run between short waits. An access that
// hangs is given up; until it returns, further accesses are answered TimedOut at once
// rather than piling up threads on the same share. Only regular files are read.
class ShareReader
{
public:
    enum class Outcome { Ok, Missing, NotAFile, Failed, TimedOut };
    struct Answer
    {
        Outcome outcome = Outcome::Failed;
        QByteArray bytes;
        FileStamp stamp;
    };

    static constexpr int kDefaultLimitMs = 1500;

    explicit ShareReader(LockWaiter waiter, int limitMs = kDefaultLimitMs);

    Answer stamp(const QString &path); // what is there, without reading it
    Answer read(const QString &path);  // stamp and whole content of a regular file

    // Runs `job` on a worker thread under the same bound (tests hand in a job that hangs).
    Answer run(std::function<Answer()> job);

private:
    struct Pending;
    LockWaiter m_waiter;
    int m_limitMs;
    std::shared_ptr<Pending> m_hanging; // an access given up that has not returned yet
};
