#pragma once

#include "SmileFormParts.h"
#include "SmileOrderConversion.h"

#include <core/forms/ModlFrm.h>

class TDBGrid;
class TDataSource;
class TdxMemData;

// "Ανάλυση ΕΙδών": the items of the aggregate order run with the quantities to
// order; OK goes on to writing the orders.
class TOrderConv3 final : public T_ModalForm
{
    Q_OBJECT
public:
    TOrderConv3(const QList<TSmileOrderItemRow> &items, QWidget *parent = nullptr);

    TdxMemData *OrderTrnMDS;
    TDBGrid *ItemGrid;
    TSmileListingPrinter Print;

    // "Ανάλυση Συγκεντρωτικής Παραγγελίας".
    void PrintAnalysisClick();
    // "Εκτύπωση διαθεσίμων": what stays available of each item.
    void PrintAvailableClick();

private:
    const QList<TSmileOrderItemRow> &m_items;
    TDataSource *m_source;
};
