/*
 * Gives the document form its second party, the representative: a look-up dataset, header fields
 * tied to it, a row with two edits, and the opening of that party's window. BuildRepresentative
 * creates the row hidden and must run before UpdateRepresentativeFields, which shows or hides it
 * by the document's type and series.
 */
#include "DocumentForm.h"

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

void TDocumentForm::BuildRepresentative()
{
    // Aliased as the header's join, so that one condition serves the look-up and the search.
    DelivFDS = FormDataSet("DelivFDS",
        QStringLiteral("SELECT DLV.ACC_ID AS ACC2_ID, DLV.ACC_CODE AS DLV_CODE, "
                       "DLV.ACC_NAME AS DLV_NAME, DLV.ACC_AFM AS DLV_AFM FROM ACCOUNT DLV "
                       "WHERE /*FLT1*/ DLV.ACC_TYPE = %1 ORDER BY DLV.ACC_CODE")
            .arg(PartyType()));
    DelivFDS->AddField(QStringLiteral("ACC2_ID"), ftInteger);
    if (!DocumentFDS->FindField(QStringLiteral("ACC2_ID")))
        DocumentFDS->AddField(QStringLiteral("ACC2_ID"), ftInteger);
    for (const auto &[name, origin, size, label] :
        { std::tuple { "DLV_CODE", "DLV.ACC_CODE", 15, QT_TR_NOOP("Κωδικός") },
            std::tuple { "DLV_NAME", "DLV.ACC_NAME", 39, QT_TR_NOOP("Επωνυμία") },
            std::tuple { "DLV_AFM", "DLV.ACC_AFM", 15, QT_TR_NOOP("Α.Φ.Μ.") } }) {
        // Each name goes into both datasets, so the header field and its look-up column match by
        // name. The origin keeps the DLV alias that the look-up's own SQL uses.
        DelivFDS->AddField(QLatin1String(name), ftString, size).SetDisplayLabel(tr(label));
        TField &lookup = DocumentFDS->AddField(QLatin1String(name), ftString, size, fkInternalCalc);
        lookup.SetOrigin(QLatin1String(origin));
        lookup.SetLookupDataSet(DelivFDS);
    }

    PanRepresentative = new QWidget(PanHeader);
    PanRepresentative->setObjectName(QStringLiteral("PanRepresentative"));
    auto *row = new QHBoxLayout(PanRepresentative);
    row->setContentsMargins(0, 0, 0, 0);
    AccCode2Edt = new TDBEdit(
        PanRepresentative, &MasterSource(), QStringLiteral("DLV_CODE"), QStringLiteral("AccCode2Edt"));
    AccDescEdt = new TDBEdit(
        PanRepresentative, &MasterSource(), QStringLiteral("DLV_NAME"), QStringLiteral("AccDescEdt"));
    for (TDBEdit *edit : { AccCode2Edt, AccDescEdt })
        edit->installEventFilter(this);
    row->addWidget(new QLabel(tr("Αντιπρόσωπος"), PanRepresentative));
    row->addWidget(AccCode2Edt);
    row->addWidget(AccDescEdt, 1);
    // The header panel must already have a grid layout, because the cast does not check it. The
    // row goes below the last one and spans the full width.
    auto *grid = static_cast<QGridLayout *>(PanHeader->layout());
    grid->addWidget(PanRepresentative, grid->rowCount(), 0, 1, grid->columnCount());
    PanRepresentative->hide();
}

void TDocumentForm::UpdateRepresentativeFields()
{
    const bool trading = DocType() == static_cast<int>(TDocType::Purchases)
        || DocType() == static_cast<int>(TDocType::Sales);
    // Both conditions are needed: a document of another type hides the row even when its series
    // sets the flag.
    const bool shown = trading && m_series.Representative;
    PanRepresentative->setVisible(shown);
    // A hidden row goes back to DLV_CODE. The edit is bound again only when the field really
    // changes.
    const QString code
        = shown && m_series.CodeToTaxNo ? QStringLiteral("DLV_AFM") : QStringLiteral("DLV_CODE");
    if (AccCode2Edt->DataField() != code)
        AccCode2Edt->SetDataField(code);
}

void TDocumentForm::OpenRepresentativeWindow(const QString &className, int rightId)
{
    if (!HasHeader() || !OpenPartyWindow)
        return;
    const TField &representative = DocumentFDS->FieldByName(QStringLiteral("ACC2_ID"));
    // Without a representative there is no account to filter by; with ACC2_ID 57 the window opens
    // on ACC_ID = 57.
    if (representative.IsNull())
        return;
    OpenPartyWindow(className, QStringLiteral("ACC_ID = %1").arg(representative.AsInteger()), rightId);
}
