/*
 * Edits the two MYF settings, MYF_AFM and MYF_XSD_FILE, through data-bound fields. A one-row query
 * supplies the record behind the edits; LoadParams fills it from the application settings and
 * SaveParams writes it back. A path picked in the file dialog goes into the same field as a typed
 * one, so both are saved alike.
 */
#include "MyfParamForm.h"

#include <core/data/AppInfo.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString MyfParamTr(const char *text)
{
    return QCoreApplication::translate("TMYFParamForm", text);
}

} // namespace

TMYFParamForm::TMYFParamForm(QWidget *parent)
    : T_ParamForm(parent)
    , AfmEdit(new TDBEdit(PanData))
    , XsdFileEdit(new TDBEdit(PanData))
    , OpenSBtn(new QToolButton(PanData))
{
    setObjectName(QStringLiteral("MYFParamForm"));
    setWindowTitle(MyfParamTr("Παράμετροι ΜΥΦ"));
    // Reads no stored setting; it only yields one row with typed columns to bind to. The lengths
    // 10 and 150 are repeated in the setMaxLength calls, so an edit accepts no more than its
    // column holds.
    PrmFDS->SetSelectSQL(
        QStringLiteral("SELECT CAST('' AS VARCHAR(10)) AS AFM, CAST('' AS VARCHAR(150)) AS XSDFILE FROM DUAL"));
    AfmEdit->setObjectName(QStringLiteral("AFM"));
    AfmEdit->SetDataSource(&MasterSource());
    AfmEdit->SetDataField(QStringLiteral("AFM"));
    AfmEdit->setMaxLength(10);
    XsdFileEdit->setObjectName(QStringLiteral("XSDFILE"));
    XsdFileEdit->SetDataSource(&MasterSource());
    XsdFileEdit->SetDataField(QStringLiteral("XSDFILE"));
    XsdFileEdit->setMaxLength(150);
    XsdFileEdit->setMinimumWidth(320);
    OpenSBtn->setObjectName(QStringLiteral("OpenSBtn"));
    OpenSBtn->setText(QStringLiteral("..."));

    auto *file = new QHBoxLayout;
    file->addWidget(XsdFileEdit, 1);
    file->addWidget(OpenSBtn);
    auto *form = new QFormLayout;
    form->addRow(MyfParamTr("ΑΦΜ Εκδότη"), AfmEdit);
    form->addRow(MyfParamTr("Αρχείο XSD"), file);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch();

    ChooseFile = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), MyfParamTr("Αρχεία XSD (*.xsd)"));
    };
    connect(OpenSBtn, &QToolButton::clicked, this, [this] { OpenSBtnClick(); });
    resize(520, 200);
}

TMYFParamForm::~TMYFParamForm() = default;

// One setting uses the Value calls and the path uses the Data calls. SaveParams and
// TMYFForm::FormCreate keep the same pairing, so a change has to be made in all three.
void TMYFParamForm::LoadParams()
{
    PrmFDS->FieldByName(QStringLiteral("AFM")).SetAsString(GetAppInfoValue(QStringLiteral("MYF_AFM"), QString()));
    PrmFDS->FieldByName(QStringLiteral("XSDFILE"))
        .SetAsString(GetAppInfoData(QStringLiteral("MYF_XSD_FILE"), QString()));
}

void TMYFParamForm::SaveParams()
{
    SetAppInfoValue(QStringLiteral("MYF_AFM"), PrmFDS->FieldByName(QStringLiteral("AFM")).AsString());
    SetAppInfoData(QStringLiteral("MYF_XSD_FILE"), PrmFDS->FieldByName(QStringLiteral("XSDFILE")).AsString());
}

void TMYFParamForm::OpenSBtnClick()
{
    const QString fileName = ChooseFile(this);
    if (fileName.isEmpty())
        return;
    // A field can be assigned only while the data set is being edited. An edit or insert already
    // in progress is simply continued.
    if (PrmFDS->State() != dsEdit && PrmFDS->State() != dsInsert)
        PrmFDS->Edit();
    PrmFDS->FieldByName(QStringLiteral("XSDFILE")).SetAsString(fileName);
}
