/*
 * Purges the registers' trace log and turns its events into text for the monitor. The purge is one
 * delete, committed or rolled back as a unit, while the other two functions work only on the
 * values passed in. Both of those read the same event codes, where 0 to 5 are line events and 91
 * ends a receipt, so a new code has to be considered in each.
 */
#include "TraceLog.h"

#include <devices/fiscal/PosFormat.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

#include <exception>

using namespace Qt::StringLiterals;

// A transaction that is already active is joined and then ended here, so changes pending on it are
// committed or rolled back together with the delete.
bool PurgeTraceLog(fb::Transaction &transaction, int days, const QDateTime &now)
{
    try {
        if (!transaction.isActive())
            transaction.start();
        fb::Query purge(&transaction, u"DELETE FROM TRACELOG TR WHERE TR.TR_DATE < :D1 "_s);
        // With 30 days and now at 31 March 12:00 the limit is 1 March 12:00; a row stamped exactly
        // then stays.
        purge.setParam(u"D1"_s, now.addDays(-days));
        purge.execute();
        transaction.commit();
        return true;
    } catch (const std::exception &) {
        if (transaction.isActive())
            transaction.rollback();
        return false;
    }
}

void UpdateTraceLines(TTraceLines &lines, qint32 code, const QString &comment, double quantity, double value)
{
    if (code >= 0 && code <= 5) {
        QString text = comment;
        const qsizetype blank = text.indexOf(u' ');
        // Cuts at the first blank, so "123 Milk 1L" gives "Milk 1L"; a comment without a blank is
        // shown whole.
        if (blank >= 0)
            text = text.mid(blank + 1);
        lines.Line1 = PosLeftAligned(text, 20, 20);
        // The widths add up to 20 either way: 8 + 2 + 10 with a quantity, or 20 for the value
        // alone.
        lines.Line2 = quantity != 1.0 ? PosFixed(quantity, 8, 2) + u" x"_s + PosFixed(value, 10, 2)
                                      : PosFixed(value, 20, 2);
    } else if (code == 91) {
        lines.Line1 = PosLeftAligned(QCoreApplication::translate("TTraceForm", "ΣΥΝΟΛΟ   :"), 10, 10)
                      + PosFixed(value, 10, 2);
        lines.Line2.clear();
    }
}

QString TraceEventText(qint32 code)
{
    switch (code) {
    case 0:
        return QCoreApplication::translate("TTraceForm", "Λιανική Πώληση");
    case 1:
        return QCoreApplication::translate("TTraceForm", "Ακύρωση");
    case 2:
        return QCoreApplication::translate("TTraceForm", "'Εκπτωση");
    case 3:
        return QCoreApplication::translate("TTraceForm", "Επιστροφή");
    case 4:
        return QCoreApplication::translate("TTraceForm", "Προσαύξηση");
    case 5:
        return QCoreApplication::translate("TTraceForm", "Κουπόνι");
    case 90:
        return QCoreApplication::translate("TTraceForm", "Άνοιγμα Απόδειξης");
    case 91:
        return QCoreApplication::translate("TTraceForm", "Κλείσιμο Απόδειξης");
    case 92:
        return QCoreApplication::translate("TTraceForm", "Ακύρωση Απόδειξης");
    case 93:
        return QCoreApplication::translate("TTraceForm", "Έκδοση Ανοικτής Απόδειξης");
    case 97:
        return QCoreApplication::translate("TTraceForm", "Λανθασμένο BarCode");
    case 98:
        return QCoreApplication::translate("TTraceForm", "Άγνωστο Είδος");
    case 99:
        return QCoreApplication::translate("TTraceForm", "Πρόβλημα/Σφάλμα");
    default:
        return QString();
    }
}
