#pragma once

#include "pos/engine/T_Retail.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <ostream>
#include <utility>

// Test messages show the protocol's numbers.
inline void PrintTo(RetailRequest code, std::ostream *os)
{
    *os << "request " << int(code);
}

inline void PrintTo(RetailState state, std::ostream *os)
{
    *os << "state " << int(state);
}

// A scripted sales window: records every request, every typed key and message
// box, and answers requests from a table (0 when not set).
struct FakeRetailHost
{
    explicit FakeRetailHost(T_Retail &engine)
        : engine(engine)
    {
        engine.OnCommand = [this](const QString &text, RetailRequest code, const TSalesRec *) {
            requests.append({code, text});
            if (code == RetailRequest::ShowMessageBox)
                boxes.append(this->engine.DisplayMsg);
            if (code == RetailRequest::ShowDisplay)
                display1 = this->engine.DisplayMsg.Line1;
            if (code == RetailRequest::ShowDisplayLine1)
                display1 = text;
            if (code == RetailRequest::ShowDisplayLine2)
                display2 = text;
            if (answer)
                return answer(code, text);
            return answers.value(code, 0);
        };
        engine.OnSendKeys = [this](const QString &keys) {
            typed += keys;
            return true;
        };
    }

    QList<RetailRequest> codes() const
    {
        QList<RetailRequest> result;
        for (const auto &r : requests)
            result.append(r.first);
        return result;
    }

    bool sent(RetailRequest code) const { return codes().contains(code); }

    void clear()
    {
        requests.clear();
        boxes.clear();
        typed.clear();
    }

    // Logs an operator in the way the log-in handler leaves the engine: the
    // operator's record in the state record, then the free till.
    void logIn(qint32 level)
    {
        engine.SetState(RetailState::Closed);
        engine.Status.UserId = 7;
        engine.Status.ClerkCode.setText(QStringLiteral("0007"));
        engine.Status.ClerkName.setText(QStringLiteral("ΜΑΡΙΑ"));
        engine.Status.UserKey.setText(QString(64, u'A'));
        engine.Status.UserSalt.setText(QStringLiteral("SALTSALTSALTSALT"));
        engine.Status.UserLevel = level;
        engine.Status.ClerkNo = 3;
        engine.SetState(RetailState::Free);
    }

    T_Retail &engine;
    QList<std::pair<RetailRequest, QString>> requests;
    QList<T_RMessage> boxes;
    QMap<RetailRequest, qint32> answers;
    // When set, answers every request in place of the table.
    std::function<qint32(RetailRequest code, const QString &text)> answer;
    QString typed;
    QString display1;
    QString display2;
};
