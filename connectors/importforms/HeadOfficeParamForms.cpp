/*
 * Holds two parameter windows that store their values differently. The Skype switch passes through
 * a dataset row into one application setting, while the FTP window edits the rows of the FTP table
 * under a master grid. Code, description, address, port and user name are data-bound there, but
 * password and passive mode sit in plain controls, so LoadParams copies them out of the current
 * row and SaveParams writes them back. Those plain controls have to report their own changes
 * through SetModified, and do so only when Loading() is false.
 */
#include "HeadOfficeParamForms.h"

#include <framework/output/FtpDM.h>

#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/security/SLib.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace HeadOfficeParamFormsParts {

TDBEdit *ftpEdit(QWidget *parent, TDataSource *source, const char *field)
{
    return new TDBEdit(parent, source, QLatin1String(field), QLatin1String(field));
}

} // namespace HeadOfficeParamFormsParts

TSkypeParamForm::TSkypeParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , EnableBox(new QCheckBox(tr("Ενεργοποίηση επικοινωνίας Skype"), PanData))
{
    setObjectName(QStringLiteral("SkypeParamForm"));
    setWindowTitle(tr("Παράμετροι Επικοινωνίας Skype"));
    // The SKYPE column only supplies a typed "F" to start from; LoadParams overwrites it with the
    // stored setting.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT D, CAST('F' AS CHAR(1)) AS SKYPE FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("SKYPE"), ftString, 1);
    EnableBox->setObjectName(QStringLiteral("EnableBox"));
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(EnableBox);
    layout->addStretch(1);
    // Qt emits clicked for a user's action but not for setChecked, so ticking the box in
    // LoadParams does not come through here.
    connect(EnableBox, &QCheckBox::clicked, this, [this](bool on) {
        if (Loading())
            return;
        // Only a browsing dataset is switched to edit; one already being edited keeps its pending
        // values.
        if (PrmFDS->State() == dsBrowse)
            PrmFDS->Edit();
        PrmFDS->FieldByName(QStringLiteral("SKYPE")).SetAsString(on ? QStringLiteral("T") : QStringLiteral("F"));
        SetModified(true);
    });
    resize(420, 180);
}

TSkypeParamForm::~TSkypeParamForm() = default;

void TSkypeParamForm::LoadParams()
{
    const QString value = GetAppInfoValue(QStringLiteral("SKYPE_ENABLE"), QStringLiteral("F"));
    PrmFDS->FieldByName(QStringLiteral("SKYPE")).SetAsString(value);
    // Any value but "F" ticks the box, so a stored "T" and an unexpected "X" look the same.
    EnableBox->setChecked(value != u"F");
}

void TSkypeParamForm::SaveParams()
{
    // Saves the field, not the box, so the click handler must keep the two in step. An untouched
    // value goes back exactly as LoadParams read it.
    SetAppInfoValue(QStringLiteral("SKYPE_ENABLE"), PrmFDS->FieldByName(QStringLiteral("SKYPE")).AsString());
}

TFTPParamForm::TFTPParamForm(QWidget *parent)
    : T_DualParamForm(parent)
    , FtpFDS(new TFIBDataSet(this))
    , EdPassword(new QLineEdit(PanData))
    , PassiveBox(new QCheckBox(tr("Passive Mode"), PanData))
    , TestBtn(new QPushButton(tr("Δοκιμή σύνδεσης"), PanData))
{
    using namespace HeadOfficeParamFormsParts;
    setObjectName(QStringLiteral("FTPParamForm"));
    setWindowTitle(tr("Παράμετροι FTP"));
    FtpFDS->SetName(QStringLiteral("FtpFDS"));
    FtpFDS->SetSelectSQL(QStringLiteral("SELECT * FROM FTP /*FLT1*/ ORDER BY /*ORD1*/ FTP_CODE"));
    FtpFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO FTP (FTP_ID, FTP_CODE, FTP_DESC, FTP_IP, FTP_PORT, FTP_USERNAME, FTP_PASSWORD, FTP_PASSIVE) "
        "VALUES (:FTP_ID, :FTP_CODE, :FTP_DESC, :FTP_IP, :FTP_PORT, :FTP_USERNAME, :FTP_PASSWORD, :FTP_PASSIVE)"));
    // The row is found by the key's old value, and the key itself is not among the updated
    // columns.
    FtpFDS->SetModifySQL(QStringLiteral(
        "UPDATE FTP SET FTP_CODE = :FTP_CODE, FTP_DESC = :FTP_DESC, FTP_IP = :FTP_IP, FTP_PORT = :FTP_PORT, "
        "FTP_USERNAME = :FTP_USERNAME, FTP_PASSWORD = :FTP_PASSWORD, FTP_PASSIVE = :FTP_PASSIVE "
        "WHERE FTP_ID = :OLD_FTP_ID"));
    FtpFDS->SetDeleteSQL(QStringLiteral("DELETE FROM FTP WHERE FTP_ID = :OLD_FTP_ID"));
    FtpFDS->SetRefreshSQL(QStringLiteral("SELECT * FROM FTP WHERE FTP_ID = :FTP_ID"));
    FtpFDS->SetSequence(QStringLiteral("FTP_SEQ"));
    // The user never types this key: it is tied to FTP_SEQ and its field is hidden below.
    FtpFDS->SetSequenceField(QStringLiteral("FTP_ID"));
    FtpFDS->SetSequenceMode(TFIBDataSet::OnPost);
    FtpFDS->AddField(QStringLiteral("FTP_ID"), ftInteger).SetVisible(false);
    FtpFDS->AddField(QStringLiteral("FTP_CODE"), ftString, 15).SetRequired(true);
    FtpFDS->FieldByName(QStringLiteral("FTP_CODE")).SetDisplayLabel(tr("Κωδικός"));
    FtpFDS->AddField(QStringLiteral("FTP_DESC"), ftString, 39).SetDisplayLabel(tr("Περιγραφή"));
    FtpFDS->AddField(QStringLiteral("FTP_IP"), ftString, 20).SetDisplayLabel(tr("Διεύθυνση IP"));
    FtpFDS->AddField(QStringLiteral("FTP_PORT"), ftInteger).SetDisplayLabel(tr("Θύρα"));
    FtpFDS->AddField(QStringLiteral("FTP_USERNAME"), ftString, 29).SetDisplayLabel(tr("Username"));
    // Password and passive flag are fields of the dataset so that LoadParams and SaveParams can
    // reach them, but they stay hidden and have no bound edit.
    FtpFDS->AddField(QStringLiteral("FTP_PASSWORD"), ftString, 50).SetVisible(false);
    FtpFDS->AddField(QStringLiteral("FTP_PASSIVE"), ftString, 1).SetVisible(false);
    FtpFDS->Loaded();
    MasterSource().SetDataSet(FtpFDS);
    MasterGrid->SetColumns({{QStringLiteral("FTP_CODE"), tr("Κωδικός"), 100, true},
                            {QStringLiteral("FTP_DESC"), tr("Περιγραφή"), 220, true}});

    // The five bound edits share the grid's source, so they show and change the row selected
    // there.
    TDataSource *source = &MasterSource();
    EdCode = ftpEdit(PanData, source, "FTP_CODE");
    EdDesc = ftpEdit(PanData, source, "FTP_DESC");
    EdIP = ftpEdit(PanData, source, "FTP_IP");
    EdPort = ftpEdit(PanData, source, "FTP_PORT");
    EdUser = ftpEdit(PanData, source, "FTP_USERNAME");
    EdPassword->setObjectName(QStringLiteral("EdPassword"));
    EdPassword->setEchoMode(QLineEdit::Password);
    EdPassword->setMaxLength(50);
    PassiveBox->setObjectName(QStringLiteral("PassiveBox"));
    TestBtn->setObjectName(QStringLiteral("TestBtn"));
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), EdCode);
    form->addRow(tr("Περιγραφή"), EdDesc);
    form->addRow(tr("Διεύθυνση IP"), EdIP);
    form->addRow(tr("Θύρα"), EdPort);
    form->addRow(tr("Username"), EdUser);
    form->addRow(tr("Password"), EdPassword);
    form->addRow(QString(), PassiveBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(TestBtn);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(EdPassword, &QLineEdit::editingFinished, this, &TFTPParamForm::PasswordExit);
    // The click only marks the form as changed; the flag reaches the row in SaveParams.
    connect(PassiveBox, &QCheckBox::clicked, this, [this] {
        if (!Loading())
            SetModified(true);
    });
    connect(TestBtn, &QPushButton::clicked, this, &TFTPParamForm::TestBtnClick);
    resize(640, 380);
}

TFTPParamForm::~TFTPParamForm() = default;

// Returns the current row's password in clear, or an empty string when there is no row or the text
// cannot be unscrambled. LoadParams shows the result and PasswordExit compares against it.
QString TFTPParamForm::StoredPassword() const
{
    if (!FtpFDS->Active() || FtpFDS->IsEmpty())
        return QString();
    try {
        // Trims the scrambled text before decoding it, so spaces that belong to the password
        // itself are not cut.
        return PasswordFromScrambledText(FtpFDS->FieldByName(QStringLiteral("FTP_PASSWORD")).AsString().trimmed());
    } catch (const std::exception &) {
        // An unreadable password must not stop the row from being shown, so it counts as empty.
        return QString();
    }
}

void TFTPParamForm::LoadParams()
{
    // A row being inserted counts as present even when the table has no rows yet; without any row
    // both controls are cleared, so nothing of an earlier row stays visible.
    const bool present = FtpFDS->Active() && (FtpFDS->State() == dsInsert || !FtpFDS->IsEmpty());
    EdPassword->setText(present ? StoredPassword() : QString());
    PassiveBox->setChecked(present && FtpFDS->FieldByName(QStringLiteral("FTP_PASSIVE")).AsString() == u"T");
}

void TFTPParamForm::SaveParams()
{
    // Scrambles whatever the box holds, changed or not; the clear text is never put in the field.
    FtpFDS->FieldByName(QStringLiteral("FTP_PASSWORD")).SetAsString(ScrambledPasswordText(EdPassword->text()));
    FtpFDS->FieldByName(QStringLiteral("FTP_PASSIVE"))
        .SetAsString(PassiveBox->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}

void TFTPParamForm::PasswordExit()
{
    // Compares with the stored password because editingFinished also fires when the user merely
    // tabs through the box.
    if (!Loading() && EdPassword->text() != StoredPassword())
        SetModified(true);
}

// Tries the values on screen, so a connection can be tested before it is saved. An exception and a
// plain refusal end in the same failure message.
void TFTPParamForm::TestBtnClick()
{
    bool connected = false;
    try {
        // Lives inside the try block, so it and the FTP module are gone before the message box
        // opens.
        const TCursorGuard hourglass;
        TFtpDataModule ftp;
        // Address and user are trimmed but the password is not, as its spaces may count. A port
        // that is empty or not a number becomes 0.
        ftp.SetConnection(EdIP->text().trimmed(), EdUser->text().trimmed(), EdPassword->text(),
                          EdPort->text().toInt(), false);
        connected = ftp.Connect();
        if (connected)
            ftp.Disconnect();
    } catch (const std::exception &) {
        connected = false;
    }
    if (connected)
        ShowMessageKind(tr("Η σύνδεση ήταν επιτυχής"), QString(), MessageIcon::Information);
    else
        ShowMessageKind(tr("Αποτυχία σύνδεσης"), QString(), MessageIcon::Error);
}
