/*
 * Holds the helper windows of a document entry form: line detail, cascaded discount, VAT analysis
 * and the cancelling document. Line detail, discount and VAT analysis work on the data sets the
 * form lends them through its dialog face, so they see the same current record as the form.
 * RunCascadeDiscount and RunVatAnalysis each load a dialog, show it, and write back only when it
 * is accepted. Both leave the record they changed in edit state, unposted, so saving stays with
 * the entry form. A caller may pass its own show function in place of exec, which lets the same
 * path run without a modal loop.
 */
#include "DocumentDialogs.h"


#include <documents/model/DocumentCalculator.h>

#include <framework/recordforms/GenDbForm.h>

#include <core/data/displayformat.h>
#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>

#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The text is read as Latin-1, one byte to a character, so only plain ASCII belongs in it. Greek
// text would come out garbled here.
QString Sql(const char *text)
{
    return QLatin1String(text);
}

// Empty or unreadable text counts as 0 rather than as an error, so a discount step that is cleared
// simply takes nothing off.
double ParseNumber(const QString &text)
{
    bool ok = false;
    const double value = StrToFloat(text.trimmed(), &ok);
    return ok ? value : 0;
}

// Builds the format from the count of decimals: 2 gives "0.00", so 12.5 is shown with two
// decimals, while 0 or a negative count gives "0" and no decimal part. The zero before the point
// keeps a leading digit on values below 1.
QString Number(double value, int decimals)
{
    return FormatFloat(decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"), value);
}

} // namespace

// The labels are read once from the line that is current at construction and do not follow later
// moves, whereas the two grids are bound to the form's own line data set and do. The line set must
// therefore stand on the wanted line before the form is made, and the owner must outlive it.
TDocumentLineForm::TDocumentLineForm(TDocumentDialogFace &owner)
    : T_RecordForm(&owner.Window())
    , m_owner(owner)
{
    setObjectName(QStringLiteral("DocumentLineForm"));
    setWindowTitle(tr("Στοιχεία Κίνησης"));
    PanData->setTitle(tr("Στοιχεία Κίνησης (Γραμμής)"));
    DataSource->SetDataSet(&owner.LinesDataSet());
    TDataSet &line = owner.LinesDataSet();
    const QVariant kind = line.FieldByName(QStringLiteral("IS_KIND")).Value();
    const QString kindText = fb::SelectValue(owner.Transaction(), Sql("SELECT DK_DESC FROM DOCKIND WHERE DK_ID = :DK_ID"),
                                             {{QStringLiteral("DK_ID"), kind}})
                                 .toString();
    fb::Query account(&owner.Transaction(), Sql("SELECT ACC_CODE, ACC_NAME FROM ACCOUNT WHERE ACC_ID = :ACC_ID"));
    account.setParam(QStringLiteral("ACC_ID"), line.FieldByName(QStringLiteral("ACC_ID")).Value());
    account.execute();
    QString accountText;
    // A line without a matching account leaves the text empty instead of stopping the window from
    // opening.
    if (account.next())
        accountText = account.asString(0).trimmed() + QStringLiteral(" ") + account.asString(1).trimmed();
    account.close();
    LblKind = new QLabel(kind.toString() + QStringLiteral(" ") + kindText, PanData);
    LblDate = new QLabel(line.FieldByName(QStringLiteral("IS_DATE")).AsDate().toString(QStringLiteral("dd/MM/yyyy")), PanData);
    LblAccount = new QLabel(accountText, PanData);
    ItemGrid = new TDBGrid(PanData);
    ItemGrid->setObjectName(QStringLiteral("ItemGrid"));
    ValuesGrid = new TDBGrid(PanData);
    ValuesGrid->setObjectName(QStringLiteral("ValuesGrid"));
    // A column is added only when the line set has its field, so the same lists serve entry forms
    // whose line queries differ. A field missing from a query drops its column and raises no
    // error.
    const auto addColumns = [&line](TDBGrid *grid, const QList<std::pair<const char *, QString>> &columns) {
        for (const auto &[name, title] : columns) {
            if (line.FindField(QLatin1String(name)))
                grid->AddColumn(QLatin1String(name), title);
        }
    };
    addColumns(ItemGrid, {{"IT_CODE", tr("Κωδικός")},
                          {"IT_BARCODE", tr("Barcode")},
                          {"IT_DESC", tr("Περιγραφή")},
                          {"IT_SUPCODE", tr("Κωδ.Προμηθευτή")},
                          {"VAT_CODE", tr("ΦΠΑ")},
                          {"VAT_DATA", tr("ΦΠΑ%")}});
    addColumns(ValuesGrid, {{"AA", tr("Α/Α")},
                            {"IS_QUANT", tr("Ποσότητα")},
                            {"NPRICE", tr("Καθ.Τιμή")},
                            {"NV1", tr("Καθ.Αξία")},
                            {"IS_DISCP", tr("Έκπτ.%")},
                            {"DISC1", tr("Έκπτωση")},
                            {"NV2", tr("Αξία μετά έκπτ.")},
                            {"DISC2P", tr("Έκπτ.Παρ.%")},
                            {"NDISC2", tr("Έκπτ.Παρ.")},
                            {"IS_NETVALUE", tr("Καθαρή Αξία")},
                            {"VATDATA", tr("ΦΠΑ%")},
                            {"FV", tr("ΦΠΑ")},
                            {"IS_VALUE", tr("Αξία")},
                            {"SL_NAME", tr("Πωλητής")}});
    for (TDBGrid *grid : {ItemGrid, ValuesGrid}) {
        grid->SetReadOnly(true);
        grid->SetDataSource(DataSource);
    }
    connect(ItemGrid, &QAbstractItemView::doubleClicked, this, &TDocumentLineForm::ItemGridDblClick);
    // Each pair names a quantity and the factor that turns it into pieces. A quantity of 3 with a
    // factor of 12 gives 3.00 * 12.00 = 36.00. The order here is also the order of UnitLabels,
    // whose size has to match.
    const std::array<std::pair<const char *, const char *>, 3> units{
        {{"IS_QUANT2", "IT_STOCKVALUE2"}, {"IS_QUANT4", "IT_STOCKVALUE3"}, {"IS_QUANT5", "IT_STOCKVALUE4"}}};
    auto *unitsBox = new QWidget(PanData);
    unitsBox->setObjectName(QStringLiteral("PanUnits"));
    auto *unitsLayout = new QVBoxLayout(unitsBox);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const double quantity = line.FieldByName(QLatin1String(units[i].first)).AsFloat();
        const double factor = line.FieldByName(QLatin1String(units[i].second)).AsFloat();
        // asprintf reads %s as UTF-8, so the Greek unit names have to be converted first. The
        // temporary byte arrays live until the whole call ends, which is what keeps their
        // constData pointers valid.
        UnitLabels[i] = new QLabel(QString::asprintf("%8.2f(%s) * %8.2f(%s) = %8.2f(%s)", quantity,
                                                     tr("ΚΙΒΩΤΙΑ").toUtf8().constData(), factor,
                                                     tr("ΤΕΜΑΧΙΑ").toUtf8().constData(), quantity * factor,
                                                     tr("ΤΕΜΑΧΙΑ").toUtf8().constData()),
                                   unitsBox);
        unitsLayout->addWidget(UnitLabels[i]);
    }
    // The unit box starts hidden, although its labels are already filled.
    unitsBox->hide();
    auto *layout = new QVBoxLayout(PanData);
    auto *form = new QFormLayout;
    form->addRow(tr("Κίνηση"), LblKind);
    form->addRow(tr("Ημερομηνία"), LblDate);
    form->addRow(tr("Συναλλασόμενος"), LblAccount);
    layout->addLayout(form);
    layout->addWidget(ItemGrid, 1);
    layout->addWidget(ValuesGrid, 1);
    layout->addWidget(unitsBox);
    BtnCancel->hide();
    resize(850, 330);
}

TDocumentLineForm::~TDocumentLineForm() = default;

// Uses the item of the current line at the moment of the click; with item 57 the window opens on
// the condition IT.IT_ID = 57. A line with no item yet has a null IT_ID and opens nothing.
void TDocumentLineForm::ItemGridDblClick()
{
    const QVariant item = m_owner.LinesDataSet().FieldByName(QStringLiteral("IT_ID")).Value();
    if (!item.isNull())
        OpenRecordWindowModal(QStringLiteral("TItemForm"), QStringLiteral("IT.IT_ID = %1").arg(item.toInt()), 10001);
}

// Row i of the grid holds step i and its value, with the total in the row below. The value and
// total edits refuse focus, so tabbing passes from one typed step to the next. Leaving a step or
// pressing Enter in it recalculates the whole cascade, since a change in one step alters the
// values after it.
TDocDiscountForm::TDocDiscountForm(QWidget *parent)
    : T_ModalForm(parent)
{
    setObjectName(QStringLiteral("DocDiscountForm"));
    setWindowTitle(tr("Υπολογισμός έκπτωσης"));
    auto *grid = new QGridLayout(PanClient);
    const QStringList labels{tr("Έκπτωση-1"), tr("Έκπτωση-2"), tr("Έκπτωση-3")};
    for (int i = 0; i < 3; ++i) {
        const auto index = static_cast<std::size_t>(i);
        DiscEdits[index] = new QLineEdit(PanClient);
        DiscEdits[index]->setObjectName(QStringLiteral("DISC%1").arg(i + 1));
        ValueEdits[index] = new QLineEdit(PanClient);
        ValueEdits[index]->setObjectName(QStringLiteral("VAL%1").arg(i + 1));
        ValueEdits[index]->setReadOnly(true);
        ValueEdits[index]->setFocusPolicy(Qt::NoFocus);
        connect(DiscEdits[index], &QLineEdit::editingFinished, this, &TDocDiscountForm::Recalculate);
        grid->addWidget(new QLabel(labels.at(i), PanClient), i, 0);
        grid->addWidget(DiscEdits[index], i, 1);
        grid->addWidget(ValueEdits[index], i, 2);
    }
    TotalEdit = new QLineEdit(PanClient);
    TotalEdit->setObjectName(QStringLiteral("TDISC"));
    TotalEdit->setReadOnly(true);
    TotalEdit->setFocusPolicy(Qt::NoFocus);
    QFont bold = TotalEdit->font();
    bold.setBold(true);
    TotalEdit->setFont(bold);
    auto *totalLabel = new QLabel(tr("Συν. Έκπτωση"), PanClient);
    totalLabel->setFont(bold);
    grid->addWidget(totalLabel, 3, 0);
    grid->addWidget(TotalEdit, 3, 1);
}

TDocDiscountForm::~TDocDiscountForm() = default;

// Must run before the dialog is shown, as it supplies the base for every later calculation. The
// steps are kept only as text in the edits, so a stored step with more decimals than DiscDecimals
// is rounded here, and the rounded step is what gets calculated and saved.
void TDocDiscountForm::Start(double base, double disc1, double disc2, double disc3)
{
    m_base = base;
    const std::array<double, 3> steps{disc1, disc2, disc3};
    for (std::size_t i = 0; i < 3; ++i)
        DiscEdits[i]->setText(Number(steps[i], AppSettings().DiscDecimals) + u'%');
    // Setting text from code does not emit editingFinished, so the first calculation has to be
    // asked for.
    Recalculate();
    DiscEdits[0]->setFocus();
}

// Reads the edit afresh on each call and drops the percent sign that Start appended, so "10%" and
// "10" both give 10. The index runs from 0 to 2; at() throws outside that range.
double TDocDiscountForm::Step(int index) const
{
    return ParseNumber(DiscEdits.at(static_cast<std::size_t>(index))->text().remove(u'%'));
}

// Gives the result of the last Recalculate, not of the text now in the edits, unlike Step.
double TDocDiscountForm::Value(int index) const
{
    return m_values.at(static_cast<std::size_t>(index));
}

// Each percent works on what the step before left: a base of 100 with steps 10, 10 and 10 goes to
// 90, 81 and 72.9, a total of 27.1 percent and not 30. The values are kept unrounded in m_values;
// the two decimals apply only to what is displayed. The previous total is passed in with the steps
// and then replaced by the new one.
void TDocDiscountForm::Recalculate()
{
    const TCascadeDiscount result = CascadeDiscount(m_base, Step(0), Step(1), Step(2), m_total);
    m_values = {result.Val1, result.Val2, result.Val3};
    m_total = result.TotalPercent;
    for (std::size_t i = 0; i < 3; ++i)
        ValueEdits[i]->setText(Number(m_values[i], 2));
    TotalEdit->setText(Number(m_total, 2));
}

bool RunCascadeDiscount(TDocumentDialogFace &form, const std::function<bool(TDocDiscountForm &)> &show)
{
    TDataSet &line = form.LinesDataSet();
    // A line being inserted into a still empty document counts as a current line, so its discount
    // can be worked out before it is posted.
    if (!line.Active() || (line.IsEmpty() && line.State() != dsInsert))
        return false;
    const double base = line.FieldByName(QStringLiteral("IS_PRICE")).AsFloat() * line.FieldByName(QStringLiteral("IS_QUANT")).AsFloat();
    // When the stored steps do not apply, all three start at zero; steps worked out for another
    // base are not offered as if they were current.
    const bool stored = CascadeStartsFromStoredSteps(base, line.FieldByName(QStringLiteral("IS_TEMPVALUE")).AsFloat(),
                                                     line.FieldByName(QStringLiteral("IS_DISCP")).AsFloat());
    TDocDiscountForm dialog(&form.Window());
    dialog.Start(base, stored ? line.FieldByName(QStringLiteral("IS_TEMPDISCP1")).AsFloat() : 0,
                 stored ? line.FieldByName(QStringLiteral("IS_TEMPDISCP2")).AsFloat() : 0,
                 stored ? line.FieldByName(QStringLiteral("IS_TEMPDISCP3")).AsFloat() : 0);
    const bool accepted = show ? show(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    // A step can be changed without its edit being left, for instance when show sets the text
    // itself. Without this call Value(2) could belong to the earlier steps while Step returned the
    // new ones.
    dialog.Recalculate();
    if (line.State() != dsInsert && line.State() != dsEdit)
        line.Edit();
    // The value after the third step is rounded to the currency decimals of the program before it
    // is written, so the line holds an amount that can exist in the currency. With two decimals,
    // 72.897 is written as 72.90.
    const double value = RoundDecimals(ProgramCalcDecimals().Currency, dialog.Value(2));
    line.FieldByName(QStringLiteral("LINEVAL")).SetText(Number(value, ProgramCalcDecimals().Currency));
    line.FieldByName(QStringLiteral("IS_TEMPDISCP1")).SetAsFloat(dialog.Step(0));
    line.FieldByName(QStringLiteral("IS_TEMPDISCP2")).SetAsFloat(dialog.Step(1));
    line.FieldByName(QStringLiteral("IS_TEMPDISCP3")).SetAsFloat(dialog.Step(2));
    // The base is stored beside the steps because the next run compares it with price x quantity
    // to decide whether these steps still hold.
    line.FieldByName(QStringLiteral("IS_TEMPVALUE")).SetAsFloat(base);
    return true;
}

// The dialog works on a memory copy of the slots, so typing in the grid changes nothing in the
// header until SaveSlots. The header is held by reference and must outlive the dialog.
TDocVatEditForm::TDocVatEditForm(TDataSet &header, QWidget *parent)
    : T_ModalForm(parent)
    , m_header(header)
{
    setObjectName(QStringLiteral("DocVatEditForm"));
    setWindowTitle(tr("Ανάλυση ΦΠΑ"));
    VatMDS = new TdxMemData(this);
    VatMDS->setObjectName(QStringLiteral("VatMDS"));
    VatMDS->AddField(QStringLiteral("VAT_CODE"), ftString, 1);
    VatMDS->AddField(QStringLiteral("VDATA"), ftFloat);
    VatMDS->AddField(QStringLiteral("NV"), ftFloat);
    VatMDS->AddField(QStringLiteral("FV"), ftFloat);
    // Rows come only from the VAT table: the list takes no new rows and loses none.
    VatMDS->BeforeInsert = [this](TDataSet &rows) {
        // Tag is 1 only while LoadSlots fills the rows; at 0 an insert comes from the user, as
        // when moving down past the last row. Focus then goes to the OK button, and Abort stops
        // the insert silently.
        if (rows.Tag() == 0) {
            BtnOk->setFocus();
            Abort();
        }
    };
    VatMDS->BeforeDelete = [](TDataSet &rows) {
        if (rows.Tag() == 0)
            Abort();
    };
    auto *source = new TDataSource(this);
    source->SetDataSet(VatMDS);
    VatGrid = new TDBGrid(PanClient);
    VatGrid->setObjectName(QStringLiteral("VatGrid"));
    VatGrid->SetDataSource(source);
    VatGrid->SetColumns({{QStringLiteral("VAT_CODE"), tr("Κατ.ΦΠΑ"), 60, true},
                         {QStringLiteral("VDATA"), tr("ΦΠΑ %"), 60, true},
                         {QStringLiteral("NV"), tr("Καθαρή Αξία"), 110, true},
                         {QStringLiteral("FV"), tr("Αξία ΦΠΑ"), 110, true}});
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(VatGrid);
    resize(420, 320);
}

TDocVatEditForm::~TDocVatEditForm() = default;

// Slots are matched by position, not by code: the third class in VAT_CODE order shows RC_TOTNV3
// and RC_TOTFV3. SaveSlots counts the rows the same way, so the order of this query must not
// change on its own. Editable has to be set before the call, as the read-only state of the grid
// and the amounts is taken from it here.
void TDocVatEditForm::LoadSlots()
{
    const bool reduced = !m_header.FieldByName(QStringLiteral("RC_VATFLAG")).IsNull()
                         && m_header.FieldByName(QStringLiteral("RC_VATFLAG")).AsInteger() == 2;
    // The rows are filled first and the fields made read-only after: a read-only
    // field takes no value, not even the program's own.
    for (const char *name : {"VAT_CODE", "VDATA", "NV", "FV"})
        VatMDS->FieldByName(QLatin1String(name)).SetReadOnly(false);
    VatGrid->SetReadOnly(!Editable);
    VatMDS->SetTag(1);
    VatMDS->Close();
    VatMDS->Open();
    fb::Query rates(&DataMod->IBTransaction,
                    Sql("SELECT VAT_CODE, VAT_DATA, VAT_DATA2 FROM VAT ORDER BY VAT_CODE"));
    rates.execute();
    int n = 0;
    while (rates.next()) {
        ++n;
        VatMDS->Append();
        VatMDS->FieldByName(QStringLiteral("VAT_CODE")).SetValue(rates.value(0));
        // A header whose RC_VATFLAG is 2 shows the second rate of each class; a null or other flag
        // shows the first.
        VatMDS->FieldByName(QStringLiteral("VDATA")).SetValue(reduced ? rates.value(2) : rates.value(1));
        // The header has eight slots. A ninth class is still listed with its rate, but its amounts
        // stay empty and SaveSlots does not reach it.
        if (n <= 8) {
            VatMDS->FieldByName(QStringLiteral("NV")).SetValue(m_header.FieldByName(QStringLiteral("RC_TOTNV%1").arg(n)).Value());
            VatMDS->FieldByName(QStringLiteral("FV")).SetValue(m_header.FieldByName(QStringLiteral("RC_TOTFV%1").arg(n)).Value());
        }
        VatMDS->Post();
    }
    VatMDS->SetTag(0);
    // The classes and rates are shown, never typed.
    VatMDS->FieldByName(QStringLiteral("VAT_CODE")).SetReadOnly(true);
    VatMDS->FieldByName(QStringLiteral("VDATA")).SetReadOnly(true);
    VatMDS->FieldByName(QStringLiteral("NV")).SetReadOnly(!Editable);
    VatMDS->FieldByName(QStringLiteral("FV")).SetReadOnly(!Editable);
    VatMDS->First();
    // Column 2 is the net value, the first column that can be typed in.
    VatGrid->setCurrentIndex(VatGrid->model()->index(0, 2));
}

// Only values that differ are written, and the header enters edit state at the first such
// difference. Pressing OK without a change therefore leaves a header that was being browsed
// untouched.
void TDocVatEditForm::SaveSlots()
{
    // An amount still being typed sits in an open edit of the row; it is posted first so that the
    // change is part of what is read below.
    if (VatMDS->State() == dsEdit)
        VatMDS->Post();
    VatMDS->First();
    for (int n = 1; n <= 8 && !VatMDS->Eof(); ++n) {
        const auto write = [this](const QString &name, const QVariant &value) {
            TField &field = m_header.FieldByName(name);
            if (field.Value() == value)
                return;
            if (m_header.State() != dsInsert && m_header.State() != dsEdit)
                m_header.Edit();
            field.SetValue(value);
        };
        write(QStringLiteral("RC_TOTNV%1").arg(n), VatMDS->FieldByName(QStringLiteral("NV")).Value());
        write(QStringLiteral("RC_TOTFV%1").arg(n), VatMDS->FieldByName(QStringLiteral("FV")).Value());
        VatMDS->Next();
    }
}

// Returns whether the dialog was accepted, which is not the same as whether anything was written:
// a read-only analysis closed with OK gives true and leaves the header alone.
bool RunVatAnalysis(TDocumentDialogFace &form, const std::function<bool(TDocVatEditForm &)> &show)
{
    TDocVatEditForm dialog(form.Header(), &form.Window());
    dialog.Editable = !(form.Series().Restrictions & TSeriesRestriction::VatAnalysis);
    dialog.LoadSlots();
    const bool accepted = show ? show(dialog) : dialog.exec() == QDialog::Accepted;
    if (accepted && dialog.Editable)
        dialog.SaveSlots();
    return accepted;
}

// The document type is fixed to sales.
TDocumentVoidForm::TDocumentVoidForm(QWidget *parent)
    : TDocForm(static_cast<int>(TDocType::Sales), parent)
{
    setObjectName(QStringLiteral("DocumentVoidForm"));
    setWindowTitle(tr("Ακυρωτικό Παραστατικό"));
}

TDocumentVoidForm::~TDocumentVoidForm() = default;
