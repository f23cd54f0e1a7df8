/*
 * Parameter window of the store link whose one editable part is a VAT code grid. LoadParams hands
 * the grid the window's transaction, and from then on the grid itself writes each typed code
 * there, so SaveParams has no codes to collect and writes just the kind's row.
 */
#include "StorePrmFrm.h"

#include "VatRefRows.h"

#include <connectors/erp/ConnectorSettings.h>
#include <connectors/erp/RemoteRow.h>

#include <core/data/dataseterror.h>
#include <core/data/field.h>
#include <core/data/fibdataset.h>

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

TRemoteStorePrmForm::TRemoteStorePrmForm(QWidget *parent)
    : T_ParamForm(parent)
    , VatGrid(new TVatRefGrid(ConnectorSettings::Store, QStringLiteral("BackOffice"), PanData))
{
    setObjectName(QStringLiteral("RemoteStorePrmForm"));
    setWindowTitle(QCoreApplication::translate("TRemoteStorePrmForm", "Παράμετροι BackOffice"));
    // One literal row gives PrmFDS an RM_ID field, which LoadParams then sets by name.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT CAST(8 AS INTEGER) AS RM_ID FROM DUAL"));
    VatGrid->Changed = [this] { SetModified(true); };
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(new QLabel(QCoreApplication::translate("TRemoteStorePrmForm", "Αντιστοίχιση ΦΠΑ"), PanData));
    layout->addWidget(VatGrid, 1);
    resize(460, 380);
}

TRemoteStorePrmForm::~TRemoteStorePrmForm() = default;

void TRemoteStorePrmForm::LoadParams()
{
    PrmFDS->FieldByName(QStringLiteral("RM_ID")).SetValue(int(ConnectorSettings::Store));
    VatGrid->Fill(IBTransaction());
}

void TRemoteStorePrmForm::SaveParams()
{
    try {
        WriteRemoteData(IBTransaction(), ConnectorSettings::Store, QByteArray());
    } catch (const std::exception &error) {
        // A failed write leaves as DataSetError, carrying the same text.
        throw DataSetError(QString::fromUtf8(error.what()));
    }
}
