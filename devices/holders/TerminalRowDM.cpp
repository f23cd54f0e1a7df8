/*
 * Ties a terminal holder to its database row. Activation reads the row, lets the base class open
 * the device and then tests the link, each step only if the one before succeeded. RowId must be
 * set beforehand, since both reading and saving find the row by it. Reading uses the shared
 * transaction of DataMod, saving one of its own.
 */
#include "TerminalRowDM.h"

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>
#include <core/text/storabletext.h>

TTerminalRowDM::TTerminalRowDM(QObject *parent) : T_TerminalDeviceDM(parent)
{
}

bool TTerminalRowDM::ReadRow()
{
    fb::Query query(&DataMod->IBTransaction,
                    QStringLiteral("SELECT TR_TYPE, TR_DESC, TR_PCNAME, TR_ENABLE, TR_DATA FROM TERMINAL WHERE TR_ID = :TR_ID"));
    query.setParam(QStringLiteral("TR_ID"), RowId);
    query.execute();
    if (!query.next())
        return false;
    ModelCode = static_cast<qint32>(query.asInt64(0));
    // Not part of the row: the switch is read afresh with each reading.
    DebugMode = DebugSwitch();
    Description = query.asString(1);
    PCName = query.asString(2);
    // Any text other than "T" counts as disabled.
    Disabled = query.asString(3) != u"T";
    Params = query.asBytes(4);
    query.close();
    return true;
}

bool TTerminalRowDM::Activate()
{
    if (!ReadRow()) {
        // The fields of an earlier reading stay as they were; only the state and the error text
        // tell of the missing row.
        Active = false;
        LastError = tr("Δεν βρέθηκε η εγγραφή του τερματικού συστήματος (%1)").arg(RowId);
        return false;
    }
    if (!T_TerminalDeviceDM::Activate())
        return false;
    return Test();
}

void TTerminalRowDM::SaveParams()
{
    // Both texts are checked before the transaction starts, so a name the row cannot hold is
    // refused before the update is sent.
    CheckStorableText(Description, QStringLiteral("TR_DESC"));
    CheckStorableText(PCName, QStringLiteral("TR_PCNAME"));
    fb::Transaction transaction(&DataMod->IBase);
    fb::TransactionGuard guard(transaction);
    fb::Query query(&transaction, QStringLiteral("UPDATE TERMINAL SET TR_TYPE = :TR_TYPE, TR_DATA = :TR_DATA, "
                                                 "TR_DESC = :TR_DESC, TR_PCNAME = :TR_PCNAME, TR_ENABLE = :TR_ENABLE "
                                                 "WHERE TR_ID = :TR_ID"));
    query.setParam(QStringLiteral("TR_TYPE"), ModelCode);
    query.setParam(QStringLiteral("TR_DATA"), Params);
    query.setParam(QStringLiteral("TR_DESC"), Description);
    query.setParam(QStringLiteral("TR_PCNAME"), PCName);
    query.setParam(QStringLiteral("TR_ENABLE"), Disabled ? QStringLiteral("F") : QStringLiteral("T"));
    query.setParam(QStringLiteral("TR_ID"), RowId);
    query.execute();
    guard.commit();
}
