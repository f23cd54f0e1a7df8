/*
 * Edits the settings of the tax platform connection and the defaults for expense classification.
 * The controls are bound to a single made-up row, selected from constants, which LoadParams fills
 * from APPINFO and SaveParams writes back. The list of computers takes another path: it lives in
 * PcMDS, one name per row, and is stored as one comma-separated text. Since those rows lie outside
 * the bound row, PcListExit compares their text with the loaded one and marks the window as
 * modified. The pick lists are registered in the constructor and opened in FormCreate.
 */
#include "MyDataPrm.h"

#include <tax/mydata/MyDataLib.h>
#include <tax/mydata/MyDataSender.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbdateedit.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/datacontrols/dblookupcombobox.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString PrmTr(const char *text)
{
    return QCoreApplication::translate("TMyDataParamForm", text);
}

// The settings of the window: field, APPINFO key, default, label.
struct TMyDataSetting
{
    const char *field, *key, *defaultValue, *label;
};
// One entry drives four places: the column in the constructor's SELECT, the edit on the general
// page, the loading and the saving. An empty label means no edit is made; the last three entries
// are bound to the picks of the expenses page instead.
const TMyDataSetting MyDataSettings[] = {
    {"MYDATAUSER", "MYDATA_USERNAME", "", "Ονομα χρήστη"},
    {"MYDATAURL", "MYDATA_URL", MyDataDefaultUrl, "Διεύθυνση URL"},
    {"MYDATAEXPCLXSD", "MYDATA_EXP_XSD", "expensesClassification-v1.0.10.xsd", "Expenses Classification XSD"},
    {"MYDATAINCCLXSD", "MYDATA_INC_XSD", "incomeClassification-v1.0.10.xsd", "Income Classification XSD"},
    {"MYDATAINVXSD", "MYDATA_INV_XSD", "InvoicesDoc-v1.0.10.xsd", "Invoices Doc XSD"},
    {"MYDATAREQXSD", "MYDATA_REQD_XSD", "requestDoc-v1.0.2.xsd", "Request Doc XSD"},
    {"MYDATAREQINVXSD", "MYDATA_REQI_XSD", "requestedInvoicesDoc-v1.0.2.xsd", "Requested Invoices Doc XSD"},
    {"MYDATARESXSD", "MYDATA_RSP_XSD", "response-v1.0.2.xsd", "Response XSD"},
    {"EXPCATEGORY", "MYDATA_EXP_CATEGORY", "", ""},
    {"EXPTYPE", "MYDATA_EXP_E3TYPE", "", ""},
    {"EXPVATTYPE", "MYDATA_EXP_VATTYPE", "", ""},
};

} // namespace

TMyDataParamForm::TMyDataParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , Pages(new QTabWidget(PanData))
    , PcMDS(new TdxMemData(this))
    , PcSource(new TDataSource(this))
    , m_lists(*this, IBTransaction())
{
    setObjectName(QStringLiteral("MyDataPrm"));
    setWindowTitle(PrmTr("Παράμετροι - Ηλεκτρονικά Βιβλία ΑΑΔΕ"));
    // Each setting adds one piece, such as "CAST('' AS VARCHAR(63)) AS MYDATAUSER, ". The trailing
    // comma is right because the key, the computer list and the date always follow. The casts give
    // the empty constants a type and a width, so the columns can hold the values set later.
    QString select = QStringLiteral("SELECT ");
    for (const TMyDataSetting &s : MyDataSettings)
        select += QStringLiteral("CAST('' AS VARCHAR(63)) AS %1, ").arg(QLatin1String(s.field));
    select += QStringLiteral("CAST('' AS VARCHAR(63)) AS MYDATAKEY, CAST('' AS VARCHAR(250)) AS MYDATAPC, "
                             "CAST(NULL AS DATE) AS MYDATADOCDATE FROM DUAL");
    PrmFDS->SetSelectSQL(select);

    auto *general = new QWidget;
    auto *form = new QFormLayout(general);
    const auto bind = [this](TDBEdit *edit, const QString &field) {
        edit->setObjectName(field);
        edit->SetDataSource(&MasterSource());
        edit->SetDataField(field);
        // The same 63 characters as the VARCHAR columns of the SELECT; the two limits have to
        // change together.
        edit->setMaxLength(63);
        return edit;
    };
    for (const TMyDataSetting &s : MyDataSettings) {
        if (!*s.label)
            continue;
        auto *edit = bind(new TDBEdit(general), QLatin1String(s.field));
        form->addRow(PrmTr(s.label), edit);
        // The key is not in the table, so its edit is created here to stand right below the user
        // name. UserEdit, KeyEdit and UrlEdit get their values only in this loop, so these two
        // entries must stay in the table with a label.
        if (qstrcmp(s.field, "MYDATAUSER") == 0) {
            UserEdit = edit;
            KeyEdit = bind(new TDBEdit(general), QStringLiteral("MYDATAKEY"));
            KeyEdit->setEchoMode(QLineEdit::Password);
            form->addRow(QStringLiteral("Subscription key"), KeyEdit);
        } else if (qstrcmp(s.field, "MYDATAURL") == 0) {
            UrlEdit = edit;
        }
    }
    DocDateEdit = new TDBDateEdit(general);
    DocDateEdit->setObjectName(QStringLiteral("MYDATADOCDATE"));
    DocDateEdit->SetDataSource(&MasterSource());
    DocDateEdit->SetDataField(QStringLiteral("MYDATADOCDATE"));
    form->addRow(PrmTr("Ημερομηνία εκκίνησης"), DocDateEdit);
    CheckOnCloseBox = new QCheckBox(PrmTr("'Ελεγχος εκκρεμών παραστατικών στο κλείσιμο της εφαρμογής"), general);
    form->addRow(CheckOnCloseBox);
    BtnTest = new QPushButton(PrmTr("Δοκιμή σύνδεσης"), general);
    form->addRow(BtnTest);
    Pages->addTab(general, PrmTr("Γενικά"));

    auto *sending = new QWidget;
    auto *sendingLayout = new QVBoxLayout(sending);
    // The memory table is opened at once so that the grid has a dataset with its field; LoadParams
    // empties and fills it later.
    PcMDS->SetName(QStringLiteral("PcMDS"));
    PcMDS->AddField(QStringLiteral("PC"), ftString, 63);
    PcMDS->Open();
    PcSource->SetDataSet(PcMDS);
    PcGrid = new TDBGrid(sending);
    PcGrid->SetDataSource(PcSource);
    PcGrid->SetColumns({{QStringLiteral("PC"), QStringLiteral("PC"), 200, true}});
    PcGrid->AppendRows = true;
    BtnAddPc = new QPushButton(QStringLiteral("+"), sending);
    auto *pcTools = new QHBoxLayout;
    pcTools->addWidget(BtnAddPc);
    pcTools->addStretch();
    sendingLayout->addLayout(pcTools);
    sendingLayout->addWidget(PcGrid, 1);
    Pages->addTab(sending, PrmTr("Αποστολή"));

    // The defaults of the expense classification windows, picked from the
    // platform's code lists.
    ExpensesPage = new QWidget;
    auto *expenses = new QFormLayout(ExpensesPage);
    // Registers a named query in m_lists and binds a pick to it: the field stores the code, the
    // list shows the code followed by its name. The queries use COALESCE because a NULL name would
    // otherwise make the entire shown text NULL.
    const auto pick
        = [this](const char *field, const char *list, const char *sql, const char *key, const char *text) {
              auto *source = new TDataSource(this);
              source->SetDataSet(m_lists.Query(QLatin1String(list), QLatin1String(sql)));
              return BoundPick(MasterSource(), QLatin1String(field), source, QLatin1String(key),
                  QLatin1String(text), ExpensesPage);
          };
    ExpTypePick = pick("EXPTYPE", "ClassTypeFDS",
        "SELECT CLT_CODE, CLT_CODE || ' ' || COALESCE(CLT_NAME, '') AS CLT_NAME "
        "FROM MYDATA_CLASSIFICATIONTYPE WHERE CLT_TYPE = 1 ORDER BY CLT_CODE",
        "CLT_CODE", "CLT_NAME");
    // VAT types come from the same table as the types above but are chosen by the prefix of their
    // code, not by CLT_TYPE.
    ExpVatTypePick = pick("EXPVATTYPE", "ClassVatTypeFDS",
        "SELECT CLT_CODE, CLT_CODE || ' ' || COALESCE(CLT_NAME, '') AS CLT_NAME "
        "FROM MYDATA_CLASSIFICATIONTYPE WHERE CLT_CODE LIKE 'VAT%' ORDER BY CLT_CODE",
        "CLT_CODE", "CLT_NAME");
    ExpCategoryPick = pick("EXPCATEGORY", "ClassCategoryFDS",
        "SELECT CLS_CODE, CLS_CODE || ' ' || COALESCE(CLS_NAME, '') AS CLS_NAME "
        "FROM MYDATA_CLASSIFICATIONCATEGORY WHERE CLS_TYPE = 1 ORDER BY CLS_CODE",
        "CLS_CODE", "CLS_NAME");
    expenses->addRow(PrmTr("Τύπος Χαρακτηρισμού"), ExpTypePick);
    expenses->addRow(PrmTr("Τύπος Χαρακτηρισμού ΦΠΑ"), ExpVatTypePick);
    expenses->addRow(PrmTr("Κατηγορία Χαρακτηρισμού"), ExpCategoryPick);
    Pages->addTab(ExpensesPage, PrmTr("Χαρακτηρισμός εξόδων"));

    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(Pages);
    connect(BtnAddPc, &QPushButton::clicked, this, [this] { AddPcClick(); });
    connect(BtnTest, &QPushButton::clicked, this, [this] { TestConnectionClick(); });
    // The box is not bound to a field, so it has to report its change itself. clicked is not
    // emitted by setChecked, so loading the stored state does not mark the window as modified.
    connect(CheckOnCloseBox, &QCheckBox::clicked, this, [this] { SetModified(true); });
    PcGrid->installEventFilter(this);
    resize(560, 470);
}

TMyDataParamForm::~TMyDataParamForm() = default;

// The code lists are opened before the base class goes on, so the picks can find the names of
// their codes from then on.
void TMyDataParamForm::FormCreate()
{
    m_lists.OpenAll();
    T_ParamForm::FormCreate();
}

void TMyDataParamForm::LoadParams()
{
    for (const TMyDataSetting &s : MyDataSettings)
        PrmFDS->FieldByName(QLatin1String(s.field))
            .SetValue(GetAppInfoValue(QLatin1String(s.key), QString::fromUtf8(s.defaultValue)));
    // The key passes through KeyFromStored here and through StoredKey in SaveParams. The two calls
    // belong together: changing one alone would make saved keys unreadable here.
    PrmFDS->FieldByName(QStringLiteral("MYDATAKEY"))
        .SetValue(TMyDataSettings::KeyFromStored(GetAppInfoValue(QStringLiteral("MYDATA_KEY"), QString())));
    PrmFDS->FieldByName(QStringLiteral("MYDATADOCDATE"))
        .SetValue(GetAppInfoDate(QStringLiteral("MYDATA_DOCDATE"), QDateTime(QDate::currentDate(), {})).date());
    CheckOnCloseBox->setChecked(GetAppInfoValue(QStringLiteral("MYDATACHECKONCLOSE"), QStringLiteral("F")) == u"T");
    // The text as loaded stays in m_pcText, the reference against which PcListExit detects a
    // change.
    m_pcText = GetAppInfoData(QStringLiteral("MYDATAPC"), QString());
    PrmFDS->FieldByName(QStringLiteral("MYDATAPC")).SetValue(m_pcText);
    PcMDS->Close();
    PcMDS->Open();
    // A stored "PC1, PC2,,PC3" gives three rows: empty parts are skipped and the blanks around a
    // name are trimmed.
    for (const QString &name : m_pcText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        PcMDS->Append();
        PcMDS->FieldByName(QStringLiteral("PC")).SetValue(name.trimmed());
        PcMDS->Post();
    }
    PcMDS->First();
}

// Joins the names with commas, leaving out blank rows: "A", " " and "B" give "A,B". Although
// const, it moves through PcMDS and may post a row, so it changes the state of the table.
QString TMyDataParamForm::PcListText() const
{
    // A row still being typed is posted first, otherwise its name would be missing from the text.
    if (PcMDS->State() == dsEdit || PcMDS->State() == dsInsert)
        PcMDS->Post();
    QStringList names;
    const TBookmark here = PcMDS->Bookmark();
    for (PcMDS->First(); !PcMDS->Eof(); PcMDS->Next()) {
        const QString name = PcMDS->FieldByName(QStringLiteral("PC")).AsString().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    // Puts the cursor back where the user had it; the check covers a table that had no row to
    // mark.
    if (PcMDS->BookmarkValid(here))
        PcMDS->GotoBookmark(here);
    return names.join(QLatin1Char(','));
}

void TMyDataParamForm::SaveParams()
{
    // The computer list is written even when a later setting fails.
    struct TWritePcs
    {
        // The write happens on leaving SaveParams, after the settings below or when one of them
        // throws. PcListText is called only then.
        const TMyDataParamForm &form;
        ~TWritePcs() { SetAppInfoData(QStringLiteral("MYDATAPC"), form.PcListText()); }
    } writePcs{*this};
    for (const TMyDataSetting &s : MyDataSettings)
        SetAppInfoValue(QLatin1String(s.key), PrmFDS->FieldByName(QLatin1String(s.field)).AsString());
    SetAppInfoValue(QStringLiteral("MYDATA_KEY"),
                    TMyDataSettings::StoredKey(PrmFDS->FieldByName(QStringLiteral("MYDATAKEY")).AsString()));
    // An empty date field is passed on as a null QDateTime.
    const QDate docDate = PrmFDS->FieldByName(QStringLiteral("MYDATADOCDATE")).AsDateTime().date();
    SetAppInfoDate(QStringLiteral("MYDATA_DOCDATE"), docDate.isValid() ? QDateTime(docDate, {}) : QDateTime());
    SetAppInfoValue(QStringLiteral("MYDATACHECKONCLOSE"),
                    CheckOnCloseBox->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}

// Only watches: the event still goes to the base class, so the grid handles its loss of focus as
// usual.
bool TMyDataParamForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PcGrid && event->type() == QEvent::FocusOut)
        PcListExit();
    return T_ParamForm::eventFilter(watched, event);
}

// Puts this computer's name into the current row if that is blank, else into a new one. PcListExit
// is called directly because the change comes from code and not from leaving the grid.
void TMyDataParamForm::AddPcClick()
{
    const QString name = GetPCName();
    // The test for an empty table comes first, so the field is read only when there is a current
    // row.
    const bool currentEmpty =
        !PcMDS->IsEmpty() && PcMDS->FieldByName(QStringLiteral("PC")).AsString().trimmed().isEmpty();
    if (currentEmpty)
        PcMDS->Edit();
    else
        PcMDS->Append();
    PcMDS->FieldByName(QStringLiteral("PC")).SetValue(name);
    PcMDS->Post();
    PcListExit();
}

// Marks the window as modified when the names differ from the loaded text. The names are not
// copied into PrmFDS, as SaveParams takes them from PcMDS. m_pcText stays as loaded, so typing the
// old list back does not take the mark away again.
void TMyDataParamForm::PcListExit()
{
    if (PcListText() == m_pcText)
        return;
    if (PrmFDS->State() != dsEdit)
        PrmFDS->Edit();
    SetModified(true);
}

// Tries the values now in the bound row, so a connection can be tested before it is saved. Returns
// the same text that it shows.
QString TMyDataParamForm::TestConnectionClick()
{
    TCursorGuard hourglass;
    TMyData client(PrmFDS->FieldByName(QStringLiteral("MYDATAUSER")).AsString(),
                   PrmFDS->FieldByName(QStringLiteral("MYDATAKEY")).AsString());
    client.BaseUrl = PrmFDS->FieldByName(QStringLiteral("MYDATAURL")).AsString();
    // Ensures a closing slash: an address ending in "/api" becomes "/api/", and one that already
    // has it is left alone.
    if (!client.BaseUrl.endsWith(QLatin1Char('/')))
        client.BaseUrl += QLatin1Char('/');
    bool ok = false;
    try {
        // Success needs both a true result and the success status in the response. An exception
        // counts as a failed connection, so the user gets the same message either way.
        ok = client.TestConnection() && client.Response.Status == MyDataSuccess;
    } catch (const std::exception &) {
        ok = false;
    }
    hourglass.Restore();
    const QString text = ok ? PrmTr("Επιτυχής σύνδεση.") : PrmTr("Αποτυχία σύνδεσης.");
    ShowMessageKind(text, QString(), ok ? MessageIcon::Information : MessageIcon::Warning);
    return text;
}
