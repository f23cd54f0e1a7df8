/*
 * Builds the entry window of a points document on top of TDocForm and runs it for a caller. The
 * request is stored first, SetDocumentDefaults copies it into the new header and then clears it,
 * and the data-aware edits show the header's fields from there on. A change of the card code
 * refreshes the name and balances beside it, and the amounts are checked before the inherited post
 * step runs. RunPointsDocument drives one such form from creation to closing, either modally or
 * without questions, and reports whether the document was stored.
 */
#include "DocumentLoyaltyPoint.h"

#include <framework/recordcycle/GenBase.h>

#include <core/data/AppInfo.h>
#include <core/data/displayformat.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order is shared: the same index picks the caption, the edit in EdAmount and the preset in
// the request, so a column moved here must move in all of them.
const char *const AmountFields[4] = {"RC_PTDEB", "RC_PTDEB2", "RC_PTCRED", "RC_PTCRED2"};

} // namespace

TDocumentLoyaltyPoint::TDocumentLoyaltyPoint(QWidget *parent)
    : TDocForm(LoyaltyPointsDocType, parent)
{
    setObjectName(u"DocumentLoyaltyPoint"_s);
    setWindowTitle(tr("Πόντοι Κάρτας"));
    DocumentFDS->AddField(u"RC_CARDNO"_s, ftString, 15).SetRequired(true);
    for (const char *name : AmountFields)
        DocumentFDS->AddField(QLatin1String(name), ftBCD, 2).SetDisplayFormat(u"#,##0.00"_s);

    auto *box = new QGroupBox(tr("Κάρτα"), PanData);
    auto *grid = new QGridLayout(box);
    EdCard = new TDBEdit(box);
    EdCard->setObjectName(u"EdCard"_s);
    EdCard->SetDataSource(&MasterSource());
    EdCard->SetDataField(u"RC_CARDNO"_s);
    LblCardName = new QLabel(box);
    LblBalance1 = new QLabel(box);
    LblBalance2 = new QLabel(box);
    grid->addWidget(new QLabel(tr("Κάρτα"), box), 0, 0);
    grid->addWidget(EdCard, 0, 1);
    grid->addWidget(LblCardName, 0, 2, 1, 3);
    grid->addWidget(new QLabel(tr("Υπόλοιπο Συλλογή 1"), box), 1, 0);
    grid->addWidget(LblBalance1, 1, 1);
    grid->addWidget(new QLabel(tr("Υπόλοιπο Συλλογή 2"), box), 1, 2);
    grid->addWidget(LblBalance2, 1, 3);
    const QString captions[4] = {tr("Αλλαγή Πόντων 1"), tr("Αλλαγή Πόντων 2"), tr("Αλλαγή Δώρων 1"),
                                 tr("Αλλαγή Δώρων 2")};
    for (int i = 0; i < 4; ++i) {
        EdAmount[i] = new TDBEdit(box);
        EdAmount[i]->setObjectName(u"Ed"_s + QLatin1String(AmountFields[i]));
        EdAmount[i]->SetDataSource(&MasterSource());
        EdAmount[i]->SetDataField(QLatin1String(AmountFields[i]));
        auto *sign = new QToolButton(box);
        sign->setText(u"+/-"_s);
        const QString field = QLatin1String(AmountFields[i]);
        connect(sign, &QToolButton::clicked, this, [this, field] { NegateAmount(field); });
        grid->addWidget(new QLabel(captions[i], box), 2 + i, 0);
        grid->addWidget(EdAmount[i], 2 + i, 1);
        grid->addWidget(sign, 2 + i, 2);
    }
    if (auto *layout = PanData->layout())
        layout->addWidget(box);
    else
        (new QVBoxLayout(PanData))->addWidget(box);

    TFormAction &action = FormAction();
    // A points document has no lines.
    action.BeforeConfirm = [] { return true; };
    // The handler already installed is captured before it is replaced, so the base form's step
    // still runs, but only after the amounts have passed. An amount out of range ends the post
    // before the inherited step does any work.
    action.BeforePost = [this, inherited = action.BeforePost](bool &result) {
        CheckAmounts(result);
        if (result && inherited)
            inherited(result);
    };
    // A null field is taken as a change of the whole record, so the card is shown again then too;
    // edits of other fields cause no query.
    connect(&MasterSource(), &TDataSource::recordChanged, this, [this](TField *field) {
        if (!field || field->FieldName() == u"RC_CARDNO"_s)
            ShowCard();
    });
}

// Must come before the new document begins, because SetDocumentDefaults is where the request is
// read.
void TDocumentLoyaltyPoint::SetRequest(const TPointsDocumentRequest &request)
{
    m_request = request;
}

// Runs the base defaults first and then overrides them: the retail account, a zero VAT flag, a
// series where none is preset, and the values of the request.
void TDocumentLoyaltyPoint::SetDocumentDefaults()
{
    TDocForm::SetDocumentDefaults();
    TDataSet &header = *DocumentFDS;
    // CR_CUSTOMER wins when it is set; zero means not set and falls back to RETAIL_CUSTOMER.
    const int retail = GetAppInfoInt(u"CR_CUSTOMER"_s, 0);
    header.FieldByName(u"ACC_ID"_s).SetAsInteger(retail != 0 ? retail : GetAppInfoInt(u"RETAIL_CUSTOMER"_s, 0));
    header.FieldByName(u"RC_VATFLAG"_s).SetAsInteger(0);
    // Without a default series the first one of the list is taken. Its id and kind go into the
    // header before the next document number is asked for.
    if (DefaultSeries < 0 && DocSeriesFDS->Active() && !DocSeriesFDS->IsEmpty()) {
        DocSeriesFDS->First();
        header.FieldByName(u"DS_ID"_s).SetValue(DocSeriesFDS->FieldByName(u"DS_ID"_s).Value());
        header.FieldByName(u"RC_KIND"_s).SetValue(DocSeriesFDS->FieldByName(u"DK_ID"_s).Value());
        header.FieldByName(u"RC_NO"_s).SetAsString(GetNextDocNumber());
    }
    header.FieldByName(u"RC_CARDNO"_s).SetAsString(m_request.CardCode);
    // Only the first 39 characters of the comment are kept; an empty one leaves the field as the
    // base defaults made it.
    if (!m_request.Comment.isEmpty())
        header.FieldByName(u"RC_COMMENT"_s).SetAsString(m_request.Comment.left(39));
    // A preset of 50 puts 50 into the column and locks its edit, while 0 leaves the column at 0
    // and editable. Read-only is written in both cases, so the locks of one document don't carry
    // over to the next.
    for (int i = 0; i < 4; ++i) {
        TField &amount = header.FieldByName(QLatin1String(AmountFields[i]));
        const double preset = m_request.Presets[i];
        amount.SetAsFloat(IsPointsPreset(preset) ? preset : 0);
        EdAmount[i]->setReadOnly(IsPointsPreset(preset));
    }
    // The request makes one document; a further new one starts empty.
    m_request = {};
}

// A header at rest is put into edit first; one being inserted or edited is changed as it stands.
// 12.5 becomes -12.5, and a second click brings it back.
void TDocumentLoyaltyPoint::NegateAmount(const QString &name)
{
    TDataSet &header = *DocumentFDS;
    if (header.State() == dsBrowse)
        header.Edit();
    TField &amount = header.FieldByName(name);
    amount.SetAsFloat(-amount.AsFloat());
}

// Without an active dataset or a card code the labels are emptied and the database isn't touched.
// Otherwise the transaction is started if needed, since the name and the totals are both read
// through it.
void TDocumentLoyaltyPoint::ShowCard()
{
    const QString code = DocumentFDS->Active() ? DocumentFDS->FieldByName(u"RC_CARDNO"_s).AsString() : QString();
    if (code.isEmpty()) {
        LblCardName->clear();
        LblBalance1->clear();
        LblBalance2->clear();
        return;
    }
    fb::Transaction &transaction = IBTransaction();
    if (!transaction.isActive())
        transaction.start();
    LblCardName->setText(
        fb::SelectValue(transaction, u"SELECT CD_NAME FROM CARD WHERE CD_CODE = :CODE"_s, {{u"CODE"_s, code}})
            .toString());
    const TCardTotals totals = ReadCardTotals(transaction, code);
    // Each balance is debit less credit: 120 collected and 30 spent shows 90.00.
    LblBalance1->setText(FormatDecimals(totals.Debit1 - totals.Credit1, 2));
    LblBalance2->setText(FormatDecimals(totals.Debit2 - totals.Credit2, 2));
}

// Stops at the first column out of range, so one message appears and the focus goes to that edit.
// The result is only ever turned to false; when all four pass it stays as it came.
void TDocumentLoyaltyPoint::CheckAmounts(bool &result)
{
    for (int i = 0; i < 4; ++i) {
        if (PointsAmountInRange(DocumentFDS->FieldByName(QLatin1String(AmountFields[i])).AsFloat()))
            continue;
        ShowMessageKind(tr("Τιμή εκτός ορίου. "), QString(), MessageIcon::Error);
        EdAmount[i]->setFocus();
        result = false;
        return;
    }
}

bool RunPointsDocument(const TPointsDocumentRequest &request, bool unattended, QWidget *owner)
{
    // A QPointer turns null when the form is destroyed, which lets the code below test whether the
    // window still exists after a save or a modal run.
    QPointer<TDocumentLoyaltyPoint> form = new TDocumentLoyaltyPoint(owner);
    form->setWindowFlag(Qt::Window);
    form->SetRequest(request);
    form->SetFormOpenMode(0);
    bool saved = false;
    // In the modal run this is how a save is noticed: the header comes to rest in browse state on
    // a record that has an id. The unattended run takes the result of SaveRecord instead.
    QObject::connect(&form->MasterSource(), &TDataSource::stateChanged, form, [&saved, form] {
        if (form->DocumentFDS->State() == dsBrowse && !form->DocumentFDS->IsEmpty()
            && !form->DocumentFDS->FieldByName(u"RC_ID"_s).IsNull())
            saved = true;
    });
    if (unattended) {
        // The window is shown and its waiting events are handled before the unattended settings
        // are made and the save starts.
        form->show();
        QApplication::processEvents();
        form->SetUnattended(true);
        form->SkipPaymentDialog = true;
        form->NoBalanceNotice = true;
        saved = form->SaveRecord();
        // The run that asked for the document ends with the reason it was not saved.
        if (!saved && form && !form->LastRefusal().isEmpty())
            ShowMessageKind(form->LastRefusal(), QString(), MessageIcon::Error);
        // The record cycle starts the next document after the save: it is dropped.
        if (form && form->GetState() == T_GenBase::fsInsert)
            form->GoCancel();
        if (form)
            form->close();
        return saved;
    }
    form->ShowRecordModal(u"DOC.RC_ID = -1"_s);
    if (form)
        form->deleteLater();
    return saved;
}
