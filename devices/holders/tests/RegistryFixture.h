#pragma once

#include "FakeDrivers.h"

#include <devices/holders/T_TerminalsDM.h>
#include <devices/holders/TerminalDeviceListForm.h>

#include <core/ui/MessageAnswerer.h>

#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QByteArray>
#include <QString>

#include <vector>

// A copy of the template database with DataMod, the program's driver and
// holder factories kept for the test, the status list closing at once and
// every message box recorded and answered with Answer.
class RegistryTest : public DataModTest
{
protected:
    // Appends a TERMINAL row; its TR_ID.
    qint32 AddTerminalRow(int kind, qint32 model, const QString &pcName, bool enabled,
                          const QByteArray &data = QByteArray(), const QString &description = QStringLiteral("Τερματικό"));
    // The stored TR_PCNAME and TR_DATA of a row.
    QString StoredPCName(qint32 id);
    QByteArray StoredData(qint32 id);

    const TScopedHook<TTerminalDriverFactory> drivers{TerminalDriverFactory()};
    const TScopedHook<THolderFactory> holders{DeviceHolderFactory()};
    const TScopedHook<int> listInterval{T_TerminalDeviceListForm::CloseInterval(), 1};
    int Answer = mrNo;
    std::vector<MessageRequest> Asked;
    const MessageAnswerer answerer{[this](const MessageRequest &request) {
        Asked.push_back(request);
        return Answer;
    }};
};
