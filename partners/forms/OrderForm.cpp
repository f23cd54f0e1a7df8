/*
 * Runs the order entry screen: a list of orders, the lines of the current order, and the sending
 * of the finished one. Choosing a settings profile proposes a number, fills in the supplier and
 * loads the supplier's item file; a typed or imported barcode is then looked up and the item's
 * values are copied into the line. Prices and quantities feed the total of the order. Saving goes
 * through the cache-update hooks, which take the real number first and offer the sending
 * afterwards. The flags m_importing, m_loadingLines and m_recalculating hold the field events back
 * during bulk work.
 */
#include "OrderForm.h"

#include "OrderTransport.h"
#include "OrderingCellDelegate.h"

#include <partners/ordering/OkMarketsMode.h>
#include <partners/ordering/OrderNumbering.h>
#include <partners/ordering/SupplierList.h>
#include <core/workbook/PartnerWorkbook.h>

#include <documents/import/ImportSettings.h>
#include <documents/import/TerminalImport.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ImportText.h>
#include <framework/recordforms/RecTypeChooseForm.h>

#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/MultiSelect.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/AppInfo.h>
#include <core/data/WaitCursor.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/params.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/text/textfiles.h>
#include <core/ui/ColorNumber.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orderform {
namespace {

const QString Id = QStringLiteral("ORD_ID");

// Font colours of the grids (stored colour numbers): a line ordered below its
// minimum quantity, an order not sent yet.
constexpr int OverLimitColour = 26316;
constexpr int OpenOrderColour = 255;

// The lines' select; with OK Markets each line's minimum is the IT_COMPOQUANT of
// the item whose supplier code is the line's code.
QString LineSelect(bool okMarkets)
{
    // FIRST 1 keeps the subselect to one row when several items share a supplier code, where
    // Firebird would otherwise raise an error. COALESCE gives 0 for a code without an item or
    // without a minimum. Outside OK Markets the column is a constant 0, so both selects deliver
    // LIMIT and the same field definition fits them.
    const QString limit = okMarkets ? QStringLiteral("COALESCE((SELECT FIRST 1 CAST(IT.IT_COMPOQUANT AS INTEGER) "
                                                     "FROM ITEM IT WHERE IT.IT_SUPCODE = L.IT_CODE), 0)")
                                    : QStringLiteral("CAST(0 AS INTEGER)");
    // ORL_ID is drawn from the sequence when a line is started, so ordering by it lists the lines
    // as they were entered. The parameter carries the name of the master's key, because the lines
    // follow the current order through the master source.
    return QStringLiteral("SELECT L.*, ") + limit +
           QStringLiteral(" AS LIMIT FROM ORDERLINE L WHERE L.ORD_ID = :ORD_ID ORDER BY L.ORL_ID");
}

QStringList LineColumns()
{
    // These are the columns written back to ORDERLINE. LIMIT is missing on purpose: it is computed
    // by the select and is no column of the table. The key ORL_ID is handed to SetTableStatements
    // separately.
    return {QStringLiteral("ORD_ID"),     QStringLiteral("ORL_SERIAL"), QStringLiteral("IT_BARCODE"),
            QStringLiteral("IT_DESC"),    QStringLiteral("IP_PRICE"),   QStringLiteral("ORL_QUANT"),
            QStringLiteral("STOCKUNIT1"), QStringLiteral("STOCKUNIT2"), QStringLiteral("STOCKVALUE"),
            QStringLiteral("IT_CODE"),    QStringLiteral("IT_TYPE")};
}

// One ORDERPARAM row with its two FTP servers (the export server's columns with the suffix 1).
QVariantMap ProfileRow(fb::Transaction &transaction, int profileId)
{
    // The left joins keep a profile that has no import or export server. The export columns need
    // their own aliases because the row becomes a map by column name, where a second FTP_IP would
    // overwrite the first.
    std::unique_ptr<fb::Query> query = fb::SelectRows(
        transaction,
        QStringLiteral("SELECT OP.*, F.FTP_IP, F.FTP_PORT, F.FTP_USERNAME, F.FTP_PASSWORD, F.FTP_PASSIVE, "
                       "F1.FTP_IP AS FTP_IP1, F1.FTP_PORT AS FTP_PORT1, F1.FTP_USERNAME AS FTP_USERNAME1, "
                       "F1.FTP_PASSWORD AS FTP_PASSWORD1, F1.FTP_PASSIVE AS FTP_PASSIVE1 FROM ORDERPARAM OP "
                       "LEFT JOIN FTP F ON F.FTP_ID = OP.ORP_IMPFTPID LEFT JOIN FTP F1 ON F1.FTP_ID = OP.ORP_EXPFTPID "
                       "WHERE OP.ORP_ID = :ORP_ID"),
        {{QStringLiteral("ORP_ID"), profileId}});
    QVariantMap row;
    if (query->next())
        for (int i = 0; i < query->columnCount(); ++i)
            row.insert(query->column(i).name, query->value(i));
    // An unknown profile gives an empty map. SupplierChange tests for that, while other callers
    // read missing keys as empty strings and zeros.
    return row;
}

// Writes a field the user cannot edit.
void SetComputed(TField &field, const QVariant &value)
{
    // The flag is remembered and put back instead of simply being set to true, so a field that was
    // editable before the call is still editable after it.
    const bool readOnly = field.ReadOnly();
    field.SetReadOnly(false);
    field.SetValue(value);
    field.SetReadOnly(readOnly);
}

TOrderFtpServer ServerOf(const QVariantMap &row, const QString &suffix)
{
    // An empty suffix reads the import server of a ProfileRow map and "1" the export server. A
    // profile without that server has nulls here, which become an empty host and port 0. The
    // password is passed on in its stored, scrambled form.
    TOrderFtpServer server;
    server.Host = row.value(QStringLiteral("FTP_IP") + suffix).toString();
    server.User = row.value(QStringLiteral("FTP_USERNAME") + suffix).toString();
    server.ScrambledPassword = row.value(QStringLiteral("FTP_PASSWORD") + suffix).toString();
    server.Port = row.value(QStringLiteral("FTP_PORT") + suffix).toInt();
    server.Passive = FlagValue(row.value(QStringLiteral("FTP_PASSIVE") + suffix).toString());
    return server;
}

QString Tr(const char *text)
{
    // Lambdas that do not capture the form use this in place of tr(). The context is the class
    // name, so a text translated for the form's own tr() is found here as well.
    return QCoreApplication::translate("TOrderForm", text);
}

} // namespace
} // namespace orderform

TOrderForm::TOrderForm(QWidget *parent)
    : T_GenDbForm(parent)
    , OrdersFDS(new TFIBDataSet(this))
    , LinesFDS(new TFIBDataSet(this))
    , ProfileFDS(new TFIBDataSet(this))
    , SupplierFDS(new TFIBDataSet(this))
    , PriceListFDS(new TFIBDataSet(this))
    , LinesSource(new TDataSource(this))
    , LinesGrid(new TFDBGrid)
    , PriceListGrid(new TDBGrid)
    , LinesSplitter(new QSplitter(Qt::Vertical))
    , DryBox(new QCheckBox(tr("Ξηρό")))
    , ChilledBox(new QCheckBox(tr("Ψυχώμενο")))
    , GreenBox(new QCheckBox(tr("Μαναβική")))
    , SendButton(new QToolButton)
{
    // The constructor defines datasets, fields, grids and hooks but opens no query itself. What
    // depends on stored settings, such as the OK Markets select and the display formats, is put
    // right in FormCreate.
    setObjectName(QStringLiteral("OrderForm"));
    setWindowTitle(tr("Παραγγελιοδοσία"));
    SetFormMode(2);
    SetFormOpenMode(1);

    // The five datasets share the transaction that the direct queries below use too. A
    // commitRetaining anywhere in this form therefore also commits what the datasets have written,
    // while the transaction context stays usable for the open ones.
    for (TFIBDataSet *dataSet : {OrdersFDS, LinesFDS, ProfileFDS, SupplierFDS, PriceListFDS})
        dataSet->SetTransaction(&IBTransaction());
    TFIBDataSet &orders = *OrdersFDS;
    orders.setObjectName(QStringLiteral("OrdersFDS"));
    // The account type is tested in the join condition, not in a WHERE clause, so an order without
    // a matching supplier still appears with empty supplier columns. Sorting by status first puts
    // the unsent orders (0) above the sent ones (1).
    orders.SetSelectSQL(QStringLiteral(
        "SELECT O.*, OP.ORP_CODE, OP.ORP_DESC, ACC.ACC_CODE, ACC.ACC_NAME FROM ORDERS O "
        "LEFT OUTER JOIN ORDERPARAM OP ON OP.ORP_ID = O.ORP_ID "
        "LEFT OUTER JOIN ACCOUNT ACC ON ACC.ACC_ID = O.ACC_ID AND ACC.ACC_TYPE = 1 /*FLT1*/ "
        "ORDER BY /*ORD1*/ O.ORD_STATUS ASC, O.ORD_ID"));
    // Only columns of ORDERS are written. The profile and supplier texts come from joined tables,
    // so what a save stores of them is ORP_ID and ACC_ID.
    SetTableStatements(orders, QStringLiteral("ORDERS"), QStringLiteral("ORD_ID"),
                       {QStringLiteral("ORD_NO"), QStringLiteral("ORD_DATE"), QStringLiteral("ORD_TIME"),
                        QStringLiteral("ACC_ID"), QStringLiteral("ORD_STATUS"), QStringLiteral("ORD_SERIAL"),
                        QStringLiteral("ORD_VALUE"), QStringLiteral("ORD_COMMENT"), QStringLiteral("ORP_ID")},
                       QStringLiteral("ORDERS_SEQ"));
    // The key is drawn when the order is started, so its lines can name it.
    orders.SetSequenceMode(TFIBDataSet::OnPost);
    orders.AddField(orderform::Id, ftInteger).SetVisible(false);
    orders.AddField(QStringLiteral("ORD_NO"), ftString, 15).SetRequired(true);
    orders.FieldByName(QStringLiteral("ORD_NO")).SetDisplayLabel(tr("Αρ.Παραγγελίας"));
    orders.FieldByName(QStringLiteral("ORD_NO")).SetOrigin(QStringLiteral("O.ORD_NO"));
    orders.AddField(QStringLiteral("ORD_DATE"), ftDate).SetRequired(true);
    orders.FieldByName(QStringLiteral("ORD_DATE")).SetDisplayLabel(tr("Ημερομηνία"));
    orders.AddField(QStringLiteral("ORD_TIME"), ftTime).SetRequired(true);
    orders.FieldByName(QStringLiteral("ORD_TIME")).SetDisplayLabel(tr("Ώρα"));
    orders.AddField(QStringLiteral("ACC_ID"), ftInteger);
    orders.AddField(QStringLiteral("ORD_STATUS"), ftInteger);
    orders.AddField(QStringLiteral("ORD_SERIAL"), ftInteger);
    // Read-only for the user: the total is derived from the lines, and RecalcOrderValue writes it
    // through SetComputed.
    orders.AddField(QStringLiteral("ORD_VALUE"), ftFloat).SetReadOnly(true);
    orders.AddField(QStringLiteral("ORD_COMMENT"), ftString, 150);
    orders.AddField(QStringLiteral("ORP_ID"), ftInteger).SetRequired(true);

    ProfileFDS->SetName(QStringLiteral("ProfileFDS"));
    ProfileFDS->SetSelectSQL(QStringLiteral("SELECT OP.ORP_ID, OP.ORP_CODE, OP.ORP_DESC FROM ORDERPARAM OP "
                                            "WHERE /*FLT1*/ OP.ORP_ID IS NOT NULL ORDER BY OP.ORP_CODE"));
    ProfileFDS->AddField(QStringLiteral("ORP_ID"), ftInteger);
    ProfileFDS->AddField(QStringLiteral("ORP_CODE"), ftString, 15);
    ProfileFDS->AddField(QStringLiteral("ORP_DESC"), ftString, 39);
    SupplierFDS->SetName(QStringLiteral("SupplierFDS"));
    SupplierFDS->SetSelectSQL(QStringLiteral("SELECT ACC.ACC_ID, ACC.ACC_CODE, ACC.ACC_NAME FROM ACCOUNT ACC "
                                             "WHERE /*FLT1*/ ACC.ACC_TYPE = 1 ORDER BY ACC.ACC_CODE"));
    SupplierFDS->AddField(QStringLiteral("ACC_ID"), ftInteger);
    SupplierFDS->AddField(QStringLiteral("ACC_CODE"), ftString, 15);
    SupplierFDS->AddField(QStringLiteral("ACC_NAME"), ftString, 39);
    for (const auto &[name, size, origin, list] :
         {std::tuple{"ORP_CODE", 15, "OP.ORP_CODE", ProfileFDS}, std::tuple{"ORP_DESC", 39, "OP.ORP_DESC", ProfileFDS},
          std::tuple{"ACC_CODE", 15, "ACC.ACC_CODE", SupplierFDS},
          std::tuple{"ACC_NAME", 39, "ACC.ACC_NAME", SupplierFDS}}) {
        // Code and description of a pair share one lookup list, so a choice made through either
        // field ends in the same branch of ActionAfterLookup. As internal calculated fields they
        // hold the joined text in the row without belonging to the ORDERS table.
        TField &field = orders.AddField(QLatin1String(name), ftString, size, fkInternalCalc);
        field.SetOrigin(QLatin1String(origin));
        field.SetLookupDataSet(list);
    }
    orders.FieldByName(QStringLiteral("ORP_CODE")).SetDisplayLabel(tr("Ρυθμίσεις"));
    orders.FieldByName(QStringLiteral("ACC_NAME")).SetDisplayLabel(tr("Προμηθευτής"));
    orders.Loaded();
    MasterSource().SetDataSet(OrdersFDS);
    MasterGrid->SetColumns({{QStringLiteral("ORD_NO"), tr("Αρ.Παραγγελίας"), 90, true},
                            {QStringLiteral("ORD_DATE"), tr("Ημερομηνία"), 80, true},
                            {QStringLiteral("ACC_NAME"), tr("Προμηθευτής"), 160, true},
                            {QStringLiteral("ORD_VALUE"), tr("Αξία"), 80, true}});

    TFIBDataSet &lines = *LinesFDS;
    lines.setObjectName(QStringLiteral("LinesFDS"));
    // A provisional select without minimums, because the OK Markets mode is not known yet.
    // FormCreate replaces it before the base class continues.
    lines.SetSelectSQL(orderform::LineSelect(false));
    SetTableStatements(lines, QStringLiteral("ORDERLINE"), QStringLiteral("ORL_ID"), orderform::LineColumns(),
                       QStringLiteral("ORDERLINE_SEQ"));
    lines.SetSequenceMode(TFIBDataSet::OnPost);
    for (const char *name : {"ORL_ID", "ORD_ID", "ORL_SERIAL", "IT_TYPE"})
        lines.AddField(QLatin1String(name), ftInteger).SetVisible(false);
    lines.FieldByName(QStringLiteral("IT_TYPE")).SetVisible(true);
    lines.AddField(QStringLiteral("IT_BARCODE"), ftString, 15).SetRequired(true);
    lines.AddField(QStringLiteral("IT_DESC"), ftString, 39).SetReadOnly(true);
    lines.AddField(QStringLiteral("IP_PRICE"), ftFloat).SetReadOnly(true);
    lines.AddField(QStringLiteral("ORL_QUANT"), ftFloat);
    lines.AddField(QStringLiteral("STOCKUNIT1"), ftString, 19).SetReadOnly(true);
    lines.AddField(QStringLiteral("STOCKUNIT2"), ftString, 19).SetReadOnly(true);
    lines.AddField(QStringLiteral("STOCKVALUE"), ftFloat).SetReadOnly(true);
    lines.AddField(QStringLiteral("IT_CODE"), ftString, 25).SetReadOnly(true);
    // An internal calculated field can be given a value in a new row, although the table has no
    // such column. ResolveLine and the import use this to fill in the minimum before the line has
    // been read back through the select.
    lines.AddField(QStringLiteral("LIMIT"), ftInteger, 0, fkInternalCalc).SetReadOnly(true);
    // The barcode check also fills the line. An exception thrown from it refuses the typed
    // barcode, so the user stays on the field until it is corrected or emptied.
    lines.FieldByName(QStringLiteral("IT_BARCODE")).OnValidate = [this](TField &field) { LineBarcodeValidate(field); };
    // Both factors of the line value lead to the same recalculation. RecalcOrderValue itself
    // decides whether the moment is right, so the handlers need no conditions.
    for (const char *name : {"IP_PRICE", "ORL_QUANT"})
        lines.FieldByName(QLatin1String(name)).OnChange = [this](TField &) { RecalcOrderValue(); };
    // Ties the lines to the current order: the :ORD_ID of their select follows the row of the
    // master source.
    lines.SetDataSource(&MasterSource());
    lines.Loaded();
    LinesSource->SetDataSet(LinesFDS);
    LinesGrid->setObjectName(QStringLiteral("LinesGrid"));
    LinesGrid->SetDataSource(LinesSource);
    LinesGrid->SetColumns({{QStringLiteral("IT_BARCODE"), QStringLiteral("Barcode"), 110, true},
                           {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 200, true},
                           {QStringLiteral("ORL_QUANT"), tr("Ποσότητα"), 70, true},
                           {QStringLiteral("IP_PRICE"), tr("Τιμή"), 70, true},
                           {QStringLiteral("LIMIT"), tr("Όριο"), 50, false},
                           {QStringLiteral("STOCKUNIT1"), tr("Μον.1"), 60, true},
                           {QStringLiteral("STOCKUNIT2"), tr("Μον.2"), 60, true},
                           {QStringLiteral("STOCKVALUE"), tr("Σχέση"), 50, true},
                           {QStringLiteral("IT_CODE"), tr("Κωδ. Προμηθευτή"), 90, true}});
    // Values are read by row number with ValueAt, because painting must not move the current
    // record. With a minimum of 6, a quantity of 4 is coloured and a quantity of 6 is not. Outside
    // OK Markets the minimum is 0, so a line with a positive quantity keeps the normal colour.
    new TOrderingCellDelegate(*LinesGrid, [this](int row, const QString &) {
        TOrderingCellStyle style;
        const TField &limit = LinesFDS->FieldByName(QStringLiteral("LIMIT"));
        const TField &quantity = LinesFDS->FieldByName(QStringLiteral("ORL_QUANT"));
        if (LinesFDS->ValueAt(row, limit).toDouble() > LinesFDS->ValueAt(row, quantity).toDouble())
            style.Text = ColorFromNumber(orderform::OverLimitColour);
        return style;
    });
    new TOrderingCellDelegate(*MasterGrid, [this](int row, const QString &) {
        TOrderingCellStyle style;
        if (OrdersFDS->ValueAt(row, OrdersFDS->FieldByName(QStringLiteral("ORD_STATUS"))).toInt() == 0)
            style.Text = ColorFromNumber(orderform::OpenOrderColour);
        return style;
    });
    LinesGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lines show the form's shared popup menu. Qt reports the position of a scroll area's
    // context menu in viewport coordinates, hence the mapping through the viewport and not through
    // the grid.
    connect(LinesGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { PopupMenu->popup(LinesGrid->viewport()->mapToGlobal(position)); });
    PopupMenu->addSeparator();
    connect(PopupMenu->addAction(tr("Εισαγωγή ειδών από αρχείο")), &QAction::triggered, this,
            &TOrderForm::MenuFileImportClick);
    connect(PopupMenu->addAction(tr("Εισαγωγή ειδών από φορ. τερματικό")), &QAction::triggered, this,
            &TOrderForm::MenuTerminalImportClick);
    connect(PopupMenu->addAction(tr("Εισαγωγή ειδών από φορ. τερματικό")), &QAction::triggered, this,
            &TOrderForm::MenuNewTerminalImportClick);

    PriceListFDS->setObjectName(QStringLiteral("PriceListFDS"));
    // The first half finds active price lists valid today, the second the active offers of the
    // same supplier and barcode, whatever their dates. KIND is 0 for the first and 1 for the
    // second. ORDER BY uses positions because the rows come from a union: column 9 is KIND and
    // column 3 the end date, so price lists come before offers and the earliest to expire leads
    // within its kind. A column inserted into the select would shift these numbers.
    PriceListFDS->SetSelectSQL(QStringLiteral(
        "SELECT PL.PL_NAME AS NAME, PL.PL_DATE1 AS DATE1, PL.PL_DATE2 AS DATE2, PLD.PLD_DISCP AS DISCP, "
        "PLD.PLD_DISCV AS DISCV, PLD.PLD_BUYPRICE AS BUYPRICE, PLD.PLD_SALEPRICE AS SALEPRICE, "
        "PLD.PLD_UPDDATE AS UPDDATE, CAST(0 AS INTEGER) AS KIND, CAST('' AS VARCHAR(150)) AS COMMENT "
        "FROM PRICELIST PL JOIN PRICELISTDATA PLD ON PLD.PL_ID = PL.PL_ID "
        "WHERE PL.ACC_ID = :ACC_ID AND PLD.IT_BARCODE = :IT_BARCODE AND PL.PL_ACTIVE = 'T' "
        "AND CURRENT_DATE BETWEEN PL.PL_DATE1 AND PL.PL_DATE2 "
        "UNION ALL SELECT 'ΠΡΟΣΦΟΡΑ', D.DSC_DATE1, D.DSC_DATE2, D.DSC_DISCP, D.DSC_DISCV, 0, 0, D.DSC_UPDDATE, 1, "
        "D.DSC_COMMENT FROM DISCOUNT D WHERE D.ACC_ID = :ACC_ID AND D.IT_BARCODE = :IT_BARCODE "
        "AND D.DSC_ACTIVE = 'T' ORDER BY 9, 3"));
    for (const auto &[name, type, size] :
         {std::tuple{"NAME", ftString, 39}, std::tuple{"DATE1", ftDate, 0}, std::tuple{"DATE2", ftDate, 0},
          std::tuple{"DISCP", ftFloat, 0}, std::tuple{"DISCV", ftFloat, 0}, std::tuple{"BUYPRICE", ftFloat, 0},
          std::tuple{"SALEPRICE", ftFloat, 0}, std::tuple{"UPDDATE", ftDate, 0}, std::tuple{"KIND", ftInteger, 0},
          std::tuple{"COMMENT", ftString, 150}})
        PriceListFDS->AddField(QLatin1String(name), type, size);
    auto *priceSource = new TDataSource(this);
    priceSource->SetDataSet(PriceListFDS);
    PriceListGrid->setObjectName(QStringLiteral("PriceListGrid"));
    PriceListGrid->SetDataSource(priceSource);
    PriceListGrid->SetColumns({{QStringLiteral("NAME"), tr("Περιγραφή"), 140, true},
                               {QStringLiteral("DATE1"), tr("Ημ. Έναρξης"), 80, true},
                               {QStringLiteral("DATE2"), tr("Ημ. Λήξης"), 80, true},
                               {QStringLiteral("DISCP"), tr("Έκπτωση %"), 70, true},
                               {QStringLiteral("DISCV"), tr("Αξ. Έκπτωση"), 70, true},
                               {QStringLiteral("BUYPRICE"), tr("Τιμή Αγοράς"), 70, true},
                               {QStringLiteral("SALEPRICE"), tr("Ενδ. Τιμή Πώλησης"), 80, true},
                               {QStringLiteral("UPDDATE"), tr("Ημ. Αλλαγής"), 80, true},
                               {QStringLiteral("COMMENT"), tr("Σχόλιο"), 150, true}});
    // Moving to another line reloads the price panel for that line's barcode. Bulk work scrolls
    // too, which is why RefreshPriceListPanel returns early while the flags are set.
    lines.AfterScroll = [this](TDataSet &) { RefreshPriceListPanel(); };

    TDataSource *source = &MasterSource();
    EdNumber = new TDBEdit(nullptr, source, QStringLiteral("ORD_NO"), QStringLiteral("EdNumber"));
    auto *edTime = new TDBEdit(nullptr, source, QStringLiteral("ORD_TIME"), QStringLiteral("EdTime"));
    auto *header = new QFormLayout;
    header->addRow(tr("Αρ.Παραγγελίας"), EdNumber);
    header->addRow(tr("Ημερομηνία"), new TDBEdit(nullptr, source, QStringLiteral("ORD_DATE"), QStringLiteral("EdDate")));
    header->addRow(tr("Ώρα"), edTime);
    auto *profile = new QHBoxLayout;
    profile->addWidget(new TDBEdit(nullptr, source, QStringLiteral("ORP_CODE"), QStringLiteral("EdProfile")), 1);
    profile->addWidget(new TDBEdit(nullptr, source, QStringLiteral("ORP_DESC"), QStringLiteral("EdProfileDesc")), 2);
    header->addRow(tr("Ρυθμίσεις"), profile);
    header->addRow(tr("Σχόλιο"), new TDBEdit(nullptr, source, QStringLiteral("ORD_COMMENT"), QStringLiteral("EdComment")));
    auto *supplier = new QHBoxLayout;
    supplier->addWidget(new TDBEdit(nullptr, source, QStringLiteral("ACC_CODE"), QStringLiteral("EdSupplier")), 1);
    supplier->addWidget(new TDBEdit(nullptr, source, QStringLiteral("ACC_NAME"), QStringLiteral("EdSupplierName")), 2);
    header->addRow(tr("Προμηθευτής"), supplier);
    header->addRow(tr("Αξία Παραγγελίας"),
                   new TDBEdit(nullptr, source, QStringLiteral("ORD_VALUE"), QStringLiteral("EdValue")));
    auto *categories = new QHBoxLayout;
    for (QCheckBox *box : {DryBox, ChilledBox, GreenBox}) {
        // The boxes start ticked and hidden. FormCreate shows them with OK Markets only; otherwise
        // they stay ticked out of sight, and SendOrder passes the three categories as chosen.
        box->setChecked(true);
        box->hide();
        categories->addWidget(box);
    }
    categories->addStretch(1);
    LinesSplitter->addWidget(LinesGrid);
    LinesSplitter->addWidget(PriceListGrid);
    LinesSplitter->setStretchFactor(0, 3);
    LinesSplitter->setStretchFactor(1, 1);
    PriceListGrid->hide();
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(header);
    layout->addLayout(categories);
    layout->addWidget(LinesSplitter, 1);

    SendButton->setObjectName(QStringLiteral("SendButton"));
    SendButton->setText(tr("Αποστολή Παραγγελίας"));
    SendButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addWidget(SendButton);
    connect(SendButton, &QToolButton::clicked, this, &TOrderForm::AskAndSend);

    TFormAction &action = FormAction();
    // DefaultValues is called with the dataset that starts a row and tells orders and lines apart
    // by address. The two cache-update hooks enclose the save: the number is taken before it, the
    // question about sending comes after it.
    action.OnDefaultValues = [this](TDataSet &dataSet) { DefaultValues(dataSet); };
    action.AfterLookup = [this](TField &field) { ActionAfterLookup(field); };
    action.BeforeCacheUpd = [this](TApplyMode mode) { ActionBeforeCacheUpd(mode); };
    action.AfterCacheUpd = [this](TApplyMode mode) { ActionAfterCacheUpd(mode); };
    action.OnRecordChanged = [this](TRecordState mode) { ActionRecordChanged(mode); };

    // The file dialog and the error list are function members, so they can be exchanged without
    // touching the import code. These are their defaults.
    ChooseImportFile = [this] { return ImportFileChooser()(this); };
    ShowImportErrors = [this](const QList<TOrderImportError> &errors) {
        QList<QStringList> rows;
        for (const TOrderImportError &error : errors)
            rows.append({error.Barcode, error.Name, error.Quant, error.Comment});
        OfferImportErrors({QStringLiteral("BarCode"), tr("Περιγραφή"), tr("Ποσότητα"), tr("Αιτιολογία")}, rows,
                          tr("Κατάσταση λαθών"), this);
    };
    resize(820, 560);
}

TOrderForm::~TOrderForm() = default;

void TOrderForm::FormCreate()
{
    // The settings are read before the base class's FormCreate runs, because the select text, the
    // visible columns and the default values all depend on them. Without a stored OK_ORDER_PID the
    // value is -1, which matches no profile in ListOptions.
    m_mailPreview = GetAppInfoValue(QStringLiteral("MAIL_PREVIEW"), QStringLiteral("F")) == u"T";
    m_okOrderProfile = GetAppInfoInt(QStringLiteral("OK_ORDER_PID"), -1);
    m_okMarkets = OkMarketsMode();
    LinesFDS->SetSelectSQL(orderform::LineSelect(m_okMarkets));
    // Transports assigned before this point are kept; the program's own ones are a fallback,
    // recognised by the missing Upload function.
    if (!Transports.Upload)
        Transports = ProgramOrderTransports(this, m_mailPreview);
    for (QCheckBox *box : {DryBox, ChilledBox, GreenBox})
        box->setVisible(m_okMarkets);
    QList<TDBGrid::TColumn> columns = LinesGrid->Columns();
    for (TDBGrid::TColumn &column : columns)
        if (column.FieldName == u"LIMIT")
            column.Visible = m_okMarkets;
    LinesGrid->SetColumns(columns);
    // The two added places are optional digits: a price format of 0.00 becomes 0.00##, so 1.5 is
    // shown as 1.50 and 1.2345 keeps its four decimals.
    const QString price = AppSettings().PriceFormat + QStringLiteral("##");
    LinesFDS->FieldByName(QStringLiteral("IP_PRICE")).SetDisplayFormat(price);
    OrdersFDS->FieldByName(QStringLiteral("ORD_VALUE")).SetDisplayFormat(price);
    LinesFDS->FieldByName(QStringLiteral("ORL_QUANT")).SetDisplayFormat(AppSettings().QuantFormat);
    T_GenDbForm::FormCreate();
}

void TOrderForm::SetDefaultFilter(QString &condition)
{
    // The list opens with the unsent orders. The condition uses the alias O of the orders select,
    // so the two must be changed together.
    condition = QStringLiteral("O.ORD_STATUS = 0");
}

void TOrderForm::DefaultValues(TDataSet &dataSet)
{
    const int site = MainState().SiteNumber;
    if (&dataSet == OrdersFDS) {
        OrdersFDS->AssignNextSequence();
        const QDateTime now = GetWorkingDate();
        // The date is the program's working date, which can differ from the calendar, while the
        // time is taken from the system clock.
        dataSet.FieldByName(QStringLiteral("ORD_DATE")).SetValue(now.date());
        dataSet.FieldByName(QStringLiteral("ORD_TIME")).SetValue(QTime::currentTime());
        dataSet.FieldByName(QStringLiteral("ORD_SERIAL")).SetAsInteger(site);
        dataSet.FieldByName(QStringLiteral("ORD_STATUS")).SetAsInteger(0);
        // Forgets the number proposed for an earlier order that was perhaps abandoned. Otherwise
        // saving this one would take a number from a profile that was not chosen for it.
        m_numberProfile = -1;
        m_shownNumber.clear();
    } else if (&dataSet == LinesFDS) {
        LinesFDS->AssignNextSequence();
        // The order may not have been saved yet, but its key was drawn when it was started, so the
        // line can refer to it already.
        dataSet.FieldByName(orderform::Id).SetValue(OrdersFDS->FieldByName(orderform::Id).Value());
        dataSet.FieldByName(QStringLiteral("ORL_SERIAL")).SetAsInteger(site);
        // With OK Markets the quantity stays null until it is typed, so the user has to enter one
        // against the minimum. RecalcOrderValue skips such an unfinished line.
        if (!m_okMarkets)
            dataSet.FieldByName(QStringLiteral("ORL_QUANT")).SetAsFloat(1);
    }
}

void TOrderForm::MenuNewDetailClick()
{
    // A line needs a profile, since ResolveLine takes the place to look the barcode up from the
    // profile's import mode. Without one nothing happens here; ProfileChosen is the variant that
    // tells the user why.
    if (OrdersFDS->Active() && !OrdersFDS->FieldByName(QStringLiteral("ORP_ID")).IsNull() && LinesFDS->Active())
        LinesFDS->Append();
}

bool TOrderForm::ProfileChosen()
{
    if (!OrdersFDS->Active() || !LinesFDS->Active())
        return false;
    if (!OrdersFDS->FieldByName(QStringLiteral("ORP_ID")).IsNull())
        return true;
    // The count is made only once the profile is known to be missing, to choose between two
    // messages: no profile is defined at all, or the user has not picked one.
    const bool none = fb::SelectValue(IBTransaction(), QStringLiteral("SELECT COUNT(*) FROM ORDERPARAM")).toInt() == 0;
    ShowMessageKind(none ? tr("Δεν έχουν οριστεί ρυθμίσεις παραγγελιών για κανέναν προμηθευτή. Ορίστε τες στις "
                              "«Παράμετροι Παραγγελιών».")
                         : tr("Επιλέξτε πρώτα τις «Ρυθμίσεις» της παραγγελίας: από αυτές παίρνει ο προμηθευτής "
                              "τον κατάλογο των ειδών του."),
                    QString(), MessageIcon::Warning);
    return false;
}

void TOrderForm::MenuDeleteDetailClick()
{
    // Deleting a line changes neither price nor quantity, so no OnChange would bring the total up
    // to date; the recalculation is called explicitly.
    if (LinesFDS->Active() && !LinesFDS->IsEmpty()) {
        LinesFDS->Delete();
        RecalcOrderValue();
    }
}

void TOrderForm::ActionAfterLookup(TField &field)
{
    // A new profile replaces number, supplier and item list. A change of supplier alone leaves the
    // loaded list and the number as they are and only decides whether the price panel is shown.
    if (field.FieldName() == u"ORP_CODE" || field.FieldName() == u"ORP_DESC")
        SupplierChange();
    else if (field.FieldName() == u"ACC_CODE" || field.FieldName() == u"ACC_NAME")
        ShowPriceListPanel(SupplierHasPriceList());
}

int TOrderForm::ImportMode() const
{
    const TField &profile = OrdersFDS->FieldByName(QStringLiteral("ORP_ID"));
    // No profile counts as mode 0, and so does a profile whose row is gone, because a missing
    // value converts to 0. The mode is read from the database at each call, so a changed profile
    // takes effect without reopening the form.
    if (profile.IsNull())
        return 0;
    return orderform::ProfileRow(IBTransaction(), profile.AsInteger()).value(QStringLiteral("ORP_IMPMODE")).toInt();
}

void TOrderForm::SupplierChange()
{
    TDataSet &order = *OrdersFDS;
    const int profileId = order.FieldByName(QStringLiteral("ORP_ID")).AsInteger();
    fb::Transaction &transaction = IBTransaction();
    // The previous supplier's list is cleared and committed before anything can fail. If the
    // profile is missing or the file cannot be fetched, barcodes are then not resolved against
    // another supplier's items.
    TSupplierListWriter(transaction).Clear();
    transaction.commitRetaining();
    const QVariantMap profile = orderform::ProfileRow(transaction, profileId);
    if (profile.isEmpty())
        return;
    if (order.State() != dsEdit && order.State() != dsInsert)
        order.Edit();
    m_numberProfile = -1;
    if (profile.value(QStringLiteral("ORP_AUTO")).toString() == u"T") {
        // This is a proposal: with ORP_NUMBER at 41 the field shows the number for 42, but the
        // counter is not moved here. The number is taken in ActionBeforeCacheUpd, so an order that
        // is abandoned uses none up. Both the shown text and the profile are remembered for that
        // step.
        m_shownNumber = FormatOrderNumber(profile.value(QStringLiteral("ORP_NUMBER")).toInt() + 1);
        order.FieldByName(QStringLiteral("ORD_NO")).SetAsString(m_shownNumber);
        m_numberProfile = profileId;
    }
    const int account = profile.value(QStringLiteral("ACC_ID")).toInt();
    // A profile without a supplier leaves the order's supplier as it was. With one, code and name
    // are set next to ACC_ID, because the joined columns come from the select and do not follow a
    // changed key by themselves.
    if (account > 0) {
        order.FieldByName(QStringLiteral("ACC_ID")).SetAsInteger(account);
        const QVariant code = fb::SelectValue(transaction, QStringLiteral("SELECT ACC_CODE FROM ACCOUNT WHERE ACC_ID = :ID"),
                                              {{QStringLiteral("ID"), account}});
        const QVariant name = fb::SelectValue(transaction, QStringLiteral("SELECT ACC_NAME FROM ACCOUNT WHERE ACC_ID = :ID"),
                                              {{QStringLiteral("ID"), account}});
        order.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(code.toString());
        order.FieldByName(QStringLiteral("ACC_NAME")).SetAsString(name.toString());
    }
    const QString file = profile.value(QStringLiteral("ORP_IMPFILE")).toString();
    const QString folder = profile.value(QStringLiteral("ORP_IMPFOLDER")).toString();
    QString path;
    switch (profile.value(QStringLiteral("ORP_IMPMODE")).toInt()) {
    case 0:
        // Adds the slash only where it is missing: "/in" and "/in/" with "a.txt" both give
        // "/in/a.txt", and an empty folder leaves the bare file name instead of a path from the
        // root.
        path = folder.isEmpty() || folder.endsWith(u'/') ? QString(folder + file) : QString(folder + u'/' + file);
        SetAppInfoValue(QStringLiteral("ORD_FILE_MODDATE"), QStringLiteral("-"));
        break;
    case 1: {
        // The remote file is fetched to a local path and then read like a local one. On failure
        // the number and supplier set above remain, but the item list stays empty, so choosing the
        // profile again repeats the attempt.
        path = SupplierDownloadPath(file);
        const TWaitCursor wait;
        const TFtpDownloadResult result =
            DownloadSupplierFile(orderform::ServerOf(profile, QString()), folder, file, path);
        if (result == TFtpDownloadResult::ConnectFailed) {
            ShowMessageKind(tr("Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή."), QString(), MessageIcon::Error);
            return;
        }
        if (result == TFtpDownloadResult::NotFound) {
            ShowMessageKind(tr("Δεν βρέθηκε το απομακρισμένο αρχείο ") + file, QString(), MessageIcon::Error);
            return;
        }
        break;
    }
    default:
        // The other modes have no file to load. Mode 2 resolves its barcodes against the item
        // master instead of a supplier list.
        return;
    }
    if (IsSupplierExcelFile(path))
        LoadSupplierExcelFile(path);
    else
        LoadSupplierTextFile(path);
}

namespace orderform {
namespace {

TSupplierListOptions ListOptions(const QVariantMap &profile, bool okMarkets, int okProfile)
{
    TSupplierListOptions options;
    options.SeparatorIndex = profile.value(QStringLiteral("ORP_IMPSEPINDEX")).toInt();
    options.SeparatorChar = profile.value(QStringLiteral("ORP_IMPSEPCHAR")).toString();
    options.CodePage = profile.value(QStringLiteral("ORP_IMPCODEPAGE")).toInt();
    options.OkMarkets = okMarkets;
    // True when a profile is configured as the OK one and it is this one. The first test rules out
    // the default of -1.
    options.OkProfile = okProfile >= 0 && profile.value(QStringLiteral("ORP_ID")).toInt() == okProfile;
    return options;
}

} // namespace
} // namespace orderform

void TOrderForm::LoadSupplierTextFile(const QString &fileName)
{
    // The profile is read anew from the order's ORP_ID, so the method depends on the current order
    // and not on values left over from SupplierChange.
    const QVariantMap profile =
        orderform::ProfileRow(IBTransaction(), OrdersFDS->FieldByName(QStringLiteral("ORP_ID")).AsInteger());
    const TSupplierListOptions options = orderform::ListOptions(profile, m_okMarkets, m_okOrderProfile);
    const TWaitCursor wait;
    bool failed = false;
    const QStringList lines = ReadSupplierTextFile(fileName, options.CodePage, failed);
    if (failed)
        return;
    StoreSupplierLines(IBTransaction(), lines, SupplierListSeparator(options), options);
    IBTransaction().commitRetaining();
    // The file is handed over for deletion only after its lines have been stored and committed. A
    // failed read returns earlier and leaves it in place.
    DeleteTempFile(fileName);
}

void TOrderForm::LoadSupplierExcelFile(const QString &fileName)
{
    const QVariantMap profile =
        orderform::ProfileRow(IBTransaction(), OrdersFDS->FieldByName(QStringLiteral("ORP_ID")).AsInteger());
    const TSupplierListOptions options = orderform::ListOptions(profile, m_okMarkets, m_okOrderProfile);
    const TWaitCursor wait;
    QStringList lines;
    try {
        // The workbook is read completely before anything is stored, so an unreadable one is
        // reported and adds no partial list.
        lines = ReadSupplierExcelFile(fileName);
    } catch (const EWorkbookError &error) {
        ShowMessageKind(error.Text(), QString(), MessageIcon::Error);
        return;
    }
    // The separator is the fixed one of the Excel reader, not the profile's, because the lines
    // were put together by the program from cells.
    StoreSupplierLines(IBTransaction(), lines, QChar(SupplierExcelSeparator), options);
    IBTransaction().commitRetaining();
}

bool TOrderForm::ResolveLine(const QString &barcode)
{
    // Copies the item of a barcode into the current line and returns false if there is none or the
    // user picks none. The line must already be in insert or edit state. Both the barcode check
    // and the import go through here, so a typed and an imported line are filled alike.
    const bool master = ImportMode() == 2;
    auto list = std::make_unique<TFIBDataSet>();
    list->SetTransaction(&IBTransaction());
    if (master) {
        // The null casts give this select the same columns and types as the one on ORDERLINETMP,
        // so one field list serves both; stock units and type are simply unknown here. An item
        // whose IT_ACTIVE is null or blank counts as active.
        list->SetSelectSQL(QStringLiteral(
            "SELECT IP.IT_BARCODE, IT.IT_DESC, IP.IP_PRICE, CAST(NULL AS VARCHAR(19)) AS STOCKUNIT1, "
            "CAST(NULL AS VARCHAR(19)) AS STOCKUNIT2, CAST(NULL AS NUMERIC(12,3)) AS STOCKVALUE, IT.IT_CODE, "
            "CAST(NULL AS INTEGER) AS IT_TYPE FROM GETPRICE(:IT_BARCODE, 1, 0) G "
            "JOIN ITEMPRICE IP ON IP.IP_ID = G.IP_ID JOIN ITEM IT ON IT.IT_ID = IP.IT_ID "
            "WHERE COALESCE(IT.IT_ACTIVE, 'A') IN ('A', '')"));
    } else {
        list->SetSelectSQL(QStringLiteral("SELECT IT_BARCODE, IT_DESC, IP_PRICE, STOCKUNIT1, STOCKUNIT2, STOCKVALUE, "
                                          "IT_CODE, IT_TYPE FROM ORDERLINETMP WHERE IT_BARCODE = :IT_BARCODE"));
    }
    for (const auto &[name, type, size] :
         {std::tuple{"IT_BARCODE", ftString, 15}, std::tuple{"IT_DESC", ftString, 39}, std::tuple{"IP_PRICE", ftFloat, 0},
          std::tuple{"STOCKUNIT1", ftString, 19}, std::tuple{"STOCKUNIT2", ftString, 19},
          std::tuple{"STOCKVALUE", ftFloat, 0}, std::tuple{"IT_CODE", ftString, 25}, std::tuple{"IT_TYPE", ftInteger, 0}})
        list->AddField(QLatin1String(name), type, size);
    list->ParamByName(QStringLiteral("IT_BARCODE")).SetValue(barcode);
    list->Open();
    if (list->IsEmpty())
        return false;
    // FetchedCount covers the rows read so far, so they must all be fetched before it can show
    // whether the barcode is ambiguous. With several rows the user chooses one; cancelling counts
    // as not found.
    list->FetchAll();
    if (list->FetchedCount() > 1 && !PickRecord(*list))
        return false;
    TDataSet &line = *LinesFDS;
    for (const char *name :
         {"IT_DESC", "IP_PRICE", "STOCKUNIT1", "STOCKUNIT2", "STOCKVALUE", "IT_CODE", "IT_TYPE"}) {
        // The barcode itself is not copied, since it is the value being checked and stays as
        // entered. The targets are read-only for the user, which is why they are written through
        // SetComputed.
        orderform::SetComputed(line.FieldByName(QLatin1String(name)), list->FieldByName(QLatin1String(name)).Value());
    }
    // During an import this lookup is left to AppendLine, which sets the minimum itself after the
    // quantity, so the item is not queried twice.
    if (m_okMarkets && !m_loadingLines)
        orderform::SetComputed(line.FieldByName(QStringLiteral("LIMIT")),
                               GetItemLimit(line.FieldByName(QStringLiteral("IT_CODE")).AsString()));
    return true;
}

void TOrderForm::LineBarcodeValidate(TField &field)
{
    // During an import AppendLine sets the barcode and then calls ResolveLine itself. Without this
    // exit each barcode would be looked up twice, and an ambiguous one could ask the user twice.
    if (m_importing)
        return;
    const QString barcode = field.AsString().trimmed();
    // An empty barcode is let through, so the user can leave the field; as a required field it
    // still stops the line from being posted.
    if (barcode.isEmpty())
        return;
    if (!ResolveLine(barcode))
        throw DataSetError(tr("Δεν βρέθηκε το barcode ") + barcode);
    RefreshPriceListPanel();
}

void TOrderForm::RecalcOrderValue()
{
    // The flag m_recalculating prevents re-entry. During an import the sum would be made again for
    // each line, so ImportOrderLines asks for it once at the end.
    if (m_recalculating || m_importing || !LinesFDS->Active())
        return;
    const TField &price = LinesFDS->FieldByName(QStringLiteral("IP_PRICE"));
    const TField &quant = LinesFDS->FieldByName(QStringLiteral("ORL_QUANT"));
    // A current line that lacks its price or quantity is still being filled in, so the total waits
    // for the second value. An empty order does go on, which brings the total down to 0 after the
    // last line is deleted.
    if (!LinesFDS->IsEmpty() && (price.IsNull() || quant.IsNull()))
        return;
    const QScopedValueRollback<bool> running(m_recalculating, true);
    double total = 0;
    const TField &priceField = LinesFDS->FieldByName(QStringLiteral("IP_PRICE"));
    const TField &quantField = LinesFDS->FieldByName(QStringLiteral("ORL_QUANT"));
    LinesFDS->FetchAll();
    // Rows are read by number and the current line does not move. The products are summed
    // unrounded and the total is rounded once: 2 at 1.25 and 3 at 0.40 give 3.70.
    for (int row = 0; row < LinesFDS->FetchedCount(); ++row)
        total += LinesFDS->ValueAt(row, priceField).toDouble() * LinesFDS->ValueAt(row, quantField).toDouble();
    TDataSet &order = *OrdersFDS;
    // The total belongs to the order row, so that row goes into edit state and the new value is
    // saved or cancelled together with the order.
    if (order.State() != dsEdit && order.State() != dsInsert)
        order.Edit();
    orderform::SetComputed(order.FieldByName(QStringLiteral("ORD_VALUE")), RoundAmount(total));
}

QList<TOrderImportError> TOrderForm::ImportOrderLines(const QStringList &lines, QChar separator, bool withDescription)
{
    // The mode is read once for the whole import and captured by the check, instead of being
    // queried again for each barcode.
    const int mode = ImportMode();
    TOrderLineTarget target;
    target.Known = [this, mode](const QString &barcode) {
        return KnownOrderBarcode(IBTransaction(), barcode, mode, m_okMarkets);
    };
    target.HasLine = [this](const QString &barcode) {
        const TField &field = LinesFDS->FieldByName(QStringLiteral("IT_BARCODE"));
        // The whole set has to be fetched, or a line further down would be missed and the barcode
        // taken for a new one. The comparison is exact, with no trimming.
        LinesFDS->FetchAll();
        for (int row = 0; row < LinesFDS->FetchedCount(); ++row)
            if (LinesFDS->ValueAt(row, field).toString() == barcode)
                return true;
        return false;
    };
    target.AppendLine = [this](const QString &barcode, double quantity) {
        TDataSet &line = *LinesFDS;
        line.Append();
        try {
            // The order of the steps matters: the barcode is set first, ResolveLine supplies
            // IT_CODE, and the minimum is looked up by that code. The imported quantity replaces
            // the default of 1.
            line.FieldByName(QStringLiteral("IT_BARCODE")).SetAsString(barcode);
            if (!ResolveLine(barcode))
                throw DataSetError(barcode);
            line.FieldByName(QStringLiteral("ORL_QUANT")).SetAsFloat(quantity);
            orderform::SetComputed(line.FieldByName(QStringLiteral("LIMIT")),
                                   GetItemLimit(line.FieldByName(QStringLiteral("IT_CODE")).AsString()));
            line.Post();
        } catch (...) {
            // Cancel removes the half-filled line, so a failing barcode leaves nothing behind in
            // the order. The exception is passed on to let the import routine know that this line
            // failed.
            line.Cancel();
            throw;
        }
    };
    QList<TOrderImportError> errors;
    {
        // The flags hold for this block only and are restored on an exception too. The block must
        // end before RecalcOrderValue below, which returns at once while m_importing is set.
        const QScopedValueRollback<bool> importing(m_importing, true);
        const QScopedValueRollback<bool> loading(m_loadingLines, true);
        // The leading :: selects the free function; without it the name would mean this method.
        errors = ::ImportOrderLines(lines, separator, withDescription, target);
    }
    RecalcOrderValue();
    if (!errors.isEmpty() && ShowImportErrors)
        ShowImportErrors(errors);
    return errors;
}

int TOrderForm::GetItemLimit(const QString &code)
{
    // The result is 0 outside OK Markets, for an empty code and for a code without an item, since
    // a missing value converts to 0. A minimum of 0 means that no positive quantity is marked as
    // too small.
    if (!m_okMarkets || code.isEmpty())
        return 0;
    return fb::SelectValue(IBTransaction(), QStringLiteral(" SELECT IT.IT_COMPOQUANT FROM ITEM IT  WHERE IT.IT_SUPCODE=:CODE"),
                           {{QStringLiteral("CODE"), code}})
        .toInt();
}

bool TOrderForm::SupplierHasPriceList()
{
    const TField &account = OrdersFDS->FieldByName(QStringLiteral("ACC_ID"));
    if (m_okMarkets || !OrdersFDS->Active() || account.IsNull())
        return false;
    // Asks whether the supplier has a price list at all; a missing row comes back as an invalid
    // value. Activity and dates are not tested here, so the panel can be shown and still be empty
    // for a line.
    return fb::SelectValue(IBTransaction(), QStringLiteral("SELECT FIRST 1 1 FROM PRICELIST WHERE ACC_ID = :ACC_ID"),
                           {{QStringLiteral("ACC_ID"), account.AsInteger()}})
        .isValid();
}

void TOrderForm::ShowPriceListPanel(bool on)
{
    // The state is kept for later calls: scrolling through the lines refreshes the panel without
    // asking again whether the supplier has a price list.
    m_priceListOn = on;
    PriceListGrid->setVisible(on);
    RefreshPriceListPanel();
}

void TOrderForm::RefreshPriceListPanel()
{
    if (m_recalculating || m_importing)
        return;
    PriceListFDS->Close();
    // Without a line or a panel the query still runs, but with supplier -1 and a null barcode. A
    // comparison with null is not true in SQL, so no row comes back and the prices of the previous
    // line disappear.
    const bool hasLine = m_priceListOn && LinesFDS->Active() && !LinesFDS->IsEmpty();
    PriceListFDS->ParamByName(QStringLiteral("ACC_ID"))
        .SetValue(hasLine ? OrdersFDS->FieldByName(QStringLiteral("ACC_ID")).Value() : QVariant(-1));
    PriceListFDS->ParamByName(QStringLiteral("IT_BARCODE"))
        .SetValue(hasLine ? LinesFDS->FieldByName(QStringLiteral("IT_BARCODE")).Value() : QVariant());
    const TWaitCursor wait;
    PriceListFDS->Open();
}

void TOrderForm::ActionRecordChanged(TRecordState mode)
{
    Q_UNUSED(mode);
    if (!LinesFDS->Active())
        return;
    // Another order can have another supplier, so the question about the price list is asked again
    // and the panel follows.
    ShowPriceListPanel(SupplierHasPriceList());
}

void TOrderForm::ActionBeforeCacheUpd(TApplyMode mode)
{
    m_savedNew = mode == amInsert;
    // A number is taken only for a new order whose profile numbers automatically. Changing or
    // deleting an order leaves the counter alone, and so does a new one numbered by hand, because
    // m_numberProfile is then -1.
    if (mode != amInsert || m_numberProfile < 0)
        return;
    // Run again after a rollback that retries the save: the retried order takes a new number.
    const int taken = TakeOrderNumber(IBTransaction(), m_numberProfile);
    TDataSet &order = *OrdersFDS;
    const QString current = order.FieldByName(QStringLiteral("ORD_NO")).AsString();
    // Compares the text now in the field with the proposal shown earlier and the number really
    // taken, since the user may have typed another one and another order may have been saved
    // meanwhile. If the stored text would be the same, the row is not touched.
    const QString number = OrderNumberToStore(current, m_shownNumber, taken);
    if (number == current)
        return;
    order.Edit();
    order.FieldByName(QStringLiteral("ORD_NO")).SetAsString(number);
    order.Post();
}

void TOrderForm::ActionAfterCacheUpd(TApplyMode mode)
{
    if (mode == amDelete)
        return;
    // The proposal is used up. Resetting it keeps a later save from taking a further number for
    // this profile.
    m_numberProfile = -1;
    m_shownNumber.clear();
    // Asked after the save, so the order that is sent is the stored one with its final number.
    AskAndSend();
}

void TOrderForm::AskAndSend()
{
    // The slot of the toolbar button ends here as well, so the list may be closed or empty when it
    // is called.
    if (!OrdersFDS->Active() || OrdersFDS->IsEmpty() || OrdersFDS->FieldByName(orderform::Id).IsNull())
        return;
    const bool sent = OrdersFDS->FieldByName(QStringLiteral("ORD_STATUS")).AsInteger() == 1;
    const QString question =
        sent ? tr("Η παραγγελία έχει αποσταλεί\r\nΕπανάληψη;") : tr("Να αποσταλεί η παραγγελία ;");
    // No is the default answer, so an absent-minded Enter neither sends an order nor repeats one.
    if (AskQuestion(question, QString(), mrNo) != mrYes)
        return;
    const TWaitCursor wait;
    SendOrder();
}

TOrderExportProfile TOrderForm::ExportProfile() const
{
    const QVariantMap row =
        orderform::ProfileRow(IBTransaction(), OrdersFDS->FieldByName(QStringLiteral("ORP_ID")).AsInteger());
    TOrderExportProfile profile;
    profile.Mode = row.value(QStringLiteral("ORP_EXPMODE")).toInt();
    profile.FileType = row.value(QStringLiteral("ORD_EXPFILETYPE")).toInt();
    profile.FilePattern = row.value(QStringLiteral("ORP_EXPFILE")).toString();
    profile.SeparatorIndex = row.value(QStringLiteral("ORP_EXPSEPINDEX")).toInt();
    profile.SeparatorChar = row.value(QStringLiteral("ORP_EXPSEPCHAR")).toString();
    // Only an exact "T" switches the option on; a null or another text leaves it off.
    profile.EmailSend = row.value(QStringLiteral("ORP_EXPEMAILSEND")).toString() == u"T";
    profile.EmailShow = row.value(QStringLiteral("ORP_EXPEMAILSHOW")).toString() == u"T";
    profile.EmailSubject = row.value(QStringLiteral("ORP_EXPEMAILSUBJECT")).toString();
    profile.EmailReceiver = row.value(QStringLiteral("ORP_EXPEMAILRECEIVER")).toString();
    profile.FtpFolder = row.value(QStringLiteral("ORP_EXPFOLDER")).toString();
    // The suffix "1" selects the export server of the row; the import server is used by
    // SupplierChange alone.
    profile.Ftp = orderform::ServerOf(row, QStringLiteral("1"));
    return profile;
}

QList<TOrderFileLine> TOrderForm::FileLines()
{
    QList<TOrderFileLine> result;
    TDataSet &lines = *LinesFDS;
    // FetchedCount counts the rows read so far, so without this a long order would be written
    // incompletely. The rows are then read by number, which leaves the user's current line where
    // it is.
    lines.FetchAll();
    const auto field = [&lines](const char *name) -> const TField & { return lines.FieldByName(QLatin1String(name)); };
    const TField &barcode = field("IT_BARCODE"), &desc = field("IT_DESC"), &quant = field("ORL_QUANT"),
                 &code = field("IT_CODE"), &type = field("IT_TYPE");
    for (int row = 0; row < lines.FetchedCount(); ++row)
        result.append({lines.ValueAt(row, barcode).toString(), lines.ValueAt(row, desc).toString(),
                       lines.ValueAt(row, quant).toDouble(), lines.ValueAt(row, code).toString(),
                       lines.ValueAt(row, type).toInt()});
    return result;
}

void TOrderForm::SendOrder()
{
    TDataSet &orderRow = *OrdersFDS;
    // The order is copied into a plain structure, so the delivery works on values and not on the
    // datasets. Its way back to the form is through the hooks below.
    TOrderToSend order;
    order.Id = orderRow.FieldByName(orderform::Id).AsInteger();
    order.No = orderRow.FieldByName(QStringLiteral("ORD_NO")).AsString();
    order.Serial = orderRow.FieldByName(QStringLiteral("ORD_SERIAL")).AsInteger();
    order.Status = orderRow.FieldByName(QStringLiteral("ORD_STATUS")).AsInteger();
    order.Comment = orderRow.FieldByName(QStringLiteral("ORD_COMMENT")).AsString();
    order.Lines = FileLines();
    order.Categories[0] = DryBox->isChecked();
    order.Categories[1] = ChilledBox->isChecked();
    order.Categories[2] = GreenBox->isChecked();
    // The hooks are added to a copy, so the form's Transports keep only what was set there and
    // each sending starts from the same state.
    TOrderDeliveryHooks hooks = Transports;
    hooks.ConfirmResend = [] {
        return AskQuestion(orderform::Tr("Η παραγγελία έχει αποσταλεί\r\nΕπανάληψη;"), QString(), mrNo) == mrYes;
    };
    hooks.MarkSent = [this] { MarkOrderSent(); };
    hooks.Error = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Error); };
    hooks.Warning = [](const QString &text) { ShowMessageKind(text, QString(), MessageIcon::Warning); };
    TOrderDelivery(ExportProfile(), hooks).SendOrder(order);
}

void TOrderForm::MarkOrderSent()
{
    TDataSet &order = *OrdersFDS;
    const qint64 id = order.FieldByName(orderform::Id).AsInteger();
    fb::Transaction &transaction = IBTransaction();
    // Only the status is written, whatever else of the order is being edited.
    fb::ExecuteWrite(transaction, QStringLiteral("UPDATE ORDERS SET ORD_STATUS = 1 WHERE ORD_ID = :ORD_ID AND ORD_STATUS = 0"),
                   {{QStringLiteral("ORD_ID"), id}});
    // Committed at once, because a sending cannot be taken back: the mark has to survive if the
    // user then cancels the edit.
    transaction.commitRetaining();
    // The order stays where it is in the list, now as sent; an edit in progress saves it as sent.
    TField &status = order.FieldByName(QStringLiteral("ORD_STATUS"));
    // A repeated sending ends here, as the row already shows the order as sent. The update above
    // changed nothing either, since it asks for status 0.
    if (status.AsInteger() == 1)
        return;
    // Events are off so that the change of status does not run the form's own handlers like an
    // edit by the user. The earlier state is returned and restored at the end, so a caller that
    // had already disabled them finds them still disabled.
    const bool disabled = SetEventsDisabled(true);
    order.DisableControls();
    // With nothing pending the row is changed locally, and CommitUpdates then marks the change as
    // done: the database has had the value since the update above, so it needs no second save.
    if (order.State() == dsBrowse && !order.UpdatesPending()) {
        order.Edit();
        status.SetComputedValue(1);
        order.Post();
        order.CommitUpdates();
    } else if (order.State() == dsEdit) {
        // What the database holds now: the edit's save writes it over nothing changed by another.
        order.TakeStoredValue(status, 1);
    } else if (order.State() == dsInsert) {
        // An order still being entered has no row in the database, so the update above found
        // nothing. The status set here is written with the insert.
        status.SetComputedValue(1);
    }
    order.EnableControls();
    SetEventsDisabled(disabled);
}

void TOrderForm::MenuFileImportClick()
{
    if (!ProfileChosen())
        return;
    const QString fileName = ChooseImportFile();
    if (fileName.isEmpty())
        return;
    QStringList lines;
    if (!ReadImportLines(fileName, lines))
        return;
    // Lines of a plain file consist of fields separated by a space and carry no description.
    ImportOrderLines(lines, u' ', false);
}

void TOrderForm::MenuTerminalImportClick()
{
    if (!ProfileChosen())
        return;
    TRecTypeChooseForm kinds(this);
    // Both cancelling and confirming without a kind end the import before the terminal is
    // contacted.
    if (kinds.exec() != mrOk || kinds.Result() == 0)
        return;
    QList<TTerminalOrder> orders;
    QString error;
    {
        const TWaitCursor wait;
        if (!ReceiveTerminalOrders()(orders, error)) {
            // A failure without a text is left without a message.
            if (!error.isEmpty())
                ShowMessageKind(error, QString(), MessageIcon::Error);
            return;
        }
    }
    const TTerminalChoice choice = TerminalDocumentChoice(orders, kinds.Result());
    if (choice.Texts.isEmpty())
        return;
    TMultiSelector selector(this);
    selector.Items = choice.Texts;
    QStringList all;
    // The selector works with keys that start at 1 and are joined by commas: three documents give
    // "1,2,3", so all of them are ticked at first.
    for (qsizetype i = 1; i <= choice.Texts.size(); ++i)
        all.append(QString::number(i));
    selector.Selection = all.join(u',');
    if (selector.exec() != mrOk)
        return;
    QStringList lines;
    const QChar separator(RecordSeparator);
    for (const QString &key : selector.Selection.split(u',', Qt::SkipEmptyParts)) {
        // Turns the key back into a position: "2" becomes index 1, and Positions gives the place
        // of that document in orders, which also holds documents not offered. A key that is no
        // number converts to 0, becomes -1 and is skipped.
        const int index = key.toInt() - 1;
        if (index < 0 || index >= choice.Positions.size())
            continue;
        for (const TTerminalOrderLine &line : orders.at(choice.Positions.at(index)).Lines) {
            if (line.Barcode.trimmed().isEmpty())
                continue;
            // Builds the same text form the file import uses, so one routine handles both. The
            // barcode is padded to 15 characters and the quantity takes 8 with two decimals: 2.5
            // becomes four spaces and 2.50. A longer barcode is not cut.
            lines.append(line.Barcode.leftJustified(15) + separator +
                         QString::asprintf("%8.2f", TerminalQuantity(line.Thousandths)) + separator +
                         line.Description);
        }
    }
    ImportOrderLines(lines, separator, true);
}

void TOrderForm::MenuNewTerminalImportClick()
{
    if (!ProfileChosen())
        return;
    QString text;
    QString error;
    if (!SelectStoreDocumentLines()({2}, QChar(RecordSeparator), text, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Information);
        return;
    }
    // Here the lines arrive as one text already in the import format, with descriptions, so
    // splitting it is enough. An empty text means there is nothing to add and the order stays
    // unchanged.
    if (!text.isEmpty())
        ImportOrderLines(SplitImportLines(text), QChar(RecordSeparator), true);
}
