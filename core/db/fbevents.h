#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

namespace fb {

class Connection;

// Listens for database events posted with POST_EVENT. The server calls back on
// a thread of its own; alerts are delivered on the listener's thread.
class EventListener final : public QObject
{
    Q_OBJECT
public:
    explicit EventListener(Connection *connection, QObject *parent = nullptr);
    ~EventListener() override;

    void setEvents(const QStringList &names);
    QStringList events() const;
    void registerEvents();
    void unregisterEvents();
    bool isRegistered() const;

Q_SIGNALS:
    // One alert per event that was posted since the last one; count is how often.
    void eventAlert(const QString &name, int count);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fb
