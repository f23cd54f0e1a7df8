#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One row of FISCALYEAR as the start-up scan reads it.
struct TFiscalYearSpan
{
    QDate Date1;
    QDate Date2;
};

// The first fault of the fiscal years in date order: a year that does not
// start exactly one day after the previous one ended (gap or overlap), or one
// that ends before it starts; empty when they are continuous.
QString FiscalYearSequenceWarning(const QList<TFiscalYearSpan> &years);

// The consistency warnings of the start-up on the main database: the
// department table, a working date without a fiscal year (fiscalYearId 0) and
// the fiscal-year sequence. Each is a warning box; none stops the start-up.
void ShowConsistencyWarnings(int fiscalYearId);

// Whether a database path names this computer: a plain file path, a drive
// letter, "LocalHost" (any case, with or without a port) or one of addresses.
bool IsDatabasePathLocal(const QString &path, const QStringList &addresses);

// Whether the main database has the table.
bool DatabaseTableExists(const QString &table);
