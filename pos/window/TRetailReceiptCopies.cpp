/*
 * Prints the extra copies that a document series asks for once its receipt is stored. The list is
 * read whole first; then each row has to pass the card check, the print mode with its question and
 * the add-on check before its copies are printed one by one.
 */
#include "TRetailReceiptCopies.h"

#include "RetailDialogs.h"

#include <items/labels/PrintVForm.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ModalResult.h>

#include <QCoreApplication>

#include <exception>

namespace {

// A null printer, form or copy count is read as 0, and 0 copies print nothing even after a Yes.
struct TCopyRow
{
    QString Desc;
    qint32 PrinterId = 0;
    qint32 FormId = 0;
    qint32 Mode = 0;
    qint32 Copies = 0;
};

// The texts are looked up in the context TRetailDBForm, since there is no QObject class here to
// supply one.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TRetailDBForm", text);
}

} // namespace

void PrintReceiptCopies(const TReceiptCopies &receipt)
{
    fb::Transaction &transaction = *receipt.Transaction;
    QList<TCopyRow> rows;
    {
        // The block ends the query's life before the operator is asked and the forms print on the
        // same transaction.
        fb::Query select(&transaction,
                         QStringLiteral("SELECT DSP_DESC, PR_ID, VF_ID, DSP_PRINTMODE, DSP_COPIES FROM DOCSERIESPRINT "
                                        "WHERE DS_ID = :DSID ORDER BY DSP_NO"));
        select.setParam(QStringLiteral("DSID"), receipt.SeriesId);
        select.execute();
        while (select.next()) {
            TCopyRow row;
            row.Desc = select.asString(0);
            row.PrinterId = select.isNull(1) ? 0 : qint32(select.asInt64(1));
            row.FormId = select.isNull(2) ? 0 : qint32(select.asInt64(2));
            row.Mode = qint32(select.asInt64(3));
            row.Copies = select.isNull(4) ? 0 : qint32(select.asInt64(4));
            rows << row;
        }
    }
    const auto status = [&receipt](const QString &text) {
        // ShowStatus may be unset, and calling an empty std::function throws.
        if (receipt.ShowStatus)
            receipt.ShowStatus(text);
    };
    for (const TCopyRow &row : rows) {
        const QVariantMap form{{QStringLiteral("ID"), row.FormId}};
        // Two kinds reach the printing: DK_ID 7 stays 7, and another value, say 46, becomes 1.
        const qint32 kind =
            fb::SelectValue(transaction, QStringLiteral("SELECT DK_ID FROM VFORM WHERE VF_ID = :ID"), form).toInt() == 7
                ? 7
                : 1;
        if (kind == 7 && !receipt.HasCard)
            continue;
        const QString question = Tr("Να εκτυπωθεί το παραστατικό (") + row.Desc + QStringLiteral(");");
        bool print = false;
        if (row.Mode == 1)
            print = RetailAskYesNo(question, QString(), mrYes) == mrYes;
        else if (row.Mode == 2)
            print = RetailAskYesNo(question, QString(), mrNo) == mrYes;
        else
            print = row.Mode == 3;
        if (!print)
            continue;
        const bool addOnForm =
            fb::SelectValue(transaction, QStringLiteral("SELECT VF_ADDON FROM VFORM WHERE VF_ID = :ID"), form)
                .toString()
            == u"T";
        if (addOnForm && !receipt.HasLineAddOns)
            continue;
        // Each copy is a print request of its own: if copy 2 of 3 fails, one warning follows and
        // copy 3 is still tried.
        for (qint32 copy = 0; copy < row.Copies; ++copy) {
            status(Tr("Εκτ.: ") + row.Desc);
            TPrintVFormRequest request;
            request.Transaction = &transaction;
            request.Kind = kind;
            request.RecordId = receipt.ReceiptId;
            request.Title = receipt.Title;
            request.FormId = row.FormId;
            request.PrinterId = row.PrinterId;
            request.Position = receipt.SiteNumber;
            bool printed = false;
            try {
                printed = PrintVForm(request);
            } catch (const std::exception &) {
                // An exception counts as a failed copy, just like a false answer, so it cannot end
                // the loop over the remaining copies.
                printed = false;
            }
            status(QString());
            if (!printed)
                RetailShowMessage(receipt.Engine,
                                  Tr("Παρουσιάστηκε σφάλμα κατά την εκτύπωση (Εκτ.: ") + row.Desc + QStringLiteral(")"),
                                  QString(), MessageIcon::Warning);
        }
    }
}
