/*
 * Edits the rows of POSTRANSACTION, with a grid to choose one and a panel for its fields. The
 * edits and pick lists are bound to the data source, but the check boxes are plain ones kept in
 * Boxes by column name: LoadParams copies the row's flags into them and SaveParams writes them
 * back. A click on a box therefore has to mark the form as modified itself. FormCreate opens the
 * pick lists before the base class starts, and UpdateOperationBoxes shows or hides two boxes
 * according to the row's PTR_OPERATION.
 */
#include "PosTransactionForm.h"

#include "PosSetupControls.h"

#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/TableStatements.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString Name(const char *text)
{
    return QLatin1String(text);
}

const QStringList &Columns()
{
    // PTR_ID is not listed here, as it is passed to SetTableStatements as the key column.
    static const QStringList columns = {
        Name("PTR_CODE"),      Name("PTR_DESC"),  Name("PTR_FISCAL"), Name("DS_ID"),
        Name("PTR_REQCODE"),   Name("PTR_REQDISC"), Name("PTR_OPERATION"), Name("PTR_PRINT"),
        Name("PTR_PACKING"),   Name("PTR_SHDISC"), Name("PTR_ENABLEINVOICE"), Name("PTR_CHECK_AFM")};
    return columns;
}

} // namespace

TPOSDocumentTypeForm::TPOSDocumentTypeForm(QWidget *parent)
    : T_DualParamForm(parent)
    , TransactionFDS(new TFIBDataSet(this))
    , LblShDisc2(new QLabel(tr("του είδους"), PanData))
{
    setObjectName(QStringLiteral("POSDocumentTypeForm"));
    setWindowTitle(tr("Τύποι Συναλλαγής POS"));
    TransactionFDS->setObjectName(QStringLiteral("TransactionFDS"));
    TransactionFDS->SetSelectSQL(
        QStringLiteral("SELECT * FROM POSTRANSACTION /*FLT1*/ ORDER BY /*ORD1*/ PTR_CODE"));
    SetTableStatements(*TransactionFDS, QStringLiteral("POSTRANSACTION"), QStringLiteral("PTR_ID"), Columns(),
                       QStringLiteral("POSTRANSACTION_SEQ"));
    TransactionFDS->SetNullFilter(QStringLiteral("PTR_ID = -1"));
    TransactionFDS->AddField(QStringLiteral("PTR_ID"), ftInteger).SetVisible(false);
    TransactionFDS->AddField(QStringLiteral("PTR_CODE"), ftInteger).SetRequired(true);
    TransactionFDS->FieldByName(QStringLiteral("PTR_CODE")).SetDisplayLabel(tr("Κωδικός"));
    TransactionFDS->AddField(QStringLiteral("PTR_DESC"), ftString, 29).SetDisplayLabel(tr("Περιγραφή"));
    for (const char *flag : {"PTR_FISCAL", "PTR_REQDISC", "PTR_PRINT", "PTR_PACKING", "PTR_SHDISC",
                             "PTR_ENABLEINVOICE", "PTR_CHECK_AFM"})
        TransactionFDS->AddField(Name(flag), ftString, 1).SetVisible(false);
    TransactionFDS->FieldByName(QStringLiteral("PTR_FISCAL")).SetRequired(true);
    // PTR_REQDISC is required but has no check box, so a new row relies on the default "T" set
    // further down, and SaveParams leaves a stored value alone.
    TransactionFDS->FieldByName(QStringLiteral("PTR_REQDISC")).SetRequired(true);
    TransactionFDS->AddField(QStringLiteral("DS_ID"), ftInteger).SetRequired(true);
    TransactionFDS->FieldByName(QStringLiteral("DS_ID")).SetDisplayLabel(tr("Σειρά"));
    TransactionFDS->AddField(QStringLiteral("PTR_REQCODE"), ftInteger).SetRequired(true);
    TransactionFDS->FieldByName(QStringLiteral("PTR_REQCODE")).SetDisplayLabel(tr("Ερώτηση Στοιχείων"));
    TransactionFDS->AddField(QStringLiteral("PTR_OPERATION"), ftInteger).SetDisplayLabel(tr("Λειτουργία"));
    TransactionFDS->Loaded();
    MasterSource().SetDataSet(TransactionFDS);
    MasterGrid->SetColumns({{QStringLiteral("PTR_CODE"), tr("Κωδ"), 40, true},
                            {QStringLiteral("PTR_DESC"), tr("Τύπος Συναλλαγής"), 220, true}});

    m_lists = std::make_unique<TFormLists>(*this, IBTransaction());
    TFormLists *lists = m_lists.get();
    // The dataset is kept in a member because LoadParams has to reopen it. The join limits the
    // choice to series whose document kind has DK_TYPE 2.
    SeriesFDS = lists->Query(QStringLiteral("SeriesFDS"),
                             QStringLiteral("SELECT DS.DS_ID, DS.DS_CODE, DS.DS_DESC FROM DOCSERIES DS "
                                            "JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID WHERE DK.DK_TYPE = 2 "
                                            "ORDER BY DS.DS_CODE"));
    TDataSource *series = ListSourceOf(this, SeriesFDS);
    // Each fixed entry is written as key=text. The pick list shows the text (Value) and stores the
    // key (Key), so choosing the "2=" entry puts 2 into PTR_REQCODE. Stored rows hold these
    // numbers, so an entry can be reworded but not renumbered.
    TDataSource *requests = ListSourceOf(
        this, lists->Fixed(QStringLiteral("ReqCodeLDS"),
                           {QStringLiteral("0=") + tr("Όχι"), QStringLiteral("1=") + tr("Στοιχεία Πελάτη"),
                            QStringLiteral("2=") + tr("Ποσοστό (%)  Έκπτωσης"),
                            QStringLiteral("3=") + tr("Στοιχεία Κάρτας Πελάτη (Loyalty/Μέλους)")}));
    // Key 3 is also tested in UpdateOperationBoxes, so the two places have to change together.
    TDataSource *operations = ListSourceOf(
        this, lists->Fixed(QStringLiteral("OperationLDS"),
                           {QStringLiteral("0=") + tr("Εκτύπωση / γραμμή"), QStringLiteral("1=") + tr("Εκτύπωση στο τέλος"),
                            QStringLiteral("2=") + tr("Πωλήσεις / γραμμή, Πληρωμές στο τέλος"),
                            QStringLiteral("3=") + tr("Εκτύπωση με χρήση φόρμας παραστατικού")}));

    TDataSource &source = MasterSource();
    // Both pick lists write DS_ID: a series can be chosen by its code or by its description, with
    // the same result.
    QHBoxLayout *seriesRow = CodeNamePicks(source, QStringLiteral("DS_ID"), series, QStringLiteral("DS_ID"),
                                           QStringLiteral("DS_CODE"), QStringLiteral("DS_DESC"), PanData);

    auto *fiscal = new QGroupBox(PanData);
    auto *fiscalLayout = new QVBoxLayout(fiscal);
    // Box creates its check box under PanData; adding it to this layout moves it into the group
    // box.
    fiscalLayout->addWidget(Box(QStringLiteral("PTR_FISCAL"), tr("Fiscal Transaction")));
    auto *note = new QLabel(
        tr("Καθορίζει την κατάσταση του παραστατικού. Αν το σύστημα δεν μπορεί να ολοκληρώσει φορολογικά το "
           "παραστατικό (πχ. Τιμολόγιο που απαιτεί στοιχεία πελάτη και σειρά διαφορετική από τη συνήθη λιανικής), "
           "το παραστατικό παραμένει σε εκκρεμότητα προς Μετασχηματισμό  "),
        fiscal);
    note->setWordWrap(true);
    fiscalLayout->addWidget(note);

    auto *form = new QFormLayout;
    TDBEdit *code = BoundEdit(source, QStringLiteral("PTR_CODE"), PanData);
    code->setMaximumWidth(110);
    form->addRow(tr("Κωδικός"), code);
    form->addRow(tr("Περιγραφή"), BoundEdit(source, QStringLiteral("PTR_DESC"), PanData));
    form->addRow(tr("Σειρά"), seriesRow);
    form->addRow(fiscal);
    form->addRow(QString(), Box(QStringLiteral("PTR_ENABLEINVOICE"), tr("Έκδοση από ταμειακή")));
    form->addRow(QString(), Box(QStringLiteral("PTR_CHECK_AFM"), tr("Έλεγχος Α.Φ.Μ.")));
    form->addRow(tr("Ερώτηση Στοιχείων"), BoundPick(source, QStringLiteral("PTR_REQCODE"), requests,
                                                       QStringLiteral("Key"), QStringLiteral("Value"), PanData));
    form->addRow(tr("Λειτουργία"), BoundPick(source, QStringLiteral("PTR_OPERATION"), operations,
                                                QStringLiteral("Key"), QStringLiteral("Value"), PanData));
    form->addRow(QString(), Box(QStringLiteral("PTR_PRINT"), tr("Ενεργοποίηση παράλληλων εκτυπώσεων")));
    form->addRow(QString(), Box(QStringLiteral("PTR_PACKING"), tr("Ενεργοποίηση packing ειδών")));
    // A check box caption does not wrap, so the second half stands in LblShDisc2 below it. The
    // zero spacing and the left margin of 22 make the two read as one caption, which is why they
    // are also shown and hidden together.
    auto *spread = new QVBoxLayout;
    spread->setSpacing(0);
    spread->addWidget(Box(QStringLiteral("PTR_SHDISC"), tr("Επιμερισμός συνολικής έκπτωσης στη γραμμή ")));
    LblShDisc2->setObjectName(QStringLiteral("LblShDisc2"));
    LblShDisc2->setContentsMargins(22, 0, 0, 0);
    spread->addWidget(LblShDisc2);
    form->addRow(QString(), spread);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);

    // These defaults give values to the required fields a user might not touch. DS_ID and PTR_CODE
    // are required as well but get none here, so they have to be entered.
    OnNewRowOf(FormAction(), TransactionFDS, [](TDataSet &row) {
        row.FieldByName(QStringLiteral("PTR_OPERATION")).SetAsInteger(0);
        row.FieldByName(QStringLiteral("PTR_REQCODE")).SetAsInteger(0);
        row.FieldByName(QStringLiteral("PTR_FISCAL")).SetAsString(QStringLiteral("T"));
        row.FieldByName(QStringLiteral("PTR_REQDISC")).SetAsString(QStringLiteral("T"));
    });
    // What is shown depends on the current row's PTR_OPERATION, so both signals of the source
    // trigger a new check. They are connected after the boxes exist, since the slot looks them up.
    connect(&source, &TDataSource::recordChanged, this, [this] { UpdateOperationBoxes(); });
    connect(&source, &TDataSource::dataSetScrolled, this, [this] { UpdateOperationBoxes(); });
    resize(760, 520);
}

TPOSDocumentTypeForm::~TPOSDocumentTypeForm() = default;

// Makes the check box of one flag column and enters it in Boxes, which is all LoadParams and
// SaveParams need to handle it. The column must be a field of TransactionFDS and be used once: a
// second box for it would take the first one's place in the map. The object name is the column
// with a prefix, such as ChkPTR_PRINT.
QCheckBox *TPOSDocumentTypeForm::Box(const QString &column, const QString &caption)
{
    auto *box = new QCheckBox(caption, PanData);
    box->setObjectName(QStringLiteral("Chk") + column);
    Boxes.insert(column, box);
    // clicked is sent for a user's click but not for setChecked, so filling the boxes in
    // LoadParams does not count as a change.
    connect(box, &QCheckBox::clicked, this, &TPOSDocumentTypeForm::BoxClicked);
    return box;
}

void TPOSDocumentTypeForm::FormCreate()
{
    // The lists are opened first so that the pick lists have their rows before the base class does
    // its part.
    m_lists->OpenAll();
    T_DualParamForm::FormCreate();
    UpdateOperationBoxes();
}

void TPOSDocumentTypeForm::LoadParams()
{
    // Any text other than "T" shows as unticked, and a later SaveParams stores it as "F".
    for (auto it = Boxes.cbegin(); it != Boxes.cend(); ++it)
        it.value()->setChecked(FlagTicked(TransactionFDS->FieldByName(it.key())));
    // The series may have changed in another window.
    SeriesFDS->Close();
    SeriesFDS->Open();
    UpdateOperationBoxes();
}

void TPOSDocumentTypeForm::SaveParams()
{
    // All boxes are written, including those hidden at the moment, so a hidden PTR_PACKING or
    // PTR_SHDISC keeps its tick when the operation changes.
    for (auto it = Boxes.cbegin(); it != Boxes.cend(); ++it)
        TransactionFDS->FieldByName(it.key()).SetAsString(FlagText(it.value()->isChecked()));
}

void TPOSDocumentTypeForm::BoxClicked()
{
    // Clicks during loading are not the user's changes to the record and must not mark the form as
    // modified.
    if (!Loading())
        SetModified(true);
}

void TPOSDocumentTypeForm::UpdateOperationBoxes()
{
    // With PTR_OPERATION 3 the boxes appear; with 0, 1 or 2, or without a current row, they are
    // hidden. The field is read last, after the tests for an open dataset and a row, and a row
    // being inserted counts too.
    const bool printForm = TransactionFDS->Active() && (TransactionFDS->State() == dsInsert || !TransactionFDS->IsEmpty())
        && TransactionFDS->FieldByName(QStringLiteral("PTR_OPERATION")).AsInteger() == 3;
    // value() returns a null pointer for an unknown column, so these names must match the ones
    // passed to Box in the constructor.
    Boxes.value(QStringLiteral("PTR_PACKING"))->setVisible(printForm);
    Boxes.value(QStringLiteral("PTR_SHDISC"))->setVisible(printForm);
    LblShDisc2->setVisible(printForm);
}
