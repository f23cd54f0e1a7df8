/*
 * Shows the documents in state 4 in the ordinary document form and lets the user make the open one
 * final. The constructor hooks the form's filter and record-change events, so the list stays
 * limited to that state and a record change re-evaluates the convert button. TransformBtnClick
 * commits earlier work, runs the finalising step in the form's own transaction, then commits or
 * rolls back and returns to the list. PendingMode links the two: it blocks a second conversion and
 * keeps the button disabled.
 */
#include "ImpInsDocsFrm.h"

#include <connectors/imports/DocFinalise.h>

#include <documents/model/CardTotals.h>
#include <documents/model/DocumentPosting.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/lookupdataset.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <exception>

TInsDocs::TInsDocs(QWidget *parent) : TDocumentForm(0, parent)
{
    setObjectName(QStringLiteral("InsDocs"));
    AllTypes = true;
    SetFormOpenMode(1);
    ListStates = QStringLiteral("DOC.RC_STATE IN (4)");
    auto *states = new TLookupDataSet({QStringLiteral("1=") + tr("Εκκρεμές"), QStringLiteral("2=") + tr("Τιμολογημένο")},
                                      this);
    states->setObjectName(QStringLiteral("StateLDS"));
    states->Open();
    DocumentFDS->AddLookupField(QStringLiteral("STATE_TEXT"), ftString, 20, QStringLiteral("RC_STATE"), states,
                                QStringLiteral("Key"), QStringLiteral("Value"));
    MasterGrid->SetColumns({{QStringLiteral("RC_DATE"), tr("Ημερομηνία"), 80, true},
                            {QStringLiteral("DS_CODE"), tr("Σειρά"), 60, true},
                            {QStringLiteral("RC_NO"), tr("Αριθμός"), 70, true},
                            {QStringLiteral("ACC_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("ACC_NAME"), tr("Επωνυμία"), 200, true},
                            {QStringLiteral("RC_CDATA"), QStringLiteral("RC_CDATA"), 90, true},
                            {QStringLiteral("RC_VALUE"), tr("Πληρωτέο"), 90, true},
                            {QStringLiteral("STATE_TEXT"), tr("Κατάσταση"), 100, true}});
    TransformBtn = new QPushButton(tr("Μετατροπή"), PanButton);
    TransformBtn->setObjectName(QStringLiteral("TransformBtn"));
    // Position 0 puts the button ahead of those the base form already placed in the panel.
    if (auto *layout = qobject_cast<QHBoxLayout *>(PanButton->layout()))
        layout->insertWidget(0, TransformBtn);
    connect(TransformBtn, &QPushButton::clicked, this, [this] { TransformBtnClick(); });
    TFormAction &action = FormAction();
    // The temporary documents of every type: the state alone in place of the base condition.
    action.OnSetFilter = [this](bool &, QString &filter) {
        // The state condition is added to whatever the user filtered on. With "DOC.RC_NO = 5" the
        // result is "DOC.RC_NO = 5 AND DOC.RC_STATE IN (4)"; a blank filter becomes the state
        // condition alone, with no dangling AND.
        filter = filter.trimmed().isEmpty() ? ListStates : filter + QStringLiteral(" AND ") + ListStates;
    };
    // The handler already installed is copied before it is replaced and is called first from the
    // new one; without the copy its reaction to record changes would be lost.
    const auto recordChanged = action.OnRecordChanged;
    action.OnRecordChanged = [this, recordChanged](TRecordState mode) {
        if (recordChanged)
            recordChanged(mode);
        updateTransformBtn();
    };
}

void TInsDocs::FormCreate()
{
    TDocumentForm::FormCreate();
    setWindowTitle(tr("Εκκρεμή Παραστατικά"));
    ToolNew->hide();
    ToolDelete->hide();
    ToolPrintButton->hide();
    updateTransformBtn();
}

void TInsDocs::FormShow()
{
    // The title is set again after the base call, so it wins over anything the base puts there.
    TDocumentForm::FormShow();
    setWindowTitle(tr("Εκκρεμή Παραστατικά"));
}

void TInsDocs::updateTransformBtn()
{
    // Conversion needs a stored record open on the record page: it is off in the list, during an
    // insert, while a conversion runs and when the dataset is closed or empty.
    TransformBtn->setEnabled(GetView() == T_GenBase::pgRecord && !PendingMode && GetState() != T_GenBase::fsInsert &&
                             DocumentFDS->Active() && !DocumentFDS->IsEmpty());
}

bool TInsDocs::TransformBtnClick()
{
    // The pending mark guards against a second press while one runs.
    if (PendingMode)
        return false;
    if (AskQuestion(tr("Επιβεβαίωση τελικής μετατροπής παραστατικού"), QString(), -1) != mrYes)
        return false;
    PendingMode = true;
    fb::Transaction &transaction = IBTransaction();
    // Work still open in the transaction is committed first, so the rollback below can undo the
    // conversion alone and not earlier edits.
    if (transaction.isActive())
        transaction.commitRetaining();
    TransformBtn->setEnabled(false);
    bool done = false;
    // Checked again because the method is public and can be called without the button; with no
    // record it returns false after going back to the list.
    if (DocumentFDS->Active() && !DocumentFDS->IsEmpty()) {
        const int rcId = DocumentFDS->FieldByName(QStringLiteral("RC_ID")).AsInteger();
        const int rcPos = DocumentFDS->FieldByName(QStringLiteral("RC_POS")).AsInteger();
        try {
            // The site id and posting switches are read inside the try as well, so a failure there
            // is rolled back and reported like one in the conversion.
            FinaliseTemporaryDocument(transaction, rcId, rcPos, SiteSerialId(transaction),
                                      TPostingSwitches::FromSettings());
            transaction.commitRetaining();
            done = true;
        } catch (const std::exception &error) {
            transaction.rollbackRetaining();
            ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
        }
    }
    // Cleared before GoList, so a button update triggered by the move no longer sees a pending
    // conversion. The list is shown after a failure too.
    PendingMode = false;
    GoList();
    return done;
}

void TInsDocs::closeEvent(QCloseEvent *event)
{
    // The window closes without a save question.
    if (Controller() && IsModified())
        SetModified(false);
    TDocumentForm::closeEvent(event);
}
