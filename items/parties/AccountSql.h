#pragma once

#include <QString>
#include <QStringList>

class TAccountHiddenFields;

// The statements of the trading-party windows over ACCOUNT.
namespace AccountSql {

// The columns that the party windows write: every column of ACCOUNT but the key,
// REC_VERSION and the customer-only and e-shop columns.
const QStringList &WrittenColumns();
// The customer window's own columns.
const QStringList &CustomerColumns();

// ACCOUNT ACC with its eight features (AFn_CODE, AFn_DESC), country and tax office,
// plus extraItems and extraJoins, then the "/*FLT1*/" and "/*ORD1*/" markers.
QString Select(const TAccountHiddenFields &hidden, const QString &extraItems = QString(),
               const QString &extraJoins = QString());
// Insert of a row with its key in ACC_ID: the written columns and extraColumns.
QString Insert(const QStringList &extraColumns = {});
// Update by OLD_ACC_ID of the written columns and extraColumns; hidden fields of a
// protected account keep their stored values.
QString Update(const TAccountHiddenFields &hidden, const QStringList &extraColumns = {});
QString Delete();

// The running statement of one account (parameters ACC_ID, FDATE, LDATE, FLAG)
// with its document: RECEIPT, ACCOUNT, DOCSERIES and DOCKIND, and DOC = DS_CODE + RC_NO.
QString Statement();

} // namespace AccountSql
