/*
 * Lets the user edit, store and try out the mail settings. LoadParams copies the stored values
 * into the fields of PrmFDS, the edits work on those fields, and SaveParams writes them back under
 * the same keys. The two client check boxes act as one choice, kept consistent by
 * ShowClientChoice, which also decides what is visible. The test button works with the values on
 * the form, saved or not: TestSmtp logs in to the server through libcurl, while TestDefaultClient
 * hands a test mail to the desktop's client.
 */
#include "MailParamForm.h"

#include "EmlDM.h"

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/data/AppInfo.h>
#include <core/ui/CursorGuard.h>
#include <core/security/SLib.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace {

QString Tr(const char *text)
{
    // All texts of the form share this one context, whose spelling must match the translations.
    return QCoreApplication::translate("TMailPararmFrm", text);
}

QString FlagChar(bool on)
{
    // These are the values that LoadParams and TMailForm compare with; there, anything but "T"
    // counts as off.
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

// The recipient of the desktop client's test mail.
const QString TestRecipient = QStringLiteral("test@example.com");

// Lets a unique_ptr own the curl handle, so that it is released on every way out of TestSmtp.
struct CurlCleanup
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};

} // namespace

// SmtpGroup is the parent of six edits, so the class must declare it before them: members are
// initialised in the order of declaration, not in the order of this list.
TMailPararmFrm::TMailPararmFrm(QWidget *parent)
    : T_ParamForm(parent)
    , DefaultClientCBox(new QCheckBox(Tr("Χρήση προεπιλεγμένου mail Client"), PanData))
    , SmtpClientCBox(new QCheckBox(Tr("Χρήση SMTP Client"), PanData))
    , MapiPreviewfCBox(new QCheckBox(Tr("Προεπισκόπηση email"), PanData))
    , SmtpGroup(new QGroupBox(Tr(" Στοιχεία SMTP Client"), PanData))
    , ServerEdt(new TDBEdit(SmtpGroup))
    , PortEdt(new TDBEdit(SmtpGroup))
    , SenderEdt(new TDBEdit(SmtpGroup))
    , Account1Edt(new TDBEdit(SmtpGroup))
    , Account2Edt(new TDBEdit(SmtpGroup))
    , PasswordEdt(new TDBEdit(SmtpGroup))
    , SubjectEdt(new TDBEdit(PanData))
    , TestBtn(new QPushButton(Tr("Δοκιμή σύνδεσης"), PanData))
{
    setObjectName(QStringLiteral("MailPararmFrm"));
    setWindowTitle(Tr("Παράμετροι Ηλεκτρονικής Αποστολής"));
    // Selects constants only. The statement gives the dataset its column names and types for the
    // edits to bind to; the real values come from LoadParams.
    PrmFDS->SetSelectSQL(QStringLiteral(
        "SELECT CAST('' AS VARCHAR(63)) AS SERVERNAME, CAST('' AS VARCHAR(63)) AS SENDERNAME, "
        "CAST('' AS VARCHAR(63)) AS PASSWRD, CAST('' AS VARCHAR(63)) AS ACCOUNT1, CAST('' AS VARCHAR(63)) AS ACCOUNT2, "
        "CAST('' AS VARCHAR(63)) AS SUBJECT, CAST(0 AS INTEGER) AS PORT FROM DUAL"));

    // Each name must equal a column alias in the SELECT above, since it is used as the data field
    // and also as the object name.
    const QList<QPair<TDBEdit *, QString>> bindings = {
        {ServerEdt, QStringLiteral("SERVERNAME")}, {PortEdt, QStringLiteral("PORT")},
        {SenderEdt, QStringLiteral("SENDERNAME")}, {Account1Edt, QStringLiteral("ACCOUNT1")},
        {Account2Edt, QStringLiteral("ACCOUNT2")}, {PasswordEdt, QStringLiteral("PASSWRD")},
        {SubjectEdt, QStringLiteral("SUBJECT")}};
    for (const auto &[edit, field] : bindings) {
        edit->setObjectName(field);
        edit->SetDataSource(&MasterSource());
        edit->SetDataField(field);
        // 63 is the length of the VARCHAR columns, so the user cannot type more than a field
        // holds.
        edit->setMaxLength(63);
    }
    PasswordEdt->setEchoMode(QLineEdit::Password);

    auto *smtpLayout = new QFormLayout(SmtpGroup);
    smtpLayout->addRow(Tr("Διακομιστής"), ServerEdt);
    smtpLayout->addRow(Tr("Θύρα"), PortEdt);
    smtpLayout->addRow(Tr("Όνομα αποστολέα"), SenderEdt);
    smtpLayout->addRow(Tr("Λογαριασμός"), Account1Edt);
    smtpLayout->addRow(Tr("Λογαριασμός 2"), Account2Edt);
    smtpLayout->addRow(Tr("Κωδικός"), PasswordEdt);

    auto *subjectLayout = new QFormLayout;
    subjectLayout->addRow(Tr("Θέμα"), SubjectEdt);
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(DefaultClientCBox);
    layout->addWidget(SmtpClientCBox);
    layout->addWidget(SmtpGroup);
    layout->addWidget(MapiPreviewfCBox);
    // The subject lies outside SmtpGroup and so stays visible for both clients; TMailForm uses it
    // as the default subject either way.
    layout->addLayout(subjectLayout);
    layout->addWidget(TestBtn, 0, Qt::AlignLeft);
    layout->addStretch();

    // clicked is emitted for the user's clicks but not for setChecked. Loading the settings or
    // switching the boxes in code therefore neither calls these handlers again nor marks the form
    // as modified.
    connect(DefaultClientCBox, &QCheckBox::clicked, this, [this] { BtnClick(DefaultClientCBox); });
    connect(SmtpClientCBox, &QCheckBox::clicked, this, [this] { BtnClick(SmtpClientCBox); });
    connect(MapiPreviewfCBox, &QCheckBox::clicked, this, [this] { MapiPreviewfCBoxClick(); });
    connect(PortEdt, &QLineEdit::editingFinished, this, [this] { PortEdtExit(); });
    connect(TestBtn, &QPushButton::clicked, this, [this] { TestBtnClick(); });
    resize(530, 370);
}

TMailPararmFrm::~TMailPararmFrm() = default;

void TMailPararmFrm::LoadParams()
{
    // The check boxes are not bound to the dataset and are set directly further down.
    auto set = [this](const char *field, const QVariant &value) {
        PrmFDS->FieldByName(QString::fromLatin1(field)).SetValue(value);
    };
    set("SERVERNAME", GetAppInfoValue(QStringLiteral("MAIL_SERVERNAME"), QString()));
    set("SENDERNAME", GetAppInfoValue(QStringLiteral("MAIL_SENDERNAME"), QString()));
    set("SUBJECT", GetAppInfoValue(QStringLiteral("MAIL_SUBJECT"), QString()));
    set("ACCOUNT1", GetAppInfoValue(QStringLiteral("MAIL_ACCOUNT1"), QString()));
    set("ACCOUNT2", GetAppInfoValue(QStringLiteral("MAIL_ACCOUNT2"), QString()));
    set("PORT", GetAppInfoInt(QStringLiteral("MAIL_PORT"), 25));
    // A stored password that cannot be unscrambled becomes an empty one, so the other settings
    // still load and the user can type it again.
    QString password;
    try {
        password = PasswordFromScrambledText(GetAppInfoValue(QStringLiteral("MAIL_PASSWORD"), QString()));
    } catch (const std::exception &) {
        password.clear();
    }
    set("PASSWRD", password);
    // A missing setting reads as "F", so a fresh installation starts with SMTP chosen and port 25.
    const bool defaultClient = GetAppInfoValue(QStringLiteral("MAIL_DEFAULT_CLIENT"), QStringLiteral("F")) == u"T";
    MapiPreviewfCBox->setChecked(GetAppInfoValue(QStringLiteral("MAIL_PREVIEW"), QStringLiteral("F")) == u"T");
    ShowClientChoice(!defaultClient);
}

void TMailPararmFrm::SaveParams()
{
    auto text = [this](const char *field) { return PrmFDS->FieldByName(QString::fromLatin1(field)).AsString(); };
    SetAppInfoValue(QStringLiteral("MAIL_SERVERNAME"), text("SERVERNAME"));
    SetAppInfoValue(QStringLiteral("MAIL_SENDERNAME"), text("SENDERNAME"));
    SetAppInfoValue(QStringLiteral("MAIL_SUBJECT"), text("SUBJECT"));
    SetAppInfoValue(QStringLiteral("MAIL_ACCOUNT1"), text("ACCOUNT1"));
    SetAppInfoValue(QStringLiteral("MAIL_ACCOUNT2"), text("ACCOUNT2"));
    SetAppInfoInt(QStringLiteral("MAIL_PORT"), PrmFDS->FieldByName(QStringLiteral("PORT")).AsInteger());
    // ScrambledPasswordText is the counterpart of PasswordFromScrambledText in LoadParams; a
    // change to one needs the matching change to the other, or stored passwords can no longer be
    // read.
    SetAppInfoValue(QStringLiteral("MAIL_PASSWORD"), ScrambledPasswordText(text("PASSWRD")));
    SetAppInfoValue(QStringLiteral("MAIL_DEFAULT_CLIENT"), FlagChar(DefaultClientCBox->isChecked()));
    // The preview flag is stored even while its box is hidden, so it survives a switch to SMTP and
    // back.
    SetAppInfoValue(QStringLiteral("MAIL_PREVIEW"), FlagChar(MapiPreviewfCBox->isChecked()));
}

// The single place that sets both boxes, so exactly one of them is checked afterwards. The SMTP
// group and the preview box take turns in being visible.
void TMailPararmFrm::ShowClientChoice(bool smtp)
{
    SmtpClientCBox->setChecked(smtp);
    DefaultClientCBox->setChecked(!smtp);
    SmtpGroup->setVisible(smtp);
    MapiPreviewfCBox->setVisible(!smtp);
}

void TMailPararmFrm::BtnClick(QCheckBox *clicked)
{
    // Decides by which box was clicked, not by its state. Clicking the SMTP box while it is
    // checked makes Qt uncheck it, and this call checks it again, so the choice can never be
    // empty.
    ShowClientChoice(clicked == SmtpClientCBox);
    SetModified(true);
}

void TMailPararmFrm::MapiPreviewfCBoxClick()
{
    // The preview box has no data field behind it, so the change has to be reported by hand.
    SetModified(true);
}

void TMailPararmFrm::PortEdtExit()
{
    // Outside edit and insert state the user has changed nothing, and the field must not be
    // written.
    if (PrmFDS->State() != dsEdit && PrmFDS->State() != dsInsert)
        return;
    TField &port = PrmFDS->FieldByName(QStringLiteral("PORT"));
    // 1 and 65535 are the limits of a usable TCP port. 0 or 70000 brings the warning and is
    // replaced by 25.
    if (port.AsInteger() >= 1 && port.AsInteger() <= 65535)
        return;
    ShowMessageKind(Tr("Λάθος Θύρα"), QString(), MessageIcon::Warning);
    port.SetAsInteger(25);
}

void TMailPararmFrm::TestBtnClick()
{
    if (!SmtpClientCBox->isChecked()) {
        // Only success is reported here; for any other code this method shows no message.
        if (TestDefaultClient() == 0)
            ShowMessageKind(Tr("Επιτυχής Σύνδεση"), QString(), MessageIcon::Information);
        return;
    }
    TCursorGuard hourglass;
    const QString error = TestSmtp();
    // The normal cursor has to be back before a message box opens, since the guard itself lasts
    // until the end of the method.
    hourglass.Restore();
    if (error.isEmpty())
        ShowMessageKind(Tr("Επιτυχής Σύνδεση"), QString(), MessageIcon::Information);
    else
        ShowMessageKind(Tr("Σφάλμα κατά τη σύνδεση με το διακομιστή: ") + u"\r\n" + error, QString(), MessageIcon::Error);
}

// Returns an empty text on success, otherwise the text to show to the user. The settings come from
// the dataset, so they need not be saved first.
QString TMailPararmFrm::TestSmtp()
{
    auto text = [this](const char *field) { return PrmFDS->FieldByName(QString::fromLatin1(field)).AsString(); };
    const std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl)
        return QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT));
    const QByteArray url = "smtp://" + text("SERVERNAME").trimmed().toUtf8() + ':'
                           + QByteArray::number(PrmFDS->FieldByName(QStringLiteral("PORT")).AsInteger());
    const QByteArray user = text("ACCOUNT1").toUtf8();
    const QByteArray password = text("PASSWRD").toUtf8();
    char errorText[CURL_ERROR_SIZE] = {};
    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp");
    // CURLUSESSL_ALL makes the test fail when the server does not switch to TLS, and
    // CURLUSESSL_NONE does not ask for it. The casts are needed because curl_easy_setopt takes
    // variable arguments and reads a long here.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(m_startTlsRequired ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    // Sets the lowest version accepted, so a newer one can still be agreed.
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // 10000 ms limits the connection phase to ten seconds, so a wrong server name or port does not
    // hold up the form for long.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // With no account given, no credentials are set and the test runs without a log-in.
    if (!user.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    // Greeting, STARTTLS and log-in, then a NOOP: nothing is sent.
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return {};
    // errorText starts zeroed, so a first character other than 0 means curl left a detailed
    // message; otherwise the general text for the result code is used.
    return errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(result));
}

// Returns the code of SendMailMapi, 0 for success. The mail has a subject but no body, copies or
// attachment, and the preview follows the box as it stands now, not the stored setting.
int TMailPararmFrm::TestDefaultClient()
{
    TEmailDM mail;
    return mail.SendMailMapi(this, TestRecipient, MapiPreviewfCBox->isChecked(), {}, QString(), QString(),
                             QStringLiteral("Test"));
}
