/*
 * Maintains loyalty cards: their details, point totals, documents, and a ledger that sets a card's
 * documents against a bonus or a present. CardFDS is the master set; the totals come from the
 * GETPOINTS procedure, while DocumentsFDS follows the current card. The point operations open
 * documents through replaceable functions and then all end in AfterOperation, which commits, reads
 * the cards again and returns to the same one. The ledger runs from the list's selection to its
 * dates and then to OpenLedgerDocuments, and its sets are open only while its page is shown. The
 * constructor builds sets, then pages, then handlers, and FormCreate supplies the transaction.
 */
#include "CardForm.h"

#include "DocumentLoyaltyPoint.h"
#include <items/parties/PartyLookupHooks.h>

#include <framework/recordforms/FormLists.h>

#include <framework/recordforms/TableStatements.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/data/field.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The columns of CARD that the insert and update write, besides the code. A new column has to be
// added here as well as to the fields, or its value is shown but not stored. The totals of
// GETPOINTS stay out, as they are no columns of CARD.
const QStringList CardColumns{
    u"CD_NAME"_s,       u"CD_ADDRESS"_s,    u"CD_ZIP"_s,        u"CD_AREA"_s,       u"CD_PHONE1"_s,
    u"CD_PHONE2"_s,     u"CD_PHONE3"_s,     u"CD_EMAIL"_s,      u"CD_SEX"_s,        u"CD_FSTATUS"_s,
    u"CD_DATE"_s,       u"CD_BIRTHDATE"_s,  u"CD_CRITERIA"_s,   u"CD_USE"_s,        u"CD_FNAME"_s,
    u"CD_BIRTHDATE1"_s, u"CD_BIRTHDATE2"_s, u"CD_BIRTHDATE3"_s, u"CD_SEX1"_s,       u"CD_SEX2"_s,
    u"CD_SEX3"_s,       u"CD_JOB"_s,        u"CM_ID"_s,         u"CD_EXPDATE"_s,    u"CD_LATITUDE"_s,
    u"CD_LONGITUDE"_s,  u"CD_ACTIVE"_s,     u"CD_MAP"_s};

// Stands for "no start date was set"; FormCreate uses it as the default and FormShow compares
// against it.
const QDate NoStart(2000, 1, 1);

// Translates in the form's context for code outside the class, and for captions kept as plain
// character arrays.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TCardForm", text);
}

// The columns of a list of the card's documents.
QList<TDBGrid::TColumn> DocumentColumns(bool withSeries)
{
    QList<TDBGrid::TColumn> columns{{u"RC_DATE"_s, Tr("Ημ/νία"), 80, true}};
    // The series is optional because the ledger's query does not select DS_CODE, while the query
    // of the card's documents does.
    if (withSeries)
        columns.append({u"DS_CODE"_s, Tr("Σειρά"), 50, true});
    columns.append({{u"RC_NO"_s, Tr("Αριθμός"), 70, true},
                    {u"RC_VALUE"_s, Tr("Αξία"), 70, true},
                    {u"RC_PTDEB"_s, Tr("Πόντοι 1"), 60, true},
                    {u"RC_PTCRED"_s, Tr("Δώρα 1"), 60, true},
                    {u"RC_PTDEB2"_s, Tr("Πόντοι 2"), 60, true},
                    {u"RC_PTCRED2"_s, Tr("Δώρα 2"), 60, true}});
    return columns;
}

} // namespace

TCardForm::TCardForm(QWidget *parent)
    : T_GenDbForm(parent)
{
    setObjectName(u"CardForm"_s);
    setWindowTitle(tr("Κάρτες Πιστότητας"));
    SetFormMode(2);
    SetFormOpenMode(1);
    SetTag(110001);

    CardFDS = new TFIBDataSet(this);
    CardFDS->setObjectName(u"CardFDS"_s);
    // The left join keeps a card in the list even when GETPOINTS returns no row for it; its totals
    // are then null.
    CardFDS->SetSelectSQL(u"SELECT C.*, P.CD_TPOINT1, P.CD_TPOINT2, P.CD_DEBIT1, P.CD_CREDIT1, P.CD_DEBIT2, "
                          "P.CD_CREDIT2, P.CD_CNT FROM CARD C LEFT JOIN GETPOINTS(C.CD_CODE, 0) P "
                          "ON P.CD_CODE = C.CD_CODE /*FLT1*/ ORDER BY /*ORD1*/ C.CD_CODE"_s);
    QStringList columns{u"CD_CODE"_s};
    columns += CardColumns;
    SetTableStatements(*CardFDS, u"CARD"_s, u"CD_CODE"_s, CardColumns);
    // Set after SetTableStatements so that these versions stand. The code is typed by the user and
    // has to be among the inserted columns. Joining with ", :" after a leading colon gives
    // ":CD_CODE, :CD_NAME" and so on, in the same order as the column names.
    CardFDS->SetInsertSQL(u"INSERT INTO CARD (%1) VALUES (:%2)"_s.arg(columns.join(u", "_s), columns.join(u", :"_s)));
    // The row is found by the code it had when read, so the code itself can be changed: going from
    // A1 to A2 sets CD_CODE to A2 where it is A1.
    CardFDS->SetModifySQL(u"UPDATE CARD SET CD_CODE = :CD_CODE, %1 WHERE CD_CODE = :OLD_CD_CODE"_s.arg(
        [] {
            QStringList set;
            for (const QString &c : CardColumns)
                set << c + u" = :"_s + c;
            return set.join(u", "_s);
        }()));
    // Selects the same columns as the list for a single card, so a refreshed row gets its totals
    // as well. A change to one of the two texts belongs in the other too.
    CardFDS->SetRefreshSQL(u"SELECT C.*, P.CD_TPOINT1, P.CD_TPOINT2, P.CD_DEBIT1, P.CD_CREDIT1, P.CD_DEBIT2, "
                           "P.CD_CREDIT2, P.CD_CNT FROM CARD C LEFT JOIN GETPOINTS(C.CD_CODE, 0) P "
                           "ON P.CD_CODE = C.CD_CODE WHERE C.CD_CODE = :CD_CODE"_s);
    CardFDS->SetNullFilter(u"C.CD_CODE = ''"_s);
    // Returns the field so that a further setting, such as the required mark of the code, can
    // follow in the same statement.
    const auto text = [this](const QString &name, int size, const QString &label) -> TField & {
        TField &field = CardFDS->AddField(name, ftString, size);
        field.SetDisplayLabel(label);
        return field;
    };
    text(u"CD_CODE"_s, 15, tr("Κωδικός")).SetRequired(true);
    text(u"CD_NAME"_s, 39, tr("Ονοματεπώνυμο"));
    text(u"CD_ADDRESS"_s, 29, tr("Διεύθυνση"));
    text(u"CD_ZIP"_s, 7, tr("Τ.Κ."));
    text(u"CD_AREA"_s, 19, tr("Περιοχή"));
    text(u"CD_PHONE1"_s, 15, tr("Τηλ. Οικίας"));
    text(u"CD_PHONE2"_s, 15, tr("Τηλ. Εργασίας"));
    text(u"CD_PHONE3"_s, 15, tr("Κινητό"));
    text(u"CD_EMAIL"_s, 39, tr("e-mail"));
    text(u"CD_SEX"_s, 1, tr("Φύλο"));
    text(u"CD_FNAME"_s, 15, tr("Πατρώνυμο"));
    text(u"CD_SEX1"_s, 1, tr("Φύλο 1"));
    text(u"CD_SEX2"_s, 1, tr("Φύλο 2"));
    text(u"CD_SEX3"_s, 1, tr("Φύλο 3"));
    text(u"CD_JOB"_s, 29, tr("Επάγγελμα"));
    text(u"CD_LATITUDE"_s, 25, tr("Γεωγρ. πλάτος"));
    text(u"CD_LONGITUDE"_s, 25, tr("Γεωγρ. μήκος"));
    text(u"CD_ACTIVE"_s, 1, tr("Ενεργή"));
    CardFDS->AddField(u"CD_MAP"_s, ftBlob).SetVisible(false);
    for (const char *name : {"CD_FSTATUS", "CD_CRITERIA", "CD_USE"})
        CardFDS->AddField(QLatin1String(name), ftSmallint);
    CardFDS->AddField(u"CM_ID"_s, ftInteger);
    TField &registered = CardFDS->AddField(u"CD_DATE"_s, ftDate);
    registered.SetRequired(true);
    registered.SetDisplayLabel(tr("Εγγραφή"));
    for (const char *name : {"CD_BIRTHDATE", "CD_BIRTHDATE1", "CD_BIRTHDATE2", "CD_BIRTHDATE3", "CD_EXPDATE"})
        CardFDS->AddField(QLatin1String(name), ftDate);
    // Results of GETPOINTS, read-only because neither the insert nor the update writes them.
    for (const char *name : {"CD_TPOINT1", "CD_TPOINT2", "CD_DEBIT1", "CD_CREDIT1", "CD_DEBIT2", "CD_CREDIT2", "CD_CNT"})
        CardFDS->AddField(QLatin1String(name), ftInteger).SetReadOnly(true);
    MasterSource().SetDataSet(CardFDS);
    MasterGrid->SetColumns({{u"CD_CODE"_s, tr("Κωδικός"), 110, true}, {u"CD_NAME"_s, tr("Ονοματεπώνυμο"), 220, true}});

    CardModeFDS = new TFIBDataSet(this);
    CardModeFDS->setObjectName(u"CardModeFDS"_s);
    CardModeFDS->SetTag(-1);
    CardModeFDS->SetSelectSQL(u"SELECT CM_ID, CM_CODE, CM_DESC, CM_COLOR FROM CARDMODE ORDER BY CM_CODE"_s);
    // The card stores just CM_ID; code and description are looked up in CardModeFDS, which
    // therefore has to exist before these two fields. Loaded comes after the last field has been
    // added.
    CardFDS->AddLookupField(u"CM_CODE"_s, ftString, 5, u"CM_ID"_s, CardModeFDS, u"CM_ID"_s, u"CM_CODE"_s);
    CardFDS->AddLookupField(u"CM_DESC"_s, ftString, 39, u"CM_ID"_s, CardModeFDS, u"CM_ID"_s, u"CM_DESC"_s);
    CardFDS->Loaded();

    DocumentsFDS = new TFIBDataSet(this);
    DocumentsFDS->setObjectName(u"DocumentsFDS"_s);
    DocumentsFDS->SetTag(-1);
    // :CD_CODE is supplied by the current card through the master source set below. Documents
    // without a series still appear, thanks to the left join on DOCSERIES, but their kind must
    // have DK_AC_DF = 1.
    DocumentsFDS->SetSelectSQL(u"SELECT RC.RC_ID, RC.RC_POS, RC.RC_DATE, DS.DS_CODE, RC.RC_NO, RC.RC_VALUE, RC.RC_PTDEB, "
                               "RC.RC_PTCRED, RC.RC_PTDEB2, RC.RC_PTCRED2 FROM RECEIPT RC "
                               "JOIN DOCKIND DK ON DK.DK_ID = RC.RC_KIND LEFT JOIN DOCSERIES DS ON DS.DS_ID = RC.DS_ID "
                               "WHERE RC.RC_CARDNO = :CD_CODE AND DK.DK_AC_DF = 1 ORDER BY RC.RC_DATE"_s);
    DocumentsFDS->SetDataSource(&MasterSource());
    DocumentsSource = new TDataSource(this);
    DocumentsSource->SetDataSet(DocumentsFDS);

    BonusFDS = new TFIBDataSet(this);
    BonusFDS->setObjectName(u"BonusFDS"_s);
    BonusFDS->SetTag(-1);
    // Bonuses and presents are given the same column names, so one grid and one set of handlers
    // serve both. Presents have no mode or value of their own and select 0 for each.
    BonusFDS->SetSelectSQL(u"SELECT BN_ID AS ID, BN_CODE AS CODE, BN_DESC AS DESCR, BN_MODE AS MODE, BN_VALUE AS VAL, "
                           "BN_DATE1 AS DATE1, BN_DATE2 AS DATE2 FROM BONUS ORDER BY BN_DATE2 DESC"_s);
    PresentFDS = new TFIBDataSet(this);
    PresentFDS->setObjectName(u"PresentFDS"_s);
    PresentFDS->SetTag(-1);
    PresentFDS->SetSelectSQL(u"SELECT PR_ID AS ID, PR_CODE AS CODE, PR_DESC AS DESCR, 0 AS MODE, 0 AS VAL, "
                             "PR_DATE1 AS DATE1, PR_DATE2 AS DATE2 FROM PRESENT ORDER BY PR_DATE2 DESC"_s);
    LedgerListSource = new TDataSource(this);
    LedgerListSource->SetDataSet(BonusFDS);
    // Has no statement yet; OpenLedgerDocuments writes one to suit each selection.
    LedgerFDS = new TFIBDataSet(this);
    LedgerFDS->setObjectName(u"LedgerFDS"_s);
    LedgerFDS->SetTag(-1);
    LedgerSource = new TDataSource(this);
    LedgerSource->SetDataSet(LedgerFDS);

    // The four functions set from here on are the form's ways out to other windows and can be
    // replaced. OpenDocument is called without a test, so it must stay filled; the callers of the
    // other three check for an empty one.
    OpenDocument = [this](const TPointsDocumentRequest &request) { return RunPointsDocument(request, false, this); };
    OpenDocumentWindow = [](const QString &className, const QString &condition, int rightId) {
        return OpenRecordWindowModal(className, condition, rightId);
    };
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide.
    PickCard = [this] { return ::PickCard(this); };
    // The set belongs to the caller and has to live until exec returns.
    ShowSites = [this](TDataSet &sites) {
        T_ListForm list(this);
        list.setWindowTitle(tr("Ανάλυση Καταστημάτων"));
        list.SrcList->SetDataSet(&sites);
        list.GrdList->SetColumns({{u"BR_CODE"_s, tr("Κωδ."), 50, true},
                                  {u"BR_DESC"_s, tr("Κατάστημα"), 160, true},
                                  {u"CD_DEBIT1"_s, tr("Σύν. Αγορών 1"), 80, true},
                                  {u"CD_CREDIT1"_s, tr("Σύν. Δώρων 1"), 80, true},
                                  {u"CD_TPOINT1"_s, tr("Υπόλοιπο 1"), 80, true},
                                  {u"CD_DEBIT2"_s, tr("Σύν. Αγορών 2"), 80, true},
                                  {u"CD_CREDIT2"_s, tr("Σύν. Δώρων 2"), 80, true},
                                  {u"CD_TPOINT2"_s, tr("Υπόλοιπο 2"), 80, true},
                                  {u"CD_CNT"_s, tr("Επισκεψιμότητα"), 80, true}});
        list.exec();
    };

    // The pages bind to the sets and sources made above, and the handlers below use the controls
    // made here, such as ChkActive, so this place in the order matters.
    BuildFixedPage();
    BuildMovesPage();
    BuildLedgerPage();

    TFormAction &action = FormAction();
    // Fills in the registration date, which is required, and marks a new card active. Rows of
    // other sets are left alone.
    action.OnDefaultValues = [this](TDataSet &row) {
        if (&row != CardFDS)
            return;
        row.FieldByName(u"CD_DATE"_s).SetValue(GetWorkingDate().date());
        row.FieldByName(u"CD_ACTIVE"_s).SetAsString(u"T"_s);
    };
    // The result is touched only to refuse: a card with documents stays, because its receipts
    // refer to it by its code.
    action.BeforeDelete = [this](bool &result) {
        if (!CardHasDocuments(IBTransaction(), CurrentCode()))
            return;
        ShowMessageKind(tr("Η κάρτα έχει κινηθεί. Δεν διαγράφεται"), QString(), MessageIcon::Information);
        result = false;
    };
    action.OnSetCaption = [this] {
        return CardFDS->Active() && !CardFDS->IsEmpty()
                   ? CurrentCode() + u' ' + CardFDS->FieldByName(u"CD_NAME"_s).AsString()
                   : QString();
    };
    // A code typed while inserting is a pattern: "AB*" gives the next free code.
    CardFDS->FieldByName(u"CD_CODE"_s).OnValidate = [this](TField &field) {
        // Setting the code runs this validation again, and m_settingCode makes that inner call
        // return at once. On a card that is already stored, an asterisk is kept as typed.
        if (m_settingCode || CardFDS->State() != dsInsert || !field.AsString().contains(u'*'))
            return;
        const QString code = NextCode(IBTransaction(), field.AsString(), u"CD_CODE"_s, u"CARD"_s, QString(), 15);
        m_settingCode = true;
        field.SetAsString(code);
        m_settingCode = false;
    };
    // The check box is not bound to the field, so it is brought into line here. A null field
    // stands for a change that is not tied to one column. Calling setChecked does not emit
    // clicked, so this never puts the card into edit.
    connect(&MasterSource(), &TDataSource::recordChanged, this, [this](TField *field) {
        if (!field || field->FieldName() == u"CD_ACTIVE"_s)
            ChkActive->setChecked(CardFDS->Active() && CardFDS->FieldByName(u"CD_ACTIVE"_s).AsString() == u"T"_s);
    });
    // Moving to another card reruns the ledger only while its page is shown; otherwise PageChanged
    // does so when the page is opened.
    connect(&MasterSource(), &TDataSource::dataSetScrolled, this, [this] {
        ChkActive->setChecked(CardFDS->Active() && CardFDS->FieldByName(u"CD_ACTIVE"_s).AsString() == u"T"_s);
        if (MainPgCtrl->currentWidget() == TabLedger)
            OpenLedgerDocuments();
    });

    auto *operations = new QMenu(this);
    operations->addAction(tr("Μηδενισμός"), this, &TCardForm::ZeroPoints);
    operations->addAction(tr("Προσθαφαίρεση"), this, &TCardForm::AddPoints);
    operations->addAction(tr("Μεταφορά σε Κάρτα"), this, &TCardForm::TransferToCard);
    operations->addAction(tr("Μεταφορά απο Κάρτα"), this, &TCardForm::TransferFromCard);
    auto *points = new QToolButton(PanTool2);
    points->setText(tr("Πόντοι"));
    points->setMenu(operations);
    points->setPopupMode(QToolButton::InstantPopup);
    if (PanTool2->layout())
        PanTool2->layout()->addWidget(points);
}

TCardForm::~TCardForm() = default;

// Lays out the details in a grid of four columns, a label and its editor on the left and another
// pair on the right. The editors take their captions from the fields where the table of pairs is
// used.
void TCardForm::BuildFixedPage()
{
    auto *layout = new QGridLayout(PanData);
    const auto edit = [this](const char *field) {
        return new TDBEdit(PanData, &MasterSource(), QLatin1String(field), u"Ed"_s + QLatin1String(field));
    };
    const auto date = [this](const char *field) {
        auto *edit = new TDBDateEdit(PanData);
        edit->setObjectName(u"Ed"_s + QLatin1String(field));
        edit->SetDataSource(&MasterSource());
        edit->SetDataField(QLatin1String(field));
        return edit;
    };
    TFormLists lists(*this, IBTransaction());
    // Builds a combo over a fixed list: each line holds the stored key before the equals sign and
    // the shown text after it. "1=Άγαμος" stores 1 and shows Άγαμος. The combo owns its list
    // source, so both go together.
    const auto fixed = [this, &lists](const char *name, const char *keyField, const QStringList &lines) {
        TDataSet *list = lists.Fixed(QLatin1String(name), lines);
        auto *combo = new TDBLookupComboBox(PanData);
        combo->setObjectName(QLatin1String(name) + u"Box"_s);
        auto *source = new TDataSource(combo);
        source->SetDataSet(list);
        combo->SetDataSource(&MasterSource());
        combo->SetDataField(QLatin1String(keyField));
        combo->SetListSource(source);
        combo->SetKeyField(u"Key"_s);
        combo->SetListField(u"Value"_s);
        return combo;
    };
    lists.OpenAll();
    const QStringList sexes{u"Μ=Άνδρας"_s, u"F=Γυναίκα"_s, u" = "_s};
    const QStringList children{u"B=Αγόρι"_s, u"G=Κορίτσι"_s, u" = "_s};
    int row = 0;
    // The row is captured by reference, so each increase below moves the next pair down. Column 0
    // is the left side; column 2 puts the label in 2 and the editor in 3.
    const auto add = [&](const QString &label, QWidget *widget, int column = 0) {
        layout->addWidget(new QLabel(label, PanData), row, column);
        layout->addWidget(widget, row, column + 1);
    };
    const char *const pairs[][2] = {{"CD_CODE", "CD_DATE"},    {"CD_NAME", "CD_FNAME"},  {"CD_ADDRESS", "CD_AREA"},
                                    {"CD_ZIP", "CD_EMAIL"},    {"CD_PHONE1", "CD_PHONE2"}, {"CD_PHONE3", "CD_JOB"}};
    for (const auto &pair : pairs) {
        for (int side = 0; side < 2; ++side) {
            // The field's type picks the editor: CD_DATE gets a date editor and the other names of
            // the table a text one. The cast gives both branches of the conditional one pointer
            // type.
            const TField &field = CardFDS->FieldByName(QLatin1String(pair[side]));
            add(field.DisplayLabel(), field.DataType() == ftDate ? static_cast<QWidget *>(date(pair[side]))
                                                                  : edit(pair[side]),
                2 * side);
        }
        ++row;
    }
    add(tr("Φύλο"), fixed("SexList", "CD_SEX", sexes));
    add(tr("Οικογ. Κατάσταση"),
        fixed("FamilyList", "CD_FSTATUS",
              {u"0= "_s, u"1=Άγαμος"_s, u"2=Έγγαμος"_s, u"3=Με ένα παιδί"_s, u"4=Με δύο παιδιά"_s, u"5=>2 Παιδιά"_s}),
        2);
    ++row;
    add(tr("Ημ. Γέννησης"), date("CD_BIRTHDATE"));
    ++row;
    for (int child = 1; child <= 3; ++child) {
        // The names are put together from the child's number: child 2 uses CD_BIRTHDATE2, CD_SEX2
        // and ChildList2. The byte arrays are kept in variables because the calls below take bare
        // pointers into them.
        const QByteArray birth = "CD_BIRTHDATE" + QByteArray::number(child);
        const QByteArray sex = "CD_SEX" + QByteArray::number(child);
        add(tr("Παιδί %1").arg(child), date(birth.constData()));
        add(tr("Φύλο"), fixed(QByteArray("ChildList" + QByteArray::number(child)).constData(), sex.constData(), children), 2);
        ++row;
    }
    auto *category = new TDBLookupComboBox(PanData);
    category->setObjectName(u"CategoryBox"_s);
    auto *modeSource = new TDataSource(category);
    modeSource->SetDataSet(CardModeFDS);
    // The combo writes CM_ID to the card and shows the description. Its list is empty until
    // FormCreate opens CardModeFDS.
    category->SetDataSource(&MasterSource());
    category->SetDataField(u"CM_ID"_s);
    category->SetListSource(modeSource);
    category->SetKeyField(u"CM_ID"_s);
    category->SetListField(u"CM_DESC"_s);
    add(tr("Κατηγορία"), category);
    add(tr("Ημ/νία Ισχύος Κατηγ."), date("CD_EXPDATE"), 2);
    ++row;
    auto *count = edit("CD_CNT");
    count->setReadOnly(true);
    add(tr("Επισκεψιμότητα"), count);
    ChkActive = new QCheckBox(tr("Ενεργή"), PanData);
    ChkActive->setObjectName(u"ChkActive"_s);
    layout->addWidget(ChkActive, row, 2);
    // Reacts to clicked, which comes from the user, and not to every change of state, so scrolling
    // through cards edits nothing. A card that is just being browsed has to enter edit before its
    // field can be set.
    connect(ChkActive, &QCheckBox::clicked, this, [this](bool on) {
        if (!CardFDS->Active() || CardFDS->IsEmpty())
            return;
        if (CardFDS->State() == dsBrowse)
            CardFDS->Edit();
        CardFDS->FieldByName(u"CD_ACTIVE"_s).SetAsString(on ? u"T"_s : u"F"_s);
        SetModified(true);
    });
    // The address search comes with the map layer, through the parties' hook.
    BtnMap = new QPushButton(tr("Χάρτης"), PanData);
    BtnMap->setObjectName(u"BtnMap"_s);
    // The state is decided once, while the window is built, so the hook has to be installed before
    // that. BtnMapClick tests it again before the call.
    BtnMap->setEnabled(bool(PartyLookupHooks().PickMapLocation));
    if (!BtnMap->isEnabled())
        BtnMap->setToolTip(tr("Ο χάρτης δεν είναι ακόμη διαθέσιμος σε αυτή την έκδοση"));
    connect(BtnMap, &QPushButton::clicked, this, &TCardForm::BtnMapClick);
    layout->addWidget(BtnMap, row, 3);
}

// Hands the card's address and position to the map picker and writes back what it returns.
void TCardForm::BtnMapClick()
{
    const auto &pick = PartyLookupHooks().PickMapLocation;
    // An empty list is accepted while a card is being inserted, so the first card can get its
    // location as well.
    if (!pick || !CardFDS->Active() || (CardFDS->IsEmpty() && CardFDS->State() != dsInsert))
        return;
    // Tells the shared map code which columns of the card hold each part of a location. Reading
    // and writing back use the same mapping.
    const TMapLocationColumns columns{"CD_ADDRESS", "CD_AREA", "CD_ZIP", "CD_LATITUDE", "CD_LONGITUDE", "CD_MAP"};
    TMapLocation location = MapLocationOf(*CardFDS, columns);
    if (!pick(this, location))
        return;
    // Edit starts only after the picker has accepted, so a cancelled choice leaves the card
    // untouched. An insert or edit already under way simply goes on.
    if (CardFDS->State() == dsBrowse)
        CardFDS->Edit();
    ApplyMapLocation(*CardFDS, columns, location);
    SetModified(true);
}

void TCardForm::BuildMovesPage()
{
    TabMoves = new QWidget;
    TabMoves->setObjectName(u"TabMoves"_s);
    MainPgCtrl->addTab(TabMoves, tr("Κίνηση"));
    auto *layout = new QVBoxLayout(TabMoves);
    auto *totals = new QGridLayout;
    // Totals are bound to the master source and change with the card. They are read-only because
    // GETPOINTS works them out.
    const auto total = [this, totals](const char *field, int row, int column) {
        auto *edit = new TDBEdit(TabMoves, &MasterSource(), QLatin1String(field), u"Ed"_s + QLatin1String(field));
        edit->setReadOnly(true);
        totals->addWidget(edit, row, column);
    };
    totals->addWidget(new QLabel(tr("Συνολικοί Πόντοι (Συλλογή 1)"), TabMoves), 0, 1);
    totals->addWidget(new QLabel(tr("(Συλλογή 2)"), TabMoves), 0, 2);
    const char *captions[3] = {"Σύν. Αγορών", "Σύν. Δώρων", "ΥΠΟΛΟΙΠΟ"};
    const char *fields[3][2] = {{"CD_DEBIT1", "CD_DEBIT2"}, {"CD_CREDIT1", "CD_CREDIT2"}, {"CD_TPOINT1", "CD_TPOINT2"}};
    // Row 0 of the grid holds the headings, hence row + 1. The captions are plain character arrays
    // and go through Tr only here, at use.
    for (int row = 0; row < 3; ++row) {
        totals->addWidget(new QLabel(Tr(captions[row]), TabMoves), row + 1, 0);
        total(fields[row][0], row + 1, 1);
        total(fields[row][1], row + 1, 2);
    }
    totals->addWidget(new QLabel(tr("Επισκεψιμότητα"), TabMoves), 4, 0);
    total("CD_CNT", 4, 1);
    layout->addLayout(totals);
    PanStartDates = new QWidget(TabMoves);
    auto *dates = new QVBoxLayout(PanStartDates);
    dates->addWidget(new QLabel(tr("Ημερομηνίες έναρξης υπολογισμού πόντων"), PanStartDates));
    LblStartDates = new QLabel(PanStartDates);
    dates->addWidget(LblStartDates);
    layout->addWidget(PanStartDates);
    DocumentsGrid = new TDBGrid(TabMoves);
    DocumentsGrid->setObjectName(u"DocumentsGrid"_s);
    DocumentsGrid->SetDataSource(DocumentsSource);
    DocumentsGrid->SetColumns(DocumentColumns(true));
    layout->addWidget(DocumentsGrid, 1);
    connect(DocumentsGrid, &QAbstractItemView::doubleClicked, this, &TCardForm::OpenCurrentDocument);
    BtnSites = new QPushButton(tr("Ανάλυση Καταστημάτων"), TabMoves);
    BtnSites->setObjectName(u"BtnSites"_s);
    connect(BtnSites, &QPushButton::clicked, this, &TCardForm::ShowSiteAnalysis);
    layout->addWidget(BtnSites);
}

void TCardForm::BuildLedgerPage()
{
    TabLedger = new QWidget;
    TabLedger->setObjectName(u"TabLedger"_s);
    MainPgCtrl->addTab(TabLedger, tr("Καρτέλα"));
    auto *layout = new QVBoxLayout(TabLedger);
    auto *top = new QHBoxLayout;
    BtnLedger = new QToolButton(TabLedger);
    BtnLedger->setObjectName(u"BtnLedger"_s);
    // The caption names the list that a click brings up, not the one on show: the page starts with
    // bonuses and offers the presents.
    BtnLedger->setText(tr("Δώρα"));
    connect(BtnLedger, &QToolButton::clicked, this, &TCardForm::ToggleLedger);
    top->addWidget(BtnLedger);
    top->addWidget(new QLabel(tr("Ημερομηνία από"), TabLedger));
    EdLedgerFrom = new TDBDateEdit(TabLedger);
    top->addWidget(EdLedgerFrom);
    top->addWidget(new QLabel(tr("έως"), TabLedger));
    EdLedgerTo = new TDBDateEdit(TabLedger);
    top->addWidget(EdLedgerTo);
    // A date typed here narrows or widens the documents of the selected bonus or present. It lasts
    // until another row is selected, which brings back that row's own dates.
    connect(EdLedgerFrom, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        LedgerFrom = date;
        OpenLedgerDocuments();
    });
    connect(EdLedgerTo, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        LedgerTo = date;
        OpenLedgerDocuments();
    });
    layout->addLayout(top);
    LedgerListGrid = new TDBGrid(TabLedger);
    LedgerListGrid->setObjectName(u"LedgerListGrid"_s);
    LedgerListGrid->SetDataSource(LedgerListSource);
    LedgerListGrid->SetColumns({{u"CODE"_s, tr("Κωδικός"), 60, true}, {u"DESCR"_s, tr("Περιγραφή"), 220, true}});
    layout->addWidget(LedgerListGrid, 1);
    LedgerGrid = new TDBGrid(TabLedger);
    LedgerGrid->setObjectName(u"LedgerGrid"_s);
    LedgerGrid->SetDataSource(LedgerSource);
    LedgerGrid->SetColumns(DocumentColumns(false));
    layout->addWidget(LedgerGrid, 1);
    LblLedgerSums = new QLabel(TabLedger);
    LblLedgerSums->setObjectName(u"LblLedgerSums"_s);
    layout->addWidget(LblLedgerSums);
    // Connected to the source and not to a set, so it goes on working after ToggleLedger puts the
    // other list behind the same source.
    connect(LedgerListSource, &TDataSource::dataSetScrolled, this, &TCardForm::LedgerSelectionChanged);
    connect(MainPgCtrl, &QTabWidget::currentChanged, this, &TCardForm::PageChanged);
}

void TCardForm::FormCreate()
{
    T_GenDbForm::FormCreate();
    // Without a stored start date each collection falls back to NoStart, which FormShow then
    // recognises.
    m_start1 = GetAppInfoDate(u"LOYALTY_STARTCOUNT"_s, QDateTime(NoStart, QTime())).date();
    m_start2 = GetAppInfoDate(u"LOYALTY2_STARTCOUNT"_s, QDateTime(NoStart, QTime())).date();
    // The transaction comes before Open, since the set reads through it. The test lets a set that
    // is already open stay as it is.
    CardModeFDS->SetTransaction(&IBTransaction());
    if (!CardModeFDS->Active())
        CardModeFDS->Open();
    // Bonuses, presents and the ledger get just their transaction here and are opened when the
    // ledger page needs them; the card's documents are opened at once.
    for (TFIBDataSet *set : {DocumentsFDS, BonusFDS, PresentFDS, LedgerFDS})
        set->SetTransaction(&IBTransaction());
    DocumentsFDS->Open();
}

void TCardForm::FormShow()
{
    T_GenDbForm::FormShow();
    // The panel is hidden only when both dates equal NoStart. If the first is NoStart and the
    // second is 1 June 2010, they differ, and both are shown.
    PanStartDates->setVisible(m_start1 != NoStart || m_start1 != m_start2);
    LblStartDates->setText(tr("Συλλογή 1 : %1   Συλλογή 2 : %2")
                               .arg(m_start1.toString(u"dd/MM/yyyy"_s), m_start2.toString(u"dd/MM/yyyy"_s)));
}

// Gives an empty string when there is no current card, which the callers take as the sign to do
// nothing. Blanks around the code are cut.
QString TCardForm::CurrentCode() const
{
    return CardFDS->Active() && !CardFDS->IsEmpty() ? CardFDS->FieldByName(u"CD_CODE"_s).AsString().trimmed()
                                                    : QString();
}

// Reads the totals from the database at the moment of the call instead of using the fields of the
// listed row, which may have been read earlier.
TCardTotals TCardForm::CurrentTotals()
{
    return ReadCardTotals(IBTransaction(), CurrentCode());
}

// Has to follow each operation that may write points. The totals are part of the card query, so
// new ones appear only when it runs again.
void TCardForm::AfterOperation()
{
    // Closing the set loses its position, so the code is kept beforehand and located afterwards.
    const QString code = CurrentCode();
    // Commits everything pending in the form's transaction, whether or not the document was saved,
    // and leaves the transaction usable.
    IBTransaction().commitRetaining();
    CardFDS->Close();
    CardFDS->Open();
    CardFDS->Locate(u"CD_CODE"_s, code);
    if (DocumentsFDS->Active()) {
        DocumentsFDS->Close();
        DocumentsFDS->Open();
    }
}

// Opens a points document whose presets are worked out from the totals as they stand now, to bring
// the balance to zero.
void TCardForm::ZeroPoints()
{
    const QString code = CurrentCode();
    if (code.isEmpty())
        return;
    OpenDocument({code, ZeroingPresets(CurrentTotals(), true, true), tr("Μηδενισμός Πόντων")});
    AfterOperation();
}

void TCardForm::AddPoints()
{
    const QString code = CurrentCode();
    if (code.isEmpty())
        return;
    // No presets and no title of its own: the user enters the points to add or take away.
    OpenDocument({code, {}, QString()});
    AfterOperation();
}

// Shared by both directions. TransferCardPoints opens its documents through OpenDocument, so a
// replacement of that function applies to transfers too. Afterwards the window returns to the card
// it showed, whether that was the source or the target.
void TCardForm::RunTransfer(const QString &source, const TCardTotals &sourceTotals, const QString &target)
{
    TransferCardPoints(source, sourceTotals, target, OpenDocument);
    AfterOperation();
}

void TCardForm::TransferToCard()
{
    const QString code = CurrentCode();
    const std::optional<TPickedCard> target = PickCard ? PickCard() : std::nullopt;
    if (code.isEmpty() || !target || target->Code.trimmed().isEmpty())
        return;
    // The current card is the source, and its totals are read after the other card has been
    // picked.
    RunTransfer(code, ReadCardTotals(IBTransaction(), code), target->Code.trimmed());
}

void TCardForm::TransferFromCard()
{
    const QString code = CurrentCode();
    // The source's totals as the picker showed them.
    const std::optional<TPickedCard> source = PickCard ? PickCard() : std::nullopt;
    if (code.isEmpty() || !source || source->Code.trimmed().isEmpty())
        return;
    // The roles are reversed: the picked card gives the points and the current one receives them.
    RunTransfer(source->Code.trimmed(), source->Totals, code);
}

// Opens the selected receipt in the window that suits its type. A receipt is identified by RC_POS
// and RC_ID together, so both go into each condition.
void TCardForm::OpenCurrentDocument()
{
    if (!DocumentsFDS->Active() || DocumentsFDS->IsEmpty())
        return;
    const int rcId = DocumentsFDS->FieldByName(u"RC_ID"_s).AsInteger();
    const int rcPos = DocumentsFDS->FieldByName(u"RC_POS"_s).AsInteger();
    const int type = fb::SelectValue(IBTransaction(),
                                     u"SELECT DK.DK_TYPE FROM RECEIPT RC, DOCKIND DK WHERE RC.RC_KIND = DK.DK_ID "
                                     "AND RC.RC_POS = :RC_POS AND RC.RC_ID = :RC_ID"_s,
                                     {{u"RC_POS"_s, rcPos}, {u"RC_ID"_s, rcId}})
                         .toInt();
    // Whatever is not a loyalty points document is opened as a sales document. The names must
    // match those under which the forms are registered.
    const QString className = type == LoyaltyPointsDocType ? u"TDocumentLoyaltyPoint"_s : u"TSalesDocForm"_s;
    // For position 1 and id 250 the text becomes "DOC.RC_POS=1 AND DOC.RC_ID=250". Both numbers
    // come from the data set as integers.
    const QString condition = u"DOC.RC_POS=%1 AND DOC.RC_ID=%2"_s.arg(rcPos).arg(rcId);
    // The message appears when no function is set and also when the function reports failure. The
    // cards are read again in either case.
    if (!OpenDocumentWindow || !OpenDocumentWindow(className, condition, 40001))
        ShowMessageKind(tr("Το παράθυρο του παραστατικού δεν είναι ακόμη διαθέσιμο σε αυτή την έκδοση"), QString(),
                        MessageIcon::Information);
    AfterOperation();
}

void TCardForm::ShowSiteAnalysis()
{
    // A local set is enough, because ShowSites by default returns only after its list has been
    // closed.
    TFIBDataSet sites;
    sites.SetTransaction(&IBTransaction());
    // Passes -1 to GETPOINTS where the card list passes 0, and matches the rows to branches by
    // CD_POS. The left join keeps a row whose position belongs to no branch, with empty branch
    // columns.
    sites.SetSelectSQL(u"SELECT B.BR_CODE, B.BR_DESC, P.CD_DEBIT1, P.CD_CREDIT1, P.CD_TPOINT1, P.CD_DEBIT2, "
                       "P.CD_CREDIT2, P.CD_TPOINT2, P.CD_CNT FROM CARD C LEFT JOIN GETPOINTS(C.CD_CODE, -1) P "
                       "ON P.CD_CODE = C.CD_CODE LEFT JOIN BRANCH B ON B.BR_SN = P.CD_POS "
                       "WHERE C.CD_CODE = :CD_CODE ORDER BY B.BR_CODE"_s);
    sites.Params().ParamByName(u"CD_CODE"_s).SetValue(CurrentCode());
    sites.Open();
    if (ShowSites)
        ShowSites(sites);
}

// Switches the ledger between bonuses and presents. Both lists are closed first, so the chosen one
// is read anew.
void TCardForm::ToggleLedger()
{
    m_presents = !m_presents;
    BtnLedger->setText(m_presents ? tr("Πόντοι") : tr("Δώρα"));
    BonusFDS->Close();
    PresentFDS->Close();
    TFIBDataSet *list = m_presents ? PresentFDS : BonusFDS;
    LedgerListSource->SetDataSet(list);
    // While another page is shown the list stays closed, and PageChanged opens it later.
    if (MainPgCtrl->currentWidget() == TabLedger) {
        list->Open();
        LedgerSelectionChanged();
    }
}

// Opens the chosen list on arrival at the ledger page. Leaving closes it together with its
// documents, so no ledger query is kept up to date behind another page.
void TCardForm::PageChanged()
{
    TFIBDataSet *list = m_presents ? PresentFDS : BonusFDS;
    if (MainPgCtrl->currentWidget() == TabLedger) {
        if (!list->Active())
            list->Open();
        LedgerSelectionChanged();
    } else {
        list->Close();
        LedgerFDS->Close();
    }
}

// Takes over the period of the selected bonus or present and reads its documents. An empty or
// closed list has no period, so the documents are closed as well.
void TCardForm::LedgerSelectionChanged()
{
    TDataSet *list = LedgerListSource->DataSet();
    if (!list || !list->Active() || list->IsEmpty()) {
        LedgerFDS->Close();
        return;
    }
    // Without the blockers, each setDate that changes a date would run the documents query through
    // dateChanged, and the call at the end would run it once more.
    const QSignalBlocker from(EdLedgerFrom);
    const QSignalBlocker to(EdLedgerTo);
    LedgerFrom = list->FieldByName(u"DATE1"_s).AsDate();
    LedgerTo = list->FieldByName(u"DATE2"_s).AsDate();
    EdLedgerFrom->setDate(LedgerFrom);
    EdLedgerTo->setDate(LedgerTo);
    OpenLedgerDocuments();
}

// Builds and runs the query for the current card, the chosen period and the selected bonus or
// present, then adds up the points found. It begins by closing the set and clearing the sums, so
// an early return leaves no figures of an earlier selection.
void TCardForm::OpenLedgerDocuments()
{
    TDataSet *list = LedgerListSource->DataSet();
    LedgerFDS->Close();
    LblLedgerSums->clear();
    if (!list || !list->Active() || list->IsEmpty() || CurrentCode().isEmpty())
        return;
    QString condition;
    if (m_presents) {
        // A present is matched by the receipt having a row for it in RECEIPTPRESENT. EXISTS lists
        // the receipt once, even if it has several such rows.
        condition = u"EXISTS (SELECT 1 FROM RECEIPTPRESENT RP WHERE RP.RC_ID = RC.RC_ID AND RP.RC_POS = RC.RC_POS "
                    "AND RP.PR_ID = :ID)"_s;
    } else {
        switch (list->FieldByName(u"MODE"_s).AsInteger()) {
        case 1:
        case 5:
        case 6:
        case 7:
            // These modes take each document of the period. The neutral condition is needed
            // because the statement has an AND in front of the inserted text.
            condition = u"1 = 1"_s;
            break;
        case 2:
        case 3:
            // The bonus value is a lower limit that is itself included: with 50, a receipt of
            // 50.00 is listed and one of 49.99 is not.
            condition = u"RC.RC_VALUE >= :VAL"_s;
            break;
        case 4:
            condition = u"RC.RC_DATE IN (C.CD_BIRTHDATE, C.CD_BIRTHDATE1, C.CD_BIRTHDATE2, C.CD_BIRTHDATE3)"_s;
            break;
        default:
            // A mode with no rule here leaves the list closed and the sums blank.
            return;
        }
    }
    LedgerFDS->SetSelectSQL(u"SELECT RC.RC_ID, RC.RC_POS, RC.RC_DATE, RC.RC_NO, RC.RC_VALUE, RC.RC_PTDEB, RC.RC_PTCRED, "
                            "RC.RC_PTDEB2, RC.RC_PTCRED2 FROM RECEIPT RC JOIN CARD C ON C.CD_CODE = RC.RC_CARDNO "
                            "WHERE RC.RC_CARDNO = :CODE AND RC.RC_DATE BETWEEN :DATE1 AND :DATE2 AND %1 "
                            "ORDER BY RC.RC_DATE"_s.arg(condition));
    TParams &params = LedgerFDS->Params();
    params.ParamByName(u"CODE"_s).SetValue(CurrentCode());
    params.ParamByName(u"DATE1"_s).SetValue(LedgerFrom);
    params.ParamByName(u"DATE2"_s).SetValue(LedgerTo);
    // The parameters depend on the condition chosen: ID occurs only for presents and VAL only for
    // modes 2 and 3. FindParam gives null for one that is absent, so each is set just where the
    // text has it.
    if (TParam *id = params.FindParam(u"ID"_s))
        id->SetValue(list->FieldByName(u"ID"_s).Value());
    if (TParam *value = params.FindParam(u"VAL"_s))
        value->SetValue(list->FieldByName(u"VAL"_s).AsFloat());
    LedgerFDS->Open();
    // The sums run over FetchedCount, so all rows must have been fetched first; otherwise a long
    // list would be added up only in part.
    LedgerFDS->FetchAll();
    double sums[4] = {0, 0, 0, 0};
    const char *fields[4] = {"RC_PTDEB", "RC_PTCRED", "RC_PTDEB2", "RC_PTCRED2"};
    for (int row = 0; row < LedgerFDS->FetchedCount(); ++row)
        for (int i = 0; i < 4; ++i)
            sums[i] += LedgerFDS->ValueAt(row, LedgerFDS->FieldByName(QLatin1String(fields[i]))).toDouble();
    // The balance is points less gifts, taken separately for each collection: 120 and 50 give 70.
    // It covers the documents listed here and can differ from the card's totals on the other page.
    LblLedgerSums->setText(tr("Συλλογή 1: Σύν. Αγορών %1  Σύν. Δώρων %2  ΥΠΟΛΟΙΠΟ %3   "
                              "Συλλογή 2: Σύν. Αγορών %4  Σύν. Δώρων %5  ΥΠΟΛΟΙΠΟ %6")
                               .arg(sums[0])
                               .arg(sums[1])
                               .arg(sums[0] - sums[1])
                               .arg(sums[2])
                               .arg(sums[3])
                               .arg(sums[2] - sums[3]));
}

// Also registers the points document, under the name that OpenCurrentDocument asks for. The
// factories build a window only when they are called.
void RegisterCardForms(TFormRegistry &registry)
{
    registry.Register(u"TCardForm"_s, [] { return new TCardForm; });
    registry.Register(u"TDocumentLoyaltyPoint"_s, [] { return new TDocumentLoyaltyPoint; });
}
