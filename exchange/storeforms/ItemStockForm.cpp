/*
 * Shows the stock of one barcode per warehouse by visiting the branches' databases one after
 * another. The main connection supplies the list of warehouses and each branch's server and
 * database. Search then walks that list, and OpenBranchDatabase points the single shared module
 * BranchData at the branch of the current row. What the branch answers is added to the in-memory
 * table ResultMDS, which the grid displays. Because all branches share one module, a transaction
 * or id taken from it belongs only to the branch connected at that moment.
 */
#include "ItemStockForm.h"

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/settings/MainState.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

// The first column of the first row, -1 when there is none.
int IdOrNone(fb::Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    const QVariant id = fb::SelectValue(transaction, sql, params);
    // No row and a NULL value both become -1, so callers have one value to pass on for "not
    // found".
    return id.isValid() && !id.isNull() ? id.toInt() : -1;
}

} // namespace

QString BranchDatabasePath(int branchSerial, int siteSerial, const QString &server, const QString &database)
{
    // With site serial 3, branch 3 and database "D:/shop.fdb" give "Localhost:D:/shop.fdb"; branch
    // 4 on server "srv4" gives "srv4:" followed by its database.
    return (branchSerial == siteSerial ? QStringLiteral("Localhost") : server) + u':' + database;
}

TItemStockForm::TItemStockForm(QWidget *parent)
    : T_BForm(parent)
    , BARCODE1(new QLineEdit(PanMain))
    , ResultMDS(new TdxMemData(this))
    , ResultSource(new TDataSource(this))
    , ResultGrid(new TDBGrid(PanMain))
    , BranchData(std::make_unique<TIBData>())
{
    setObjectName(QStringLiteral("ItemStockForm"));
    setWindowTitle(tr("Υπόλοιπα ειδών ανά κατάστημα"));
    // The default connector turns a standard exception into false, so that one unreachable branch
    // does not stop a search. The path has to be set before the module connects.
    ConnectBranch = [](TIBData &module, const QString &path) {
        try {
            module.SetDatabaseName(path);
            module.SetConnected(true);
        } catch (const std::exception &) {
            return false;
        }
        return module.GetConnected();
    };
    BARCODE1->setObjectName(QStringLiteral("BARCODE1"));
    BARCODE1->setMaxLength(15);
    ResultMDS->setObjectName(QStringLiteral("ResultMDS"));
    ResultMDS->AddField(QStringLiteral("IT_CODE"), ftString, 25);
    ResultMDS->AddField(QStringLiteral("IT_BARCODE"), ftString, 25);
    ResultMDS->AddField(QStringLiteral("IT_DESC"), ftString, 39);
    ResultMDS->AddField(QStringLiteral("IT_BRANCH_CODE"), ftString, 15);
    ResultMDS->AddField(QStringLiteral("IT_BRANCH"), ftString, 39);
    ResultMDS->AddField(QStringLiteral("IT_WHOUSE_CODE"), ftString, 15);
    ResultMDS->AddField(QStringLiteral("IT_WHOUSE"), ftString, 39);
    ResultMDS->AddField(QStringLiteral("IT_STOCK"), ftFloat).SetDisplayFormat(QStringLiteral("#,##0.###"));
    ResultMDS->Open();
    ResultSource->SetDataSet(ResultMDS);
    ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
    ResultGrid->SetDataSource(ResultSource);
    ResultGrid->SetReadOnly(true);
    ResultGrid->SetRowSelect(true);
    ResultGrid->SetColumns({{QStringLiteral("IT_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("IT_BARCODE"), tr("Barcode"), 110, true},
                            {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 200, true},
                            {QStringLiteral("IT_BRANCH_CODE"), tr("Κωδικός"), 60, true},
                            {QStringLiteral("IT_BRANCH"), tr("Κατάστημα"), 140, true},
                            {QStringLiteral("IT_WHOUSE_CODE"), tr("Κωδικός"), 60, true},
                            {QStringLiteral("IT_WHOUSE"), tr("Απ. Χώρος"), 140, true},
                            {QStringLiteral("IT_STOCK"), tr("Υπόλοιπο"), 80, true}});
    auto *form = new QFormLayout;
    form->addRow(tr("Barcode"), BARCODE1);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(form);
    layout->addWidget(ResultGrid, 1);
    // Enter starts the search. The text is trimmed here because Search uses the barcode as given.
    connect(BARCODE1, &QLineEdit::returnPressed, this, [this] { Search(BARCODE1->text().trimmed()); });
    resize(900, 480);
}

TItemStockForm::~TItemStockForm()
{
    // Search leaves the module connected to the last branch it reached, so the connection is
    // closed here.
    if (BranchData->GetConnected())
        BranchData->SetConnected(false);
}

bool TItemStockForm::OpenBranchDatabase(int branchSerial)
{
    // The module still holds the previous branch; it is disconnected before it gets another path.
    // If the serial number is then not found, the module stays disconnected.
    if (BranchData->GetConnected())
        BranchData->SetConnected(false);
    // Where a branch lives is read from the main database, not from the module being connected.
    const auto branch = fb::SelectRows(DataMod->IBTransaction, QStringLiteral("SELECT * FROM BRANCH WHERE BR_SN = :BRSN"),
                                       {{QStringLiteral("BRSN"), branchSerial}});
    if (!branch->next())
        return false;
    const QString path = BranchDatabasePath(branchSerial, MainState().SiteNumber,
                                            branch->value(QStringLiteral("BR_SERVER")).toString().trimmed(),
                                            branch->value(QStringLiteral("BR_DATABASE")).toString().trimmed());
    branch->close();
    return ConnectBranch(*BranchData, path);
}

void TItemStockForm::Search(const QString &barcode)
{
    // Closing and reopening drops the rows of the previous search, so an empty barcode simply
    // leaves an empty grid.
    ResultMDS->Close();
    ResultMDS->Open();
    if (barcode.isEmpty())
        return;
    struct TWarehouseRow
    {
        int Serial;
        QString BranchCode, Branch, WarehouseCode, Warehouse;
    };
    // The warehouses are copied into plain rows first. The query on the main transaction is
    // finished by the end of the block, before OpenBranchDatabase starts its own queries on that
    // same transaction.
    std::vector<TWarehouseRow> rows;
    {
        const auto local = fb::SelectRows(DataMod->IBTransaction,
                                          QStringLiteral("SELECT * FROM WHOUSE W JOIN BRANCH B ON B.BR_ID = W.BR_ID "
                                                         "ORDER BY B.BR_CODE, W.WH_CODE"));
        while (local->next()) {
            rows.push_back({local->value(QStringLiteral("BR_SN")).toInt(),
                            local->value(QStringLiteral("BR_CODE")).toString(),
                            local->value(QStringLiteral("BR_DESC")).toString(),
                            local->value(QStringLiteral("WH_CODE")).toString(),
                            local->value(QStringLiteral("WH_DESC")).toString()});
        }
    }
    // The connection is made per warehouse, not per branch: a branch with three warehouses is
    // connected three times. Result rows keep the order of branch code, then warehouse code.
    for (const TWarehouseRow &row : rows) {
        // A branch that is unknown or cannot be reached is left out without a message, and the
        // search goes on with the next warehouse.
        if (!OpenBranchDatabase(row.Serial))
            continue;
        fb::Transaction &branch = BranchData->IBTransaction;
        // The year, item and warehouse ids are looked up in the branch's own database by date,
        // barcode and code. Ids of the main database are not used here, since they need not match.
        const int year = IdOrNone(branch,
                                  QStringLiteral("SELECT F.FY_ID FROM FISCALYEAR F WHERE CURRENT_DATE BETWEEN "
                                                 "F.FY_DATE1 AND F.FY_DATE2"),
                                  {});
        const int item = IdOrNone(branch, QStringLiteral("SELECT IT_ID FROM ITEMPRICE  WHERE IT_BARCODE=:BARCODE"),
                                  {{QStringLiteral("BARCODE"), barcode}});
        const int warehouse = IdOrNone(branch, QStringLiteral("SELECT WH_ID FROM WHOUSE  WHERE WH_CODE=:CODE"),
                                       {{QStringLiteral("CODE"), row.WarehouseCode}});
        // An id that was not found goes in as -1; there is no early exit, and the joins decide
        // whether a row comes back. The column order matters, because the code below reads by
        // position: 0 stock, 1 description, 2 barcode, 3 item code.
        const auto stock = fb::SelectRows(
            branch,
            QStringLiteral("SELECT F.IT_REMAIN, IP.IT_DESC, IP.IT_BARCODE, IT.IT_CODE FROM WHOUSE WH "
                           "JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID "
                           "JOIN ITEMFIN(:IT_ID, :FY_ID, :WH_ID) F ON 1 = 1 "
                           "JOIN ITEM IT ON IT.IT_ID = :IT_ID "
                           "JOIN ITEMPRICE IP ON IP.IT_ID = IT.IT_ID AND IP.IT_BARCODE = :BARCODE "
                           "WHERE WH.WH_ID = :WH_ID"),
            {{QStringLiteral("IT_ID"), item},
             {QStringLiteral("FY_ID"), year},
             {QStringLiteral("WH_ID"), warehouse},
             {QStringLiteral("BARCODE"), barcode}});
        // Only a stock of exactly zero is left out; a negative stock such as -2 is still listed.
        if (!stock->next() || stock->asDouble(0) == 0)
            continue;
        // The item texts and the stock come from the branch's database, while the branch and
        // warehouse names come from the row read on the main connection.
        ResultMDS->Append();
        ResultMDS->FieldByName(QStringLiteral("IT_CODE")).SetAsString(stock->asString(3));
        ResultMDS->FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(stock->asString(2));
        ResultMDS->FieldByName(QStringLiteral("IT_DESC")).SetAsString(stock->asString(1));
        ResultMDS->FieldByName(QStringLiteral("IT_BRANCH_CODE")).SetAsString(row.BranchCode);
        ResultMDS->FieldByName(QStringLiteral("IT_BRANCH")).SetAsString(row.Branch);
        ResultMDS->FieldByName(QStringLiteral("IT_WHOUSE_CODE")).SetAsString(row.WarehouseCode);
        ResultMDS->FieldByName(QStringLiteral("IT_WHOUSE")).SetAsString(row.Warehouse);
        ResultMDS->FieldByName(QStringLiteral("IT_STOCK")).SetAsFloat(stock->asDouble(0));
        ResultMDS->Post();
    }
    // Back to the first row, with the focus in the barcode box ready for the next entry.
    ResultMDS->First();
    BARCODE1->setFocus();
}
