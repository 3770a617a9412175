#pragma once

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtConcurrent>
#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

// Work off the caller's thread where only the newest job counts: a text being loaded, a
// search, a count. Starting a job asks the one under way to stop (through its stop token) and
// makes sure that its answer, should it still come, is dropped; the caller never waits for it.
// The answer reaches the receiver's thread through its event loop, so nothing is shared with
// the worker but what the job took along. Destroying the object stops the jobs and waits for
// them, so that none outlives what it reports to.
template <class Answer> class LatestJob
{
public:
    // `receiver` lives on the thread that answers arrive on; an answer for a receiver that is
    // gone is dropped.
    explicit LatestJob(QObject *receiver)
        : m_receiver(receiver)
    {
    }
    ~LatestJob()
    {
        cancel();
        for (QFuture<void> &job : m_jobs)
            job.waitForFinished();
    }
    LatestJob(const LatestJob &) = delete;
    LatestJob &operator=(const LatestJob &) = delete;

    // Runs `work(stop)` on a worker; `done(answer)` follows on the receiver's thread, unless a
    // newer job started or cancel() came meanwhile. A job that sees its token stopped may end
    // at once with any answer: it is dropped.
    void start(std::function<Answer(std::stop_token)> work, std::function<void(Answer)> done)
    {
        cancel();
        m_stop = std::stop_source();
        const quint64 generation = ++*m_generation;
        forgetFinished();
        m_jobs.append(QtConcurrent::run([work = std::move(work), done = std::move(done),
                                         stop = m_stop.get_token(), generation,
                                         current = m_generation, receiver = m_receiver]() mutable {
            Answer answer = work(stop);
            if (stop.stop_requested() || !receiver)
                return;
            QMetaObject::invokeMethod(
                receiver.data(),
                [answer = std::move(answer), done = std::move(done), generation,
                 current]() mutable {
                    if (*current == generation)
                        done(std::move(answer));
                },
                Qt::QueuedConnection);
        }));
    }

    // Stops the job under way, without waiting for it; no answer of it arrives.
    void cancel()
    {
        m_stop.request_stop();
        ++*m_generation;
    }

    // Whether a job has started whose answer has not yet arrived or been dropped.
    bool isRunning() const
    {
        for (const QFuture<void> &job : m_jobs)
            if (!job.isFinished())
                return true;
        return false;
    }

    // Blocks until every job has ended; for tests and for shutting down.
    void waitForFinished()
    {
        for (QFuture<void> &job : m_jobs)
            job.waitForFinished();
    }

private:
    void forgetFinished()
    {
        m_jobs.removeIf([](const QFuture<void> &job) { return job.isFinished(); });
    }

    QPointer<QObject> m_receiver;
    std::stop_source m_stop;
    // Shared with the answers in flight, which compare it with their own generation when they
    // arrive: only the newest job's answer is still current then.
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
    QList<QFuture<void>> m_jobs;
};
