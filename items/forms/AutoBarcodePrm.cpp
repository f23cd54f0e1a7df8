/*
 * Edits the prefix and running number of the automatic barcodes, two values kept as AppInfo
 * settings. LoadParams copies them into the one-row buffer behind PrmFDS, the two bound edits
 * change that buffer, and SaveParams writes it back. Changes reported by the data source run
 * ShowAvailability, which works out the two counts again through AutoBarcodeCapacity.
 */
#include "AutoBarcodePrm.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/data/AppInfo.h>

#include <QFormLayout>
#include <QLineEdit>

namespace {

const QString PrefixKey = QStringLiteral("AUTOBARCODE_EANPRM_PREFIX");
const QString LastNumberKey = QStringLiteral("AUTOBARCODE_EANPRM_LASTNO");
constexpr int BodyLength = 12;

} // namespace

// Multiplies by ten once for each of the 12 positions that the prefix leaves free. Prefix 200010
// has 6 characters, so Maximum is 1000000, and with lastNo 0 Remaining is 999999. A prefix of 12
// characters or more skips the loop and leaves Maximum at 1. Remaining drops below zero once
// lastNo reaches Maximum.
TAutoBarcodeCapacity AutoBarcodeCapacity(const QString &prefix, qint64 lastNo)
{
    TAutoBarcodeCapacity capacity;
    capacity.Maximum = 1;
    for (qsizetype free = BodyLength - prefix.size(); free > 0; --free)
        capacity.Maximum *= 10;
    capacity.Remaining = capacity.Maximum - lastNo - 1;
    return capacity;
}

TAutoItemBarcodePrm::TAutoItemBarcodePrm(QWidget *parent)
    : T_ParamForm(parent)
    , EdPrefix(new TDBEdit(PanData))
    , EdLastNo(new TDBEdit(PanData))
    , EdMaximum(new QLineEdit(PanData))
    , EdRemaining(new QLineEdit(PanData))
{
    setObjectName(QStringLiteral("AutoItemBarcodePrm"));
    setWindowTitle(tr("Παράμετροι δημιουργίας Barcode"));
    // DUAL supplies a single row whose two casts just give the buffer its columns; LoadParams puts
    // the stored values in.
    PrmFDS->SetSelectSQL(QStringLiteral("SELECT D, CAST('' AS VARCHAR(12)) AS EANPREFIX, "
                                        "CAST(0 AS INTEGER) AS EANLASTNO FROM DUAL"));
    PrmFDS->AddField(QStringLiteral("EANPREFIX"), ftString, 12);
    PrmFDS->AddField(QStringLiteral("EANLASTNO"), ftInteger);

    EdPrefix->setObjectName(QStringLiteral("EANPREFIX"));
    EdPrefix->SetDataSource(&MasterSource());
    EdPrefix->SetDataField(QStringLiteral("EANPREFIX"));
    EdPrefix->setMaxLength(BodyLength);
    EdLastNo->setObjectName(QStringLiteral("EANLASTNO"));
    EdLastNo->SetDataSource(&MasterSource());
    EdLastNo->SetDataField(QStringLiteral("EANLASTNO"));
    for (QLineEdit *shown : {EdMaximum, EdRemaining}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }

    auto *layout = new QFormLayout(PanData);
    layout->addRow(tr("Barcode Prefix"), EdPrefix);
    layout->addRow(tr("Τρέχων ΑΑ"), EdLastNo);
    layout->addRow(tr("Μέγιστος αριθμός δημιουργούμενων barcode"), EdMaximum);
    layout->addRow(tr("Εναπομείναντα Barcode (κατά προσέγγιση)"), EdRemaining);

    connect(&MasterSource(), &TDataSource::recordChanged, this, [this] { ShowAvailability(); });
    connect(&MasterSource(), &TDataSource::dataSetChanged, this, [this] { ShowAvailability(); });
    resize(420, 200);
}

TAutoItemBarcodePrm::~TAutoItemBarcodePrm() = default;

void TAutoItemBarcodePrm::LoadParams()
{
    // A missing setting falls back to prefix 200010 and number 0.
    PrmFDS->FieldByName(QStringLiteral("EANPREFIX")).SetAsString(GetAppInfoValue(PrefixKey, QStringLiteral("200010")));
    PrmFDS->FieldByName(QStringLiteral("EANLASTNO")).SetAsInteger(GetAppInfoInt(LastNumberKey, 0));
    ShowAvailability();
}

void TAutoItemBarcodePrm::SaveParams()
{
    SetAppInfoValue(PrefixKey, PrmFDS->FieldByName(QStringLiteral("EANPREFIX")).AsString());
    SetAppInfoInt(LastNumberKey, PrmFDS->FieldByName(QStringLiteral("EANLASTNO")).AsInteger());
}

void TAutoItemBarcodePrm::ShowAvailability()
{
    // Without a row there is nothing to count from, so both boxes go blank instead of showing a
    // number.
    if (!PrmFDS->Active() || PrmFDS->IsEmpty()) {
        EdMaximum->clear();
        EdRemaining->clear();
        return;
    }
    const TAutoBarcodeCapacity capacity
        = AutoBarcodeCapacity(PrmFDS->FieldByName(QStringLiteral("EANPREFIX")).AsString(),
                              PrmFDS->FieldByName(QStringLiteral("EANLASTNO")).AsInteger());
    EdMaximum->setText(QString::number(capacity.Maximum));
    EdRemaining->setText(QString::number(capacity.Remaining));
}
