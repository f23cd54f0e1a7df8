/*
 * Stands in for the display and cash drawer library: each operation with a result returns the one
 * answer given at construction, and one flag decides whether both the display and the drawer
 * entries exist. What happened goes through pointers into the test's own objects, which must
 * outlive the fake; either may be null, and then nothing is kept.
 */
#pragma once

#include "../WebPrimeLibrary.h"

#include <QList>
#include <QStringList>

// A Web Prime library that answers as told and keeps the display's calls.
class TFakeWebPrime final : public TWebPrimeLibrary
{
public:
    // The calls the display made, in order ("connect", "backlight 1", "send ...").
    struct TCalls
    {
        QStringList Log;
        QList<QStringList> Sent;
    };

    TFakeWebPrime(bool entries, int answer, int *kicks, TCalls *calls)
        : m_entries(entries), m_answer(answer), m_kicks(kicks), m_calls(calls)
    {
    }
    bool HasDisplayEntries() const override { return m_entries; }
    int ConnectLcd() override { return note(QStringLiteral("connect")), m_answer; }
    int DisconnectLcd() override { return note(QStringLiteral("disconnect")), m_answer; }
    void SetBacklight(int on) override { note(QStringLiteral("backlight %1").arg(on)); }
    void SetCodePage(int codePage) override { note(QStringLiteral("codepage %1").arg(codePage)); }
    int SendDataToLcd(const QStringList &texts) override
    {
        // The log gets the bare word; the texts go to Sent, whose entries follow the order of the
        // "send" entries.
        note(QStringLiteral("send"));
        if (m_calls)
            m_calls->Sent << texts;
        return m_answer;
    }
    bool HasOpenCashBox() const override { return m_entries; }
    int OpenCashBox() override
    {
        if (m_kicks)
            ++*m_kicks;
        return m_answer;
    }

private:
    void note(const QString &call)
    {
        if (m_calls)
            m_calls->Log << call;
    }

    bool m_entries;
    int m_answer;
    int *m_kicks;
    TCalls *m_calls;
};
