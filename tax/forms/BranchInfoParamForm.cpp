/*
 * Edits the company's identity data, with one table driving the query, the edits, the loading and
 * the saving. Each IdentityKeys entry ties a settings name to a dataset column, a width, a label
 * and a member of the cached TCompanyIdentity; SaveOrder and SelectOrder list the same 28 keys in
 * other sequences and find their entries by name. Values travel from the settings cache into a
 * one-row dataset, through the bound edits, and back to the settings in SaveParams. BitBtn2Click
 * can overwrite part of that row from the tax registry, and those values too are stored only by
 * SaveParams.
 */
#include "BranchInfoParamForm.h"

#include "AfmInfoForms.h"

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/settings/AppSettings.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace {

// One identity key: its APPINFO name after "COMPANY_", the column, its width, its
// label and where the settings cache holds it.
struct TIdentityKey
{
    // Used without the "COMPANY_" prefix, which SaveParams adds: "AFM" is stored as COMPANY_AFM,
    // while its column is COMPANYAFM with no underscore.
    const char *Key;
    const char *Column;
    // In characters. It sizes the SQL column and the dataset field, limits typing in the edit and
    // cuts registry values, so one change here covers them all.
    int Width;
    // Source text only, marked for translation; the constructor passes it to tr when it builds the
    // label.
    const char *Label;
    // A pointer to member, so LoadParams can read any of the identity strings in one loop.
    QString TCompanyIdentity::*Value;
};

// In the order of the window's layout.
const std::array<TIdentityKey, 28> IdentityKeys{{
    {"BRANCHNO", "COMPANYBRANCHNO", 15, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Αρ. Εγκα/σης"), &TCompanyIdentity::BranchNo},
    {"AFM", "COMPANYAFM", 15, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Α.Φ.Μ."), &TCompanyIdentity::Afm},
    {"DOY", "COMPANYDOY", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Δ.Ο.Υ."), &TCompanyIdentity::Doy},
    {"GEMI", "COMPANYGEMI", 40, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Γ.Ε.ΜΗ."), &TCompanyIdentity::Gemi},
    {"BRANCHNAME", "COMPANYBRANCHNAME", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Επωνυμία"), &TCompanyIdentity::BranchName},
    {"TITLE", "COMPANYTITLE", 40, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Τίτλος"), &TCompanyIdentity::Title},
    {"BRANCHDNAME", "COMPANYBRANCHDNAME", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Διακ. Επωνυμία"), &TCompanyIdentity::BranchDName},
    {"ADDRESS", "COMPANYADDRESS", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Διεύθυνση"), &TCompanyIdentity::Address},
    {"ADDRESSNO", "COMPANYADDRESSNO", 15, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Αριθμός"), &TCompanyIdentity::AddressNo},
    {"REGION", "COMPANYREGION", 40, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Περιοχή"), &TCompanyIdentity::Region},
    {"ZIPCODE", "COMPANYZIPCODE", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "T.K."), &TCompanyIdentity::ZipCode},
    {"CITY", "COMPANYCITY", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Πόλη"), &TCompanyIdentity::City},
    {"COUNTRY", "COMPANYCOUNTRY", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Κωδικός Χώρας"), &TCompanyIdentity::Country},
    {"JOB", "COMPANYJOB", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Επάγγελμα"), &TCompanyIdentity::Job},
    {"PHONE1", "COMPANYPHONE1", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Τηλέφωνο - 1"), &TCompanyIdentity::Phone1},
    {"PHONE2", "COMPANYPHONE2", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Τηλέφωνο - 2"), &TCompanyIdentity::Phone2},
    {"EMAIL", "COMPANYEMAIL", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "email"), &TCompanyIdentity::Email},
    {"WEBPAGE", "COMPANYWEBPAGE", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Webpage"), &TCompanyIdentity::WebPage},
    {"BANK1", "COMPANYBANK1", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Τράπεζα - 1"), &TCompanyIdentity::Bank1},
    {"BANK2", "COMPANYBANK2", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Τράπεζα - 2"), &TCompanyIdentity::Bank2},
    {"BANK3", "COMPANYBANK3", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Τράπεζα - 3"), &TCompanyIdentity::Bank3},
    {"IBAN1", "COMPANYIBAN1", 40, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "IBAN - 1"), &TCompanyIdentity::Iban1},
    {"IBAN2", "COMPANYIBAN2", 40, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "ΙBAN - 2"), &TCompanyIdentity::Iban2},
    {"IBAN3", "COMPANYIBAN3", 40, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "IBAN - 3"), &TCompanyIdentity::Iban3},
    {"ADDRESS1", "COMPANYADDRESS1", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Διεύθυνση Υπ/τος"), &TCompanyIdentity::Address1},
    {"ADDRESSNO1", "COMPANYADDRESSNO1", 15, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Αρ."), &TCompanyIdentity::AddressNo1},
    {"ZIPCODE1", "COMPANYZIPCODE1", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "T.K."), &TCompanyIdentity::ZipCode1},
    {"CITY1", "COMPANYCITY1", 63, QT_TRANSLATE_NOOP("TBranchInfoParamForm", "Πόλη"), &TCompanyIdentity::City1},
}};

// The order SaveParams writes the keys in.
const std::array<const char *, 28> SaveOrder{
    "ADDRESS", "AFM", "CITY", "COUNTRY", "DOY", "EMAIL", "JOB", "PHONE1", "PHONE2", "WEBPAGE",
    "ZIPCODE", "BRANCHNAME", "BRANCHDNAME", "BRANCHNO", "ADDRESSNO", "BANK1", "BANK2", "BANK3", "IBAN1", "IBAN2",
    "IBAN3", "GEMI", "TITLE", "REGION", "ADDRESS1", "ADDRESSNO1", "CITY1", "ZIPCODE1"};

// The parameter row's columns, in the order of its statement.
const std::array<const char *, 28> SelectOrder{
    "COMPANYBRANCHNAME", "COMPANYBRANCHDNAME", "COMPANYBRANCHNO", "COMPANYAFM", "COMPANYDOY", "COMPANYADDRESS",
    "COMPANYADDRESSNO", "COMPANYZIPCODE", "COMPANYCITY", "COMPANYCOUNTRY", "COMPANYJOB", "COMPANYPHONE1",
    "COMPANYPHONE2", "COMPANYEMAIL", "COMPANYWEBPAGE", "COMPANYBANK1", "COMPANYBANK2", "COMPANYBANK3",
    "COMPANYIBAN1", "COMPANYIBAN2", "COMPANYIBAN3", "COMPANYGEMI", "COMPANYTITLE", "COMPANYREGION",
    "COMPANYADDRESS1", "COMPANYADDRESSNO1", "COMPANYZIPCODE1", "COMPANYCITY1"};

// Linear search by text. Every name in SelectOrder must have an entry: a miss stops a debug build
// at the assertion, and a release build goes on with the first entry, because a reference has to
// be returned.
const TIdentityKey &KeyOfColumn(const char *column)
{
    for (const TIdentityKey &key : IdentityKeys)
        if (qstrcmp(key.Column, column) == 0)
            return key;
    Q_ASSERT(false);
    return IdentityKeys.front();
}

// The same search by settings name, with the same rule for the names in SaveOrder.
const TIdentityKey &KeyOfName(const char *name)
{
    for (const TIdentityKey &key : IdentityKeys)
        if (qstrcmp(key.Key, name) == 0)
            return key;
    Q_ASSERT(false);
    return IdentityKeys.front();
}

} // namespace

// Builds the dataset columns in SelectOrder and the edits in IdentityKeys order. The two orders
// may differ because each edit is bound by column name, not by position. ExecDialog holds the step
// that shows the registry dialog, so it can be replaced without touching BitBtn2Click.
TBranchInfoParamForm::TBranchInfoParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , ExecDialog([](TAFMInfoForm &dialog) { return dialog.exec(); })
    , BitBtn2(new QPushButton(QStringLiteral("..."), PanData))
{
    setObjectName(QStringLiteral("BranchInfoParamForm"));
    setWindowTitle(tr("Στοιχεία καταστήματος"));
    QStringList columns;
    for (const char *column : SelectOrder) {
        const TIdentityKey &key = KeyOfColumn(column);
        // COMPANYAFM with width 15 becomes "CAST('' AS VARCHAR(15)) AS COMPANYAFM". Adding the
        // field in the same pass keeps its size equal to the one in the statement.
        columns.append(QStringLiteral("CAST('' AS VARCHAR(%1)) AS %2").arg(key.Width).arg(QLatin1String(column)));
        PrmFDS->AddField(QLatin1String(column), ftString, key.Width);
    }
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM DUAL"));

    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(tr("Βασικά στοιχεία μητρώου επιχείρησης"));
    auto *grid = new QGridLayout(PanData);
    int index = 0;
    for (const TIdentityKey &key : IdentityKeys) {
        const QString column = QLatin1String(key.Column);
        auto *edit = new TDBEdit(PanData, &MasterSource(), column, column);
        edit->setMaxLength(key.Width);
        edit->setMinimumWidth(key.Width > 15 ? 150 : 100);
        m_edits.append(edit);
        // Two keys share a row, each taking a label column and an edit column. Index 5 (TITLE)
        // gives row 2 and column 2, so its label is in column 2 and its edit in column 3.
        const int row = index / 2;
        const int col = index % 2 * 2;
        grid->addWidget(new QLabel(tr(key.Label), PanData), row, col);
        // The tax number shares its cell with the look-up button, so the pair goes into a box of
        // its own and the edit takes the spare width.
        if (column == u"COMPANYAFM") {
            auto *box = new QHBoxLayout;
            box->addWidget(edit, 1);
            box->addWidget(BitBtn2);
            grid->addLayout(box, row, col + 1);
        } else {
            grid->addWidget(edit, row, col + 1);
        }
        ++index;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // With 28 keys the last used row is 13 and this is row 15, an empty one that takes the spare
    // height and keeps the fields together at the top.
    grid->setRowStretch(index / 2 + 1, 1);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TBranchInfoParamForm::~TBranchInfoParamForm() = default;

// Finds an edit by object name, which is expected to equal its column name; an unknown column
// gives nullptr, which the caller must check.
TDBEdit *TBranchInfoParamForm::Edit(const QString &column) const
{
    for (TDBEdit *edit : m_edits)
        if (edit->objectName() == column)
            return edit;
    return nullptr;
}

void TBranchInfoParamForm::FormShow()
{
    T_ParamForm::FormShow();
    // Set after the base class has run, so this size prevails over one chosen there.
    SetClientSize(QSize(780, 460));
}

void TBranchInfoParamForm::LoadParams()
{
    // Reads the cached settings, not the database, which is why SaveParams has to refresh the
    // cache.
    const TCompanyIdentity &company = AppSettings().Company;
    for (const TIdentityKey &key : IdentityKeys)
        PrmFDS->FieldByName(QLatin1String(key.Column)).SetAsString(company.*key.Value);
}

void TBranchInfoParamForm::SaveParams()
{
    // Writes every key, changed or not, in the sequence of SaveOrder.
    for (const char *name : SaveOrder) {
        const TIdentityKey &key = KeyOfName(name);
        SetAppInfoValue(QStringLiteral("COMPANY_") + QLatin1String(key.Key),
                        PrmFDS->FieldByName(QLatin1String(key.Column)).AsString());
    }
    // Reloads the cache once all keys are written; without it AppSettings().Company, and the next
    // LoadParams, would still give the old values.
    LoadAppSettings();
}

// Looks up the tax number now in the form, saved or not, and on acceptance copies the answer into
// the parameter row. A failed call, a refusal or a cancelled dialog leaves the row unchanged.
void TBranchInfoParamForm::BitBtn2Click()
{
    TAFMInfoForm dialog(this);
    dialog.Request = AfmRequestFromSettings(PrmFDS->FieldByName(QStringLiteral("COMPANYAFM")).AsString());
    TCursorGuard hourglass;
    // The return value is not needed: RefusalText below covers both a failed call and a refusal.
    dialog.LookupAFM();
    // Restored before the warning or the dialog opens; otherwise the wait cursor would last until
    // the method returns, while the user is expected to answer.
    hourglass.Restore();
    const QString refusal = dialog.RefusalText();
    if (!refusal.isEmpty()) {
        ShowMessageKind(refusal, QString(), MessageIcon::Warning);
        return;
    }
    // FormShow does not fill this edit, so it is set before the dialog runs.
    dialog.AFMEdit->setText(dialog.Request.AfmCalledFor);
    if (ExecDialog(dialog) != mrOk)
        return;
    // The dataset must be in edit state before its fields are set; if the user has already started
    // typing it is, and Edit is skipped.
    if (PrmFDS->State() != dsEdit)
        PrmFDS->Edit();
    const TResponseInfo &r = dialog.Response;
    // Pairs each column with a pointer to the answer's string. An empty string in the answer
    // blanks its column, and columns not listed, the tax number among them, keep their contents.
    for (auto [column, value] : {std::pair{"COMPANYBRANCHNAME", &r.Name},
                                 {"COMPANYBRANCHDNAME", &r.CommerTitle},
                                 {"COMPANYADDRESS", &r.PostalAddress},
                                 {"COMPANYADDRESSNO", &r.PostalAddressNo},
                                 {"COMPANYCITY", &r.PostalArea},
                                 {"COMPANYZIPCODE", &r.PostalZipCode},
                                 {"COMPANYDOY", &r.DoyDescr}})
        PrmFDS->FieldByName(QLatin1String(column)).SetAsString(value->left(KeyOfColumn(column).Width));
}
