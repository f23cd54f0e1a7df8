/*
 * Listens on a free loopback port, gathers incoming bytes into a request and answers with the
 * reply last set by Script, which stays in force for later requests. Handlers run from Qt's event
 * loop, so the test has to keep events going while it waits.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A card terminal on loopback for the tests: it records each request (a whole
// JSON object) and answers it as scripted: whole, in two writes, or not at all.
class LoopbackCardTerminal
{
public:
    enum class Answer { Whole, Split, Silent };

    LoopbackCardTerminal()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRequest(socket); });
        });
    }

    int Port() const { return m_server.serverPort(); }

    void Script(const QByteArray &reply, Answer answer = Answer::Whole)
    {
        m_reply = reply;
        m_answer = answer;
    }

    QList<QByteArray> Requests;

private:
    void onRequest(QTcpSocket *socket)
    {
        m_pending += socket->readAll();
        // A request may arrive in pieces: {"a": waits in the buffer until 1} completes it, and
        // both are recorded as one.
        if (!m_pending.endsWith('}'))
            return;
        Requests.append(m_pending);
        m_pending.clear();
        switch (m_answer) {
        case Answer::Whole:
            socket->write(m_reply);
            break;
        case Answer::Split: {
            const qsizetype half = m_reply.size() / 2;
            socket->write(m_reply.left(half));
            socket->flush();
            const QByteArray rest = m_reply.mid(half);
            // The socket is the timer's context, so the second half is dropped if the socket is
            // destroyed first.
            QTimer::singleShot(50, socket, [socket, rest] { socket->write(rest); });
            break;
        }
        case Answer::Silent:
            break;
        }
    }

    QTcpServer m_server;
    QByteArray m_reply;
    QByteArray m_pending;
    Answer m_answer = Answer::Whole;
};
