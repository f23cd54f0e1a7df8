/*
 * Edits the e-invoicing provider's settings and asks the provider for a login test and the credits
 * left. LoadParams copies the application settings into a one-row dataset, two unbound controls
 * and an in-memory list of computers; SaveParams writes them back under the same keys. Changes to
 * the computer list are found by comparing its comma text with m_computersText, the text last
 * loaded or saved. The credit and test requests share m_provider, and both call
 * LoadProviderAccount on it before using it.
 */
#include "ProviderPrm.h"

#include "ProviderSendFrm.h"

#include <tax/providers/InvProvider.h>
#include <tax/providers/ProviderDocumentExchange.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/security/SLib.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The translation context is fixed, so the free function finds the same entries as the form's own
// texts.
QString ProviderParamTr(const char *text)
{
    return QCoreApplication::translate("TProviderParamForm", text);
}

const QString ProviderComputerField = QStringLiteral("PC_NAME");

// The ISO date "yyyy-mm-dd..." as day/month/year; empty stays empty.
QString CreditsEndDate(const QString &iso)
{
    if (iso.isEmpty())
        return QString();
    // Cuts by position and ignores what follows the tenth character: "2025-03-09T00:00" gives 09,
    // 03 and 2025, so "09/03/2025".
    return iso.mid(8, 2) + QLatin1Char('/') + iso.mid(5, 2) + QLatin1Char('/') + iso.left(4);
}

} // namespace

// m_provider is created in the initialiser list and must not be null, since the heading below
// already reads its Code and Name.
TProviderParamForm::TProviderParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , ProviderLbl(new QLabel(PanData))
    , CreditsLbl(new QLabel(PanData))
    , TransmissionCmb(new QComboBox(PanData))
    , CheckOnCloseCBox(new QCheckBox(ProviderParamTr("'Ελεγχος εκκρεμών παραστατικών στο κλείσιμο της εφαρμογής"), PanData))
    , TestBtn(new QPushButton(ProviderParamTr("Δοκιμή σύνδεσης"), PanData))
    , AddComputerBtn(new QPushButton(QStringLiteral("+"), PanData))
    , ComputersMDS(new TdxMemData(this))
    , ComputersGrid(new TDBGrid(PanData))
    , m_provider(CreateSiteProvider())
{
    setObjectName(QStringLiteral("ProviderParamForm"));
    setWindowTitle(ProviderParamTr("Πάροχος ηλεκτρονικής τιμολόγησης"));
    // The query reads no settings. It yields one row of empty texts whose casts set the field
    // lengths, such as 60 for the user name, so the bound editors have something to edit;
    // LoadParams puts in the values.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT CAST('' AS VARCHAR(60)) AS PROVIDER_USERNAME, CAST('' AS VARCHAR(100)) AS PROVIDER_KEY, "
        "CAST('' AS VARCHAR(100)) AS PROVIDER_PASSWORD, CAST('' AS VARCHAR(200)) AS PROVIDER_URL, "
        "CAST('' AS VARCHAR(60)) AS PROVIDER_EMAIL_ID, CAST('' AS VARCHAR(60)) AS PROVIDER_SMS_ID FROM DUAL"));
    ProviderLbl->setObjectName(QStringLiteral("ProviderLbl"));
    ProviderLbl->setText(ProviderParamTr("Πάροχος Ηλ. Τιμ.:") + QLatin1Char(' ') + m_provider->Code + QStringLiteral(" - ")
                         + m_provider->Name);
    CreditsLbl->setObjectName(QStringLiteral("CreditsLbl"));

    // The field name serves as object name too. The target is a reference to the member pointer,
    // so the helper both creates the editor and stores it in the form.
    auto edit = [this](TDBEdit *&target, const char *field) {
        target = new TDBEdit(PanData);
        target->setObjectName(QLatin1String(field));
        target->SetDataSource(&MasterSource());
        target->SetDataField(QLatin1String(field));
    };
    edit(UserNameEdt, "PROVIDER_USERNAME");
    edit(KeyEdt, "PROVIDER_KEY");
    edit(PasswordEdt, "PROVIDER_PASSWORD");
    edit(UrlEdt, "PROVIDER_URL");
    edit(EmailIdEdt, "PROVIDER_EMAIL_ID");
    edit(SmsIdEdt, "PROVIDER_SMS_ID");
    KeyEdt->setEchoMode(QLineEdit::Password);
    PasswordEdt->setEchoMode(QLineEdit::Password);

    TransmissionCmb->setObjectName(QStringLiteral("TransmissionCmb"));
    // The blank item at index 0 stands for no stored type. The data strings, not the positions,
    // are what gets saved, so items may be reordered, but changing "0", "1" or "5" would orphan
    // stored settings.
    TransmissionCmb->addItem(QString(), QString());
    TransmissionCmb->addItem(ProviderParamTr("Αποστολή τιμολογίου PDF στον Πάροχο"), QStringLiteral("0"));
    TransmissionCmb->addItem(ProviderParamTr("Δημιουργία αρχείου τιμολογίου PDF από τον Πάροχο"), QStringLiteral("1"));
    TransmissionCmb->addItem(ProviderParamTr("Δημιουργία υπογραφής από τον Παρόχο χωρίς τιμολόγιο"), QStringLiteral("5"));
    CheckOnCloseCBox->setObjectName(QStringLiteral("CheckOnCloseCBox"));
    TestBtn->setObjectName(QStringLiteral("TestBtn"));
    AddComputerBtn->setObjectName(QStringLiteral("AddComputerBtn"));

    ComputersMDS->setObjectName(QStringLiteral("ComputersMDS"));
    ComputersMDS->AddField(ProviderComputerField, ftString, 60);
    ComputersMDS->Open();
    auto *computersSource = new TDataSource(this);
    computersSource->SetDataSet(ComputersMDS);
    ComputersGrid->setObjectName(QStringLiteral("ComputersGrid"));
    ComputersGrid->SetDataSource(computersSource);
    ComputersGrid->SetColumns({{ProviderComputerField, ProviderParamTr("'Ονομα υπολογιστή"), 260, true}});
    auto *newRow = new QAction(ProviderParamTr("Νέα εγγραφή"), ComputersGrid);
    newRow->setObjectName(QStringLiteral("MenuNewComputer"));
    auto *deleteRow = new QAction(ProviderParamTr("Διαγραφή εγγραφής"), ComputersGrid);
    deleteRow->setObjectName(QStringLiteral("MenuDeleteComputer"));
    ComputersGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ComputersGrid->addActions({newRow, deleteRow});

    auto *pages = new QTabWidget(PanData);
    auto *account = new QWidget(pages);
    auto *form = new QFormLayout(account);
    form->addRow(ProviderParamTr("Ονομα χρήστη"), UserNameEdt);
    form->addRow(QStringLiteral("Subscription key"), KeyEdt);
    form->addRow(ProviderParamTr("Κωδικός"), PasswordEdt);
    form->addRow(ProviderParamTr("Διεύθυνση URL"), UrlEdt);
    form->addRow(ProviderParamTr("Φόρμα Email"), EmailIdEdt);
    form->addRow(ProviderParamTr("Φόρμα SMS"), SmsIdEdt);
    form->addRow(ProviderParamTr("Τύπος μετάδοσης"), TransmissionCmb);
    form->addRow(CheckOnCloseCBox);
    form->addRow(TestBtn);
    pages->addTab(account, ProviderParamTr("Παράμετροι"));
    auto *sending = new QWidget(pages);
    auto *sendingLayout = new QHBoxLayout(sending);
    sendingLayout->addWidget(ComputersGrid, 1);
    sendingLayout->addWidget(AddComputerBtn, 0, Qt::AlignTop);
    pages->addTab(sending, ProviderParamTr("Αποστολή"));

    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(ProviderLbl);
    layout->addWidget(CreditsLbl);
    layout->addWidget(pages, 1);

    connect(TestBtn, &QPushButton::clicked, this, [this] { TestBtnClick(); });
    connect(AddComputerBtn, &QPushButton::clicked, this, [this] { AddComputerClick(); });
    connect(newRow, &QAction::triggered, this, [this] { NewComputerClick(); });
    connect(deleteRow, &QAction::triggered, this, [this] { DeleteComputerClick(); });
    // clicked and activated come from the user, not from setChecked or setCurrentIndex, so
    // LoadParams can fill both controls without marking the form as modified.
    connect(CheckOnCloseCBox, &QCheckBox::clicked, this, [this] { SetModified(true); });
    connect(TransmissionCmb, &QComboBox::activated, this, [this] { SetModified(true); });
    // Typing in the grid, the add button and the delete entry all end in a post or a delete, so
    // these two hooks cover them without separate calls.
    ComputersMDS->AfterPost = [this](TDataSet &) { ComputersExit(); };
    ComputersMDS->AfterDelete = [this](TDataSet &) { ComputersExit(); };
    resize(560, 420);
}

TProviderParamForm::~TProviderParamForm() = default;

void TProviderParamForm::LoadParams()
{
    auto set = [this](const QString &key, const QVariant &value) { PrmFDS->FieldByName(key).SetValue(value); };
    // A stored text that cannot be unscrambled gives an empty field instead of stopping the rest
    // of the load.
    auto secret = [](const QString &key) {
        try {
            return PasswordFromScrambledText(GetAppInfoValue(key, QString()));
        } catch (const std::exception &) {
            return QString();
        }
    };
    for (const char *key : {"PROVIDER_USERNAME", "PROVIDER_URL", "PROVIDER_EMAIL_ID", "PROVIDER_SMS_ID"})
        set(QLatin1String(key), GetAppInfoValue(QLatin1String(key), QString()));
    set(QStringLiteral("PROVIDER_KEY"), secret(QStringLiteral("PROVIDER_KEY")));
    set(QStringLiteral("PROVIDER_PASSWORD"), secret(QStringLiteral("PROVIDER_PASSWORD")));
    const QString type = GetAppInfoValue(QStringLiteral("PROVIDER_TRANSMISSIONTYPE"), QString());
    // An unknown type makes findData return -1 and selects the blank item; a later save then
    // writes an empty type in its place.
    const int index = TransmissionCmb->findData(type);
    TransmissionCmb->setCurrentIndex(index < 0 ? 0 : index);
    CheckOnCloseCBox->setChecked(GetAppInfoValue(QStringLiteral("PROVIDER_CHECKONCLOSE"), QStringLiteral("F")) == u"T");

    ComputersMDS->Close();
    ComputersMDS->Open();
    // Splitting an empty setting still yields one empty part, hence the test; "PC1,,PC2" gives two
    // rows. The comma is the separator, so a name containing one would come back as two.
    for (const QString &name : GetAppInfoData(QStringLiteral("PROVIDER_PC"), QString()).split(QLatin1Char(','))) {
        if (name.isEmpty())
            continue;
        ComputersMDS->Append();
        ComputersMDS->FieldByName(ProviderComputerField).SetAsString(name);
        ComputersMDS->Post();
    }
    ComputersMDS->First();
    // Taken last, when the rows are complete, as the base that ComputersExit compares with.
    m_computersText = ComputerCommaText();
}

void TProviderParamForm::SaveParams()
{
    auto text = [this](const QString &key) { return PrmFDS->FieldByName(key).AsString(); };
    SetAppInfoValue(QStringLiteral("PROVIDER_CHECKONCLOSE"),
                    CheckOnCloseCBox->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    SetAppInfoValue(QStringLiteral("PROVIDER_USERNAME"), text(QStringLiteral("PROVIDER_USERNAME")));
    // The key and the password are scrambled before they are stored, and LoadParams reverses this.
    // The two sides must stay paired, or the next load gets a text it cannot read.
    SetAppInfoValue(QStringLiteral("PROVIDER_KEY"), ScrambledPasswordText(text(QStringLiteral("PROVIDER_KEY"))));
    SetAppInfoValue(QStringLiteral("PROVIDER_PASSWORD"),
                    ScrambledPasswordText(text(QStringLiteral("PROVIDER_PASSWORD"))));
    SetAppInfoValue(QStringLiteral("PROVIDER_URL"), text(QStringLiteral("PROVIDER_URL")));
    SetAppInfoValue(QStringLiteral("PROVIDER_SMS_ID"), text(QStringLiteral("PROVIDER_SMS_ID")));
    SetAppInfoValue(QStringLiteral("PROVIDER_EMAIL_ID"), text(QStringLiteral("PROVIDER_EMAIL_ID")));
    SetAppInfoValue(QStringLiteral("PROVIDER_TRANSMISSIONTYPE"), TransmissionCmb->currentData().toString());
    // A row still being edited has to be settled before the names are read. The new text then
    // becomes the base for later comparisons.
    ComputersMDS->CheckBrowseMode();
    m_computersText = ComputerCommaText();
    SetAppInfoData(QStringLiteral("PROVIDER_PC"), m_computersText);
}

// Goes through the rows by number, so the grid's current row does not move. Blank names are left
// out, and the order of the rows is part of the result.
QString TProviderParamForm::ComputerCommaText() const
{
    QStringList names;
    for (int row = 0; row < ComputersMDS->RecordCount(); ++row) {
        const QString name = ComputersMDS->ValueAt(row, ComputersMDS->FieldByName(ProviderComputerField)).toString();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QLatin1Char(','));
}

void TProviderParamForm::ComputersExit()
{
    // LoadParams posts a row for each stored name, and each post lands here; without this test,
    // loading could mark the form as modified.
    if (Loading())
        return;
    ComputersMDS->CheckBrowseMode();
    // Comparing texts ignores posts that change nothing: with "A,B" loaded, a blank third row
    // still gives "A,B". Going back to the old text does not clear a mark already set.
    if (ComputerCommaText() != m_computersText)
        SetModified(true);
}

// Puts this computer's name into the current row if that row is blank, and otherwise into a new
// one. After "New record" has left an empty row, the button therefore fills it instead of adding a
// second.
void TProviderParamForm::AddComputerClick()
{
    const bool named = !ComputersMDS->IsEmpty() && !ComputersMDS->FieldByName(ProviderComputerField).AsString().isEmpty();
    if (named || ComputersMDS->IsEmpty())
        ComputersMDS->Append();
    else
        ComputersMDS->Edit();
    ComputersMDS->FieldByName(ProviderComputerField).SetAsString(GetPCName());
    ComputersMDS->Post();
}

void TProviderParamForm::NewComputerClick()
{
    // The row is left open for typing, so ComputersExit does not run until it is posted.
    ComputersMDS->Append();
}

void TProviderParamForm::DeleteComputerClick()
{
    if (ComputersMDS->IsEmpty())
        return;
    ComputersMDS->Delete();
}

// Gives the description, end date and balance as one line, or empty text if there is no
// subscription key or the request fails. Callers cannot tell these two apart and show no credits
// in either case. It needs no visible window, which is why TProviderForm can call it on a form it
// never shows.
QString TProviderParamForm::GetCreditsText()
{
    // The account is loaded on each call, so the key tested next is not one left from an earlier
    // request. Values typed on the form are not passed in.
    LoadProviderAccount(*m_provider);
    if (m_provider->SubscriptionKey.isEmpty())
        return QString();
    TCursorGuard hourglass;
    TErrorRec error;
    TResponseRec response;
    if (!m_provider->CreditsUsage(error, response))
        return QString();
    return response.Description + ProviderParamTr(" εως ") + CreditsEndDate(response.EndDate) + ProviderParamTr(". Υπ.: ") + response.Balance;
}

void TProviderParamForm::TestBtnClick()
{
    QString reply;
    // Both variables live outside the block so that the raw reply is shown after the wait cursor
    // has ended.
    bool credits = false;
    {
        TCursorGuard hourglass;
        LoadProviderAccount(*m_provider);
        TErrorRec error;
        const bool connected = m_provider->TestLogin(error);
        if (connected)
            ShowMessageKind(ProviderParamTr("Επιτυχής σύνδεση."), QString(), MessageIcon::Information);
        else
            ShowMessageKind(ProviderParamTr("Αποτυχία σύνδεσης.") + QStringLiteral("\r\n") + error.ErrorMessage, QString(),
                            MessageIcon::Warning);
        // The credits are asked for even after a failed login, with an error record of their own.
        // If this request fails, nothing more is shown; the login result has already been
        // reported.
        TResponseRec response;
        TErrorRec creditsError;
        credits = m_provider->CreditsUsage(creditsError, response);
        reply = response.RawResponse;
    }
    if (credits)
        ShowMessageKind(reply, QString(), MessageIcon::Information);
}

void TProviderParamForm::FormActivate()
{
    T_ParamForm::FormActivate();
    // The window can be activated many times, for instance after a message box closes, but the
    // credits are fetched once. The flag is set before the request, so an empty answer is not
    // asked for again either.
    if (m_creditsShown)
        return;
    m_creditsShown = true;
    CreditsLbl->setText(GetCreditsText());
}
