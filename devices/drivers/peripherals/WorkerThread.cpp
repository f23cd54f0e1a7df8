/*
 * Runs nested event loops so that the calling thread keeps handling events while it waits for a
 * worker thread or a timer.
 */
#include "WorkerThread.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

void RunOnWorkerThread(const std::function<void()> &job, const std::function<void(QThread &worker)> &prepare)
{
    std::unique_ptr<QThread> worker(QThread::create(job));
    if (prepare)
        prepare(*worker);
    QEventLoop loop;
    // The signal reaches the loop as a queued event, so a job that ends before exec() starts still
    // makes it quit.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
}

void ProcessEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
