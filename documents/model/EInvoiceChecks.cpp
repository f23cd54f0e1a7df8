/*
 * Collects warning texts for a sales document that the tax platform or the fiscal device could not
 * take as it stands; it reads and reports, and changes nothing. ReadEInvoiceSeries comes first,
 * because its result decides whether the line, document and amount checks run and what they test.
 * The platform-line check instead reads its own series data from the series id. An empty list
 * means there is nothing to tell. The last two checks divide the negative totals between them, so
 * their rounding and sign tests have to stay alike.
 */
#include "EInvoiceChecks.h"

#include "DocumentCalculator.h"
#include "PlatformLines.h"

#include <core/db/fbquery.h>
#include <core/numbers/Rounding.h>

#include <QCoreApplication>

namespace {

// The fixed context must equal the one in the QT_TRANSLATE_NOOP marks below: those macros only
// mark a text, and the lookup happens when it is passed through here.
QString tr(const char *text)
{
    return QCoreApplication::translate("TEInvoiceChecks", text);
}

// A string of blanks counts as empty, while a numeric 0 turns into "0" and counts as filled in.
bool IsEmpty(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// Exempts a series from the unit and CPV checks of an item and from the whole document check, but
// not from the VAT exemption check.
const QString InvoiceOnlyCode = QStringLiteral("11.1");
// A retail credit goes to the platform without a counterpart, so nothing of the
// party can keep it from being transmitted.
const QString RetailCreditCode = QStringLiteral("11.4");
const QString DeliveryCode = QStringLiteral("9.3");

// Either condition is enough: a series of another type still needs the data when its delivery flag
// is set. The unit check and the transport purpose check share this rule.
bool NeedsDeliveryData(const TEInvoiceSeries &series)
{
    return series.InvCode == DeliveryCode || series.DeliveryNote;
}

} // namespace

TEInvoiceSeries ReadEInvoiceSeries(fb::Transaction &transaction, int dsId)
{
    fb::Query query(&transaction, QStringLiteral("SELECT INV_CODE, DS_B2G, DS_DELIVERYNOTE, DS_FISCALTYPE "
                                                 "FROM DOCSERIES WHERE DS_ID = :ID"));
    query.setParam(QStringLiteral("ID"), dsId);
    query.execute();
    // When no row is found the defaults stand: an empty InvCode and a FiscalType of 0, which make
    // the line, document and amount checks return at once.
    TEInvoiceSeries series;
    if (query.next()) {
        // The code is later compared exactly, so padding such as "9.3 " would miss the delivery
        // rule.
        series.InvCode = query.asString(0).trimmed();
        series.B2G = query.asString(1) == QLatin1String("T");
        series.DeliveryNote = query.asString(2) == QLatin1String("T");
        series.FiscalType = query.isNull(3) ? 0 : int(query.asInt64(3));
    }
    return series;
}

QStringList CheckEInvoiceLine(fb::Transaction &transaction, const TEInvoiceSeries &series, int itId,
                              const QString &barcode)
{
    QStringList warnings;
    if (series.InvCode.isEmpty())
        return warnings;
    // The outer join keeps an item whose VAT class has no row; its rate then arrives as null
    // instead of the item seeming not to exist. The checks below read the columns by position, so
    // the order of the SELECT matters.
    fb::Query query(&transaction,
                    QStringLiteral("SELECT IT.ITT_ID, IT.SU_ID, V.VAT_DATA, IT.VEX_CODE, IT.CPV_CODE FROM ITEM IT "
                                   "LEFT OUTER JOIN VAT V ON V.VAT_ID=IT.VAT_ID WHERE IT_ID=:ID "));
    query.setParam(QStringLiteral("ID"), itId);
    query.execute();
    if (!query.next())
        return warnings;

    // The reasons passed in start with a blank because they are joined directly to the barcode.
    const auto warn = [&](const QString &reason) {
        warnings.append(tr("Προσοχή! Το είδος ") + barcode + reason + QStringLiteral("\r\n")
                        + tr("Το παραστατικό δεν θα διαβιβαστεί."));
    };
    if (query.isNull(0))
        warn(tr(" δεν έχει ειδικά χαρακτηριστικά."));
    // The unit matters only for goods in transit; a series "11.1" is let off even with its
    // delivery flag set.
    if (query.isNull(1) && NeedsDeliveryData(series) && series.InvCode != InvoiceOnlyCode)
        warn(tr(" δεν έχει μονάδα μέτρησης."));
    // A missing rate counts as 0. Rate 0 or null without VEX_CODE gives true; rate 24, or rate 0
    // with a VEX_CODE, gives false.
    const bool noExemption = SignWithTolerance(query.isNull(2) ? 0.0 : query.asDouble(2)) == 0 && query.isNull(3);
    if (noExemption)
        warn(tr(" δεν έχει κατηγορία εξαίρεσης."));
    // An item that lacks both the exemption and the CPV code is told of the exemption alone; the
    // CPV warning appears once that is filled in.
    if (query.isNull(4) && series.B2G && series.InvCode != InvoiceOnlyCode && !noExemption)
        warn(tr(" δεν έχει κωδικό CPV."));
    return warnings;
}

QStringList CheckEInvoiceDocument(fb::Transaction &transaction, const TEInvoiceSeries &series,
                                  const TEInvoiceHeader &header)
{
    QStringList warnings;
    if (series.InvCode.isEmpty() || series.InvCode == InvoiceOnlyCode || series.InvCode == RetailCreditCode)
        return warnings;
    fb::Query query(&transaction, QStringLiteral("SELECT * FROM ACCOUNT WHERE ACC_ID=:ID"));
    query.setParam(QStringLiteral("ID"), header.AccId);
    query.execute();
    // Leaving here also skips the public-contract and transport checks below, although they do not
    // depend on the party's row.
    if (!query.next())
        return warnings;

    const QString name = query.value(QStringLiteral("ACC_NAME")).toString().trimmed();
    // The order of the pairs is the order of the warnings. Columns are fetched by name, so the
    // SELECT * above does not depend on the table's column order.
    const std::pair<const char *, const char *> accountColumns[] = {
        {"ACC_ADDR1", QT_TRANSLATE_NOOP("TEInvoiceChecks", " δεν έχει διεύθυνση")},
        {"ACC_ADDR1NO", QT_TRANSLATE_NOOP("TEInvoiceChecks", " δεν έχει αριθμό διεύθυνσης")},
        {"CN_CODE", QT_TRANSLATE_NOOP("TEInvoiceChecks", " δεν έχει κωδικό χώρας")},
        {"ACC_CITY", QT_TRANSLATE_NOOP("TEInvoiceChecks", " δεν έχει πόλη")},
        {"ACC_ZIP", QT_TRANSLATE_NOOP("TEInvoiceChecks", " δεν έχει Τ.Κ.")},
    };
    for (const auto &[column, reason] : accountColumns) {
        if (IsEmpty(query.value(QString::fromLatin1(column))))
            warnings.append(tr("Προσοχή! Ο συναλλασσόμενος ") + name + tr(reason) + QStringLiteral("\r\n")
                            + tr("Το παραστατικό δεν θα διαβιβαστεί."));
    }
    if (series.B2G) {
        // The pointers refer to the caller's header, which outlives this loop, so no QVariant is
        // copied.
        const std::pair<const QVariant *, const char *> publicFields[] = {
            {&header.Aaht, QT_TRANSLATE_NOOP("TEInvoiceChecks",
                                             "Προσοχή! Δεν υπάρχει κωδικός ΑΑΗΤ\r\nΤο παραστατικό δεν θα διαβιβαστεί.")},
            {&header.Adam, QT_TRANSLATE_NOOP("TEInvoiceChecks",
                                             "Προσοχή! Δεν υπάρχει κωδικός ΑΔΑΜ\r\nΤο παραστατικό δεν θα διαβιβαστεί.")},
            {&header.BudgetType,
             QT_TRANSLATE_NOOP("TEInvoiceChecks",
                               "Προσοχή! Δεν υπάρχει τύπος προϋπολογισμού\r\nΤο παραστατικό δεν θα διαβιβαστεί.")},
            {&header.BudgetId,
             QT_TRANSLATE_NOOP("TEInvoiceChecks",
                               "Προσοχή! Δεν υπάρχει κωδικός Προϋπολογισμού\r\nΤο παραστατικό δεν θα διαβιβαστεί.")},
        };
        for (const auto &[value, message] : publicFields) {
            if (IsEmpty(*value))
                warnings.append(tr(message));
        }
    }
    // Stands outside the B2G block because private customers' deliveries need a purpose too.
    if (NeedsDeliveryData(series) && IsEmpty(header.TrId))
        warnings.append(tr("Προσοχή! Δεν υπάρχει σκοπός διακίνησης\r\n Το παραστατικό δεν θα διαβιβαστεί."));
    return warnings;
}

QStringList CheckEInvoiceAmounts(const TEInvoiceSeries &series, const TDocTotals &totals)
{
    QStringList warnings;
    // The two receivers are independent: a series may be transmitted, signed, both or neither, and
    // the text below is put together accordingly.
    const bool transmitted = !series.InvCode.isEmpty();
    if (!transmitted && series.FiscalType <= 0)
        return warnings;
    // The slot arrays run in parallel, so SlotVat and SlotRate must be at least as long as
    // SlotNet.
    for (std::size_t slot = 0; slot < totals.SlotNet.size(); ++slot) {
        // Rounding to cents comes before the sign test, so a calculation residue such as -0.004
        // becomes zero and raises no warning.
        const double net = RoundDecimals(2, totals.SlotNet[slot]);
        const double vat = RoundDecimals(2, totals.SlotVat[slot]);
        // One negative amount is enough: net 10 with VAT -1 is reported.
        if (SignWithTolerance(net) >= 0 && SignWithTolerance(vat) >= 0)
            continue;
        // In "%1%" the last sign is a literal percent, so rate 24 reads "24%". Passing the three
        // strings in one arg call fills them in a single pass, without scanning inserted text
        // again.
        QString text = tr("Προσοχή! Οι γραμμές ΦΠΑ %1% του παραστατικού έχουν αρνητικό σύνολο (καθαρή αξία %2, "
                          "ΦΠΑ %3): οι επιστροφές υπερβαίνουν τις πωλήσεις.")
                           .arg(QString::number(totals.SlotRate[slot]), QString::number(net, 'f', 2),
                                QString::number(vat, 'f', 2));
        if (transmitted)
            text += QStringLiteral("\r\n") + tr("Η ΑΑΔΕ δεν δέχεται αρνητικά ποσά.");
        if (series.FiscalType > 0)
            text += QStringLiteral("\r\n") + tr("Η σήμανση του φορολογικού μηχανισμού δεν αποδίδει αρνητικά ποσά.");
        text += QStringLiteral("\r\n") + tr("Εκδώστε τις επιστροφές με πιστωτικό παραστατικό.");
        // A document that is signed but not transmitted gets the device's reason and the advice,
        // without this closing sentence.
        if (transmitted)
            text += QStringLiteral("\r\n") + tr("Το παραστατικό δεν θα διαβιβαστεί.");
        warnings.append(text);
    }
    return warnings;
}

QStringList CheckEInvoicePlatformLines(fb::Transaction &transaction, int dsId, const TDocTotals &totals,
                                       const std::vector<TPlatformInput> &lines)
{
    const TPlatformSeries series = ReadPlatformSeries(transaction, dsId);
    // The slots below zero are told of by CheckEInvoiceAmounts.
    std::set<double> negativeRates;
    // Must use the same rounding and sign test as CheckEInvoiceAmounts; if they drift apart, a
    // rate could be reported twice or by neither.
    for (std::size_t slot = 0; slot < totals.SlotNet.size(); ++slot)
        if (SignWithTolerance(RoundDecimals(2, totals.SlotNet[slot])) < 0
            || SignWithTolerance(RoundDecimals(2, totals.SlotVat[slot])) < 0)
            negativeRates.insert(totals.SlotRate[slot]);
    QStringList warnings;
    for (const TPlatformRefusal &refusal : PlatformLineRefusals(series, PlatformLines(series, lines), negativeRates)) {
        QString text = tr("Προσοχή! ") + refusal.Text;
        // A refusal marked NoLines concerns an invoice left without lines, so the advice to issue
        // a credit document is left out.
        if (!refusal.NoLines)
            text += QStringLiteral("\r\n") + tr("Εκδώστε τις επιστροφές με πιστωτικό παραστατικό.");
        warnings.append(text + QStringLiteral("\r\n") + tr("Το παραστατικό δεν θα διαβιβαστεί."));
    }
    return warnings;
}
