/*
 * Builds the sales window by wrapping what the entry form already has: its selects are widened
 * with card and linked-item columns, and its action handlers are captured and called from the
 * replacements. A barcode typed on a line leaves an entry that waits through the item look-up and
 * is then applied once to the line. A card code typed on the header fills the loyalty state that
 * the hooks work on. Saving runs through the present offer, the storing of the present and the
 * transmission, in that order. Flags in the loyalty state keep the engine's own writes from
 * starting it again.
 */
#include "SalesDocForm.h"

#include "ReceiptForm.h"

#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentTransmission.h>

#include <framework/recordforms/MarkedCellDelegate.h>

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/forms/FormOptions.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString Sql(const char *text)
{
    return QLatin1String(text);
}

// The card's columns of the header and of the card look-up.
const char *const CardTexts[] = { "CD_CODE", "CD_NAME", "CD_SEX", "CD_SEX1", "CD_SEX2", "CD_SEX3" };
// The name lists drive the field declarations in DeclareCard, and CardColumns lists the same
// columns by hand. A column added to one must be added to the other, or a field has no column
// behind it.
const char *const CardDates[]
    = { "CD_BIRTHDATE", "CD_BIRTHDATE1", "CD_BIRTHDATE2", "CD_BIRTHDATE3", "CD_DATE" };
const char *const CardTotals[]
    = { "CD_CNT", "CD_TPOINT1", "CD_TPOINT2", "CD_DEBIT1", "CD_CREDIT1", "CD_DEBIT2", "CD_CREDIT2" };
const char *const PointColumns[] = { "RC_PTDEB", "RC_PTDEB2", "RC_PTCRED", "RC_PTCRED2" };

// Only the code and the name have a real width. Another text column falls through to 1, so CD_SEX2
// is declared one character long and a longer text column needs its own case here.
int TextSize(const char *name)
{
    const QLatin1String field(name);
    if (field == QLatin1String("CD_CODE"))
        return 15;
    return field == QLatin1String("CD_NAME") ? 39 : 1;
}

// The card's columns in a header select: the card row and its totals over all sites.
QString CardColumns()
{
    // The prefix CTL marks the columns that come from the totals. DeclareCard replaces it with GP
    // for its own join, so a totals column written without the prefix would miss that replacement.
    return Sql(
        "CD.CD_CODE, CD.CD_NAME, CD.CD_SEX, CD.CD_SEX1, CD.CD_SEX2, CD.CD_SEX3, CD.CD_BIRTHDATE, "
        "CD.CD_BIRTHDATE1, CD.CD_BIRTHDATE2, CD.CD_BIRTHDATE3, CD.CD_DATE, CTL.CD_CNT, CTL.CD_TPOINT1, "
        "CTL.CD_TPOINT2, CTL.CD_DEBIT1, CTL.CD_CREDIT1, CTL.CD_DEBIT2, CTL.CD_CREDIT2");
}

// The header's select with the document's card joined.
QString WithCard(const QString &select)
{
    // The two anchors must match the entry form's select text to the letter, spaces included. The
    // select and the refresh statement both pass through here, so both need them.
    static const QString columnsAt = QStringLiteral("SELECT DOC.*, ");
    static const QString joinsAt = QStringLiteral("LEFT JOIN ACCOUNT DLV ON DLV.ACC_ID = DOC.ACC2_ID ");
    QString widened = select;
    const qsizetype columns = widened.indexOf(columnsAt);
    const qsizetype joins = widened.indexOf(joinsAt);
    if (columns < 0 || joins < 0)
        throw DataSetError(QStringLiteral("TSalesDocForm: the header select has changed"));
    // The joins go in first because they stand later in the text; inserting the columns first
    // would shift the position already found for the joins. Both are left joins, so a document
    // without a card still returns its row, with null card columns.
    widened.insert(joins + joinsAt.size(),
        Sql("LEFT JOIN CARD CD ON CD.CD_CODE = DOC.RC_CARDNO "
            "LEFT JOIN GETPOINTS(CD.CD_CODE, 0) CTL ON CTL.CD_CODE = CD.CD_CODE "));
    widened.insert(columns + columnsAt.size(), CardColumns() + QStringLiteral(", "));
    return widened;
}

} // namespace

// The order matters: DeclareCard and WidenLines add the fields before BuildCardPanel binds edits
// to them. The action handlers are replaced last, each holding the handler it replaces, so the
// entry form's own steps keep running.
TSalesDocForm::TSalesDocForm(QWidget *parent)
    : TDocumentForm(int(TDocType::Sales), parent)
    , m_linkTimer(new QTimer(this))
{
    m_linkTimer->setObjectName(QStringLiteral("Timer1"));
    m_linkTimer->setInterval(1);
    m_linkTimer->setSingleShot(true);
    connect(m_linkTimer, &QTimer::timeout, this, &TSalesDocForm::Timer1Timer);
    setObjectName(QStringLiteral("SalesDocForm"));
    setWindowTitle(tr("Πωλήσεις"));
    m_salesDialogs.Now = [] { return QDateTime::currentDateTime(); };
    m_salesDialogs.ShowReceipts = [](TReceiptForm &receipts) { receipts.ShowModalDialog(); };
    DeclareCard();
    WidenLines();
    BuildCardPanel();
    connect(&MasterSource(), &TDataSource::recordChanged, this, &TSalesDocForm::HeaderChanged);
    // After the entry form has settled the line it leaves.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // An editor opened inside the grid counts as the grid, so moving between cells is no exit.
        // Focus going to nothing or to another window, such as a dialog, is no exit either; the
        // focus must land elsewhere in this window.
        const auto inGrid = [this](QWidget *widget) {
            return widget && (widget == DetailGrid || DetailGrid->isAncestorOf(widget));
        };
        if (inGrid(old) && now && !inGrid(now) && now->window() == window())
            DetailGridExit();
    });

    PopupMenu->addAction(tr("Εισπράξεις/Προκαταβολές"), this, &TSalesDocForm::MenuIncomeClick);

    TFormAction &action = FormAction();
    auto defaults = action.OnDefaultValues;
    action.OnDefaultValues = [this, defaults](TDataSet &row) {
        // A fresh line must not inherit the barcode entry or discount of the line before it. The
        // pending link code is deliberately left alone here, because this new line is the one that
        // is to take it.
        if (&row == StrnFDS) {
            m_lineEntry = TBarcodeEntry();
            m_priceListDiscount.reset();
            m_entryPending = false;
        }
        if (defaults)
            defaults(row);
        // Started after the inherited defaults, so the timer finds them in place. The timer fires
        // from the event loop, once the insert that called this handler has returned. Imported
        // lines never start it, so they bring no linked items this way.
        if (&row == StrnFDS && !ImportingLines())
            m_linkTimer->start();
    };
    auto stateChange = action.OnStateChange;
    action.OnStateChange = [this, stateChange](TFormState state, TFormState old) {
        if (stateChange)
            stateChange(state, old);
        // Opening a document for editing runs the rules once as a preliminary run, after the
        // inherited handler has seen the new state.
        if (state == T_GenBase::fsEdit)
            RecalcLoyalty(false);
    };
    auto beforeCacheUpd = action.BeforeCacheUpd;
    action.BeforeCacheUpd = [this, beforeCacheUpd](TApplyMode mode) {
        // The inherited handler is called without a test for empty, unlike the others, so the base
        // must have set it. The present is stored in the window's own transaction, next to the
        // rest of the save, and not when the document is being deleted.
        beforeCacheUpd(mode);
        if (mode != amDelete && LoyaltyHooks().StorePresents)
            LoyaltyHooks().StorePresents(*this, IBTransaction());
    };
    auto afterCacheUpd = action.AfterCacheUpd;
    action.AfterCacheUpd = [this, afterCacheUpd](TApplyMode mode) {
        // A deletion has nothing to transmit, so it takes only the inherited step.
        if (mode == amDelete) {
            afterCacheUpd(mode);
            return;
        }
        const auto header
            = [this](const char *name) -> TField & { return DocumentFDS->FieldByName(QLatin1String(name)); };
        const int rcId = header("RC_ID").AsInteger();
        const int rcPos = header("RC_POS").AsInteger();
        TTransmissionOutcome outcome;
        try {
            // The series decides the send mode, read afresh for each save. This query sits inside
            // the try as well, so its failure leaves the outcome at its default and the save goes
            // on.
            const int sendMode = fb::SelectValue(IBTransaction(),
                Sql("SELECT DS_SENDMODE FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                { { QStringLiteral("DS_ID"), header("DS_ID").AsInteger() } })
                                     .toInt();
            outcome = TransmitSavedDocument({ rcId, rcPos, CurrentLoginSession().UserId, true, sendMode });
        } catch (const std::exception &) {
            // The document is saved; a failing transmission never undoes it.
        }
        if (!outcome.Notice.isEmpty() && !Unattended())
            ShowMessageKind(outcome.Notice, QString(), MessageIcon::Information);
        // The provider's file follows the inherited step, while the transmission came before it.
        // The identifiers were copied into locals at the start; the series code and number are
        // read from the header only now.
        afterCacheUpd(mode);
        UploadProviderFile(outcome, header("DS_CODE").AsString().trimmed(),
            header("RC_NO").AsString().trimmed(), rcId, rcPos);
    };
}

TSalesDocForm::~TSalesDocForm() = default;

void TSalesDocForm::DeclareCard()
{
    CardFDS = new TFIBDataSet(this);
    CardFDS->setObjectName(QStringLiteral("CardFDS"));
    CardFDS->SetTag(-1);
    CardFDS->SetTransaction(&IBTransaction());
    // The look-up returns the card code twice, as CD_CODE and as RC_CARDNO, the column the header
    // keeps. Only cards with CD_ACTIVE 'T' are selected, so an inactive card is not found.
    CardFDS->SetSelectSQL(Sql("SELECT ")
        + CardColumns().replace(QStringLiteral("CTL."), QStringLiteral("GP."))
        + Sql(", CD.CD_CODE AS RC_CARDNO FROM CARD CD "
              "LEFT OUTER JOIN GETPOINTS(CD.CD_CODE, 0) GP ON CD.CD_CODE = GP.CD_CODE "
              "WHERE /*FLT1*/ CD.CD_ACTIVE = 'T'"));
    // Declares a column under the same name in the look-up and in the header. On the header it is
    // an internally calculated field, since it belongs to the joined card and not to the
    // document's row.
    const auto both = [this](const char *name, TFieldType type, int size) {
        CardFDS->AddField(QLatin1String(name), type, size);
        return &DocumentFDS->AddField(QLatin1String(name), type, size, fkInternalCalc);
    };
    for (const char *name : CardTexts)
        both(name, ftString, TextSize(name));
    for (const char *name : CardDates)
        both(name, ftDate, 0);
    for (const char *name : CardTotals)
        both(name, ftFloat, 0);
    CardFDS->AddField(QStringLiteral("RC_CARDNO"), ftString, 29);
    CardFDS->Loaded();

    DocumentFDS->SetSelectSQL(WithCard(DocumentFDS->SelectSQL()));
    DocumentFDS->SetRefreshSQL(WithCard(DocumentFDS->RefreshSQL()));
    DocumentFDS->AddField(QStringLiteral("RC_CARDNO"), ftString, 29);
    DocumentFDS->AddField(QStringLiteral("RC_CARDCNT"), ftString, 1);
    for (const char *name : PointColumns)
        DocumentFDS->AddField(QLatin1String(name), ftFloat);
    TField &code = DocumentFDS->FieldByName(QStringLiteral("CD_CODE"));
    // In the header select this column comes from the joined card under the alias CD, so the
    // origin names that alias.
    code.SetOrigin(QStringLiteral("CD.CD_CODE"));
    code.SetLookupDataSet(CardFDS);
    code.OnSetText = [this](TField &field, const QString &text) { DocumentFDSCD_CODESetText(field, text); };
}

void TSalesDocForm::WidenLines()
{
    // Puts the columns directly behind the first match of the anchor and throws when there is
    // none, so a changed select stops the window at construction instead of leaving fields without
    // data.
    const auto widen = [](TFIBDataSet &dataSet, const QString &at, const QString &columns) {
        QString select = dataSet.SelectSQL();
        const qsizetype where = select.indexOf(at);
        if (where < 0)
            throw DataSetError(QStringLiteral("TSalesDocForm: the line select has changed"));
        dataSet.SetSelectSQL(select.insert(where + at.size(), columns));
    };
    // HL: the line is excluded by a bonus rule; DS: it has had its per-item discount. Both
    // live while the document is open.
    widen(*StrnFDS, QStringLiteral("SELECT "),
        QStringLiteral("IT.IT_LINKCODE, CAST(NULL AS INTEGER) AS HL, CAST(NULL AS INTEGER) AS DS, "));
    StrnFDS->AddField(QStringLiteral("IT_LINKCODE"), ftString, 25, fkInternalCalc).SetVisible(false);
    for (const char *name : { "HL", "DS" })
        StrnFDS->AddField(QLatin1String(name), ftInteger, 0, fkInternalCalc).SetVisible(false);
    // Lines excluded by a bonus rule are drawn in teal.
    DetailGrid->setItemDelegate(new TMarkedCellDelegate(
        DetailGrid->itemDelegate(),
        [this](const QModelIndex &index) {
            const TField *excluded = StrnFDS->FindField(QStringLiteral("HL"));
            // Reads the value of the row being painted, which need not be the current line. A null
            // HL converts to 0 and is drawn normally, as is every row while the lines are closed.
            return StrnFDS->Active() && excluded && StrnFDS->ValueAt(index.row(), *excluded).toInt() > 0;
        },
        QColor(0, 0x80, 0x80), DetailGrid));
    // IP_CDISC is what ApplyPriceListDiscount later looks for in the item look-up; without it that
    // step does nothing.
    widen(*ItemFDS, QStringLiteral("SELECT "), QStringLiteral("IT.IT_LINKCODE, IP.IP_CDISC, "));
    StrnFDS->FieldByName(QStringLiteral("IT_BARCODE")).OnSetText
        = [this](TField &field, const QString &text) { LineBarcodeSetText(field, text); };

    BaseItemFDS = new TFIBDataSet(this);
    BaseItemFDS->setObjectName(QStringLiteral("BaseItemFDS"));
    BaseItemFDS->SetTag(-1);
    BaseItemFDS->SetTransaction(&IBTransaction());
    // The aliases PRICE and WHPRICE match the line's field names, so one name serves for both
    // sides in ApplyPriceListDiscount. An item with a null IT_ACTIVE counts as 'A' and is
    // accepted; only 'I' is left out.
    BaseItemFDS->SetSelectSQL(
        Sql("SELECT GP.IP_ID, GP.IP_PRICE AS PRICE, GP.IP_WHPRICE AS WHPRICE "
            "FROM GETPRICE(:BARCODE, 0, 0) GP JOIN ITEMPRICE IP ON IP.IP_ID = GP.IP_ID "
            "JOIN ITEM IT ON IT.IT_ID = IP.IT_ID WHERE COALESCE(IT.IT_ACTIVE, 'A') <> 'I'"));
}

void TSalesDocForm::BuildCardPanel()
{
    // The header panel must have a grid layout, as the cast is used without a test. The row count
    // is taken before anything is added, so the label and the edit share one new row at the
    // bottom.
    auto *grid = qobject_cast<QGridLayout *>(PanHeader->layout());
    EdCardCode = new TDBEdit(PanHeader);
    EdCardCode->setObjectName(QStringLiteral("EdCardCode"));
    EdCardCode->SetDataSource(&MasterSource());
    EdCardCode->SetDataField(QStringLiteral("CD_CODE"));
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(tr("Κάρτα"), PanHeader), row, 0);
    grid->addWidget(EdCardCode, row, 1);

    PanCard = new QWidget(PanData);
    PanCard->setObjectName(QStringLiteral("PanCard"));
    auto *card = new QGridLayout(PanCard);
    card->setContentsMargins(0, 0, 0, 0);
    // The panel only displays: its edits are read-only and take no focus, so tabbing passes over
    // them.
    const auto shown = [this](const char *name, const char *field) {
        auto *edit = new TDBEdit(PanCard, &MasterSource(), QLatin1String(field), QLatin1String(name));
        edit->SetReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        return edit;
    };
    EdCardName = shown("EdCardName", "CD_NAME");
    const std::pair<const char *, TDBEdit *> entries[] = {
        { QT_TR_NOOP("Κάρτα"), shown("EdPanelCard", "RC_CARDNO") },
        { QT_TR_NOOP("Όνομα"), EdCardName },
        { QT_TR_NOOP("Επισκέψεις"), shown("EdVisits", "CD_CNT") },
        { QT_TR_NOOP("Πόντοι 1"), shown("EdEarned1", "RC_PTDEB") },
        { QT_TR_NOOP("Πόντοι 2"), shown("EdEarned2", "RC_PTDEB2") },
        { QT_TR_NOOP("Εξαργύρωση 1"), shown("EdSpent1", "RC_PTCRED") },
        { QT_TR_NOOP("Εξαργύρωση 2"), shown("EdSpent2", "RC_PTCRED2") },
        { QT_TR_NOOP("Υπόλοιπο 1"), shown("EdBalance1", "CD_TPOINT1") },
        { QT_TR_NOOP("Υπόλοιπο 2"), shown("EdBalance2", "CD_TPOINT2") },
    };
    // Three label and edit pairs go on a row, in entry order. The entry at index 4 lands on row 1
    // with its label in column 2 and its edit in column 3; the ninth, index 8, ends row 2.
    int at = 0;
    for (const auto &[caption, edit] : entries) {
        card->addWidget(new QLabel(tr(caption), PanCard), at / 3, (at % 3) * 2);
        card->addWidget(edit, at / 3, (at % 3) * 2 + 1);
        ++at;
    }
    for (TDBEdit *edit : { EdCardCode, EdCardName }) {
        edit->setProperty(ClickActionProperty, true);
        edit->installEventFilter(this);
    }
    PanData->layout()->addWidget(PanCard);
    PanCard->hide();
}

void TSalesDocForm::FormCreate()
{
    DefaultSeries = GetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), -1);
    DefaultPartyCode = GetAppInfoValue(QStringLiteral("SALES_CUSTOMER"), QString());
    m_visitThreshold = VisitThreshold(GetAppInfoInt(QStringLiteral("LOYALTYCARDS_TIMERANGE"), 0));
    m_barcodeRules = LoadBarcodeRules(IBTransaction());
    TDocumentForm::FormCreate();
    TFormAction &action = FormAction();
    // The handler is taken after the inherited FormCreate, so one installed there is kept and runs
    // first. By the time ApplyLineEntry is called, the item's steps have been done on the line.
    auto afterLookup = action.AfterLookup;
    action.AfterLookup = [this, afterLookup](TField &field) {
        if (afterLookup)
            afterLookup(field);
        if (field.DataSet() == StrnFDS)
            ApplyLineEntry();
    };
}

// The loyalty state is emptied before the inherited defaults are written. With no card code a
// recalculation set off by those writes returns at once, and with PresentApplied false a present
// mark left by the previous document is not stored again.
void TSalesDocForm::SetDocumentDefaults()
{
    PanCard->hide();
    m_loyalty.CardCode.clear();
    m_loyalty.PresentApplied = false;
    m_loyalty.BirthdayGift = false;
    m_loyalty.CardPoints1 = 0;
    m_loyalty.CardPoints2 = 0;
    TDocumentForm::SetDocumentDefaults();
}

void TSalesDocForm::DocumentFDSCD_CODESetText(TField &field, const QString &text)
{
    // The old value must be handed over before the text replaces it, since afterwards it is gone
    // from the field. Setting the text then runs the card look-up, and the panel, birthday and
    // visit steps below read what it brought.
    SetLookupRestoreValue(field.Value());
    field.SetAsString(text);
    MarkCardName(false);
    UpdateCardPanel();
    CheckCardBirthdays();
    m_loyalty.CardCode = text.trimmed();
    TField &visit = DocumentFDS->FieldByName(QStringLiteral("RC_CARDCNT"));
    visit.SetAsString(IsVisitCounted() ? QStringLiteral("T") : QStringLiteral("F"));
    // An emptied code also takes back what the card had put on the document. The visit mark set
    // just above is cleared to null again, and the panel is updated a second time because
    // RC_CARDNO has changed only now.
    if (m_loyalty.CardCode.isEmpty()) {
        DocumentFDS->FieldByName(QStringLiteral("RC_CARDNO")).Clear();
        for (const char *name : PointColumns)
            DocumentFDS->FieldByName(QLatin1String(name)).SetAsFloat(0);
        visit.Clear();
        UpdateCardPanel();
    }
}

void TSalesDocForm::UpdateCardPanel()
{
    const TField *card = DocumentFDS->FindField(QStringLiteral("RC_CARDNO"));
    PanCard->setVisible(DocumentFDS->Active() && card && !card->AsString().trimmed().isEmpty());
}

bool TSalesDocForm::IsVisitCounted()
{
    const QString code = DocumentFDS->FieldByName(QStringLiteral("CD_CODE")).AsString().trimmed();
    // The global function of the same name makes the decision; without the leading colons the call
    // would resolve to this method. It compares the card's last visit with the present time of
    // day, using the threshold read in FormCreate.
    return ::IsVisitCounted(LastCardVisitTime(IBTransaction(), code), m_salesDialogs.Now().time(), m_visitThreshold);
}

void TSalesDocForm::CheckCardBirthdays()
{
    // Reset first, so that leaving early with no birthday cannot keep the gift of an earlier card.
    m_loyalty.BirthdayGift = false;
    QList<QDate> dates;
    for (const char *name : { "CD_BIRTHDATE", "CD_BIRTHDATE1", "CD_BIRTHDATE2", "CD_BIRTHDATE3" }) {
        const TField &date = DocumentFDS->FieldByName(QLatin1String(name));
        // A missing date goes in as an invalid QDate, so the list has four entries whatever the
        // card holds.
        dates << (date.IsNull() ? QDate() : date.AsDate());
    }
    const int count = CountBirthdays(dates, m_salesDialogs.Now().date());
    if (count == 0)
        return;
    // The name is marked before the question is asked and stays marked when the answer is No. An
    // unattended run accepts the gift without asking.
    MarkCardName(true);
    m_loyalty.BirthdayGift
        = Unattended() || AskQuestion(BirthdayGiftQuestion(count), QString(), mrYes) == mrYes;
}

void TSalesDocForm::MarkCardName(bool birthday)
{
    QPalette palette = EdCardName->palette();
    palette.setColor(QPalette::Text, birthday ? QColor(0, 0x80, 0) : QColor(Qt::black));
    EdCardName->setPalette(palette);
    QFont font = EdCardName->font();
    font.setBold(birthday);
    EdCardName->setFont(font);
}

// A call without a field refreshes just the panel. A new document value reruns the rules, except
// while the engine itself is writing: RunLoyaltyOnDataSets may change RC_VALUE, and without these
// flags each such write would come back here.
void TSalesDocForm::HeaderChanged(TField *field)
{
    UpdateCardPanel();
    if (!field)
        return;
    const QString name = field->FieldName();
    if (name == QLatin1String("RC_VALUE") && !RecalcSuspended && !m_loyalty.SummingLines
        && !m_loyalty.EngineWriting)
        RecalcLoyalty(false);
    const auto cached = [this](const char *balance) {
        // While the card look-up is open its row holds the balance of the card just chosen;
        // otherwise the header's joined columns supply it.
        const TDataSet &source = CardFDS->Active() ? static_cast<TDataSet &>(*CardFDS) : *DocumentFDS;
        return source.FieldByName(QLatin1String(balance)).AsFloat();
    };
    if (name == QLatin1String("CD_DEBIT1"))
        m_loyalty.CardPoints1 = cached("CD_TPOINT1");
    else if (name == QLatin1String("CD_DEBIT2"))
        m_loyalty.CardPoints2 = cached("CD_TPOINT2");
}

void TSalesDocForm::RecalcLoyalty(bool finalRun)
{
    if (LoyaltyHooks().RecalcLoyalty)
        LoyaltyHooks().RecalcLoyalty(*this, finalRun);
}

void TSalesDocForm::SaveConfirmed()
{
    // A save refused on a value the lines refused offers nothing first.
    if (LoyaltyHooks().OfferPresents && !ClosingOverRefusal())
        LoyaltyHooks().OfferPresents(*this);
    TDocumentForm::SaveConfirmed();
}

void TSalesDocForm::LineBarcodeSetText(TField &field, const QString &text)
{
    if (text.isEmpty())
        Abort();
    SetLookupRestoreValue(field.Value());
    // The entry, the cleared discount and the pending flag must all be in place before the field
    // is set. Setting it starts the look-up, which may store a price-list discount and, through
    // AfterLookup, may already consume the entry; resetting afterwards would throw that away.
    m_lineEntry = ApplyBarcodeRule(m_barcodeRules, text);
    m_priceListDiscount.reset();
    m_entryPending = true;
    // The item look-up and its copy follow; the entry form's item steps after them.
    field.SetAsString(m_lineEntry.Barcode);
}

void TSalesDocForm::ApplyLineEntry()
{
    // An entry without an item yet stays pending, so the call from LineBeforePost can still apply
    // it. The flag drops before the fields are written, so a nested or later call does not apply
    // the same entry twice.
    if (!m_entryPending || !StrnFDS->Active() || (StrnFDS->State() != dsInsert && StrnFDS->State() != dsEdit)
        || StrnFDS->FieldByName(QStringLiteral("IP_ID")).IsNull())
        return;
    m_entryPending = false;
    TDataSet &lines = *StrnFDS;
    CheckEInvoiceLine(lines.FieldByName(QStringLiteral("IT_BARCODE")));
    // Assigned for each applied entry, so an item without a link code also drops the code of an
    // earlier one.
    m_linkCode = lines.FieldByName(QStringLiteral("IT_LINKCODE")).AsString().trimmed();
    const std::optional<double> discount = std::exchange(m_priceListDiscount, std::nullopt);
    const TBarcodeEntry entry = std::exchange(m_lineEntry, TBarcodeEntry());
    const double price = lines.FieldByName(QStringLiteral("PRICE")).AsFloat();
    const std::optional<double> quantity = EntryQuantity(entry, price);
    if (!discount && !quantity)
        return;
    // The discount goes in first, then for a value barcode the price its quantity was worked out
    // from, then the quantity. CalcLineFields runs once at the end, with all three in place.
    if (discount)
        lines.FieldByName(QStringLiteral("IS_DISCP")).SetAsFloat(*discount);
    if (quantity && entry.Mode == TBarcodeRuleType::Value)
        lines.FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(price);
    if (quantity)
        lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(*quantity);
    CalcLineFields(1);
}

void TSalesDocForm::LineBeforePost(TDataSet &line)
{
    TDocumentForm::LineBeforePost(line);
    // Does nothing when the look-up has already applied the entry; it catches one that is still
    // pending when the line is posted.
    ApplyLineEntry();
}

void TSalesDocForm::StrnSrcDataChange(TField *field)
{
    TDocumentForm::StrnSrcDataChange(field);
    LineChanged(field);
}

void TSalesDocForm::LineChanged(TField *field)
{
    // Only a user's or a look-up's change to a line being edited matters here. SettingHighlight is
    // raised while the loyalty engine works on the lines, and those changes must not reach the
    // price step.
    if (!field || field->IsNull() || m_loyalty.SettingHighlight || !StrnFDS->Active()
        || (StrnFDS->State() != dsInsert && StrnFDS->State() != dsEdit))
        return;
    const QString name = field->FieldName();
    if (name == QLatin1String("IP_POINT"))
        UpdateCardPanel();
    if ((name == QLatin1String("PRICE") || name == QLatin1String("WHPRICE"))
        && GetAppInfoValue(QStringLiteral("TIMOKATALOGOS_POSOSTO"), QStringLiteral("F")) == u"T")
        ApplyPriceListDiscount(name == QLatin1String("PRICE") ? "PRICE" : "WHPRICE");
}

void TSalesDocForm::ApplyPriceListDiscount(const char *priceField)
{
    // Only while the customer's price-list row is being copied into the line.
    const TField *listDiscount = ItemFDS->Active() ? ItemFDS->FindField(QStringLiteral("IP_CDISC")) : nullptr;
    // ACC_PRICEID 0, which a null also gives, means the customer has no price list, so there is no
    // list price to replace.
    if (!listDiscount || DocumentFDS->FieldByName(QStringLiteral("ACC_PRICEID")).AsInteger() == 0)
        return;
    TDataSet &line = *StrnFDS;
    const double discount = listDiscount->AsFloat();
    BaseItemFDS->Close();
    BaseItemFDS->Params()
        .ParamByName(QStringLiteral("BARCODE"))
        .SetValue(line.FieldByName(QStringLiteral("IT_BARCODE")).AsString());
    BaseItemFDS->Open();
    // The price is copied into a local before the data set closes. An item that is not found gives
    // 0, which the test below treats as no base price, leaving the line as it was.
    const double base
        = BaseItemFDS->IsEmpty() ? 0 : BaseItemFDS->FieldByName(QLatin1String(priceField)).AsFloat();
    BaseItemFDS->Close();
    TField &price = line.FieldByName(QLatin1String(priceField));
    if (base == 0 || base == price.AsFloat())
        return;
    // With a list price of 8, a base price of 10 and an IP_CDISC of 20, the line gets 10 and the
    // 20 waits for ApplyLineEntry to put it in IS_DISCP. Should the write lead back here through
    // LineChanged, base and price are equal by then and the nested call returns.
    price.SetAsFloat(base);
    m_priceListDiscount = discount;
}

bool TSalesDocForm::IsDuplicateDocument()
{
    // Asked first so that an answer is ready if the query below throws.
    const bool inherited = TDocumentForm::IsDuplicateDocument();
    try {
        const int year = GetWorkingDate().date().year();
        fb::Query query(&IBTransaction(),
            Sql("SELECT RC_ID, RC_POS FROM RECEIPT WHERE ACC_ID = :ACC_ID AND DS_ID = :DS_ID "
                "AND RC_NO = :RC_NO AND RC_STATE = 0 AND RC_DATE >= :DATE1 AND RC_DATE <= :DATE2"));
        query.setParam(QStringLiteral("ACC_ID"), DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).Value());
        query.setParam(QStringLiteral("DS_ID"), DocumentFDS->FieldByName(QStringLiteral("DS_ID")).Value());
        query.setParam(QStringLiteral("RC_NO"), DocumentFDS->FieldByName(QStringLiteral("RC_NO")).AsString());
        query.setParam(QStringLiteral("DATE1"), QDate(year, 1, 1));
        query.setParam(QStringLiteral("DATE2"), QDate(year, 12, 31));
        query.execute();
        // The old values identify the row as it is stored. A new document has no old RC_ID, so the
        // first row found is a duplicate; a stored one skips its own row and needs a second.
        const QVariant rcId = DocumentFDS->FieldByName(QStringLiteral("RC_ID")).OldValue();
        const QVariant rcPos = DocumentFDS->FieldByName(QStringLiteral("RC_POS")).OldValue();
        while (query.next())
            if (rcId.isNull() || query.asInt64(0) != rcId.toLongLong()
                || query.asInt64(1) != rcPos.toLongLong())
                return true;
        return false;
    } catch (const std::exception &) {
        return inherited;
    }
}

void TSalesDocForm::CdCodeDblClick()
{
    if (m_loyalty.CardCode.isEmpty())
        return;
    // The code becomes part of the condition's text, hence the quoting.
    OpenPartyWindow(
        QStringLiteral("TCardForm"), QStringLiteral("C.CD_CODE = ") + SqlQuoted(m_loyalty.CardCode), 110001);
}

void TSalesDocForm::DelivCodeDblClick()
{
    OpenRepresentativeWindow(QStringLiteral("TCustomerForm"), 20001);
}

bool TSalesDocForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == EdCardCode || watched == EdCardName)) {
        CdCodeDblClick();
        // The double-click ends here and does not reach the edit, which would otherwise also
        // select text.
        return true;
    }
    return TDocumentForm::eventFilter(watched, event);
}

void RegisterSalesDocForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TSalesDocForm"), [] { return new TSalesDocForm; });
}

void TSalesDocForm::MenuIncomeClick()
{
    auto *receipts = new TReceiptCustomerForm;
    receipts->DefaultPartyCode = DocumentFDS->FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed();
    m_salesDialogs.ShowReceipts(*receipts);
}

void TSalesDocForm::Timer1Timer()
{
    m_linkTimer->stop();
    if (m_linkCode.isEmpty())
        return;
    TDataSet &lines = *StrnFDS;
    // Only a new line without its item takes the linked item.
    if (lines.State() != dsInsert || !lines.FieldByName(QStringLiteral("IP_ID")).IsNull())
        return;
    // The member is cleared before the work starts, so a linked item that fails is not tried again
    // on the next line.
    const QString code = m_linkCode;
    m_linkCode.clear();
    try {
        LineBarcodeSetText(lines.FieldByName(QStringLiteral("IT_BARCODE")), code);
        // A linked item does not link on.
        m_linkCode.clear();
        // For a main line with quantity 3, the linked line is posted, the cursor steps back to
        // read the 3, returns, and the linked line is edited to 3 and posted again. The final
        // Append starts the timer once more, but with no link code that run ends at once.
        lines.Post();
        lines.Prior();
        const double quantity = lines.FieldByName(QStringLiteral("IS_QUANT")).AsFloat();
        lines.Next();
        lines.Edit();
        lines.FieldByName(QStringLiteral("IS_QUANT")).SetAsFloat(quantity);
        lines.Post();
        lines.Append();
    } catch (const std::exception &) {
        // A linked item that is not found leaves the new line to the user.
    }
}

void TSalesDocForm::DetailGridExit()
{
    // Append goes through OnDefaultValues, which starts the timer that fills the line. An open
    // line is posted first, so its values are stored before the new line begins.
    if (!m_linkCode.isEmpty() && StrnFDS->Active()) {
        if (StrnFDS->State() == dsInsert || StrnFDS->State() == dsEdit)
            StrnFDS->Post();
        StrnFDS->Append();
    }
}
