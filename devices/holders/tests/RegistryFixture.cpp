/*
 * Gives the device tests their database access: one helper stores a TERMINAL row, the others read
 * back single columns. They ask the database and not a holder, so a test can tell what was saved
 * from what is only in memory.
 */
#include "RegistryFixture.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

qint32 RegistryTest::AddTerminalRow(int kind, qint32 model, const QString &pcName, bool enabled,
                                    const QByteArray &data, const QString &description)
{
    // The id is drawn before the insert so that it can be returned without searching for the new
    // row.
    const auto id = static_cast<qint32>(fb::GeneratorValue(DataMod->IBTransaction, QStringLiteral("TERMINAL_SEQ")));
    fb::Query insert(&DataMod->IBTransaction,
                     QStringLiteral("INSERT INTO TERMINAL (TR_ID, TR_KIND, TR_DESC, TR_TYPE, TR_PCNAME, TR_ENABLE, TR_DATA) "
                                    "VALUES (:TR_ID, :TR_KIND, :TR_DESC, :TR_TYPE, :TR_PCNAME, :TR_ENABLE, :TR_DATA)"));
    insert.setParam(QStringLiteral("TR_ID"), id);
    insert.setParam(QStringLiteral("TR_KIND"), kind);
    insert.setParam(QStringLiteral("TR_DESC"), description);
    insert.setParam(QStringLiteral("TR_TYPE"), model);
    insert.setParam(QStringLiteral("TR_PCNAME"), pcName);
    insert.setParam(QStringLiteral("TR_ENABLE"), enabled ? QStringLiteral("T") : QStringLiteral("F"));
    insert.setParam(QStringLiteral("TR_DATA"), data);
    insert.execute();
    // The commit lets other transactions see the row, such as the one SaveParams opens; the
    // retaining form keeps this shared transaction usable.
    DataMod->IBTransaction.commitRetaining();
    return id;
}

QString RegistryTest::StoredPCName(qint32 id)
{
    return fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT TR_PCNAME FROM TERMINAL WHERE TR_ID = :ID"),
                           {{QStringLiteral("ID"), id}})
        .toString();
}

QByteArray RegistryTest::StoredData(qint32 id)
{
    return fb::SelectValue(DataMod->IBTransaction, QStringLiteral("SELECT TR_DATA FROM TERMINAL WHERE TR_ID = :ID"),
                           {{QStringLiteral("ID"), id}})
        .toByteArray();
}
