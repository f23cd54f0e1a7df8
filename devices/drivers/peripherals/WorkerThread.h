#pragma once

#include <functional>

class QThread;

// Processes events for the milliseconds, then returns.
void ProcessEventsFor(int milliseconds);

// Runs the job on a worker thread of its own while the calling thread processes
// events, and returns when the job has ended. prepare runs on the calling thread
// before the worker starts (to move an object to it).
void RunOnWorkerThread(const std::function<void()> &job, const std::function<void(QThread &worker)> &prepare = {});
