/*
 * Turns the engine's one-shot event requests into a steady stream of alerts. Registering queues a
 * request, waits for the first answer as the baseline of counts and queues again with those
 * counts. Each later answer is stored by the callback on the server's thread, which posts a
 * delivery to the listener's thread; there the new counts are compared with the last ones, alerts
 * are emitted and the next request is queued. The callback object is reference counted, and its
 * mutex guards what both threads touch.
 */
#include "fbevents.h"

#include "fbapi_p.h"
#include "fbconnection.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace fb {

using detail::Status;

namespace {

// The block of event names and counts the server fills in: a version byte,
// then per event its name (length-prefixed) and a 4-byte count.
QByteArray eventBlock(const QStringList &names)
{
    QByteArray block(1, '\1');
    for (const QString &name : names) {
        // The length prefix is a single byte, so a name is cut to 255 bytes. The name "A" alone
        // gives a block of 7 bytes: version, length 1, the letter and four zero count bytes.
        const QByteArray bytes = name.toUtf8().left(255);
        block.append(static_cast<char>(bytes.size()));
        block.append(bytes);
        block.append(4, '\0');
    }
    return block;
}

std::vector<quint32> eventCounts(const QByteArray &block)
{
    std::vector<quint32> counts;
    qsizetype p = 1;
    // Starts behind the version byte and steps over each name to its count, put together low byte
    // first: 5, 1, 0, 0 reads as 261. A block that ends within a count yields the counts before
    // it.
    while (p < block.size()) {
        const int length = static_cast<unsigned char>(block.at(p));
        p += 1 + length;
        if (p + 4 > block.size())
            break;
        const auto *c = reinterpret_cast<const unsigned char *>(block.constData() + p);
        counts.push_back(static_cast<quint32>(c[0]) | static_cast<quint32>(c[1]) << 8
                         | static_cast<quint32>(c[2]) << 16 | static_cast<quint32>(c[3]) << 24);
        p += 4;
    }
    return counts;
}

} // namespace

// Shared between the listener and the server's callback thread.
class EventCallback final : public Firebird::IEventCallbackImpl<EventCallback, Firebird::CheckStatusWrapper>
{
public:
    void addRef() override { ++m_refs; }
    int release() override
    {
        if (--m_refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }

    void eventCallbackFunction(unsigned length, const ISC_UCHAR *events) override
    {
        std::lock_guard lock(mutex);
        if (length == 0 || !events)
            return;
        result = QByteArray(reinterpret_cast<const char *>(events), static_cast<qsizetype>(length));
        if (!baselineTaken) {
            // The server's first answer carries the current counts: the baseline.
            baselineArrived = true;
            arrived.notify_all();
            return;
        }
        // Only a queued call is made here, so the comparison and the signal run on the listener's
        // thread. Target and function are tested under the same lock with which unregisterEvents
        // clears them.
        if (target && deliver)
            QMetaObject::invokeMethod(target.data(), deliver, Qt::QueuedConnection);
    }

    std::mutex mutex;
    std::condition_variable arrived;
    bool baselineArrived = false;
    bool baselineTaken = false;
    QPointer<QObject> target;
    std::function<void()> deliver;
    QByteArray result;

private:
    // Starts at one for the listener's own reference, which unregisterEvents gives back; a
    // callback the server still holds therefore outlives the listener.
    std::atomic<int> m_refs{1};
};

struct EventListener::Impl
{
    Connection *connection = nullptr;
    QStringList names;
    QByteArray block;
    EventCallback *callback = nullptr;
    Firebird::IEvents *events = nullptr;
    bool initialised = false;
};

EventListener::EventListener(Connection *connection, QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->connection = connection;
}

EventListener::~EventListener()
{
    unregisterEvents();
}

void EventListener::setEvents(const QStringList &names)
{
    const bool wasRegistered = isRegistered();
    // The queued block is built from the names, so a new list takes effect only through a fresh
    // registration.
    if (wasRegistered)
        unregisterEvents();
    d->names = names;
    if (wasRegistered)
        registerEvents();
}

QStringList EventListener::events() const
{
    return d->names;
}

bool EventListener::isRegistered() const
{
    return d->callback != nullptr;
}

void EventListener::registerEvents()
{
    if (isRegistered() || d->names.isEmpty())
        return;
    if (!d->connection || !d->connection->isConnected())
        throw UsageError(QStringLiteral("The database is not connected"));
    d->block = eventBlock(d->names);
    d->initialised = false;
    d->callback = new EventCallback;
    d->callback->target = this;
    d->callback->deliver = [this] {
        // A delivery posted before unregisterEvents may still run after it and then finds no
        // callback.
        if (!d->callback)
            return;
        QByteArray result;
        {
            std::lock_guard lock(d->callback->mutex);
            result = d->callback->result;
        }
        const std::vector<quint32> before = eventCounts(d->block);
        const std::vector<quint32> after = eventCounts(result);
        // The new counts become the base for the next comparison and go out with the next request.
        // With 3 before and 5 now, the alert below says 2.
        d->block = result;
        if (d->events) {
            d->events->release();
            d->events = nullptr;
        }
        if (d->initialised) {
            for (size_t i = 0; i < after.size() && i < before.size() && i < size_t(d->names.size()); ++i)
                if (after[i] > before[i])
                    Q_EMIT eventAlert(d->names.at(static_cast<qsizetype>(i)), static_cast<int>(after[i] - before[i]));
        }
        d->initialised = true;
        // A slot called by the alert may have unregistered the listener or closed the connection,
        // so both are tested again before queuing.
        if (!d->callback || !d->connection->isConnected())
            return;
        Status status;
        d->events = d->connection->attachment()->queEvents(&status, d->callback, static_cast<unsigned>(d->block.size()),
                                                           reinterpret_cast<const unsigned char *>(d->block.constData()));
        if (status.failed())
            d->events = nullptr;
    };
    Status status;
    d->events = d->connection->attachment()->queEvents(&status, d->callback, static_cast<unsigned>(d->block.size()),
                                                       reinterpret_cast<const unsigned char *>(d->block.constData()));
    if (status.failed()) {
        // The callback is dropped before the error is thrown, so a failed registration leaves
        // isRegistered() false.
        d->callback->release();
        d->callback = nullptr;
        status.check();
    }
    // Take the baseline counts before returning, so that no event posted after
    // registration is mistaken for the baseline.
    {
        std::unique_lock lock(d->callback->mutex);
        // The wait tests a flag because the answer may already have come before the wait begins.
        d->callback->arrived.wait_for(lock, std::chrono::seconds(5), [this] { return d->callback->baselineArrived; });
        if (d->callback->baselineArrived)
            d->block = d->callback->result;
        d->callback->baselineTaken = true;
    }
    d->initialised = true;
    // A request is answered once, so the used one is released and another is queued with the
    // baseline counts.
    if (d->events) {
        d->events->release();
        d->events = nullptr;
    }
    d->events = d->connection->attachment()->queEvents(&status, d->callback, static_cast<unsigned>(d->block.size()),
                                                       reinterpret_cast<const unsigned char *>(d->block.constData()));
    if (status.failed()) {
        d->events = nullptr;
        unregisterEvents();
        status.check();
    }
}

void EventListener::unregisterEvents()
{
    if (!d->callback)
        return;
    {
        // Stops further deliveries before the request is cancelled. The lock ends with this block,
        // so a callback running during the cancel can still take it.
        std::lock_guard lock(d->callback->mutex);
        d->callback->target = nullptr;
        d->callback->deliver = nullptr;
    }
    if (d->events) {
        Status status;
        if (d->connection && d->connection->isConnected())
            d->events->cancel(&status);
        d->events->release();
        d->events = nullptr;
    }
    d->callback->release();
    d->callback = nullptr;
}

} // namespace fb
