/*
 * Edits the Atlantis connection settings, which live in one binary record, next to a grid of VAT
 * codes. LoadParams reads the record into m_record and the edits, and SaveParams lays the edits
 * over a copy of it and writes it back. The VAT grid is filled separately through the form's
 * transaction and reports its changes through a callback.
 */
#include "AtlantisPrmFrm.h"

#include "VatRefRows.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>

#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

using namespace ConnectorSettings;

// A free function has no tr() of its own, so the class name is given as the translation context;
// translations are looked up under exactly this name.
QString ATr(const char *text)
{
    return QCoreApplication::translate("TRemoteAtlantisPrmForm", text);
}

} // namespace

// The base class is constructed first because the widgets take its PanData as parent, which then
// owns them. Until LoadParams runs, m_record holds the kind's default record.
TRemoteAtlantisPrmForm::TRemoteAtlantisPrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , PathEdit(new QLineEdit(PanData))
    , UserEdit(new QLineEdit(PanData))
    , PasswordEdit(new QLineEdit(PanData))
    , DateDiffEdit(new QLineEdit(PanData))
    , BtnDefault(new QPushButton(ATr("Αρχικές Ρυθμίσεις"), PanData))
    , VatGrid(new TVatRefGrid(Atlantis, ATr("Κωδ.ΦΠΑ BackOffice"), PanData))
    , m_record(DefaultRecord(Atlantis))
{
    setObjectName(QStringLiteral("RemoteAtlantisPrmForm"));
    setWindowTitle(ATr("Οδηγός επικοινωνίας Atlantis"));
    // The dataset gets a single constant row, so there is a row to put in edit state although the
    // settings themselves come from the record.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(6 AS INTEGER) AS RM_ID FROM DUAL"));
    PathEdit->setObjectName(QStringLiteral("PATH"));
    UserEdit->setObjectName(QStringLiteral("USRNAME"));
    PasswordEdit->setObjectName(QStringLiteral("PASSWRD"));
    DateDiffEdit->setObjectName(QStringLiteral("DATEDIFF"));
    // Typed text is limited to the capacity of the record's text fields, the same limit SaveParams
    // passes to SetText.
    for (QLineEdit *edit : {PathEdit, UserEdit, PasswordEdit})
        edit->setMaxLength(Layout::TextCapacity);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    DateDiffEdit->setValidator(new QIntValidator(-1000000, 1000000, this));
    VatGrid->Changed = [this] { SetModified(true); };

    auto *layout = new QVBoxLayout(PanData);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Alias"), PathEdit);
    fields->addRow(QStringLiteral("UserName"), UserEdit);
    fields->addRow(QStringLiteral("Password"), PasswordEdit);
    fields->addRow(ATr("Ημ. Διαφορά"), DateDiffEdit);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(ATr("Αντιστοίχιση ΦΠΑ"), PanData));
    layout->addWidget(VatGrid, 1);
    layout->addWidget(BtnDefault, 0, Qt::AlignLeft);
    // textEdited fires for typing but not for setText, so filling the edits in LoadParams does not
    // mark the form as modified. Code that sets texts as a change has to call SetModified itself,
    // as BtnDefaultClick does.
    for (QLineEdit *edit : {PathEdit, UserEdit, PasswordEdit, DateDiffEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    connect(BtnDefault, &QPushButton::clicked, this, [this] { BtnDefaultClick(); });
    resize(480, 420);
}

TRemoteAtlantisPrmForm::~TRemoteAtlantisPrmForm() = default;

void TRemoteAtlantisPrmForm::LoadParams()
{
    m_record = ReadRecord(IBTransaction(), Atlantis);
    PathEdit->setText(m_record.TextAt(Layout::AtlantisPath, Layout::TextCapacity));
    UserEdit->setText(m_record.TextAt(Layout::AtlantisUser, Layout::TextCapacity));
    PasswordEdit->setText(m_record.TextAt(Layout::AtlantisPassword, Layout::TextCapacity));
    DateDiffEdit->setText(QString::number(m_record.Int32At(Layout::AtlantisDateDiff)));
    PrmFDS->FieldByName(QStringLiteral("RM_ID")).SetValue(int(Atlantis));
    VatGrid->Fill(IBTransaction());
}

void TRemoteAtlantisPrmForm::SaveParams()
{
    // Starting from the loaded record keeps the bytes that have no edit here. m_record takes the
    // copy only after the write has succeeded, so a failed save leaves it as it was loaded.
    TBinaryRecord record = m_record;
    record.SetText(Layout::AtlantisPath, Layout::TextCapacity, PathEdit->text());
    record.SetText(Layout::AtlantisUser, Layout::TextCapacity, UserEdit->text());
    record.SetText(Layout::AtlantisPassword, Layout::TextCapacity, PasswordEdit->text());
    // An empty edit gives 0, as toInt does for text that is not a number.
    record.SetInt32(Layout::AtlantisDateDiff, DateDiffEdit->text().toInt());
    try {
        WriteRemoteData(IBTransaction(), Atlantis, record.Bytes());
    } catch (const std::exception &error) {
        throw DataSetError(QString::fromUtf8(error.what()));
    }
    m_record = record;
}

void TRemoteAtlantisPrmForm::BtnDefaultClick()
{
    if (PrmFDS->State() != dsEdit)
        PrmFDS->Edit();
    PathEdit->setText(QStringLiteral("Atlantis"));
    UserEdit->setText(QStringLiteral("sa"));
    PasswordEdit->clear();
    SetModified(true);
    // The VAT codes are reset in the transaction at once, while the edits wait for SaveParams. The
    // grid is filled again after a failure too, so it shows what the transaction holds.
    try {
        ResetVatRefs(IBTransaction(), Atlantis);
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
    VatGrid->Fill(IBTransaction());
}
