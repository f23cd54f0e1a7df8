/*
 * Builds the date pickers, the grid and the receipt query that a window places in its own layout.
 * The constructor only prepares the query; nothing is listed until the window calls Reopen or a
 * picker changes. Reopen binds the picked dates and opens ReceiptQry again, and the grid follows
 * through ReceiptSource. The widgets belong to the given parent, while the dataset and its
 * transaction belong to this object.
 */
#include "CloudReceiptList.h"

#include <partners/cloud/KCloudDBDM.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

TCloudReceiptList::TCloudReceiptList(QWidget *parent, const QString &uploadCondition, bool showId)
    : QObject(parent)
    , DateTimePicker1(new TDateEdit(parent))
    , DateTimePicker2(new TDateEdit(parent))
    , DBGrid1(new TDBGrid(parent))
    , ReceiptQry(new TFIBDataSet(this))
    , ReceiptSource(new TDataSource(this))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
    , m_datePanel(new QWidget(parent))
{
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    ReceiptQry->setObjectName(QStringLiteral("ReceiptQry"));
    ReceiptQry->SetTransaction(m_transaction.get());
    // The condition is pasted into the SQL text, so it must be a fixed string of the program and
    // never user input. It follows the date range directly, which is why that part ends with a
    // space. Only the dates travel as parameters.
    ReceiptQry->SetSelectSQL(CloudReceiptSelect(
        QStringLiteral("AND R.RC_DATE BETWEEN :DATE1 AND :DATE2 ") + uploadCondition, QStringLiteral("R.RC_DATE")));
    ReceiptSource->SetDataSet(ReceiptQry);

    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    // Set before the signals are connected below, so the initial dates do not start a query during
    // construction.
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    auto *dates = new QHBoxLayout(m_datePanel);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->addWidget(new QLabel(tr("Ημερομηνία"), m_datePanel));
    dates->addWidget(DateTimePicker1);
    dates->addSpacing(12);
    dates->addWidget(new QLabel(tr("Εως"), m_datePanel));
    dates->addWidget(DateTimePicker2);
    dates->addStretch();

    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(ReceiptSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    QList<TDBGrid::TColumn> columns = {{QStringLiteral("RC_DATE"), tr("Ημερομηνία"), 95, true},
                                       {QStringLiteral("RC_TIME"), tr("Ώρα"), 70, true},
                                       {QStringLiteral("CA_POS"), tr("Ταμείο"), 65, true},
                                       {QStringLiteral("RC_NO"), tr("Αρ. Απόδειξης"), 115, true},
                                       {QStringLiteral("RC_KIND"), tr("Τύπος"), 55, true},
                                       {QStringLiteral("RC_VALUE"), tr("Αξία"), 70, true},
                                       {QStringLiteral("PAYMENT_CASH_VALUE"), tr("Μετρητά"), 70, true},
                                       {QStringLiteral("PAYMENT_CARD_VALUE"), tr("Κάρτα"), 70, true},
                                       {QStringLiteral("PAYMENT_COUPON_VALUE"), tr("Κουπόνια"), 70, true}};
    // Put in front, so the ID becomes the first column and the others keep their order.
    if (showId)
        columns.prepend({QStringLiteral("RC_ID"), tr("ΙD"), 60, true});
    DBGrid1->SetColumns(columns);
    DBGrid1->setMinimumSize(400, 160);

    // Each picker reopens the list on its own, so changing both dates runs the query twice. In
    // between, the first date may lie after the second; BETWEEN then matches nothing and the list
    // is empty for that moment.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { Reopen(); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] { Reopen(); });
}

TCloudReceiptList::~TCloudReceiptList()
{
    // ReceiptQry is a child object and is deleted only after the members, so it is closed here
    // while m_transaction still exists.
    ReceiptQry->Close();
}

void TCloudReceiptList::Reopen()
{
    const TCursorGuard hourglass;
    // Closed first so that the query runs again with the new dates and does not keep the old rows.
    ReceiptQry->Close();
    ReceiptQry->ParamByName(QStringLiteral("DATE1")).SetValue(DateTimePicker1->date());
    ReceiptQry->ParamByName(QStringLiteral("DATE2")).SetValue(DateTimePicker2->date());
    ReceiptQry->Open();
}
