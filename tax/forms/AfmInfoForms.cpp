/*
 * Presents a registry answer for one tax number, edits the stored registry credentials, and
 * converts between the registry's types and those of the party cards. TAFMInfoForm can be filled
 * in two ways: by its own LookupAFM, or by FillFromEntry from an entry that a hook fetched
 * earlier. Both leave the data in Response and Activities, and FormShow moves it into the edits,
 * so it must be there before the dialog is shown. TAFMInfoParamForm loads and saves the
 * credentials that AfmRequestFromSettings puts into later requests. InstallTaxRegistryHooks
 * connects the look-up and the dialog to the party cards.
 */
#include "AfmInfoForms.h"

#include <items/parties/PartyLookupHooks.h>

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/security/SLib.h>
#include <core/ModalResult.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// The object name given here matches the member's name; the parent owns the edit.
QLineEdit *ReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

// The dialog's fields from a hook entry, as LookupAFM would have left them.
void FillFromEntry(TAFMInfoForm &form, const TTaxRegistryEntry &entry)
{
    // Only the public data is filled. m_called stays false, so RefusalText would report a failed
    // call for a dialog filled this way and should not be asked.
    TResponseInfo &r = form.Response;
    r.ErrorCode = entry.ErrorCode;
    r.ErrorDescr = entry.ErrorText;
    r.Name = entry.Name;
    r.CommerTitle = entry.CommercialTitle;
    r.PostalAddress = entry.Street;
    r.PostalAddressNo = entry.StreetNo;
    r.PostalZipCode = entry.PostCode;
    r.PostalArea = entry.Area;
    r.DoyCode = entry.TaxOfficeCode;
    r.DoyDescr = entry.TaxOfficeName;
    r.NormalVatFlag = entry.VatSystemFlag;
    r.DeactivationDescr = entry.DeactivationText;
    r.MainActivity = entry.MainActivity;
    form.Activities = entry.Activities;
}

} // namespace

TAFMInfoForm::TAFMInfoForm(QWidget *parent)
    : T_ModalForm(parent)
    , AFMEdit(ReadOnlyEdit(PanClient, "AFMEdit"))
    , DOYCodeEdit(ReadOnlyEdit(PanClient, "DOYCodeEdit"))
    , DOYDescEdit(ReadOnlyEdit(PanClient, "DOYDescEdit"))
    , CategoryEdit(ReadOnlyEdit(PanClient, "CategoryEdit"))
    , VatCodeEdit(ReadOnlyEdit(PanClient, "VatCodeEdit"))
    , NameEdit(ReadOnlyEdit(PanClient, "NameEdit"))
    , TitleEdit(ReadOnlyEdit(PanClient, "TitleEdit"))
    , AddressEdit(ReadOnlyEdit(PanClient, "AddressEdit"))
    , AddressNoEdit(ReadOnlyEdit(PanClient, "AddressNoEdit"))
    , ZipCodeEdit(ReadOnlyEdit(PanClient, "ZipCodeEdit"))
    , RegionEdit(ReadOnlyEdit(PanClient, "RegionEdit"))
    , ActiveEdit(ReadOnlyEdit(PanClient, "ActiveEdit"))
    , StatusDescEdit(ReadOnlyEdit(PanClient, "StatusDescEdit"))
    , ListBox1(new QListWidget(PanClient))
{
    setObjectName(QStringLiteral("AFMInfoForm"));
    setWindowTitle(tr("Βασικά στοιχεία μητρώου επιχείρησης"));
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    auto *grid = new QGridLayout;
    int row = 0;
    // Adds one labelled row and moves the row counter on, so the order of the calls below is the
    // order on screen.
    const auto line = [&](const QString &label, std::initializer_list<QWidget *> widgets) {
        grid->addWidget(new QLabel(label, PanClient), row, 0);
        auto *box = new QHBoxLayout;
        // The first widget gets stretch 3 and the others 1. In the address row that is 3:1:1:1, so
        // the street has half of the stretch and the number, post code and area a sixth each.
        for (QWidget *widget : widgets)
            box->addWidget(widget, widget == *widgets.begin() ? 3 : 1);
        grid->addLayout(box, row++, 1);
    };
    line(tr("Α.Φ.Μ."), {AFMEdit});
    line(tr("Δ.Ο.Υ."), {DOYDescEdit, DOYCodeEdit});
    line(tr("Κατ. Φορολ/νου"), {CategoryEdit});
    line(tr("Καθεστώς"), {VatCodeEdit});
    line(tr("Επωνυμία"), {NameEdit});
    line(tr("Τίτλος"), {TitleEdit});
    line(tr("Διεύθυνση"), {AddressEdit, AddressNoEdit, ZipCodeEdit, RegionEdit});
    line(QString(), {ActiveEdit, StatusDescEdit});
    auto *layout = new QVBoxLayout(PanClient);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(tr("Δραστηριότητες επιχείρησης"), PanClient));
    layout->addWidget(ListBox1, 1);
    resize(640, 480);
}

TAFMInfoForm::~TAFMInfoForm() = default;

// Makes one call and keeps its outcome in the members that RefusalText and FormShow read. The
// result tells only whether the call went through; a refusal by the registry also returns true.
bool TAFMInfoForm::LookupAFM()
{
    // Results of an earlier look-up are dropped before the new call begins.
    Response = TResponseInfo();
    Activities.clear();
    Failure.clear();
    // The leading :: is needed: inside the class the plain name finds this method, which takes no
    // argument.
    const TAfmLookupResult result = ::LookupAFM(Request);
    m_called = result.Called;
    Failure = result.Failure;
    Response = result.Response;
    Activities = result.Activities;
    ListBox1->clear();
    ListBox1->addItems(Activities);
    return m_called;
}

// Folds both kinds of failure into one text, so a caller need only test it for empty. Before any
// LookupAFM call it reports a failed one, because m_called starts false.
QString TAFMInfoForm::RefusalText() const
{
    if (!m_called) {
        // Goes through TaxRegistryEntryOf so that a failed call reads the same here and on the
        // party cards. This holds as long as a new TAfmLookupResult starts with Called false. A
        // Failure of "timeout" gives "999", a line break and the translated sentence ending in
        // "timeout".
        TAfmLookupResult failed;
        failed.Failure = Failure;
        const TTaxRegistryEntry entry = TaxRegistryEntryOf(failed);
        return entry.ErrorCode + QStringLiteral("\r\n") + entry.ErrorText;
    }
    // An empty error code is what marks a real answer.
    if (Response.ErrorCode.isEmpty())
        return QString();
    return Response.ErrorCode + QStringLiteral("\r\n") + Response.ErrorDescr;
}

// Copies Response and Activities into the controls at show time; later changes to Response do not
// reach the edits. AFMEdit is left alone, as the tax number comes from the caller.
void TAFMInfoForm::FormShow()
{
    T_ModalForm::FormShow();
    // Cleared first because LookupAFM may already have filled the list, and the activities would
    // appear twice.
    ListBox1->clear();
    ListBox1->addItems(Activities);
    DOYCodeEdit->setText(Response.DoyCode);
    DOYDescEdit->setText(Response.DoyDescr);
    NameEdit->setText(Response.Name);
    TitleEdit->setText(Response.CommerTitle);
    AddressEdit->setText(Response.PostalAddress);
    AddressNoEdit->setText(Response.PostalAddressNo);
    ZipCodeEdit->setText(Response.PostalZipCode);
    RegionEdit->setText(Response.PostalArea);
    ActiveEdit->setText(Response.DeactivationDescr);
    VatCodeEdit->setText(VatRegimeText(Response.NormalVatFlag));
}

TAFMInfoParamForm::TAFMInfoParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , AfmEdit(new TDBEdit(PanData))
    , UserEdit(new TDBEdit(PanData))
    , PasswordEdit(new TDBEdit(PanData))
{
    setObjectName(QStringLiteral("AFMInfoParamForm"));
    setWindowTitle(tr("Παράμετροι αναζήτησης στοιχείων επιχειρήσεων"));
    // Reads no stored values: it only supplies blank, typed columns for the edits to bind to,
    // which LoadParams then fills. The VARCHAR sizes must agree with the widths in the loop below.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT CAST('' AS VARCHAR(20)) AS AFMINFO_AFM, CAST('' AS VARCHAR(63)) AS AFMINFO_USERNAME, "
        "CAST('' AS VARCHAR(63)) AS AFMINFO_PASSWORD FROM DUAL"));
    auto *form = new QFormLayout(PanData);
    for (auto [edit, field, width, label] :
         {std::tuple{AfmEdit, "AFMINFO_AFM", 20, tr("Α.Φ.Μ. νόμιμου εκπροσώπου")},
          {UserEdit, "AFMINFO_USERNAME", 63, tr("Ονομα χρήστη")},
          {PasswordEdit, "AFMINFO_PASSWORD", 63, tr("Κωδικός")}}) {
        // One name serves as dataset column, object name and data field, so edit and column cannot
        // drift apart.
        const QString name = QLatin1String(field);
        PrmFDS->AddField(name, ftString, width);
        edit->setObjectName(name);
        edit->SetDataSource(&MasterSource());
        edit->SetDataField(name);
        edit->setMaxLength(width);
        edit->setMinimumWidth(260);
        form->addRow(label, edit);
    }
    PasswordEdit->setEchoMode(QLineEdit::Password);
    resize(520, 240);
}

TAFMInfoParamForm::~TAFMInfoParamForm() = default;

void TAFMInfoParamForm::LoadParams()
{
    const auto set = [this](const char *key, const QString &value) {
        PrmFDS->FieldByName(QLatin1String(key)).SetAsString(value);
    };
    // No tax number is passed, as only the credentials are wanted here.
    const TTaxRegistryRequest stored = TaxRegistryRequestFromSettings(QString());
    set("AFMINFO_AFM", stored.CalledBy);
    set("AFMINFO_USERNAME", stored.UserName);
    set("AFMINFO_PASSWORD", stored.Password);
}

void TAFMInfoParamForm::SaveParams()
{
    const auto text = [this](const char *field) { return PrmFDS->FieldByName(QLatin1String(field)).AsString(); };
    SetAppInfoValue(QStringLiteral("AFMINFO_AFM"), text("AFMINFO_AFM"));
    SetAppInfoValue(QStringLiteral("AFMINFO_USERNAME"), text("AFMINFO_USERNAME"));
    // The password alone passes through ScrambledPasswordText; the other two are stored as typed.
    SetAppInfoValue(QStringLiteral("AFMINFO_PASSWORD"), ScrambledPasswordText(text("AFMINFO_PASSWORD")));
}

TRequestInfo AfmRequestFromSettings(const QString &afmCalledFor)
{
    const TTaxRegistryRequest stored = TaxRegistryRequestFromSettings(afmCalledFor);
    // Filled by position: all four are strings, so a change in the order of TRequestInfo's fields
    // would still compile and send the wrong values.
    return {stored.UserName, stored.Password, stored.CalledBy, stored.TaxId};
}

// Maps field by field what FillFromEntry maps back; a field added to one must be added to the
// other, or it is lost between look-up and dialog.
TTaxRegistryEntry TaxRegistryEntryOf(const TAfmLookupResult &lookup)
{
    TTaxRegistryEntry entry;
    // A failed call has no response to copy, so the entry carries only the code and the reason.
    if (!lookup.Called) {
        entry.ErrorCode = QStringLiteral("999");
        // A free function has no tr of its own, so the translation context is named explicitly.
        entry.ErrorText = QCoreApplication::translate("TAFMInfoForm", "Αποτυχία κλήσης της υπηρεσίας μητρώου: ")
            + lookup.Failure;
        return entry;
    }
    const TResponseInfo &r = lookup.Response;
    entry.ErrorCode = r.ErrorCode;
    entry.ErrorText = r.ErrorDescr;
    entry.Name = r.Name;
    entry.CommercialTitle = r.CommerTitle;
    entry.Street = r.PostalAddress;
    entry.StreetNo = r.PostalAddressNo;
    entry.PostCode = r.PostalZipCode;
    entry.Area = r.PostalArea;
    entry.TaxOfficeCode = r.DoyCode;
    entry.TaxOfficeName = r.DoyDescr;
    entry.VatSystemFlag = r.NormalVatFlag;
    entry.DeactivationText = r.DeactivationDescr;
    entry.Activities = lookup.Activities;
    entry.MainActivity = r.MainActivity;
    return entry;
}

void InstallTaxRegistryHooks()
{
    // A reference to the shared hooks, so the assignments take effect for the party cards. The
    // lambdas capture nothing and depend on no window staying alive.
    TPartyLookupHooks &hooks = PartyLookupHooks();
    hooks.LookupTaxId = [](const TTaxRegistryRequest &request) {
        return TaxRegistryEntryOf(::LookupAFM({request.UserName, request.Password, request.CalledBy, request.TaxId}));
    };
    hooks.ShowTaxRegistryEntry = [](QWidget *parent, const QString &taxId, const TTaxRegistryEntry &entry) {
        TAFMInfoForm dialog(parent);
        FillFromEntry(dialog, entry);
        // The entry is shown without a tax number of its own, so the one asked for is passed in
        // separately.
        dialog.AFMEdit->setText(taxId);
        // True only when the user accepts with OK; closing or cancelling gives false.
        return dialog.exec() == mrOk;
    };
}
