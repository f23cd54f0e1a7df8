/*
 * Builds the small code-table windows used by the documents and enters them in the form registry.
 * Each window is a TSideTableForm whose constructor hands over its select, table, key, stored
 * columns and generator, then declares its grid columns and ends the declaration with Finish();
 * row rules such as bold rows, refused deletes and starting values come after that. A stored key
 * that means nothing to the user is declared hidden, and a look-up column beside it shows the
 * matching text. The currency window adds a picture button and a check that holds back the final
 * save until there is exactly one base currency.
 */
#include "DocSideTables.h"

#include "CrIconForm.h"

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>

namespace {

// All the windows here share one translation context, whichever class asks. If no translation is
// loaded, Qt gives back the Greek source text itself.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TDocSideTables", text);
}

// The text is read as Latin-1, so the statements must stay plain ASCII. A Greek letter in one
// would arrive as several wrong characters, which is why titles go through Tr instead.
QString Sql(const char *text)
{
    return QLatin1String(text);
}

// "Τρόπος Πληρωμής": payment types with the payment mode each proposes on either side.
class TPaytypeForm final : public TSideTableForm
{
public:
    // The select leaves out rows with a key of zero or below, so they can be neither seen nor
    // edited here. The column list names stored fields only; the two look-up descriptions belong
    // to PAYMODE and stay out of it.
    TPaytypeForm()
        : TSideTableForm(QStringLiteral("PaytypeForm"), Tr("Τρόπος Πληρωμής"),
                         Sql("SELECT * FROM PAYTYPE WHERE PA_ID > 0 ORDER BY /*ORD1*/ PA_CODE"),
                         QStringLiteral("PAYTYPE"), QStringLiteral("PA_ID"),
                         {QStringLiteral("PA_CODE"), QStringLiteral("PA_DESC"), QStringLiteral("PM1_ID"),
                          QStringLiteral("PM2_ID"), QStringLiteral("PA_GLCODE")},
                         QStringLiteral("PAYTYPE_SEQ"))
    {
        // Makes the list of payment modes for one side by putting the side into the PK_TYPE
        // condition: modes("PayMode2FDS", 2) reads only modes whose kind has PK_TYPE = 2. The two
        // lists need separate names because both live in the same form.
        const auto modes = [this](const char *name, int side) {
            return List(QLatin1String(name),
                        Sql("SELECT PM.PM_ID, PM.PM_CODE, PM.PM_DESC FROM PAYMODE PM "
                            "JOIN PAYKIND PK ON PK.PK_ID = PM.PK_ID WHERE PK.PK_TYPE = %1 ORDER BY PM.PM_CODE")
                            .arg(side));
        };
        Column(QStringLiteral("PA_CODE"), ftString, 2, Tr("Κωδ"), true);
        Column(QStringLiteral("PA_DESC"), ftString, 19, Tr("Περιγραφή"));
        // PM1_ID and PM2_ID are what the row stores. They are hidden because the user picks by
        // description, and the look-ups below turn the chosen PM_DESC back into its PM_ID.
        Hidden(QStringLiteral("PM1_ID"), ftInteger);
        Hidden(QStringLiteral("PM2_ID"), ftInteger);
        Lookup(QStringLiteral("PM1_DESC"), 29, QStringLiteral("PM1_ID"), modes("PayModeFDS", 1),
               QStringLiteral("PM_ID"), QStringLiteral("PM_DESC"), Tr("Προτ.Τρ.Πληρωμής"));
        Lookup(QStringLiteral("PM2_DESC"), 29, QStringLiteral("PM2_ID"), modes("PayMode2FDS", 2),
               QStringLiteral("PM_ID"), QStringLiteral("PM_DESC"), Tr("Προτ. Τρ. Είσπραξης"));
        Column(QStringLiteral("PA_GLCODE"), ftString, 15, Tr("Κωδ. Λογ."));
        Finish();
    }
};

// "Τρόπος Αποστολής".
class TSendTypeForm final : public TSideTableForm
{
public:
    // Rows are sorted by SD_CODE, which is text: code "10" comes before "9" unless the codes are
    // written with equal length.
    TSendTypeForm()
        : TSideTableForm(QStringLiteral("SendTypeForm"), Tr("Τρόπος Αποστολής"),
                         Sql("SELECT * FROM SENDTYPE ORDER BY /*ORD1*/ SD_CODE"), QStringLiteral("SENDTYPE"),
                         QStringLiteral("SD_ID"),
                         {QStringLiteral("SD_CODE"), QStringLiteral("SD_DESC"), QStringLiteral("SD_GLCODE")},
                         QStringLiteral("SENDTYPE_SEQ"))
    {
        Column(QStringLiteral("SD_CODE"), ftString, 2, Tr("Κωδ"), true);
        Column(QStringLiteral("SD_DESC"), ftString, 19, Tr("Περιγραφή"));
        Column(QStringLiteral("SD_GLCODE"), ftString, 15, Tr("Κωδ.Λογ."));
        Finish();
    }
};

// "Τράπεζες".
class TBankForm final : public TSideTableForm
{
public:
    TBankForm()
        : TSideTableForm(QStringLiteral("BankForm"), Tr("Τράπεζες"),
                         Sql("SELECT * FROM BANK ORDER BY /*ORD1*/ BK_CODE"), QStringLiteral("BANK"),
                         QStringLiteral("BK_ID"),
                         {QStringLiteral("BK_CODE"), QStringLiteral("BK_DESC"), QStringLiteral("BK_GLACC")},
                         QStringLiteral("BANK_SEQ"))
    {
        // The widths are those of the grid declaration, so a longer BK_CODE needs both this number
        // and the database column looked at.
        Column(QStringLiteral("BK_CODE"), ftString, 3, Tr("Κωδ."), true);
        Column(QStringLiteral("BK_DESC"), ftString, 29, Tr("Περιγραφή"));
        Column(QStringLiteral("BK_GLACC"), ftString, 15, Tr("Κωδικός Γ.Λ."));
        Finish();
    }
};

// "Επαγγέλματα".
class TAccountJobForm final : public TSideTableForm
{
public:
    // This table has no code of its own, so the select names its two fields and sorts by the
    // description, which is also the one column shown.
    TAccountJobForm()
        : TSideTableForm(QStringLiteral("AccountJobForm"), Tr("Επαγγέλματα"),
                         Sql("SELECT AJ_ID, AJ_DESC FROM ACCOUNTJOB ORDER BY /*ORD1*/ AJ_DESC"),
                         QStringLiteral("ACCOUNTJOB"), QStringLiteral("AJ_ID"), {QStringLiteral("AJ_DESC")},
                         QStringLiteral("ACCOUNTJOB_SEQ"))
    {
        Column(QStringLiteral("AJ_DESC"), ftString, 29, Tr("Περιγραφή"));
        Finish();
    }
};

// "Διανομείς".
class TDeliverForm final : public TSideTableForm
{
public:
    // DLV_DESC is titled as a name rather than a description; the field itself is handled like the
    // descriptions of the other tables.
    TDeliverForm()
        : TSideTableForm(QStringLiteral("DeliverForm"), Tr("Διανομείς"),
                         Sql("SELECT * FROM DELIVER ORDER BY /*ORD1*/ DLV_CODE"), QStringLiteral("DELIVER"),
                         QStringLiteral("DLV_ID"), {QStringLiteral("DLV_CODE"), QStringLiteral("DLV_DESC")},
                         QStringLiteral("DELIVER_SEQ"))
    {
        Column(QStringLiteral("DLV_CODE"), ftString, 5, Tr("Κωδικός"), true);
        Column(QStringLiteral("DLV_DESC"), ftString, 23, Tr("Όνομα"));
        Finish();
    }
};

// "Σκοπός Διακίνησης", each with the tax platform's movement purpose.
class TTransportForm final : public TSideTableForm
{
public:
    TTransportForm()
        : TSideTableForm(QStringLiteral("TransportForm"), Tr("Σκοπός Διακίνησης"),
                         Sql("SELECT * FROM TRANSPORT ORDER BY /*ORD1*/ TR_CODE"), QStringLiteral("TRANSPORT"),
                         QStringLiteral("TR_ID"),
                         {QStringLiteral("TR_CODE"), QStringLiteral("TR_DESC"), QStringLiteral("MPS_CODE")},
                         QStringLiteral("TRANSPORT_SEQ"))
    {
        Column(QStringLiteral("TR_CODE"), ftString, 3, Tr("Κωδ"), true);
        Column(QStringLiteral("TR_DESC"), ftString, 29, Tr("Περιγραφή"));
        // Here the link is a text code, not a number, so the hidden field is a string of 5. The
        // look-up matches it against MPS_CODE of MYDATA_MOVEPURPOSE, and a change in the type or
        // width of one must follow in the other.
        Hidden(QStringLiteral("MPS_CODE"), ftString, 5);
        Lookup(QStringLiteral("MPS_NAME"), 40, QStringLiteral("MPS_CODE"),
               List(QStringLiteral("MovePurposeFDS"),
                    Sql("SELECT MPS_CODE, MPS_NAME FROM MYDATA_MOVEPURPOSE ORDER BY MPS_CODE")),
               QStringLiteral("MPS_CODE"), QStringLiteral("MPS_NAME"), Tr("Σκοπός Διακίνησης (My Data)"));
        Finish();
    }
};

// "Αποθηκευτικοί Χώροι": the warehouses, each in a branch, with its stock-check
// settings; this installation's own warehouse is bold and never deleted.
class TWhouseForm final : public TSideTableForm
{
public:
    TWhouseForm()
        : TSideTableForm(QStringLiteral("WhouseForm"), Tr("Αποθηκευτικοί Χώροι"),
                         Sql("SELECT * FROM WHOUSE ORDER BY /*ORD1*/ WH_CODE"), QStringLiteral("WHOUSE"),
                         QStringLiteral("WH_ID"),
                         {QStringLiteral("WH_CODE"), QStringLiteral("WH_DESC"), QStringLiteral("BR_ID"),
                          QStringLiteral("WH_GLCODE"), QStringLiteral("WH_ORDERLIMIT"),
                          QStringLiteral("WH_ORDERTYPE"), QStringLiteral("WH_ORDERREUPDATE"),
                          QStringLiteral("WH_LOCAL")},
                         QStringLiteral("WHOUSE_SEQ"))
    {
        // One branch list serves both look-ups below. As both hang on BR_ID, picking a branch by
        // its code also settles the description, and the reverse.
        TDataSet *branches =
            List(QStringLiteral("BranchFDS"), Sql("SELECT BR_ID, BR_CODE, BR_DESC FROM BRANCH ORDER BY BR_CODE"));
        Column(QStringLiteral("WH_CODE"), ftString, 7, Tr("Κωδικός"), true);
        Column(QStringLiteral("WH_DESC"), ftString, 19, Tr("Περιγραφή"), true);
        // The required mark sits on the hidden key, since that is the stored value; the two
        // visible branch columns are only views of it.
        Hidden(QStringLiteral("BR_ID"), ftInteger).SetRequired(true);
        Lookup(QStringLiteral("BR_CODE"), 15, QStringLiteral("BR_ID"), branches, QStringLiteral("BR_ID"),
               QStringLiteral("BR_CODE"), Tr("Κωδ. Υπ/ματος"));
        Lookup(QStringLiteral("BR_DESC"), 25, QStringLiteral("BR_ID"), branches, QStringLiteral("BR_ID"),
               QStringLiteral("BR_DESC"), Tr("Υποκατάστημα"));
        Column(QStringLiteral("WH_GLCODE"), ftString, 15, Tr("Κωδ.Λογ."));
        // Turns a stored number into a column of words: a hidden integer field, plus a look-up
        // named after it with "_TEXT" added. For WH_ORDERTYPE this gives WH_ORDERTYPE_TEXT, where
        // a stored 1 finds the line "1=Barcode" by its Key and shows its Value, "Barcode".
        const auto choice = [this](const char *field, const char *list, const QStringList &lines,
                                   const QString &title) {
            const QString name = QLatin1String(field);
            Hidden(name, ftInteger);
            Lookup(name + QStringLiteral("_TEXT"), 16, name, FixedList(QLatin1String(list), lines),
                   QStringLiteral("Key"), QStringLiteral("Value"), title);
        };
        // The numbers before the equals sign are what the database holds. New choices need new
        // numbers; renumbering these would change the meaning of the warehouses already stored.
        choice("WH_ORDERLIMIT", "OrderLimitLDS",
               {QStringLiteral("0=") + Tr("Οχι"), QStringLiteral("1=") + Tr("Απαγόρευση"),
                QStringLiteral("2=") + Tr("Προειδοποίηση"), QStringLiteral("3=") + Tr("Ναι, με ερώτηση")},
               Tr("Έλεγχος Υπολοίπου"));
        choice("WH_ORDERTYPE", "OrderTypeLDS", {QStringLiteral("0=") + Tr("Κωδικός"), QStringLiteral("1=Barcode")},
               Tr("Τύπος"));
        choice("WH_ORDERREUPDATE", "OrderReupdateLDS", {QStringLiteral("0=") + Tr("Όχι"), QStringLiteral("1=") + Tr("Ναι")},
               Tr("Επανενημέρωση είδους"));
        // A one-letter flag. It is hidden from the grid, yet listed among the stored columns,
        // because new rows write "F" into it.
        Hidden(QStringLiteral("WH_LOCAL"), ftString, 1);
        Finish();
        // The bold rows and the refused delete read the same flag, so the warehouse that stands
        // out in the grid is the one that cannot be removed.
        BoldRowsWhere(QStringLiteral("WH_LOCAL"));
        RefuseDeleteWhere(QStringLiteral("WH_LOCAL"), Tr("Ο Αποθηκευτικός χώρος δεν διαγράφεται"));
        // Each choice starts on its line with key 0: no stock check, search by code, no item
        // update. The flag starts as "F", so a warehouse added by hand never counts as this
        // installation's own.
        OnNewRow([](TDataSet &row) {
            for (const char *name : {"WH_ORDERLIMIT", "WH_ORDERTYPE", "WH_ORDERREUPDATE"})
                row.FieldByName(QLatin1String(name)).SetAsInteger(0);
            row.FieldByName(QStringLiteral("WH_LOCAL")).SetAsString(QStringLiteral("F"));
        });
    }
};

// "Υποκαταστήματα": the branches; a new branch draws its serial number from the
// branch generator, apart from its key. This installation's own branch is bold
// and never deleted.
class TBranchForm final : public TSideTableForm
{
public:
    TBranchForm()
        : TSideTableForm(QStringLiteral("BranchForm"), Tr("Υποκαταστήματα"),
                         Sql("SELECT * FROM BRANCH ORDER BY /*ORD1*/ BR_CODE"), QStringLiteral("BRANCH"),
                         QStringLiteral("BR_ID"),
                         {QStringLiteral("BR_CODE"), QStringLiteral("BR_DESC"), QStringLiteral("BR_SN"),
                          QStringLiteral("BR_LOCAL")},
                         QStringLiteral("BRANCH_SEQ"))
    {
        // The code is required, while the description and the serial number may be changed or left
        // by the user; BR_SN is an ordinary visible column although a new row gets it filled in.
        Column(QStringLiteral("BR_CODE"), ftString, 15, Tr("Κωδικός"), true);
        Column(QStringLiteral("BR_DESC"), ftString, 39, Tr("Περιγραφή"));
        Column(QStringLiteral("BR_SN"), ftInteger, 0, Tr("Σειριακός"));
        Hidden(QStringLiteral("BR_LOCAL"), ftString, 1);
        Finish();
        BoldRowsWhere(QStringLiteral("BR_LOCAL"));
        RefuseDeleteWhere(QStringLiteral("BR_LOCAL"), Tr("To υποκατάστημα δεν διαγράφεται"));
        // The serial number is fetched when the row is created, through the form's transaction at
        // that moment. Firebird generators stand outside transactions, so a number drawn for a row
        // that is then cancelled is not given back, and gaps in BR_SN are normal.
        OnNewRow([this](TDataSet &row) {
            row.FieldByName(QStringLiteral("BR_SN"))
                .SetAsInteger(int(fb::GeneratorValue(IBTransaction1(), QStringLiteral("BRANCH_SEQ"))));
            row.FieldByName(QStringLiteral("BR_LOCAL")).SetAsString(QStringLiteral("F"));
        });
    }
};

// "Σχόλια παραστατικών": the ready comments of the documents, by their number.
class Tcommendform final : public TSideTableForm
{
public:
    // The key CO_NO is itself a visible column here, whereas the other tables keep their key out
    // of the grid. The stored column list holds just the text, as the key is passed separately.
    Tcommendform()
        : TSideTableForm(QStringLiteral("commendform"), Tr("Σχόλια παραστατικών"),
                         Sql("SELECT CO_NO, CO_COMMEND FROM COMMEND /*ORD1*/"), QStringLiteral("COMMEND"),
                         QStringLiteral("CO_NO"), {QStringLiteral("CO_COMMEND")}, QString())
    {
        Column(QStringLiteral("CO_NO"), ftInteger, 0, Tr("Κωδικος"));
        Column(QStringLiteral("CO_COMMEND"), ftString, 39, Tr("Σχόλιο"));
        Finish();
    }
};

} // namespace

// Works from the count alone, without a form or a table. A count of 0 gives the first text, 2 or
// more the second, and 1 the empty string that the save check takes as leave to go on.
QString BaseCurrencyProblem(int baseCurrencies)
{
    if (baseCurrencies == 0)
        return Tr("Δεν έχει ορισθεί βασικό νόμισμα");
    if (baseCurrencies > 1)
        return Tr("Ορίσθκαν περισσότερα του ενός βασικά νομίσματα");
    return {};
}

// The base class is constructed first, so PanButton already exists when the button is created on
// it. The panel is the button's Qt parent and deletes it, so the destructor has nothing to free.
TCurrencyForm::TCurrencyForm()
    : TSideTableForm(QStringLiteral("CurrencyForm"), Tr("Νομίσματα"), Sql("SELECT * FROM CURRENCY /*ORD1*/"),
                     QStringLiteral("CURRENCY"), QStringLiteral("CUR_ID"),
                     {QStringLiteral("CUR_CODE"), QStringLiteral("CUR_DESC"), QStringLiteral("CUR_BALANCE"),
                      QStringLiteral("CUR_DECS"), QStringLiteral("CUR_MODE"), QStringLiteral("CUR_ICON")},
                     QStringLiteral("CURRENCY_SEQ"))
    , BtnParams(new QPushButton(Tr("Παράμετροι"), PanButton))
{
    Column(QStringLiteral("CUR_CODE"), ftString, 4, Tr("Κωδικός"), true);
    Column(QStringLiteral("CUR_DESC"), ftString, 29, Tr("Νόμισμα"), true);
    Column(QStringLiteral("CUR_BALANCE"), ftFloat, 0, Tr("Ισοτιμία"), true);
    Column(QStringLiteral("CUR_DECS"), ftInteger, 0, Tr("Δεκαδικά"), true);
    Hidden(QStringLiteral("CUR_MODE"), ftInteger).SetRequired(true);
    // The key 1 of this list is the value BaseCurrencyCount looks for; if the base currency ever
    // gets another number, both places must change together.
    Lookup(QStringLiteral("CUR_MODE_TEXT"), 20, QStringLiteral("CUR_MODE"),
           FixedList(QStringLiteral("CurModeLDS"),
                     {QStringLiteral("1=") + Tr("Βασικό Νόμισμα"), QStringLiteral("2=") + Tr("Εναλλακτικό Νόμισμα"),
                      QStringLiteral("3=") + Tr("Ξένο Νόμισμα")}),
           QStringLiteral("Key"), QStringLiteral("Value"), Tr("Τύπος"));
    // The picture has no grid column but must be part of the row, because ParamsClick reads it
    // from here and writes it back.
    Hidden(QStringLiteral("CUR_ICON"), ftBlob);
    Finish();

    BtnParams->setObjectName(QStringLiteral("BtnParams"));
    // Position 0 puts the button ahead of those already in the row. If the panel has no box
    // layout, the button remains its child but is not placed by any layout.
    if (auto *buttons = qobject_cast<QBoxLayout *>(PanButton->layout()))
        buttons->insertWidget(0, BtnParams);
    connect(BtnParams, &QPushButton::clicked, this, &TCurrencyForm::ParamsClick);
    // Set in the constructor, so ParamsClick can call it without a check; calling an empty
    // std::function would throw.
    ExecIconDialog = [](TCrIconForm &dialog) { return dialog.exec() == QDialog::Accepted; };

    // A new currency starts as foreign (3) with two decimals. Starting as foreign leaves the
    // number of base currencies as it was, so adding a row alone cannot upset the check at saving.
    OnNewRow([](TDataSet &row) {
        row.FieldByName(QStringLiteral("CUR_MODE")).SetAsInteger(3);
        row.FieldByName(QStringLiteral("CUR_DECS")).SetAsInteger(2);
    });
    // Taken by reference, so the handlers are stored in the form's own action record. In a copy
    // they would be lost at the end of the constructor.
    TFormAction &action = FormAction();
    // The first currency stays, whatever its kind.
    action.BeforeDelete = [this](bool &result) {
        // The table is tested for being open and filled before the key is read. The handler only
        // ever turns the result to false, so it never lifts a refusal made before it.
        if (DataTable->Active() && !DataTable->IsEmpty()
            && DataTable->FieldByName(QStringLiteral("CUR_ID")).AsInteger() == 1)
            result = false;
    };
    // The save that stores the table (OK, or the question on closing) needs one base currency.
    action.BeforePost = [this](bool &result) {
        const T_GenBase *cycle = Controller();
        // Other posts pass unchecked, because moving the base from one currency to another goes
        // through a wrong count: setting A from 1 to 2 leaves none, and setting B to 1 then makes
        // it one again. Checking each row's post would block that change.
        if (!cycle || !(cycle->ApplyFlag || cycle->ClosingFlag))
            return;
        const QString problem = BaseCurrencyProblem(BaseCurrencyCount());
        if (problem.isEmpty())
            return;
        ShowMessageKind(problem, QString(), MessageIcon::Information);
        result = false;
    };
}

TCurrencyForm::~TCurrencyForm() = default;

// Reads the rows by their index and never moves the current row, so it can run while a row is
// being edited. A closed table counts as 0.
int TCurrencyForm::BaseCurrencyCount()
{
    if (!DataTable->Active())
        return 0;
    // FetchedCount covers only the rows read so far. Without this call a second base currency
    // further down the table would go unnoticed.
    DataTable->FetchAll();
    const TField &mode = DataTable->FieldByName(QStringLiteral("CUR_MODE"));
    int count = 0;
    // A row whose CUR_MODE is still null converts to 0 and is therefore not counted.
    for (int row = 0; row < DataTable->FetchedCount(); ++row)
        if (DataTable->ValueAt(row, mode).toInt() == 1)
            ++count;
    return count;
}

// Hands the stored picture to the dialog and takes it back only after OK; on cancel neither the
// row nor the form is touched. The window title gets the currency added, for example " : USD
// Dollar", so that it is clear whose picture is open.
void TCurrencyForm::ParamsClick()
{
    if (!DataTable->Active() || DataTable->IsEmpty())
        return;
    TCrIconForm dialog(this);
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" : ")
                          + DataTable->FieldByName(QStringLiteral("CUR_CODE")).AsString() + u' '
                          + DataTable->FieldByName(QStringLiteral("CUR_DESC")).AsString());
    TField &icon = DataTable->FieldByName(QStringLiteral("CUR_ICON"));
    dialog.SetPictureBytes(icon.AsBytes());
    if (!ExecIconDialog(dialog))
        return;
    try {
        // Only a row at rest is put into edit. A row already being edited or inserted is left in
        // that state, with its unsaved entries.
        if (DataTable->State() == dsBrowse)
            DataTable->Edit();
        icon.SetValue(dialog.BitmapBytes());
        // Comes last, so that if Edit or SetValue throws, the form is not marked as changed for a
        // picture that was not taken.
        SetModified(true);
    } catch (const std::exception &) {
        // As the picture is a convenience, a row that cannot take it keeps its own.
    }
}

// The other windows are classes local to this source file, so the registry is the way to open
// them. Each name must match exactly what callers ask for, and each call of a factory makes a new
// window with new; a new side table needs its own line here.
void RegisterDocSideTables(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TCurrencyForm"), [] { return new TCurrencyForm; });
    registry.Register(QStringLiteral("TPaytypeForm"), [] { return new TPaytypeForm; });
    registry.Register(QStringLiteral("TSendTypeForm"), [] { return new TSendTypeForm; });
    registry.Register(QStringLiteral("TBankForm"), [] { return new TBankForm; });
    registry.Register(QStringLiteral("TAccountJobForm"), [] { return new TAccountJobForm; });
    registry.Register(QStringLiteral("TDeliverForm"), [] { return new TDeliverForm; });
    registry.Register(QStringLiteral("TTransportForm"), [] { return new TTransportForm; });
    registry.Register(QStringLiteral("TWhouseForm"), [] { return new TWhouseForm; });
    registry.Register(QStringLiteral("TBranchForm"), [] { return new TBranchForm; });
    registry.Register(QStringLiteral("Tcommendform"), [] { return new Tcommendform; });
}
