/*
 * Asks the user for one account and one document series, both limited to the type number given at
 * construction. FormShow fills the series box; finishing an edit runs EditExit, which searches
 * ACCOUNT and keeps the choice in m_accountCode and m_accountId. AccountQry stays open after a
 * search, and the pick list works on that same dataset, so its current row carries the choice back
 * to EditExit. Both queries run in the shared IBTransaction of DataMod.
 */
#include "DocImpParams.h"

#include <framework/recordforms/ListForm.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/ModalResult.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/sqlconditions.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TDocImpParams::TDocImpParams(int accountType, const QString &label, QWidget *parent)
    : T_ModalForm(parent)
    , AccountLbl(new QLabel(label))
    , CodeEdt(new QLineEdit)
    , DescEdt(new QLineEdit)
    , DocSerCBox(new QComboBox)
    , AccountQry(new TFIBDataSet(this))
    , m_accountType(accountType)
{
    setObjectName(QStringLiteral("DocImpParams"));
    setWindowTitle(tr("Επιλογή παραμέτρων για την μαζική εισαγωγή παραστατικών"));
    CodeEdt->setMaxLength(15);
    DescEdt->setMaxLength(39);
    auto *account = new QHBoxLayout;
    account->addWidget(CodeEdt, 1);
    account->addWidget(DescEdt, 3);
    auto *layout = new QFormLayout(PanClient);
    layout->addRow(AccountLbl, account);
    layout->addRow(tr("Σειρά Παρασττικού"), DocSerCBox);
    DocSerCBox->setMaxVisibleItems(15);
    // The signal comes on Enter as well as when the focus leaves the edit.
    connect(CodeEdt, &QLineEdit::editingFinished, this, [this] { EditExit(false); });
    connect(DescEdt, &QLineEdit::editingFinished, this, [this] { EditExit(true); });
    AccountQry->SetName(QStringLiteral("AccountQry"));
    PickAccount = [this](TDataSet &accounts) {
        T_ListForm list(this);
        list.SrcList->SetDataSet(&accounts);
        list.GrdList->SetColumns({{QStringLiteral("ACC_CODE"), tr("Κωδικός"), 100, true},
                                  {QStringLiteral("ACC_NAME"), AccountLbl->text(), 250, true},
                                  {QStringLiteral("ACC_AFM"), tr("ΑΦΜ"), 100, true}});
        return list.exec() == mrOk;
    };
    resize(460, 140);
}

TDocImpParams::~TDocImpParams() = default;

QString TDocImpParams::SeriesCode() const
{
    // The item's data is the bare code, its text "code - description"; the empty first entry gives
    // an empty code.
    return DocSerCBox->currentData().toString();
}

void TDocImpParams::FormShow()
{
    T_ModalForm::FormShow();
    CodeEdt->setFocus();
    DocSerCBox->clear();
    // Stands for no series. As the first entry it becomes the current one, so no series is chosen
    // unless the user picks it.
    DocSerCBox->addItem(QString(), QString());
    try {
        // The test on DK_TYPE also drops series without a kind, because a null type never equals
        // the parameter.
        fb::Query series(&DataMod->IBTransaction,
                         QStringLiteral("SELECT DS.DS_CODE, DS.DS_DESC FROM DOCSERIES DS LEFT OUTER JOIN DOCKIND DK "
                                        "ON DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = :DK_TYPE ORDER BY DS.DS_CODE"));
        series.setParam(QStringLiteral("DK_TYPE"), m_accountType);
        series.execute();
        while (series.next())
            DocSerCBox->addItem(series.asString(0).trimmed() + QStringLiteral(" - ") + series.asString(1).trimmed(),
                                series.asString(0).trimmed());
    } catch (const std::exception &) {
    }
}

void TDocImpParams::EditExit(bool byName)
{
    const QString typed = (byName ? DescEdt : CodeEdt)->text().trimmed();
    // The earlier choice is forgotten before anything else, so each early return below leaves no
    // account chosen.
    m_accountCode.clear();
    m_accountId = 0;
    if (typed.isEmpty())
        return;
    try {
        QString condition;
        BuildLikeCondition(condition, byName ? QStringLiteral("ACC_NAME") : QStringLiteral("ACC_CODE"),
                           QStringLiteral("="), typed);
        if (!DataMod->IBTransaction.isActive())
            DataMod->IBTransaction.start();
        // The dataset may still be open from the last search, so it is closed before it gets its
        // transaction and statement.
        AccountQry->Close();
        AccountQry->SetTransaction(&DataMod->IBTransaction);
        AccountQry->SetSelectSQL(QStringLiteral("SELECT ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM FROM ACCOUNT "
                                                "WHERE ACC_TYPE=:ACC_TYPE AND ") +
                                 condition + QStringLiteral("ORDER BY ACC_CODE"));
        AccountQry->ParamByName(QStringLiteral("ACC_TYPE")).SetValue(m_accountType);
        AccountQry->Open();
    } catch (const std::exception &) {
        // A failed search chooses nothing and says nothing.
        return;
    }
    // From here the typed text is gone, so after no match or a cancelled pick both edits are
    // empty, in step with the empty choice. A failed search returned earlier and leaves the text
    // standing.
    CodeEdt->clear();
    DescEdt->clear();
    AccountQry->First();
    if (AccountQry->Eof()) {
        ShowMessageKind(tr("Δεν βρέθηκαν σχετικές εγγραφές"), QString(), MessageIcon::Information);
        return;
    }
    // Stepping to a second row tells one match from several without counting: with one row Next
    // reaches the end and that row is taken unasked, with two or more PickAccount decides.
    AccountQry->Next();
    const bool several = !AccountQry->Eof();
    AccountQry->First();
    if (several && !PickAccount(*AccountQry))
        return;
    const QString code = AccountQry->FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed();
    CodeEdt->setText(code);
    DescEdt->setText(AccountQry->FieldByName(QStringLiteral("ACC_NAME")).AsString().trimmed());
    m_accountCode = code;
    m_accountId = AccountQry->FieldByName(QStringLiteral("ACC_ID")).AsInteger();
}
