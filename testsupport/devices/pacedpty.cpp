/*
 * Joins the pty to the pacing of m_line: chunks go in with the BaudRate of that moment and come
 * out at OnInput, replies come out through Send.
 */
#include "pacedpty.h"

TPacedPty::TPacedPty()
    : m_line(
          [this](const QByteArray &bytes) {
              if (OnInput)
                  OnInput(bytes);
          },
          [this](const QByteArray &bytes) { Send(bytes); })
{
    Pty.OnData = [this](const QByteArray &chunk) { m_line.Incoming(chunk, BaudRate); };
}

void TPacedPty::Send(const QByteArray &bytes)
{
    SentCount += bytes.size();
    Pty.Send(bytes);
}

void TPacedPty::Reply(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        m_line.Outgoing(bytes, BaudRate);
}
