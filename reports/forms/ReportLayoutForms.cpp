/*
 * Two modal windows over the REPORTPROPERTIES rows of one report type: one stores the current
 * layout text under a code, the other decodes a chosen row back into report columns. Both need
 * ReportType set before they are shown, because FormShow binds it and opens the list. Each window
 * has its own transaction, which its list reads through and, when saving, StoreLayout works in.
 * Closing with mrOk goes through done(), which first stores or loads and keeps the window open
 * when that fails.
 */
#include "ReportLayoutForms.h"

#include "LayoutStore.h"
#include "ReportLayout.h"

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

std::unique_ptr<fb::Transaction> LayoutTransaction()
{
    auto transaction = std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr);
    transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    return transaction;
}

// The list comes back closed, since RPTYPE has no value until FormShow sets it. The owner deletes
// the dataset, while the transaction stays with the form and must exist for as long as the list is
// open.
TFIBDataSet *LayoutList(QObject *owner, fb::Transaction *transaction)
{
    auto *list = new TFIBDataSet(owner);
    list->SetName(QStringLiteral("ReportPropertiesFDS"));
    list->SetTag(-1);
    list->SetTransaction(transaction);
    list->SetSelectSQL(QStringLiteral("SELECT RP_ID, RP_CODE, RP_DESC, RP_DEFAULT, RP_DATA, RP_DATA2 "
                                      "FROM REPORTPROPERTIES WHERE RP_TYPE=:RPTYPE ORDER BY RP_CODE"));
    return list;
}

TDBGrid *LayoutGrid(QWidget *parent, TDataSource *source)
{
    auto *grid = new TDBGrid(parent);
    grid->setObjectName(QStringLiteral("RepGrid"));
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    grid->SetRowSelect(true);
    grid->SetColumns({{QStringLiteral("RP_CODE"), QCoreApplication::translate("TReportLoadFrm", "Κωδικός"), 15, true},
                      {QStringLiteral("RP_DESC"), QCoreApplication::translate("TReportLoadFrm", "Περιγραφή"), 40, true},
                      {QStringLiteral("RP_DEFAULT"), QCoreApplication::translate("TReportLoadFrm", "Προτειν."), 8,
                       true}});
    return grid;
}

QString FieldText(const TDataSet &data, const char *name)
{
    return data.FieldByName(QLatin1String(name)).AsString();
}

} // namespace

TReportSaveFrm::TReportSaveFrm(QWidget *parent)
    : T_ModalForm(parent)
    , ReportPropertiesSrc(new TDataSource(this))
    , DBEdit1(new QLineEdit(PanClient))
    , DBEdit2(new QLineEdit(PanClient))
    , DefaultCBox(new QCheckBox(tr("Προτεινόμενη"), PanClient))
    , m_transaction(LayoutTransaction())
{
    setObjectName(QStringLiteral("TReportSaveFrm"));
    setWindowTitle(tr("Αποθήκευση Εκτύπωσης"));
    ReportPropertiesFDS = LayoutList(this, m_transaction.get());
    ReportPropertiesSrc->SetDataSet(ReportPropertiesFDS);
    RepGrid = LayoutGrid(PanClient, ReportPropertiesSrc);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(15);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(63);
    DefaultCBox->setObjectName(QStringLiteral("DefaultCBox"));
    auto *record = new QFormLayout;
    record->addRow(tr("Κωδικός"), DBEdit1);
    record->addRow(tr("Περιγραφή"), DBEdit2);
    record->addRow(QString(), DefaultCBox);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(RepGrid, 1);
    layout->addLayout(record);
    // Moving through the list fills the editors; the click handler below covers a click on the row
    // that is already current, where no record changes.
    connect(ReportPropertiesSrc, &TDataSource::dataSetScrolled, this, &TReportSaveFrm::ShowSelected);
    connect(RepGrid, &QAbstractItemView::clicked, this, &TReportSaveFrm::ShowSelected);
    resize(480, 312);
}

TReportSaveFrm::~TReportSaveFrm()
{
    // The dataset is a child of the form and is deleted by the QObject base, after m_transaction
    // has already gone, so it is closed here while its transaction still exists.
    ReportPropertiesFDS->Close();
    if (m_transaction->isActive())
        m_transaction->rollback();
}

void TReportSaveFrm::FormShow()
{
    T_ModalForm::FormShow();
    ReportPropertiesFDS->Close();
    ReportPropertiesFDS->ParamByName(QStringLiteral("RPTYPE")).SetAsInteger(ReportType);
    ReportPropertiesFDS->Open();
    DBEdit1->setFocus();
}

void TReportSaveFrm::ShowSelected()
{
    if (!ReportPropertiesFDS->Active() || ReportPropertiesFDS->IsEmpty())
        return;
    DBEdit1->setText(FieldText(*ReportPropertiesFDS, "RP_CODE").trimmed());
    DBEdit2->setText(FieldText(*ReportPropertiesFDS, "RP_DESC"));
    DefaultCBox->setChecked(FieldText(*ReportPropertiesFDS, "RP_DEFAULT").trimmed() == u"T");
}

bool TReportSaveFrm::CMChildKey(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Tab && (focused == DBEdit1 || focused == DBEdit2))
        return false;
    return T_ModalForm::CMChildKey(event, focused);
}

// Checks the code, closes the list, stores and commits, in that order. The paths that return false
// after the close leave the list closed, and done() reopens it.
bool TReportSaveFrm::BtnOKClick()
{
    const QString code = DBEdit1->text().trimmed();
    if (code.isEmpty())
        return false;
    TStoredLayout layout;
    layout.Type = ReportType;
    layout.Code = code;
    layout.Desc = DBEdit2->text();
    layout.Text = LayoutText;
    layout.Default = DefaultCBox->isChecked();
    QString error;
    try {
        // The list and StoreLayout share one transaction, so the list is closed before a commit or
        // rollback ends it.
        ReportPropertiesFDS->Close();
        if (StoreLayout(*m_transaction, layout, error) == 0) {
            m_transaction->rollback();
            ShowMessageKind(error, QString(), MessageIcon::Warning);
            return false;
        }
        m_transaction->commit();
    } catch (const std::exception &failure) {
        // The exception may arrive when the transaction has already ended, hence the test before
        // the rollback.
        if (m_transaction->isActive())
            m_transaction->rollback();
        ShowMessageKind(QString::fromUtf8(failure.what()), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void TReportSaveFrm::done(int result)
{
    if (result == mrOk && !BtnOKClick()) {
        // An empty code leaves the list open, a failed store leaves it closed; the second case is
        // reopened with the RPTYPE value bound in FormShow.
        if (!ReportPropertiesFDS->Active()) {
            ReportPropertiesFDS->Open();
        }
        return;
    }
    T_ModalForm::done(result);
}

TReportLoadFrm::TReportLoadFrm(QWidget *parent)
    : T_ModalForm(parent)
    , ReportPropertiesSrc(new TDataSource(this))
    , m_transaction(LayoutTransaction())
{
    setObjectName(QStringLiteral("TReportLoadFrm"));
    setWindowTitle(tr("Επιλογή Εκτύπωσης"));
    ReportPropertiesFDS = LayoutList(this, m_transaction.get());
    ReportPropertiesSrc->SetDataSet(ReportPropertiesFDS);
    RepGrid = LayoutGrid(PanClient, ReportPropertiesSrc);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(RepGrid);
    // A double click goes the same way as OK, so a layout that does not decode keeps the window
    // open here too.
    connect(RepGrid, &QAbstractItemView::doubleClicked, this, [this] { done(mrOk); });
    resize(530, 320);
}

TReportLoadFrm::~TReportLoadFrm()
{
    ReportPropertiesFDS->Close();
    if (m_transaction->isActive())
        m_transaction->rollback();
}

void TReportLoadFrm::FormShow()
{
    T_ModalForm::FormShow();
    ReportPropertiesFDS->Close();
    ReportPropertiesFDS->ParamByName(QStringLiteral("RPTYPE")).SetAsInteger(ReportType);
    ReportPropertiesFDS->Open();
}

bool TReportLoadFrm::LoadSelected()
{
    if (!ReportPropertiesFDS->Active() || ReportPropertiesFDS->IsEmpty())
        return false;
    QString layout;
    QString criteria;
    // The two columns are joined before the split because the text runs on from one to the other,
    // and the "$$" mark may lie in the second or across the join.
    SplitLayoutText(FieldText(*ReportPropertiesFDS, "RP_DATA") + FieldText(*ReportPropertiesFDS, "RP_DATA2"), layout,
                    criteria);
    // Columns changes only on success, and the other results are set after this check, so a failed
    // try leaves the previous ones as they were.
    const TLayoutError error = DecodeLayout(layout, ReportType, WindowColumns, Columns);
    if (error != TLayoutError::None) {
        ShowMessageKind(LayoutErrorText(error), QString(), MessageIcon::Warning);
        return false;
    }
    CriteriaText = criteria;
    // The fields are read before Close, which takes the current record away. LayoutName holds the
    // description, not the code.
    LayoutName = FieldText(*ReportPropertiesFDS, "RP_DESC");
    LayoutIdResult = ReportPropertiesFDS->FieldByName(QStringLiteral("RP_ID")).AsInteger();
    ReportPropertiesFDS->Close();
    return true;
}

void TReportLoadFrm::done(int result)
{
    if (result == mrOk && !LoadSelected())
        return;
    T_ModalForm::done(result);
}
