#pragma once

#include "devices/fiscal/T_PointOfSalesDM.h"
#include <testsupport/devices/possettings.h>
#include <testsupport/devices/micrelecdevice.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <functional>
#include <utility>

// Hangs recording journal hooks on a driver: every call is noted as a line
// ("begin <file>", "line <text> <file>", "store <text> <z> <file>",
// "abort <reason>"); a hook answers false when told to.
struct TJournalRecorder
{
    explicit TJournalRecorder(T_PointOfSalesDM &driver)
    {
        EditEvents(driver)->OnEJournalBegin = [this](const QString &file) {
            Calls << QStringLiteral("begin ") + file;
            return BeginAnswer;
        };
        EditEvents(driver)->OnEJournalLine = [this](const QString &line, const QString &file) {
            Calls << QStringLiteral("line ") + line + u' ' + file;
            ++Lines;
            return RefuseLine <= 0 || Lines < RefuseLine;
        };
        EditEvents(driver)->OnEJournalStore
            = [this](const QString &text, qint32 zNumber, const QString &file, qint32 date, qint32 time) {
                  Calls << QStringLiteral("store %1 %2 %3").arg(text).arg(zNumber).arg(file);
                  Clock = {date, time};
                  ++Stores;
                  return RefuseStore <= 0 || Stores < RefuseStore;
              };
        EditEvents(driver)->OnZAbort = [this](qint32 reason) {
            Calls << QStringLiteral("abort %1").arg(reason);
            return true;
        };
    }

    // The calls whose line starts with the word.
    qsizetype count(const QString &word) const
    {
        return std::count_if(Calls.cbegin(), Calls.cend(),
                             [&word](const QString &call) { return call.startsWith(word + u' '); });
    }

    QStringList Calls;
    bool BeginAnswer = true;
    int RefuseLine = 0; // the line (from 1) the hook refuses; 0 none
    int RefuseStore = 0; // the store (from 1) the hook refuses; 0 none
    int Lines = 0;
    int Stores = 0;
    std::pair<qint32, qint32> Clock {0, 0};
};

// One Z report with its journal transfer: what the device answers and the
// hooks say, and what must follow.
struct TZTransferCase
{
    const char *name;
    std::function<void(TMicrelecDevice &, TJournalRecorder &)> arrange;
    bool result;
    bool zPrinted;
    QStringList calls;
};

// One operation and the command it must send.
struct TCommandCase
{
    const char *name;
    std::function<bool()> run;
    QString command;
};

// Runs each operation, which must succeed with its command as the last one the device got.
inline void ExpectCommands(const TMicrelecDevice &device, std::initializer_list<TCommandCase> cases)
{
    for (const TCommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.run());
        EXPECT_EQ(device.Commands.last(), c.command);
    }
}
