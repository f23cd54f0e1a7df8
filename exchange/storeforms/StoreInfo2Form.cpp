/*
 * Browses stored handheld documents of one type, with the lines of the current document below
 * them. Choosing a type reopens the documents query, and moving in that query reopens the lines
 * query through the signals of DocumentsSource. Printing and exporting then work on the lines that
 * are open. The current type is kept in m_type, which also decides whether an export carries
 * prices or quantities.
 */
#include "StoreInfo2Form.h"

#include "StoreDocumentPicker.h"
#include "StoreExport.h"

#include <exchange/storeserver/StoreDocuments.h>
#include <exchange/storeserver/StoreJson.h>

#include <framework/login/LoginSession.h>
#include <framework/maintenance/PrintDestination.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

void SetFormat(TDataSet &dataSet, const char *field, const QString &format)
{
    // A field the query does not return is skipped, so a format can be asked for without checking
    // the statement first.
    if (TField *f = dataSet.FindField(QLatin1String(field)))
        f->SetDisplayFormat(format);
}

} // namespace

TStoreInfo2Form::TStoreInfo2Form(QWidget *parent)
    : T_BForm(parent)
    , TypeList(new QComboBox(PanMain))
    , StoreDocumentsQry(new TFIBDataSet(this))
    , StoreDocItemsQry(new TFIBDataSet(this))
    , DocumentsSource(new TDataSource(this))
    , ItemsSource(new TDataSource(this))
    , DocumentsGrid(new TDBGrid(PanMain))
    , ItemsGrid(new TDBGrid(PanMain))
    , BtnPrint(new QPushButton(tr("Εκτύπωση"), PanMain))
{
    setObjectName(QStringLiteral("StoreInfo2Form"));
    setWindowTitle(tr("Αρχεία τερματικών αποθήκης"));
    TypeList->setObjectName(QStringLiteral("TypeList"));
    // The order must match ListedTypes(), because the index of an entry selects the type: entry 2,
    // "Τιμολόγια", selects sdtInvoices.
    TypeList->addItems({tr("Παραλαβές"), tr("Παραγγελίες"), tr("Τιμολόγια"), tr("Καρτελάκια"), tr("Λίστες Τιμών"),
                        tr("Απογραφές"), tr("Δελτία")});
    StoreDocumentsQry->setObjectName(QStringLiteral("StoreDocumentsQry"));
    StoreDocItemsQry->setObjectName(QStringLiteral("StoreDocItemsQry"));
    // The lines statement is fixed and can be set now. The documents statement depends on the
    // operator's group and waits for TypeListChange.
    StoreDocItemsQry->SetSelectSQL(StoreDocumentLinesSql());
    DocumentsSource->SetDataSet(StoreDocumentsQry);
    ItemsSource->SetDataSet(StoreDocItemsQry);

    DocumentsGrid->setObjectName(QStringLiteral("DocumentsGrid"));
    DocumentsGrid->SetDataSource(DocumentsSource);
    DocumentsGrid->SetReadOnly(true);
    DocumentsGrid->SetRowSelect(true);
    DocumentsGrid->SetColumns({{QStringLiteral("SD_NAME"), tr("Όνομα"), 200, true},
                               {QStringLiteral("SD_DATE"), tr("Ημερομηνία"), 80, true},
                               {QStringLiteral("SD_TIME"), tr("Ώρα"), 70, true},
                               {QStringLiteral("USER_NAME"), tr("Χρήστης"), 120, true},
                               {QStringLiteral("WH_DESC"), tr("Απ.Χώρος"), 160, true},
                               {QStringLiteral("ITEM_COUNT"), tr("Πλήθος"), 60, true}});
    ItemsGrid->setObjectName(QStringLiteral("ItemsGrid"));
    ItemsGrid->SetDataSource(ItemsSource);
    ItemsGrid->SetReadOnly(true);
    ItemsGrid->SetRowSelect(true);
    ItemsGrid->SetColumns({{QStringLiteral("SDI_BARCODE"), tr("Barcode"), 110, true},
                           {QStringLiteral("IT_CODE"), tr("Κωδικός"), 100, true},
                           {QStringLiteral("IT_DESC"), tr("Περιγραφή"), 240, true},
                           {QStringLiteral("IT_SUPCODE"), tr("Κωδ. Προμηθευτή"), 120, true},
                           {QStringLiteral("SDI_PRICE"), tr("Τιμή"), 70, true},
                           {QStringLiteral("SDI_QUANT"), tr("Ποσότητα"), 70, true},
                           {QStringLiteral("IT_REMAIN"), tr("Υπόλοιπο"), 70, true}});
    auto *exportAction = new QAction(tr("Εξαγωγή ειδών σε αρχείο"), ItemsGrid);
    exportAction->setObjectName(QStringLiteral("MenuExport"));
    // With this policy the grid's context menu is made of its own actions, here the export.
    ItemsGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ItemsGrid->addAction(exportAction);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Τύπος"), PanMain));
    top->addWidget(TypeList);
    top->addStretch(1);
    top->addWidget(BtnPrint);
    auto *split = new QSplitter(Qt::Vertical, PanMain);
    split->addWidget(DocumentsGrid);
    split->addWidget(ItemsGrid);
    split->setChildrenCollapsible(false);
    DocumentsGrid->setMinimumHeight(120);
    ItemsGrid->setMinimumHeight(120);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // Connected after the list is filled: adding the first entry changes the current index and
    // would otherwise run the documents query during construction. FormShow does the first load
    // instead.
    connect(TypeList, &QComboBox::currentIndexChanged, this, &TStoreInfo2Form::TypeListChange);
    // The lines follow both a move to another document and a change of the documents data set
    // itself.
    connect(DocumentsSource, &TDataSource::dataSetScrolled, this, &TStoreInfo2Form::OpenDocumentLines);
    connect(DocumentsSource, &TDataSource::dataSetChanged, this, &TStoreInfo2Form::OpenDocumentLines);
    connect(BtnPrint, &QPushButton::clicked, this, &TStoreInfo2Form::PrintClick);
    connect(exportAction, &QAction::triggered, this, &TStoreInfo2Form::ExportClick);
    resize(820, 560);
}

TStoreInfo2Form::~TStoreInfo2Form() = default;

QList<int> TStoreInfo2Form::ListedTypes()
{
    return {sdtReceipts, sdtOrders, sdtInvoices, sdtLabels, sdtPriceLists, sdtStockCounts, sdtDockets};
}

void TStoreInfo2Form::FormShow()
{
    T_BForm::FormShow();
    // The first entry is already current, so no index change will come and the load is called
    // directly. A later show finds the query active and keeps the current list.
    if (!StoreDocumentsQry->Active())
        TypeListChange(TypeList->currentIndex());
}

void TStoreInfo2Form::TypeListChange(int index)
{
    // Qt reports -1 when nothing is selected.
    if (index < 0 || index >= ListedTypes().size())
        return;
    m_type = ListedTypes().at(index);
    StoreDocumentsQry->Close();
    const bool groupZero = IsGroupZeroOperator();
    if (!m_filterSet) {
        // The filter is chosen once; later choices only change the parameters.
        StoreDocumentsQry->SetSelectSQL(StoreDocumentBrowserSql(groupZero));
        m_filterSet = true;
    }
    StoreDocumentsQry->ParamByName(QStringLiteral("SD_TYPE")).SetValue(m_type);
    // The test looks at the statement, not at groupZero. The statement was fixed by the first
    // call, while the group is read again each time, and the parameter has to fit the statement in
    // use.
    if (StoreDocumentsQry->SelectSQL().contains(QStringLiteral(":USERID")))
        StoreDocumentsQry->ParamByName(QStringLiteral("USERID")).SetValue(CurrentLoginSession().UserId);
    StoreDocumentsQry->Open();
    // Called directly as well, so the lines are reopened whether or not the signals of
    // DocumentsSource have already done it.
    OpenDocumentLines();
}

void TStoreInfo2Form::OpenDocumentLines()
{
    // Closed before the parameter changes, so that the next Open runs the query for the new
    // document.
    StoreDocItemsQry->Close();
    // 0 stands for no current document; reading SD_ID is avoided when the query is closed or
    // empty.
    const int id = StoreDocumentsQry->Active() && !StoreDocumentsQry->IsEmpty()
                       ? StoreDocumentsQry->FieldByName(QStringLiteral("SD_ID")).AsInteger()
                       : 0;
    if (id > 0)
        StoreDocItemsQry->ParamByName(QStringLiteral("id")).SetValue(id);
    StoreDocItemsQry->Open();
    const QString price = QStringLiteral("#,##0.00");
    const QString quantity = QStringLiteral("#,##0.000");
    // Set again after each opening. Prices show two decimals and quantities three.
    SetFormat(*StoreDocItemsQry, "IP_PRICE", price);
    SetFormat(*StoreDocItemsQry, "SDI_PRICE", price);
    SetFormat(*StoreDocItemsQry, "SDI_QUANT", quantity);
    SetFormat(*StoreDocItemsQry, "IT_REMAIN", quantity);
}

QString TStoreInfo2Form::documentName() const
{
    return StoreDocumentsQry->Active() && !StoreDocumentsQry->IsEmpty()
               ? StoreDocumentsQry->FieldByName(QStringLiteral("SD_NAME")).AsString().trimmed()
               : QString();
}

void TStoreInfo2Form::PrintClick()
{
    // The check is on the documents, not on the lines: without a current document there is nothing
    // to print.
    if (!StoreDocumentsQry->Active() || StoreDocumentsQry->IsEmpty())
        return;
    ShowPrintDestination(*StoreDocItemsQry, documentName(), this);
}

QStringList TStoreInfo2Form::ExportLines()
{
    QStringList lines;
    if (!StoreDocItemsQry->Active() || StoreDocItemsQry->IsEmpty())
        return lines;
    // The position is remembered because the loop below moves the same data set the grid shows.
    const int current = StoreDocItemsQry->RecNo();
    // Price lists export the price and the other types the quantity, in the same column of the
    // file.
    const char *valueField = m_type == sdtPriceLists ? "SDI_PRICE" : "SDI_QUANT";
    // The grid is detached during the walk, so it neither scrolls nor repaints for each line.
    StoreDocItemsQry->DisableControls();
    StoreDocItemsQry->First();
    while (!StoreDocItemsQry->Eof()) {
        lines << StoreExportLine(StoreDocItemsQry->FieldByName(QStringLiteral("SDI_BARCODE")).AsString(),
                                 StoreDocItemsQry->FieldByName(QLatin1String(valueField)).AsFloat());
        StoreDocItemsQry->Next();
    }
    // The position goes back before the controls are enabled, so the grid reappears on the line
    // the user had selected.
    StoreDocItemsQry->SetRecNo(current);
    StoreDocItemsQry->EnableControls();
    return lines;
}

void TStoreInfo2Form::ExportClick()
{
    // The lines are collected before the file dialog opens, as they are an argument of the call.
    // The document's name is the proposed file name.
    ExportStoreLines(this, ProposedExportName(documentName()), ExportLines());
}
