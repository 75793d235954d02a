/*
 * Runs each file look or read as a job on a detached thread and waits for it in short slices, so a
 * blocking share costs the caller at most the limit. The job's answer reaches the caller through a
 * shared Pending record that lives as long as either side holds it. A job that overruns stays
 * recorded as hanging and turns away new jobs until it completes.
 */
#include "exchange/ShareReader.h"

#include "files/PathResolver.h"

#include <QElapsedTimer>
#include <QFile>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct ShareReader::Pending
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Answer answer;
};

namespace {

constexpr int kPollMs = 2;

FileStamp stampOf(const struct stat &info)
{
    // Modification time in nanoseconds, so two writes within one second still differ, together
    // with the size; 12 s and 5 ns give 12000000005.
    return {qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_size)};
}

ShareReader::Answer statFile(const QString &path)
{
    struct stat info
    {
    };
    // Missing also covers a folder on the path that is not there; other errors count as failures.
    if (::stat(QFile::encodeName(ResolvePath(path)).constData(), &info) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? ShareReader::Outcome::Missing
                                                    : ShareReader::Outcome::Failed,
                {},
                {}};
    if (!S_ISREG(info.st_mode))
        return {ShareReader::Outcome::NotAFile, {}, {}};
    return {ShareReader::Outcome::Ok, {}, stampOf(info)};
}

ShareReader::Answer readFile(const QString &path)
{
    const ShareReader::Answer found = statFile(path);
    if (found.outcome != ShareReader::Outcome::Ok)
        return found;
    // Opened without blocking: a FIFO swapped in since the look above opens at once, and
    // is then refused as not a regular file.
    const int fd =
        ::open(QFile::encodeName(ResolvePath(path)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT ? ShareReader::Outcome::Missing : ShareReader::Outcome::Failed, {}, {}};
    ShareReader::Answer answer{ShareReader::Outcome::Failed, {}, {}};
    struct stat info
    {
    };
    // The stamp comes from the opened file itself, not from the earlier look.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        answer.outcome = ShareReader::Outcome::NotAFile;
        return answer;
    }
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return answer;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return {ShareReader::Outcome::Ok, std::move(bytes), stampOf(info)};
}

} // namespace

ShareReader::ShareReader(LockWaiter waiter, int limitMs) : m_waiter(std::move(waiter)), m_limitMs(limitMs) {}

ShareReader::Answer ShareReader::stamp(const QString &path)
{
    // The path is captured by value, since the worker may outlive this call.
    return run([path] { return statFile(path); });
}

ShareReader::Answer ShareReader::read(const QString &path)
{
    return run([path] { return readFile(path); });
}

ShareReader::Answer ShareReader::run(std::function<Answer()> job)
{
    // Only one access at a time may hang: while the given-up one still runs, no new thread starts.
    if (m_hanging) {
        const std::lock_guard guard(m_hanging->mutex);
        if (!m_hanging->done)
            return {Outcome::TimedOut, {}, {}};
    }
    m_hanging.reset();
    auto pending = std::make_shared<Pending>();
    std::thread([pending, job = std::move(job)] {
        Answer answer = job();
        const std::lock_guard guard(pending->mutex);
        pending->answer = std::move(answer);
        pending->done = true;
        pending->finished.notify_all();
    }).detach();

    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            // Waits 2 ms at a time; with the default 1500 ms limit that is about 750 slices, with
            // the caller's events handled between them.
            std::unique_lock lock(pending->mutex);
            if (pending->finished.wait_for(lock, std::chrono::milliseconds(kPollMs),
                                           [&] { return pending->done; }))
                return std::move(pending->answer);
        }
        if (waited.elapsed() >= m_limitMs)
            break;
        if (m_waiter.processEvents)
            m_waiter.processEvents();
    }
    // The worker keeps its own reference and sets done whenever it returns, which the next call
    // checks.
    m_hanging = pending;
    return {Outcome::TimedOut, {}, {}};
}
