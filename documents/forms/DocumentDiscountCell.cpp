/*
 * Keeps a small percent button inside the discount cell of the current line, as the way into the
 * cascaded discount. Requests to place it are queued and gathered into one, which later fits the
 * button to the cell or hides it.
 */
#include "DocumentForm.h"

#include <framework/recordforms/FDBGrid.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/datasetmodel.h>

#include <QMetaObject>
#include <QToolButton>

void TDocumentForm::BuildCascadeButton()
{
    SpeedButton1 = new QToolButton(DetailGrid->viewport());
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("%"));
    SpeedButton1->setToolTip(tr("Υπολογισμός έκπτωσης"));
    // A click leaves the focus (and the line being entered) in the grid.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->hide();
    connect(SpeedButton1, &QToolButton::clicked, this, &TDocumentForm::CascadeDiscountClick);
    DetailGrid->viewport()->installEventFilter(this);
}

void TDocumentForm::QueueCascadeButtonPlace()
{
    if (m_cascadePlacePending)
        return;
    m_cascadePlacePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before placing, so that a request raised by the placing itself is queued and
            // not lost.
            m_cascadePlacePending = false;
            PlaceCascadeButton();
        },
        Qt::QueuedConnection);
}

void TDocumentForm::PlaceCascadeButton()
{
    QRect cell;
    if (m_series.CascadeDiscount && StrnFDS->Active() && !StrnFDS->IsEmpty()) {
        const TDataSetModel &model = DetailGrid->Model();
        for (int column = 0; column < model.columnCount(); ++column) {
            const TField *field = model.FieldAt(column);
            if (field && field->FieldName() == u"IS_DISCP" && !DetailGrid->isColumnHidden(column)) {
                cell = DetailCellRect(column, DetailGrid->currentIndex().row());
                break;
            }
        }
    }
    const bool shown = cell.isValid() && DetailGrid->viewport()->rect().intersects(cell);
    if (shown) {
        const int side = cell.height();
        // QRect::right() is the last pixel inside the cell, hence the + 1: with right 199 and
        // height 20 the square covers 180 to 199.
        const QRect place(cell.right() - side + 1, cell.top(), side, side);
        if (SpeedButton1->geometry() != place)
            SpeedButton1->setGeometry(place);
    }
    // isHidden tells the button's own state even while its window is not visible; setVisible runs
    // only on a change.
    if (SpeedButton1->isHidden() == shown)
        SpeedButton1->setVisible(shown);
}
