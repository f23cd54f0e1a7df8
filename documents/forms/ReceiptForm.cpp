/*
 * Enters receipts, payments, income and expenses as a header with payment rows, and carries the
 * sum of the rows into the header. A change in a row reaches PaymentFieldChanged, which works out
 * the value and the payment mode data; posting, leaving the grid or saving then leads to
 * RecalcTotals, which writes the sum. Boolean guards, held for the length of a step, stop the
 * events raised by these writes from starting the same work again. The expense form adds VAT
 * amounts and series defaults, and the mass forms turn their rows into separate documents through
 * an off-screen receipt form.
 */
#include "ReceiptForm.h"

#include "DocCPay.h"
#include "DocPay.h"
#include "DocumentDialogs.h"

#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentRowWriter.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/fielddatalink.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/forms/FormOptions.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Sql(const char *text)
{
    return QLatin1String(text);
}

bool Differs(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return true;
    if (a.isNull())
        return false;
    bool numberA = false;
    bool numberB = false;
    const double x = a.toDouble(&numberA);
    const double y = b.toDouble(&numberB);
    if (numberA && numberB && a.typeId() != QMetaType::QDate && a.typeId() != QMetaType::QTime)
        return std::fabs(x - y) > 0.0001;
    return a != b;
}

// Writes value into field only when it differs (numbers within 0.0001 count as equal).
void Put(TField &field, const QVariant &value)
{
    if (Differs(field.Value(), value))
        field.SetValue(value);
}

// The grid columns the user does not type into.
bool IsReadOnlyColumn(const QString &name)
{
    static const QStringList names{QStringLiteral("AA"), QStringLiteral("PT_VALUE"), QStringLiteral("PK_ID"),
                                   QStringLiteral("PT_CARDNO"), QStringLiteral("PT_INSTALMENT"),
                                   QStringLiteral("ACC_AFM"), QStringLiteral("ACC_NAME")};
    return names.contains(name);
}

} // namespace

// The rows' dataset and the header controls are built before the hooks are connected, because the
// hooks reach them through members. m_massRows is set ahead of both, since DeclarePayments chooses
// its SQL, fields and grid columns by it.
TReceiptForm::TReceiptForm(int docType, bool massRows, QWidget *parent)
    : TDocForm(docType, parent)
    , m_massRows(massRows)
{
    setObjectName(QStringLiteral("ReceiptForm"));
    DeclarePayments();
    BuildReceiptHeader();
    connect(DetailSource, &TDataSource::recordChanged, this, &TReceiptForm::PaymentFieldChanged);
    // The base's handler is kept so that DefaultValues can call it first; assigning the hook
    // without it would lose the base's defaults.
    m_baseDefaults = FormAction().OnDefaultValues;
    FormAction().OnDefaultValues = [this](TDataSet &row) { DefaultValues(row); };
    // The rows are left when the focus goes from the lines to another control of the window,
    // and before the document is saved, so that the header's total is theirs.
    const auto basePost = FormAction().BeforePost;
    FormAction().BeforePost = [this, basePost](bool &result) {
        // The cell being typed is taken first: a value it refuses, shown already or now, keeps
        // the document open on it.
        if (!DetailGrid->TakeEdit() || !LeaveRows()) {
            result = false;
            return;
        }
        // The base's own check runs last, on a header that already holds the final total.
        if (basePost)
            basePost(result);
    };
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inGrid = [this](QWidget *widget) {
            return widget && (widget == DetailGrid || DetailGrid->isAncestorOf(widget));
        };
        // The signal covers the whole application, so the test is narrow: focus must go from the
        // grid, or a cell editor inside it, to a control outside it in the same window. When a
        // dialog opens or the application loses focus (now is null), the open row is left as it
        // is.
        if (inGrid(old) && now && !inGrid(now) && now->window() == window())
            LeaveRows();
    });
    // The card dialog is held as a function so that it can be replaced. True means the card data
    // were accepted; with an empty function PaymentModeChosen skips the question and treats the
    // row like one without card data.
    CardDialog = [](TReceiptForm &form) {
        TPaymentCardForm dialog(*form.PaymentFDS, form.IBTransaction(), GetWorkingDate().date(), &form);
        return dialog.exec() == QDialog::Accepted;
    };
}

TReceiptForm::~TReceiptForm() = default;

void TReceiptForm::DeclarePayments()
{
    // CUR_BALANCE and PT_EXPDATE are not read from a table: the query supplies typed constants so
    // that the rows have such fields to work with. A loaded row therefore starts with a rate of 0,
    // which CalcLineFields turns into 1.
    PaymentFDS = new TFIBDataSet(this);
    PaymentFDS->setObjectName(QStringLiteral("PaymentFDS"));
    PaymentFDS->SetSelectSQL(
        Sql("SELECT PMT.*, PK.PK_DESC, PK.PK_TYPE, PK.PK_CC_F, PK.PK_CHK_F, PK.PK_CASH_F, PK.PK_AC_DF, PK.PK_AC_CF, "
            "BK.BK_CODE, BK.BK_DESC, PM.PM_CODE, PM.PM_DESC, PM.PM_REQUEST, PM.PM_READCARD, PM.PM_READACCOUNT, "
            "CC.CC_DESC, CC.CC_INSTALMENT, CAST(0 AS NUMERIC(16,10)) CUR_BALANCE, CAST(NULL AS DATE) PT_EXPDATE ")
        + (m_massRows ? Sql(", ACC.ACC_CODE, ACC.ACC_AFM, ACC.ACC_NAME, CAST(NULL AS VARCHAR(39)) RC_COMMENT, "
                            "CAST(NULL AS VARCHAR(9)) RC_NO ")
                      : QString())
        + Sql("FROM PAYMENT PMT LEFT JOIN PAYKIND PK ON PK.PK_ID = PMT.PK_ID LEFT JOIN BANK BK ON BK.BK_ID = PMT.BK_ID "
              "LEFT JOIN PAYMODE PM ON PM.PM_ID = PMT.PM_ID LEFT JOIN CREDITCARD CC ON CC.CC_ID = PMT.CC_ID ")
        + (m_massRows ? Sql("LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = PMT.ACC_ID ") : QString())
        + Sql("WHERE PMT.RC_ID = :RC_ID AND PMT.PT_POS = :RC_POS ORDER BY PMT.PT_ID"));
    SetDocumentStatements(*PaymentFDS, TDocumentTable::Payment, dwWindow);

    const auto field = [this](const char *name, TFieldType type, int size = 0) -> TField & {
        return PaymentFDS->AddField(QLatin1String(name), type, size);
    };
    for (const char *name : {"PT_ID", "RC_ID", "PT_POS", "PK_ID", "PM_ID", "ACC_ID", "BK_ID", "PT_INSTALMENT", "CC_ID",
                             "PK_TYPE", "PK_CC_F", "PK_CHK_F", "PK_CASH_F", "PK_AC_DF", "PK_AC_CF", "PM_CODE",
                             "PM_REQUEST", "CC_INSTALMENT"})
        field(name, ftInteger);
    field("PT_VALUE", ftBCD, 3).SetDisplayFormat(QStringLiteral("#,##0.00"));
    field("PT_CURRVALUE", ftBCD, 3).SetDisplayFormat(QStringLiteral("#,##0.00"));
    field("PT_DATE", ftDate);
    field("PT_TIME", ftTime);
    field("PT_CHECKDATE", ftDate);
    field("PT_EXPDATE", ftDate);
    field("PT_CARDNO", ftString, 19);
    field("PT_CARDNAME", ftString, 19);
    field("PK_DESC", ftString, 39);
    field("BK_CODE", ftString, 10);
    field("BK_DESC", ftString, 39);
    field("PM_DESC", ftString, 29);
    field("PM_READCARD", ftString, 1);
    field("PM_READACCOUNT", ftString, 1);
    field("CC_DESC", ftString, 39);
    field("CUR_BALANCE", ftFloat);
    if (m_massRows) {
        field("RC_COMMENT", ftString, 39);
        field("RC_NO", ftString, 9);
        // The party columns belong to the joined ACCOUNT table and not to PAYMENT, so each is
        // given its real origin, such as ACC.ACC_CODE for ACC_CODE.
        for (const auto &[name, size] : {std::pair{"ACC_CODE", 15}, {"ACC_AFM", 15}, {"ACC_NAME", 39}}) {
            TField &party = PaymentFDS->AddField(QLatin1String(name), ftString, size, fkInternalCalc);
            party.SetOrigin(QStringLiteral("ACC.") + QLatin1String(name));
            party.SetLookupDataSet(AccountFDS);
        }
    }
    PaymentFDS->AddField(QStringLiteral("AA"), ftInteger, 0, fkCalculated);
    PaymentFDS->Loaded();
    PaymentFDS->FieldByName(QStringLiteral("PM_CODE")).OnValidate
        = [this](TField &code) { CheckPaymentModeCode(code); };
    // Every row belongs to the header and has its key from the start, which also numbers it.
    PaymentFDS->OnNewRecord = [this](TDataSet &row) {
        // The key is drawn when the row is created and not when it is saved, because
        // DetailCalcFields finds the row's number by it, and m_typedRowKey and m_modeRowKey
        // recognise the row by it. A dropped row leaves a gap in the sequence, as a generator does
        // not go back.
        row.FieldByName(QStringLiteral("PT_ID")).SetAsLargeInt(fb::GeneratorValue(IBTransaction(), QStringLiteral("PAYMENT_SEQ")));
        m_typedRowKey = row.FieldByName(QStringLiteral("PT_ID")).Value();
        row.FieldByName(QStringLiteral("RC_ID")).SetValue(DocumentFDS->FieldByName(QStringLiteral("RC_ID")).Value());
        row.FieldByName(QStringLiteral("PT_POS")).SetValue(DocumentFDS->FieldByName(QStringLiteral("RC_POS")).Value());
    };
    PaymentFDS->AfterPost = [this](TDataSet &) { PaymentAfterPost(); };
    PaymentFDS->AfterDelete = [this](TDataSet &) { PaymentAfterDelete(); };
    // A row put back or dropped no longer counts.
    PaymentFDS->AfterCancel = [this](TDataSet &) { ShowRowsTotal(); };
    SetDetail(PaymentFDS, true);

    QList<TDBGrid::TColumn> grid{{QStringLiteral("AA"), tr("αα"), 30, true}};
    if (m_massRows)
        grid << TDBGrid::TColumn{QStringLiteral("RC_NO"), tr("Παρ/κό"), 60, true}
             << TDBGrid::TColumn{QStringLiteral("ACC_CODE"), tr("Πελάτης"), 80, true}
             << TDBGrid::TColumn{QStringLiteral("ACC_AFM"), tr("ΑΦΜ"), 80, true}
             << TDBGrid::TColumn{QStringLiteral("ACC_NAME"), tr("Επωνυμία"), 160, true};
    grid << TDBGrid::TColumn{QStringLiteral("PT_CURRVALUE"), tr("Είσπραξη"), 80, true}
         << TDBGrid::TColumn{QStringLiteral("PM_CODE"), tr("Κωδ"), 40, true}
         << TDBGrid::TColumn{QStringLiteral("PM_DESC"), tr("Τρόπος Πληρωμής"), 140, true}
         << TDBGrid::TColumn{QStringLiteral("PT_VALUE"), tr("Αξία"), 80, true}
         << TDBGrid::TColumn{QStringLiteral("PK_ID"), tr("ΚΚ"), 30, true}
         << TDBGrid::TColumn{QStringLiteral("PK_DESC"), tr("Κίνηση Πληρωμής"), 140, true}
         << TDBGrid::TColumn{QStringLiteral("BK_CODE"), tr("Τράπεζα"), 50, true}
         << TDBGrid::TColumn{QStringLiteral("BK_DESC"), tr("Τράπεζα"), 100, true}
         << TDBGrid::TColumn{QStringLiteral("PT_CARDNO"), tr("Αρ.Κάρτας"), 100, true}
         << TDBGrid::TColumn{QStringLiteral("PT_INSTALMENT"), tr("Δόσεις"), 40, true};
    if (m_massRows)
        grid << TDBGrid::TColumn{QStringLiteral("RC_COMMENT"), tr("Αιτιολογία"), 160, true};
    grid << TDBGrid::TColumn{QStringLiteral("PT_CARDNAME"), tr("Αιτιολογία"), 100, false}
         << TDBGrid::TColumn{QStringLiteral("PT_CHECKDATE"), tr("Ημ/νία Λήξης"), 80, false};
    DetailGrid->SetColumns(grid);
    // The row added last is the one being typed until the cursor leaves it.
    connect(DetailGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // A move sideways in the same row keeps the mark. After a move to another row the
                // mark survives only if the dataset still stands on the marked row.
                if (m_typedRowKey.isNull() || (previous.isValid() && current.row() == previous.row()))
                    return;
                if (!PaymentFDS->Active() || PaymentFDS->IsEmpty()
                    || PaymentFDS->FieldByName(QStringLiteral("PT_ID")).Value() != m_typedRowKey)
                    m_typedRowKey.clear();
            });
}

void TReceiptForm::BuildReceiptHeader()
{
    auto *row = new QWidget(PanHeader);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    CashLabel = new QLabel(tr("Ταμείο"), row);
    CashBox = HeaderLookupBox(row, "CashBox", "CA_POS", "CashFDS", "CA_POS", "CA_DESC");
    SellerLabel = new QLabel(tr("Πωλητής"), row);
    SellerBox = HeaderLookupBox(row, "SellerBox", "SL_ID", "SellerFDS", "SL_ID", "SL_DESC");
    DelivLabel = new QLabel(tr("Αντιπρόσωπος"), row);
    const auto edit = [this, row](const char *name, const char *fieldName) {
        auto *control = new TDBEdit(row, &MasterSource(), QLatin1String(fieldName), QLatin1String(name));
        control->SetReadOnly(true);
        return control;
    };
    EdDelivCode = edit("EdDelivCode", "DLV_CODE");
    EdDelivName = edit("EdDelivName", "DLV_NAME");
    for (QWidget *widget : std::initializer_list<QWidget *>{CashLabel, CashBox, SellerLabel, SellerBox, DelivLabel,
                                                             EdDelivCode, EdDelivName})
        layout->addWidget(widget);
    layout->addStretch(1);
    static_cast<QGridLayout *>(PanHeader->layout())->addWidget(row, 4, 0, 1, 6);
    // These controls start hidden. ApplyTypeTexts shows the seller by document type, and
    // DocumentChanged shows the representative by the series.
    for (QWidget *widget : std::initializer_list<QWidget *>{SellerLabel, SellerBox, DelivLabel, EdDelivCode, EdDelivName})
        widget->hide();
    BankFDS = new TFIBDataSet(this);
    BankFDS->setObjectName(QStringLiteral("BankFDS"));
    static_cast<TFIBDataSet *>(BankFDS)->SetTag(-1);
    static_cast<TFIBDataSet *>(BankFDS)->SetTransaction(&IBTransaction());
    static_cast<TFIBDataSet *>(BankFDS)->SetSelectSQL(Sql("SELECT * FROM BANK /*FLT1*/"));
}

void TReceiptForm::FormCreate()
{
    TDocForm::FormCreate();
    BankFDS->Open();
}

void TReceiptForm::FormShow()
{
    TDocForm::FormShow();
    ApplyTypeTexts();
}

// Gives the window and the amount column the wording of the document type: 3 and 7 speak of
// paying, 4 and 8 of receiving. Another type leaves the caption alone and keeps the receiving word
// on the column. The seller box belongs to types 4 and 8, but not to the mass forms.
void TReceiptForm::ApplyTypeTexts()
{
    QString caption;
    QString column = tr("Είσπραξη");
    const bool showSeller = DocType() == 4 || DocType() == 8;
    switch (DocType()) {
    case 3:
        caption = tr("Πληρωμές");
        column = tr("Πληρωμή");
        break;
    case 4:
        caption = tr("Εισπράξεις");
        break;
    case 7:
        caption = tr("Δαπάνες / Έξοδα");
        column = tr("Πληρωμή");
        break;
    case 8:
        caption = tr("Έσοδα");
        break;
    default:
        break;
    }
    if (!caption.isEmpty()) {
        SetDesignCaption(caption);
        setToolTip(caption);
    }
    QList<TDBGrid::TColumn> columns = DetailGrid->Columns();
    for (TDBGrid::TColumn &each : columns)
        if (each.FieldName == u"PT_CURRVALUE")
            each.Title = column;
    // The titles were changed in a local list, so they reach the grid only when the list is set
    // back.
    DetailGrid->SetColumns(columns);
    SellerLabel->setVisible(showSeller && !m_massRows);
    SellerBox->setVisible(showSeller && !m_massRows);
}

bool TReceiptForm::Editing() const
{
    // Without a controller there is no state to ask, and the form counts as not editing.
    return Controller() && (GetState() == T_GenBase::fsInsert || GetState() == T_GenBase::fsEdit);
}

void TReceiptForm::DefaultValues(TDataSet &row)
{
    if (m_baseDefaults)
        m_baseDefaults(row);
    // The hook can be called for another dataset than the payment rows, which gets the base's
    // defaults and nothing more. A payment row starts with the header's party, date and time; a
    // mass row also takes the comment and number, which the user may then overtype.
    if (&row != PaymentFDS)
        return;
    const auto header = [this](const char *name) { return DocumentFDS->FieldByName(QLatin1String(name)).Value(); };
    row.FieldByName(QStringLiteral("PT_POS")).SetValue(header("RC_POS"));
    row.FieldByName(QStringLiteral("PT_DATE")).SetValue(header("RC_DATE"));
    row.FieldByName(QStringLiteral("PT_TIME")).SetValue(header("RC_TIME"));
    row.FieldByName(QStringLiteral("ACC_ID")).SetValue(header("ACC_ID"));
    if (m_massRows) {
        row.FieldByName(QStringLiteral("RC_COMMENT")).SetValue(header("RC_COMMENT"));
        row.FieldByName(QStringLiteral("RC_NO")).SetValue(header("RC_NO"));
    }
}

void TReceiptForm::DocumentChanged()
{
    TDocForm::DocumentChanged();
    // Type 3 shows the representative when the document's series has DS_SHOWACC2 set to T. Locate
    // moves DocSeriesFDS to that series, and the flag is read from the row it lands on. With no
    // document, or a series that is not found, the controls are hidden.
    if (DocType() == 3 && !m_massRows) {
        bool shown = false;
        if (DocumentFDS->Active() && !DocumentFDS->IsEmpty()
            && DocSeriesFDS->Locate(QStringLiteral("DS_ID"), DocumentFDS->FieldByName(QStringLiteral("DS_ID")).Value()))
            shown = DocSeriesFDS->FieldByName(QStringLiteral("DS_SHOWACC2")).AsString() == u"T";
        for (QWidget *widget : std::initializer_list<QWidget *>{DelivLabel, EdDelivCode, EdDelivName})
            widget->setVisible(shown);
    }
    PropagateDate();
}

// Works only on a header in dsEdit whose date differs from its stored value. The rows of a new
// document are not handled here: CalcLineFields gives them the header's date during the recount.
void TReceiptForm::PropagateDate()
{
    // A stored receipt whose date changes carries its payment rows along.
    if (m_dateRunning || !DocumentFDS->Active() || DocumentFDS->State() != dsEdit || !PaymentFDS->Active())
        return;
    const QVariant date = DocumentFDS->FieldByName(QStringLiteral("RC_DATE")).Value();
    if (date.isNull() || !Differs(date, DocumentFDS->FieldByName(QStringLiteral("RC_DATE")).OldValue()))
        return;
    const QScopedValueRollback<bool> running(m_dateRunning, true);
    // The writes below raise events of their own, so form events are switched off and
    // m_dateRunning stops a second entry. The earlier event state is put back at the end rather
    // than simply switched on, so a caller that had disabled events still finds them disabled.
    const bool wasDisabled = SetEventsDisabled(true);
    PaymentFDS->DisableControls();
    const TBookmark position = PaymentFDS->Bookmark();
    for (PaymentFDS->First(); !PaymentFDS->Eof(); PaymentFDS->Next()) {
        TField &rowDate = PaymentFDS->FieldByName(QStringLiteral("PT_DATE"));
        if (!Differs(rowDate.Value(), date))
            continue;
        PaymentFDS->Edit();
        rowDate.SetValue(date);
        PaymentFDS->Post();
    }
    if (PaymentFDS->BookmarkValid(position))
        PaymentFDS->GotoBookmark(position);
    PaymentFDS->EnableControls();
    SetEventsDisabled(wasDisabled);
}

// The place is searched by key among the fetched rows. With keys 41, 42 and 45, the row with key
// 45 gets AA 3. A row without a key, or one not yet among the fetched rows, is left without a
// number.
void TReceiptForm::DetailCalcFields(TDataSet &detail)
{
    // The row number: the row's place among the rows, found by its key.
    const QVariant key = detail.FieldByName(QStringLiteral("PT_ID")).Value();
    int number = 0;
    if (!key.isNull()) {
        const TField &keyField = detail.FieldByName(QStringLiteral("PT_ID"));
        for (int row = 0; row < detail.FetchedCount(); ++row)
            if (detail.ValueAt(row, keyField) == key) {
                number = row + 1;
                break;
            }
    }
    if (number > 0)
        detail.FieldByName(QStringLiteral("AA")).SetValue(number);
}

// Brings the current payment row in line with its header. Modes other than 1 change nothing, so a
// full RecalcTotals with mode 0 just adds up the rows as they are.
void TReceiptForm::CalcLineFields(int mode)
{
    TDataSet &row = *PaymentFDS;
    if (!row.Active() || row.IsEmpty() || row.State() == dsCalcFields || mode != 1 || !DocumentFDS->Active())
        return;
    // The data of the row follow the header: party, date, time, position; a rate of 0 counts as 1.
    double rate = row.FieldByName(QStringLiteral("CUR_BALANCE")).AsFloat();
    if (std::fabs(rate) < 0.0001)
        rate = 1;
    const auto header = [this](const char *name) { return DocumentFDS->FieldByName(QLatin1String(name)).Value(); };
    QList<std::pair<const char *, QVariant>> values{{"CUR_BALANCE", rate}, {"PT_POS", header("RC_POS")}};
    // A mass row keeps its own party and date.
    if (!m_massRows)
        values << std::pair{"ACC_ID", header("ACC_ID")} << std::pair{"PT_DATE", header("RC_DATE")}
               << std::pair{"PT_TIME", header("RC_TIME")};
    // The values are compared before the row is opened, since an Edit and Post on a row that is
    // already right would raise their events for nothing.
    bool differs = false;
    for (const auto &[name, value] : values)
        differs = differs || Differs(row.FieldByName(QLatin1String(name)).Value(), value);
    if (!differs)
        return;
    // A row already in edit or insert stays open, because the user may still be typing in it. A
    // row at rest is opened, corrected and posted here.
    const bool editing = row.State() == dsEdit || row.State() == dsInsert;
    if (!editing)
        row.Edit();
    for (const auto &[name, value] : values)
        Put(row.FieldByName(QLatin1String(name)), value);
    if (!editing)
        row.Post();
}

// With full set, it walks the rows, aligns each through CalcLineFields and sums PT_VALUE into
// m_total; otherwise it uses the m_total that ShowRowsTotal has just left. Mode 0, or a form that
// is not editing, stops before the header is touched. While m_totalsRunning is set,
// PaymentAfterPost and ShowRowsTotal return at once, so the posts made during the walk start no
// second count.
void TReceiptForm::RecalcTotals(int mode, bool full)
{
    if (m_totalsRunning || RecalcSuspended || !DocumentFDS->Active() || DocumentFDS->IsEmpty() || !PaymentFDS->Active())
        return;
    const QScopedValueRollback<bool> running(m_totalsRunning, true);
    if (full) {
        m_total = 0;
        PaymentFDS->DisableControls();
        // The walk moves the cursor, so the user's row is remembered and restored, provided its
        // bookmark still holds afterwards.
        const TBookmark position = PaymentFDS->Bookmark();
        for (PaymentFDS->First(); !PaymentFDS->Eof(); PaymentFDS->Next()) {
            CalcLineFields(mode);
            m_total += PaymentFDS->FieldByName(QStringLiteral("PT_VALUE")).AsFloat();
        }
        if (PaymentFDS->BookmarkValid(position))
            PaymentFDS->GotoBookmark(position);
        PaymentFDS->EnableControls();
    }
    if (mode == 0 || !Editing())
        return;
    // The whole amount sits in the net column of VAT slot 5.
    TDataSet &header = *DocumentFDS;
    // Rows of 30.00 and 20.50 give 50.50 in RC_TOTNV5 and RC_VALUE, and 0 in the other slot
    // columns. The zeros are written as well, so that amounts left in another slot do not remain
    // beside the new total.
    QList<std::pair<QString, double>> values;
    for (int slot = 1; slot <= 8; ++slot) {
        values << std::pair{QStringLiteral("RC_TOTNV%1").arg(slot), slot == 5 ? m_total : 0.0};
        values << std::pair{QStringLiteral("RC_TOTFV%1").arg(slot), 0.0};
    }
    values << std::pair{QStringLiteral("RC_VALUE"), m_total};
    bool differs = false;
    for (const auto &[name, value] : values)
        differs = differs || Differs(header.FieldByName(name).Value(), value);
    // A header that already has these amounts is not put in edit, so a recount alone does not make
    // the document look changed.
    if (!differs)
        return;
    if (header.State() == dsBrowse)
        header.Edit();
    for (const auto &[name, value] : values)
        Put(header.FieldByName(name), value);
}

void TReceiptForm::PaymentAfterPost()
{
    // Posts made by the full pass are skipped because that pass does the adding itself. Outside
    // insert and edit there is no header total to change.
    if (m_afterPostRunning || m_totalsRunning || !Editing())
        return;
    const QScopedValueRollback<bool> running(m_afterPostRunning, true);
    // A row is posted as the cursor leaves it, in the middle of the move: the total is counted
    // without moving through the rows, which the full pass does when the lines are left and
    // before the save.
    ShowRowsTotal();
}

// Finishes the row being typed and recounts the document. Having nothing to finish counts as
// success, so a save goes on; false means a post or the recount was refused, and BeforePost then
// stops the save.
bool TReceiptForm::LeaveRows()
{
    if (!Editing() || !PaymentFDS->Active() || m_totalsRunning)
        return true;
    TDataSet &row = *PaymentFDS;
    // A refusal is shown where it arises; the row stays as it was for the user.
    return TFieldDataLink::Run([this, &row] {
        if (row.State() == dsEdit || row.State() == dsInsert) {
            // A row without a kind is no payment: it is dropped, as when the rows are left.
            if (row.FieldByName(QStringLiteral("PK_ID")).IsNull())
                row.Cancel();
            else
                row.Post();
        }
        // The open row has been posted or cancelled by now, so the full pass can move through the
        // rows without disturbing an entry.
        RecalcTotals(1, true);
    });
}

// Counts the rows from their fetched values without moving the cursor, then hands the sum to
// RecalcTotals, which writes it to the header without a walk.
void TReceiptForm::ShowRowsTotal()
{
    if (m_totalsRunning || RecalcSuspended || !Editing() || !PaymentFDS->Active() || !DocumentFDS->Active()
        || DocumentFDS->IsEmpty())
        return;
    const TField &value = PaymentFDS->FieldByName(QStringLiteral("PT_VALUE"));
    double total = 0;
    // The active row is read from the field itself, so that an amount not yet posted counts: with
    // rows of 10 and 20, and the second being changed to 25, the total is 35.
    for (int row = 0; row < PaymentFDS->FetchedCount(); ++row)
        total += row == PaymentFDS->ActiveRow() ? value.AsFloat() : PaymentFDS->ValueAt(row, value).toDouble();
    m_total = total;
    RecalcTotals(1, false);
}

// A delete recounts with the full pass, unlike a post, which may come in the middle of a cursor
// move. While Deleting() holds, nothing is recounted and the header is left alone.
void TReceiptForm::PaymentAfterDelete()
{
    if (Deleting())
        return;
    RecalcTotals(1, true);
}

// Carries a change through the row in steps. An amount or rate gives PT_VALUE and, if the row has
// no mode yet, a proposed PM_CODE. PM_CODE leads to TakePaymentMode, which fills in the mode's
// data and writes PM_ID last. PM_ID then queues PaymentModeChosen, which finishes the row. A
// cleared field starts nothing, nor does a write made while m_settingMode is set.
void TReceiptForm::PaymentFieldChanged(TField *field)
{
    if (!field || field->IsNull() || m_settingMode)
        return;
    TDataSet &row = *PaymentFDS;
    const QString name = field->FieldName();
    if (name == u"PT_CURRVALUE" || name == u"CUR_BALANCE") {
        const double value = PaymentValueFromCurrency(row.FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat(),
                                                      row.FieldByName(QStringLiteral("CUR_BALANCE")).AsFloat());
        Put(row.FieldByName(QStringLiteral("PT_VALUE")), value);
        // A rate of 0 becomes 1 here. That write comes back to this handler as a change of
        // CUR_BALANCE, so the value is worked out again with the new rate.
        CalcLineFields(1);
        ShowRowsTotal();
        if (row.FieldByName(QStringLiteral("PM_ID")).IsNull()) {
            // The first payment mode of the form's kind, read as it stands now.
            auto *modes = static_cast<TFIBDataSet *>(PayModeFDS);
            modes->Close();
            modes->Open();
            modes->First();
            if (!modes->IsEmpty() && modes->FieldByName(QStringLiteral("PM_CODE")).AsInteger() != 0) {
                // Marks the code as proposed by the program, so the PM_CODE branch keeps
                // m_typedRowKey and Escape can still drop the row. An empty list, or a first mode
                // with code 0, proposes nothing.
                const QScopedValueRollback<bool> proposing(m_proposingMode, true);
                row.FieldByName(QStringLiteral("PM_CODE")).SetValue(modes->FieldByName(QStringLiteral("PM_CODE")).Value());
            }
        }
    } else if (name == u"PM_CODE") {
        // A code the user gave finishes the row: Escape keeps it from now on.
        if (!m_proposingMode)
            m_typedRowKey.clear();
        TakePaymentMode();
    } else if (name == u"PM_ID") {
        // The follow-up posts, cancels or appends rows, which must not happen while a field is
        // still being set, so it is queued until control returns to the event loop. m_modePending
        // joins several changes into one call, and the stored key lets that call see whether the
        // cursor is still on the same row.
        m_modeRowKey = row.FieldByName(QStringLiteral("PT_ID")).Value();
        if (!m_modePending) {
            m_modePending = true;
            QMetaObject::invokeMethod(this, &TReceiptForm::PaymentModeChosen, Qt::QueuedConnection);
        }
    }
}

void TReceiptForm::CheckPaymentModeCode(TField &code)
{
    // Only a code typed into the grid is judged: one the program sets (the series' second mode,
    // -1 when it has none) is left to TakePaymentMode as before.
    // The cell's editor commits it also as the focus leaves for another control (a click on OK):
    // a code taken from the grid's open cell was typed there.
    const QWidget *focused = QApplication::focusWidget();
    const QModelIndex cell = DetailGrid->currentIndex();
    const TField *shown = cell.isValid() ? DetailGrid->Model().FieldAt(cell.column()) : nullptr;
    const bool typed = (focused && (focused == DetailGrid || DetailGrid->isAncestorOf(focused)))
                       || (shown == &code && DetailGrid->indexWidget(cell));
    // An empty code passes, and so does any code while the look-up is closed, as there is then
    // nothing to check it against.
    if (!typed || m_settingMode || code.IsNull() || !PayModeLookupFDS->Active()
        || PayModeLookupFDS->Locate(QStringLiteral("PM_CODE"), code.Value()))
        return;
    // An unattended run asks no one: the row is left without a mode and the run names it.
    if (Unattended())
        return;
    // The typed code is taken back and the cursor stays on it.
    ShowErrorAbort(LookupNotFound(code));
}

// Fills the row from the payment mode that its PM_CODE names. A code that is not found clears
// PM_ID quietly; CanEnterDetailColumn and SaveRow read an empty PM_ID as a row without a mode.
void TReceiptForm::TakePaymentMode()
{
    TDataSet &row = *PaymentFDS;
    TDataSet &modes = *PayModeLookupFDS;
    const QVariant code = row.FieldByName(QStringLiteral("PM_CODE")).Value();
    if (!modes.Active() || !modes.Locate(QStringLiteral("PM_CODE"), code)) {
        const QScopedValueRollback<bool> setting(m_settingMode, true);
        row.FieldByName(QStringLiteral("PM_ID")).Clear();
        return;
    }
    const auto mode = [&modes](const char *name) { return modes.FieldByName(QLatin1String(name)).Value(); };
    const QVariant rate = fb::SelectValue(IBTransaction(), Sql("SELECT CUR_BALANCE FROM CURRENCY WHERE CUR_ID = :CUR_ID"),
                                          {{QStringLiteral("CUR_ID"), mode("CUR_ID")}});
    {
        // PaymentFieldChanged ignores the writes in this block, so the new rate does not reach
        // PT_VALUE by itself and the value is worked out here. A currency without a rate counts as
        // 1.
        const QScopedValueRollback<bool> setting(m_settingMode, true);
        for (const char *name : {"PM_DESC", "PK_ID", "PK_DESC", "PK_CC_F", "PK_CHK_F", "PK_CASH_F", "PM_REQUEST",
                                 "PM_READCARD", "PM_READACCOUNT"})
            if (modes.FindField(QLatin1String(name)))
                Put(row.FieldByName(QLatin1String(name)), mode(name));
        Put(row.FieldByName(QStringLiteral("CUR_BALANCE")), rate.isNull() ? 1.0 : rate.toDouble());
        if (!row.FieldByName(QStringLiteral("PT_CURRVALUE")).IsNull())
            Put(row.FieldByName(QStringLiteral("PT_VALUE")),
                PaymentValueFromCurrency(row.FieldByName(QStringLiteral("PT_CURRVALUE")).AsFloat(),
                                         row.FieldByName(QStringLiteral("CUR_BALANCE")).AsFloat()));
    }
    // Written after the guarded block so that PaymentFieldChanged hears it and queues
    // PaymentModeChosen. Put writes only a change, so taking the same mode again does not start
    // the follow-up a second time.
    Put(row.FieldByName(QStringLiteral("PM_ID")), mode("PM_ID"));
    ShowRowsTotal();
}

// Finishes the row once its mode is known. A mode with both PK_CC_F and PM_REQUEST at 1 asks for
// card data; any other mode has its card number, name and instalments cleared, and the row is
// posted.
void TReceiptForm::PaymentModeChosen()
{
    // Cleared first, so that a mode chosen while the card dialog is open can queue a call of its
    // own.
    m_modePending = false;
    TDataSet &row = *PaymentFDS;
    // The row the mode was chosen on; the cursor may have left it meanwhile (a key typed at
    // once), which posted it: the row it is on now is not this one's to finish.
    if (!row.Active() || row.IsEmpty() || row.FieldByName(QStringLiteral("PT_ID")).Value() != m_modeRowKey)
        return;
    const bool cardData = row.FieldByName(QStringLiteral("PM_ID")).AsInteger() > 0
                          && row.FieldByName(QStringLiteral("PK_CC_F")).AsInteger() == 1
                          && row.FieldByName(QStringLiteral("PM_REQUEST")).AsInteger() == 1;
    if (cardData && CardDialog) {
        if (CardDialog(*this)) {
            // Accepted card data complete the row: it is posted and entry moves to the next one,
            // with a new row appended after the last.
            if (row.State() != dsBrowse)
                row.Post();
            row.Next();
            if (row.Eof())
                row.Append();
        } else {
            // The state is read before Cancel, which ends it. A refused new row disappears and an
            // empty one takes its place, while a stored row simply returns to its earlier values.
            const bool inserted = row.State() == dsInsert;
            row.Cancel();
            if (inserted)
                row.Append();
        }
        DetailGrid->setCurrentIndex(DetailGrid->model()->index(DetailGrid->currentIndex().row(), 0));
        return;
    }
    if (row.State() == dsBrowse)
        row.Edit();
    row.FieldByName(QStringLiteral("PT_INSTALMENT")).SetAsInteger(0);
    row.FieldByName(QStringLiteral("PT_CARDNO")).SetAsString(QString());
    row.FieldByName(QStringLiteral("PT_CARDNAME")).SetAsString(QString());
    // This also posts a row whose mode was merely proposed. Such a row keeps m_typedRowKey, which
    // is how DoEscape can still remove it after the post.
    row.Post();
}

// Leads the entry in order: amount, then mode, then the rest. Without an amount only PT_CURRVALUE
// is open; with an amount but no mode, PM_CODE and PM_DESC open too; after that all columns the
// user may type into. On a mass form the number, party and comment are open from the start, as
// they do not depend on the payment.
bool TReceiptForm::CanEnterDetailColumn(int column)
{
    if (DetailGrid->isColumnHidden(column))
        return false;
    const TField *field = DetailGrid->Model().FieldAt(column);
    if (!field || IsReadOnlyColumn(field->FieldName()))
        return false;
    const QString name = field->FieldName();
    if (!PaymentFDS->Active())
        return true;
    const bool massColumn = m_massRows && (name == u"RC_NO" || name == u"ACC_CODE" || name == u"RC_COMMENT");
    if (PaymentFDS->FieldByName(QStringLiteral("PT_CURRVALUE")).IsNull())
        return name == u"PT_CURRVALUE" || massColumn;
    if (PaymentFDS->FieldByName(QStringLiteral("PM_ID")).IsNull())
        return name == u"PT_CURRVALUE" || name == u"PM_CODE" || name == u"PM_DESC" || massColumn;
    return true;
}

// Takes back one thing at a time while the focus is in the grid. First comes the entry in
// progress, then the new row the window has already posted. After that an empty, unchanged form
// closes, a row without a kind sends the focus to OK, and any other row leads to the last row and
// from there to OK.
void TReceiptForm::DoEscape()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || (!DetailGrid->isAncestorOf(focused) && focused != DetailGrid)) {
        TDocForm::DoEscape();
        return;
    }
    TDataSet &row = *PaymentFDS;
    // The row being typed is put back: the cell typed into, a new row dropped, an edited one
    // restored. A row in edit with nothing changed in it (a refused code put back) has nothing
    // to put back, and Escape goes on as on a row at rest.
    const bool typed = DetailGrid->CancelEdit();
    // Read before PutRowBack, which ends the edit that this state describes. In the test below
    // PutRowBack stands first, so it runs even when nothing was typed or changed.
    const bool changed = row.State() == dsInsert || (row.State() == dsEdit && row.Modified());
    if (DetailGrid->PutRowBack() && (typed || changed))
        return;
    // A new row the window posted once its amount had a mode is still being typed until the
    // cursor leaves it.
    if (!m_typedRowKey.isNull() && !row.IsEmpty() && row.FieldByName(QStringLiteral("PT_ID")).Value() == m_typedRowKey) {
        // The mark goes before the delete, so if the delete is refused, the next Escape treats the
        // row as an ordinary one.
        m_typedRowKey.clear();
        TFieldDataLink::Run([&row] { row.Delete(); });
        return;
    }
    if (row.IsEmpty() && !IsModified()) {
        close();
        return;
    }
    if (row.FieldByName(QStringLiteral("PK_ID")).IsNull()) {
        BtnOK->setFocus();
        return;
    }
    // An unchanged record number after Last shows that the cursor was already on the last row.
    // From row 2 of 5, one Escape goes to row 5 and the next one to OK.
    const int before = row.RecNo();
    row.Last();
    if (row.RecNo() == before)
        BtnOK->setFocus();
}

// The document type passed here selects the wording and the seller box in ApplyTypeTexts: 3 is
// payments, 4 receipts, 7 expenses and 8 income.
TReceiptSupplierForm::TReceiptSupplierForm(QWidget *parent)
    : TReceiptForm(3, false, parent)
{
    setObjectName(QStringLiteral("ReceiptSupplierForm"));
}

TReceiptCustomerForm::TReceiptCustomerForm(QWidget *parent)
    : TReceiptForm(4, false, parent)
{
    setObjectName(QStringLiteral("ReceiptCustomerForm"));
}

TIncomeForm::TIncomeForm(QWidget *parent)
    : TReceiptForm(8, false, parent)
{
    setObjectName(QStringLiteral("IncomeForm"));
}

TExpenseForm::TExpenseForm(QWidget *parent)
    : TReceiptForm(7, false, parent)
{
    setObjectName(QStringLiteral("ExpenseForm"));
    VatBtn = new QPushButton(tr("Ανάλυση ΦΠΑ"), PanHeader);
    VatBtn->setObjectName(QStringLiteral("VatBtn"));
    VatBtn->hide();
    static_cast<QGridLayout *>(PanHeader->layout())->addWidget(VatBtn, 5, 0, 1, 2);
    connect(VatBtn, &QPushButton::clicked, this, &TExpenseForm::VatBtnClick);
    // SaveSlots is called only after the dialog is accepted. The result tells VatBtnClick whether
    // there are new amounts to add up.
    VatDialog = [](TExpenseForm &form) {
        TDocVatEditForm dialog(*form.DocumentFDS, &form);
        dialog.LoadSlots();
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.SaveSlots();
        return true;
    };
    const TFormAction::TFormPEvent editModeChange = FormAction().OnEditModeChange;
    // The button depends on the form's view as well as on the document, so it is refreshed on a
    // mode change too, after the handler that was there before has run.
    FormAction().OnEditModeChange = [this, editModeChange] {
        if (editModeChange)
            editModeChange();
        UpdateVatButton();
    };
    connect(&MasterSource(), &TDataSource::recordChanged, this, [this](TField *field) {
        if (field && field->FieldName() == u"ACC_ID")
            AccountBalanceNotice();
    });
}

void TExpenseForm::DocumentChanged()
{
    TReceiptForm::DocumentChanged();
    UpdateVatButton();
    if (!DocumentFDS->Active() || DocumentFDS->IsEmpty())
        return;
    // The base reports more changes than that of the series, so the series is compared with the
    // last one seen; -1 stands for none. The payment mode follows only a real series chosen while
    // editing. The last series is also noted while browsing, so that starting to edit a stored
    // document does not look like a change of series.
    const int series = DocumentFDS->FieldByName(QStringLiteral("DS_ID")).IsNull()
                           ? -1
                           : DocumentFDS->FieldByName(QStringLiteral("DS_ID")).AsInteger();
    const bool editing = GetState() == T_GenBase::fsInsert || GetState() == T_GenBase::fsEdit;
    if (editing && series != m_lastSeries && series >= 0)
        SeriesPaymentMode();
    m_lastSeries = series;
}

void TExpenseForm::UpdateVatButton()
{
    // The button needs the record view and a document with a series. The database is asked for
    // DS_FPA only when these hold.
    bool shown = GetView() == T_GenBase::pgRecord && DocumentFDS->Active() && !DocumentFDS->IsEmpty()
                 && !DocumentFDS->FieldByName(QStringLiteral("DS_ID")).IsNull();
    if (shown)
        shown = fb::SelectValue(IBTransaction(), Sql("SELECT DS_FPA FROM DOCSERIES WHERE DS_ID = :DS_ID"),
                                {{QStringLiteral("DS_ID"), DocumentFDS->FieldByName(QStringLiteral("DS_ID")).Value()}})
                    .toString()
                == u"T";
    VatBtn->setVisible(shown);
}

void TExpenseForm::SeriesPaymentMode()
{
    // The payment row takes the series' second payment mode (-1 when the series has none).
    if (!PaymentFDS->Active() || PaymentFDS->IsEmpty())
        return;
    const QVariant code = fb::SelectValue(
        IBTransaction(), Sql("SELECT PM.PM_CODE FROM PAYMODE PM JOIN DOCSERIES DS ON DS.PM2_ID = PM.PM_ID WHERE DS.DS_ID = :ID"),
        {{QStringLiteral("ID"), DocumentFDS->FieldByName(QStringLiteral("DS_ID")).Value()}});
    if (PaymentFDS->State() == dsBrowse)
        PaymentFDS->Edit();
    // Setting the code runs PaymentFieldChanged and through it TakePaymentMode, so the rest of the
    // mode's data follow. A code of -1 that matches no mode leaves the row without one.
    PaymentFDS->FieldByName(QStringLiteral("PM_CODE")).SetValue(code.isNull() ? QVariant(-1) : code);
}

// Tells the user the party's balance for the working fiscal year while a new expense is being
// entered. The account is remembered, so setting the same one again does not repeat the message.
void TExpenseForm::AccountBalanceNotice()
{
    if (!DocumentFDS->Active() || DocumentFDS->State() != dsInsert || Unattended())
        return;
    const QVariant account = DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).Value();
    if (account.isNull() || account.toInt() == m_lastAccount)
        return;
    m_lastAccount = account.toInt();
    fb::Query query(&IBTransaction(), Sql("SELECT ACC_DEBREMAIN, ACC_CREDREMAIN FROM ACCOUNTFIN (:ACC_ID, :FY_ID)"));
    query.setParam(QStringLiteral("ACC_ID"), account);
    query.setParam(QStringLiteral("FY_ID"), MainState().FiscalYearId);
    query.execute();
    if (!query.next())
        return;
    // A debit remainder of 150 and a credit remainder of 100 give 50, shown as a prepayment; the
    // reverse gives -50, shown as an outstanding balance. A difference under 0.0001 counts as no
    // balance and shows nothing.
    const double balance = query.value(0).toDouble() - query.value(1).toDouble();
    if (std::fabs(balance) < 0.0001)
        return;
    const QString amount = QString::number(balance);
    ShowMessageKind(balance > 0 ? tr("Ο λογαριασμός έχει προκαταβολή (") + amount + u')'
                                : tr("Ο λογαριασμός έχει υπόλοιπο (") + amount + u')',
                    QString(), MessageIcon::Information);
}

// After an accepted dialog that left the document modified, the header amount becomes the net plus
// the VAT of the eight slots. Nets of 100 and 50 with VAT of 24 and 6.50 give 180.50.
void TExpenseForm::VatBtnClick()
{
    if (m_vatRunning)
        return;
    if (!VatDialog || !VatDialog(*this) || !IsModified())
        return;
    const QScopedValueRollback<bool> running(m_vatRunning, true);
    TDataSet &header = *DocumentFDS;
    double net = 0;
    double vat = 0;
    for (int slot = 1; slot <= 8; ++slot) {
        net += header.FieldByName(QStringLiteral("RC_TOTNV%1").arg(slot)).AsFloat();
        vat += header.FieldByName(QStringLiteral("RC_TOTFV%1").arg(slot)).AsFloat();
    }
    if (header.State() == dsBrowse)
        header.Edit();
    header.FieldByName(QStringLiteral("RC_VALUE")).SetAsFloat(net + vat);
}

TMassReceiptForm::TMassReceiptForm(int docType, QWidget *parent)
    : TReceiptForm(docType, true, parent)
{
    setObjectName(QStringLiteral("MassReceiptForm"));
    // The header is never saved: it only gives the rows their series, operator and defaults.
    DocumentFDS->FieldByName(QStringLiteral("ACC_ID")).SetRequired(false);
    for (QWidget *widget : std::initializer_list<QWidget *>{EdPartyCode, EdPartyName, EdPartyTaxNo})
        widget->hide();
    // The base's save is taken off the button, so OK runs the row-by-row entry instead of storing
    // the header.
    disconnect(BtnOK, &QPushButton::clicked, this, &T_GenForm::BtnOKClick);
    connect(BtnOK, &QPushButton::clicked, this, &TMassReceiptForm::RunMassEntry);
    QList<TDBGrid::TColumn> columns = DetailGrid->Columns();
    for (TDBGrid::TColumn &column : columns)
        if (column.FieldName == u"ACC_CODE")
            column.Title = docType == 4 ? tr("Πελάτης") : tr("Προμηθευτής");
    DetailGrid->SetColumns(columns);
}

void TMassReceiptForm::FormCreate()
{
    TReceiptForm::FormCreate();
    setWindowTitle(DocType() == 4 ? tr("Μαζικές εισπράξεις") : tr("Μαζικές Πληρωμές"));
}

void TMassReceiptForm::closeEvent(QCloseEvent *event)
{
    // Never saved: closing drops the rows and the header without asking.
    for (TFIBDataSet *dataSet : {PaymentFDS, DocumentFDS})
        if (dataSet->Active() && dataSet->State() != dsBrowse)
            dataSet->Cancel();
    // The call goes straight to T_BForm and passes over the close handling of the classes between,
    // which would otherwise have its say on the unsaved rows.
    T_BForm::closeEvent(event);
}

// Saves the rows from the top, working on the first one that remains. The first refusal ends the
// run: the rows already saved are gone from the grid, and the refused row and those after it stay
// for correction.
void TMassReceiptForm::RunMassEntry()
{
    m_saved = 0;
    m_failure.clear();
    if (!Unattended() && AskQuestion(tr("Να γίνει η εισαγωγή των παρ/κών;"), QString(), mrNo) != mrYes)
        return;
    // SaveRow reads the row's values, so one still being typed is posted before the first is
    // taken.
    if (PaymentFDS->State() != dsBrowse)
        PaymentFDS->Post();
    PaymentFDS->First();
    while (!PaymentFDS->IsEmpty()) {
        const QString reason = SaveRow();
        if (!reason.isEmpty()) {
            m_failure = tr("Η εισαγωγή σταμάτησε στη γραμμή %1 (%2): %3")
                            .arg(m_saved + 1)
                            .arg(PaymentFDS->FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed(), reason);
            // An unattended run ends with the failure for its caller to log (LastFailure).
            if (!Unattended())
                ShowMessageKind(m_failure, QString(), MessageIcon::Warning);
            return;
        }
        ++m_saved;
        // A saved row leaves the grid, so that a run after a failure never saves it twice.
        PaymentFDS->Delete();
        PaymentFDS->First();
    }
    // The rows are now documents of their own, so the form is marked unmodified before it closes.
    SetModified(false);
    close();
}

// Makes one document from the current row by filling in an ordinary receipt form that stays off
// the screen, so that its own defaults, look-ups, totals and checks apply. Returns an empty text
// when the document is saved, otherwise the reason for the refusal.
QString TMassReceiptForm::SaveRow()
{
    TDataSet &row = *PaymentFDS;
    const auto value = [&row](const char *name) { return row.FieldByName(QLatin1String(name)).Value(); };
    const QString code = row.FieldByName(QStringLiteral("ACC_CODE")).AsString().trimmed();
    // The party type is part of the search, so a customer's code is not taken for a supplier's.
    // The party is looked up before the form is made, so an unknown code costs no more than this
    // query.
    const QVariant party =
        fb::SelectValue(IBTransaction(), Sql("SELECT ACC_ID FROM ACCOUNT WHERE ACC_TYPE = :TYPE AND ACC_CODE = :CODE"),
                        {{QStringLiteral("TYPE"), PartyType()}, {QStringLiteral("CODE"), code}});
    if (party.isNull())
        return tr("Δεν βρέθηκε ο λογαριασμός με κωδικό «%1»").arg(code);

    std::unique_ptr<TReceiptForm> doc(CreateRowForm ? CreateRowForm()
                                      : DocType() == 4 ? static_cast<TReceiptForm *>(new TReceiptCustomerForm)
                                                       : new TReceiptSupplierForm);
    // The unique_ptr owns the form and deletes it on every way out, so the form must not delete
    // itself on closing as well.
    doc->setAttribute(Qt::WA_DeleteOnClose, false);
    // With this attribute show() goes through the normal showing of a form, including its
    // handlers, but no window appears.
    doc->setAttribute(Qt::WA_DontShowOnScreen);
    doc->show();
    if (doc->GetState() != T_GenBase::fsInsert)
        doc->GoInsert();
    // Set before the fields are filled, so that a value written below does not open a dialog and
    // leave the run waiting for an answer.
    doc->SkipPaymentDialog = true;
    doc->NoBalanceNotice = true;
    doc->SetUnattended(true);
    try {
        TDataSet &header = *doc->DocumentFDS;
        const auto mass = [this](const char *name) { return DocumentFDS->FieldByName(QLatin1String(name)).Value(); };
        header.FieldByName(QStringLiteral("DS_ID")).SetValue(mass("DS_ID"));
        header.FieldByName(QStringLiteral("DS_CODE")).SetValue(mass("DS_CODE"));
        header.FieldByName(QStringLiteral("RC_OPERATOR")).SetValue(mass("RC_OPERATOR"));
        header.FieldByName(QStringLiteral("RC_DATE")).SetValue(value("PT_DATE"));
        header.FieldByName(QStringLiteral("RC_TIME")).SetValue(value("PT_TIME"));
        // An empty number is not copied, so the new document keeps the number it was given by its
        // own defaults, if any.
        if (!row.FieldByName(QStringLiteral("RC_NO")).AsString().trimmed().isEmpty())
            header.FieldByName(QStringLiteral("RC_NO")).SetValue(value("RC_NO"));
        header.FieldByName(QStringLiteral("RC_COMMENT")).SetValue(value("RC_COMMENT"));
        header.FieldByName(QStringLiteral("ACC_CODE")).SetAsString(code);
        TDataSet &payment = *doc->PaymentFDS;
        payment.Append();
        // The code goes in first because it makes TakePaymentMode fill the kind, the rate and the
        // descriptions. The values copied after it come from the user's row and replace what the
        // mode proposed.
        payment.FieldByName(QStringLiteral("PM_CODE")).SetValue(value("PM_CODE"));
        // A code that is no mode of this side stops the run rather than becoming the first mode.
        if (!value("PM_CODE").isNull() && payment.FieldByName(QStringLiteral("PM_ID")).IsNull())
            return PayModeCodeRefusal(IBTransaction(), value("PM_CODE").toInt(), doc->PayKindType());
        payment.FieldByName(QStringLiteral("PK_ID")).SetValue(value("PK_ID"));
        payment.FieldByName(QStringLiteral("PT_VALUE")).SetValue(value("PT_VALUE"));
        // Setting this amount makes the new form work PT_VALUE out again from it and the rate that
        // came with the mode.
        payment.FieldByName(QStringLiteral("PT_CURRVALUE")).SetValue(value("PT_CURRVALUE"));
        payment.FieldByName(QStringLiteral("PT_CARDNAME")).SetValue(value("PT_CARDNAME"));
        payment.FieldByName(QStringLiteral("PT_CARDNO")).SetValue(value("PT_CARDNO"));
        // An empty or 0 bank or card key is not copied, so the new row keeps what it has.
        for (const char *name : {"BK_ID", "CC_ID"})
            if (value(name).toInt() != 0)
                payment.FieldByName(QLatin1String(name)).SetValue(value(name));
        payment.FieldByName(QStringLiteral("CC_INSTALMENT")).SetValue(value("CC_INSTALMENT"));
        payment.Post();
        if (header.State() == dsBrowse)
            header.Edit();
        // The document has this one payment, so its amount is the row's value.
        header.FieldByName(QStringLiteral("RC_VALUE")).SetValue(value("PT_VALUE"));
    } catch (const std::exception &error) {
        // An exception becomes a reason like the others, so RunMassEntry can stop and name the
        // line.
        return QString::fromUtf8(error.what());
    }
    if (!doc->SaveRecord())
        return doc->LastRefusal().isEmpty() ? tr("Το παραστατικό δεν αποθηκεύτηκε") : doc->LastRefusal();
    return QString();
}

TReceiptCustomerForm1::TReceiptCustomerForm1(QWidget *parent)
    : TMassReceiptForm(4, parent)
{
    setObjectName(QStringLiteral("ReceiptCustomerForm1"));
}

TReceiptSupplierForm1::TReceiptSupplierForm1(QWidget *parent)
    : TMassReceiptForm(3, parent)
{
    setObjectName(QStringLiteral("ReceiptSupplierForm1"));
}

// The registry keeps a factory under each name; a call makes a new form without a parent.
void RegisterReceiptForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReceiptSupplierForm"), [] { return new TReceiptSupplierForm; });
    registry.Register(QStringLiteral("TReceiptCustomerForm"), [] { return new TReceiptCustomerForm; });
    registry.Register(QStringLiteral("TExpenseForm"), [] { return new TExpenseForm; });
    registry.Register(QStringLiteral("TIncomeForm"), [] { return new TIncomeForm; });
    registry.Register(QStringLiteral("TReceiptCustomerForm1"), [] { return new TReceiptCustomerForm1; });
    registry.Register(QStringLiteral("TReceiptSupplierForm1"), [] { return new TReceiptSupplierForm1; });
}
