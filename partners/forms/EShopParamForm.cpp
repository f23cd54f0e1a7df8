#include "EShopParamForm.h"

#include <connectors/forms/VatRefRows.h>
#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/datacontrols/dbmemo.h>
#include <core/db/fbtransaction.h>

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TEShopForm::TEShopForm(QWidget *parent)
    : T_GenDbForm(parent)
    , EShopFDS(new TFIBDataSet(this))
    , VatGrid(new TVatRefGrid(VatMapSource, tr("ΦΠΑ E-Shop"), this))
    , m_lists(std::make_unique<TFormLists>(*this, IBTransaction()))
{
    setObjectName(QStringLiteral("EShopForm"));
    setWindowTitle(tr("Παράμετροι E-Shop"));
    EShopFDS->setObjectName(QStringLiteral("EShopFDS"));
    EShopFDS->SetSelectSQL(QStringLiteral("SELECT * FROM ESHOP /*FLT1*/ ORDER BY /*ORD1*/ ES_ID"));
    const QStringList columns{QStringLiteral("ES_CODE"),         QStringLiteral("ES_DESC"),
                              QStringLiteral("ES_DOMAIN"),       QStringLiteral("ES_AUTH"),
                              QStringLiteral("ES_CUST_PREF"),    QStringLiteral("ES_LASTORDER_ID"),
                              QStringLiteral("ES_LASTITEM_ID"),  QStringLiteral("ES_ITCODE1"),
                              QStringLiteral("ES_ITCODE2"),      QStringLiteral("DS_ID")};
    SetTableStatements(*EShopFDS, QStringLiteral("ESHOP"), QStringLiteral("ES_ID"), columns,
                       QStringLiteral("ESHOP_SEQ"));
    EShopFDS->AddField(QStringLiteral("ES_ID"), ftInteger).SetVisible(false);
    EShopFDS->AddField(QStringLiteral("ES_CODE"), ftString, 15).SetDisplayLabel(tr("Κωδικός"));
    EShopFDS->AddField(QStringLiteral("ES_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    EShopFDS->AddField(QStringLiteral("ES_DOMAIN"), ftString, 64).SetDisplayLabel(tr("Domain"));
    EShopFDS->AddField(QStringLiteral("ES_AUTH"), ftString, 400).SetDisplayLabel(tr("Auth"));
    EShopFDS->AddField(QStringLiteral("ES_CUST_PREF"), ftString, 15).SetDisplayLabel(tr("Πρόθεμα πελάτη"));
    EShopFDS->AddField(QStringLiteral("ES_LASTORDER_ID"), ftInteger).SetDisplayLabel(tr("Τελευταία Παραγγελία"));
    EShopFDS->AddField(QStringLiteral("ES_LASTITEM_ID"), ftInteger).SetDisplayLabel(tr("Τελευταίο Είδος"));
    EShopFDS->AddField(QStringLiteral("ES_ITCODE1"), ftString, 25).SetDisplayLabel(tr("Κωδικός είδους"));
    EShopFDS->AddField(QStringLiteral("ES_ITCODE2"), ftString, 25).SetDisplayLabel(tr("Κωδικός είδους"));
    EShopFDS->AddField(QStringLiteral("DS_ID"), ftInteger).SetDisplayLabel(tr("Σειρά"));
    EShopFDS->Loaded();
    MasterSource().SetDataSet(EShopFDS);
    MasterGrid->SetColumns({{QStringLiteral("ES_CODE"), tr("Κωδικός"), 90, true},
                            {QStringLiteral("ES_DESC"), tr("Περιγραφή"), 240, true}});

    TDataSet *series = m_lists->Query(QStringLiteral("SeriesFDS"),
        QStringLiteral("SELECT DS_ID, COALESCE(DS_CODE, '') || ' - ' || COALESCE(DS_DESC, '') AS DS_TEXT "
                       "FROM DOCSERIES ORDER BY DS_CODE"));
    auto *seriesSource = new TDataSource(this);
    seriesSource->SetDataSet(series);
    auto *auth = new TDBMemo(PanData);
    auth->setObjectName(QStringLiteral("AuthMemo"));
    auth->SetDataSource(&MasterSource());
    auth->SetDataField(QStringLiteral("ES_AUTH"));
    auth->setMinimumHeight(70);
    auto *form = new QFormLayout(PanData);
    form->addRow(tr("Περιγραφή"), BoundEdit(MasterSource(), QStringLiteral("ES_DESC"), PanData));
    form->addRow(tr("Κωδικός"), BoundEdit(MasterSource(), QStringLiteral("ES_CODE"), PanData));
    form->addRow(tr("Σειρά"), BoundPick(MasterSource(), QStringLiteral("DS_ID"), seriesSource, QStringLiteral("DS_ID"),
                                         QStringLiteral("DS_TEXT"), PanData));
    form->addRow(tr("Πρόθεμα πελάτη"), BoundEdit(MasterSource(), QStringLiteral("ES_CUST_PREF"), PanData));
    form->addRow(tr("Τελευταία Παραγγελία"), BoundEdit(MasterSource(), QStringLiteral("ES_LASTORDER_ID"), PanData));
    form->addRow(tr("Τελευταίο Είδος"), BoundEdit(MasterSource(), QStringLiteral("ES_LASTITEM_ID"), PanData));
    form->addRow(tr("Κωδικός είδους"), BoundEdit(MasterSource(), QStringLiteral("ES_ITCODE1"), PanData));
    form->addRow(tr("Κωδικός είδους"), BoundEdit(MasterSource(), QStringLiteral("ES_ITCODE2"), PanData));
    form->addRow(tr("Εξοδα αποστολής"), new QLabel(PanData));
    form->addRow(tr("Εξοδα αντικαταβολής"), new QLabel(PanData));
    form->addRow(tr("Auth"), auth);
    form->addRow(tr("Domain"), BoundEdit(MasterSource(), QStringLiteral("ES_DOMAIN"), PanData));

    auto *vatPage = new QWidget(this);
    vatPage->setObjectName(QStringLiteral("TabVat"));
    auto *vatLayout = new QVBoxLayout(vatPage);
    vatLayout->addWidget(VatGrid);
    VatGrid->setObjectName(QStringLiteral("VatGrid"));
    VatGrid->setMinimumHeight(120);
    MainPgCtrl->setTabText(0, tr("Γενικά"));
    MainPgCtrl->addTab(vatPage, tr("Αντιστοίχιση ΦΠΑ"));
    VatGrid->Changed = [this] { IBTransaction().commitRetaining(); };
    SetClientSize(QSize(640, 470));
}

TEShopForm::~TEShopForm() = default;

void TEShopForm::FormCreate()
{
    m_lists->OpenAll();
    T_GenDbForm::FormCreate();
    VatGrid->Fill(IBTransaction());
}
