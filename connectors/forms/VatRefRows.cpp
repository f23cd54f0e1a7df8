/*
 * Reads and writes the ERP code that a connector kind keeps for each VAT category, and offers a
 * grid that edits those codes in place. Fill loads the rows and remembers the transaction; after
 * that a typed code goes from itemChanged through itemStored to StoreVatRef, and Changed tells the
 * owner. Fill must therefore run before an edit can be stored.
 */
#include "VatRefRows.h"

#include <core/data/displayformat.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QHeaderView>

#include <exception>

namespace {
constexpr int ErpCodeLength = 15;
}

QList<VatRefRow> ReadVatRefRows(fb::Transaction &transaction, int kind)
{
    QList<VatRefRow> rows;
    // VAT drives the query, so a category without a VATREF row is still listed. FIRST 1 ordered by
    // VR_ID settles duplicates: of rows 4 and 9 for one category, the code of row 4 is returned.
    const auto query = fb::SelectRows(
        transaction,
        QStringLiteral("SELECT V.VAT_ID, V.VAT_CODE, V.VAT_DATA, "
                       "(SELECT FIRST 1 R.VR_DATA FROM VATREF R WHERE R.RM_ID = :RM_ID AND R.VAT_ID = V.VAT_ID "
                       "ORDER BY R.VR_ID) FROM VAT V ORDER BY V.VAT_ID"),
        {{QStringLiteral("RM_ID"), kind}});
    while (query->next())
        rows.append({int(query->asInt64(0)), query->asString(1).trimmed(), query->asDouble(2),
                     query->asString(3)});
    return rows;
}

void StoreVatRef(fb::Transaction &transaction, int kind, int vatId, const QString &erpCode)
{
    const QVariantMap params{{QStringLiteral("RM_ID"), kind},
                             {QStringLiteral("VAT_ID"), vatId},
                             {QStringLiteral("VR_DATA"), erpCode.left(ErpCodeLength)}};
    const auto update = fb::ExecuteWrite(
        transaction,
        QStringLiteral("UPDATE VATREF SET VR_DATA = :VR_DATA WHERE RM_ID = :RM_ID AND VAT_ID = :VAT_ID"), params);
    // No row touched means the kind has none for this category yet, so one is inserted. Where
    // duplicates exist, the update has given them all the same code.
    if (update->rowsAffected() > 0)
        return;
    fb::ExecuteWrite(transaction,
                   QStringLiteral("INSERT INTO VATREF (VR_ID, RM_ID, VAT_ID, VR_DATA) "
                                  "VALUES (GEN_ID(VATREF_SEQ, 1), :RM_ID, :VAT_ID, :VR_DATA)"),
                   params);
}

void ResetVatRefs(fb::Transaction &transaction, int kind)
{
    for (const VatRefRow &row : ReadVatRefRows(transaction, kind))
        StoreVatRef(transaction, kind, row.VatId, row.VatCode);
}

TVatRefGrid::TVatRefGrid(int kind, const QString &codeTitle, QWidget *parent)
    : QTableWidget(0, 3, parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("VatGrid"));
    setHorizontalHeaderLabels({QCoreApplication::translate("TVatRefGrid", "Κωδ.ΦΠΑ"),
                               QCoreApplication::translate("TVatRefGrid", "ΦΠΑ %"), codeTitle});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Fill creates its items through the same signal; without the flag, loading would write
        // each code straight back.
        if (!m_filling)
            itemStored(item);
    });
}

void TVatRefGrid::Fill(fb::Transaction &transaction)
{
    // Kept as a bare pointer for later edits, so the transaction must outlive them.
    m_transaction = &transaction;
    m_filling = true;
    setRowCount(0);
    for (const VatRefRow &vat : ReadVatRefRows(transaction, m_kind)) {
        const int at = rowCount();
        insertRow(at);
        auto *code = new QTableWidgetItem(vat.VatCode);
        // itemStored reads the VAT_ID back from column 0, whichever column was edited.
        code->setData(Qt::UserRole, vat.VatId);
        auto *rate = new QTableWidgetItem(FormatDecimals(vat.VatRate, 2));
        for (QTableWidgetItem *fixed : {code, rate})
            fixed->setFlags(fixed->flags() & ~Qt::ItemIsEditable);
        setItem(at, 0, code);
        setItem(at, 1, rate);
        setItem(at, 2, new QTableWidgetItem(vat.ErpCode));
    }
    resizeColumnsToContents();
    m_filling = false;
}

void TVatRefGrid::itemStored(QTableWidgetItem *item)
{
    if (!m_transaction || item->column() != 2)
        return;
    // The error ends here as a message box, because an exception must not escape into Qt's event
    // handling.
    try {
        StoreVatRef(*m_transaction, m_kind, this->item(item->row(), 0)->data(Qt::UserRole).toInt(), item->text());
        if (Changed)
            Changed();
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
}
