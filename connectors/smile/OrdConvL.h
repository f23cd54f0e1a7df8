#pragma once

#include "SmileFormParts.h"
#include "SmileOrderConversion.h"

#include <core/forms/ModlFrm.h>

class TDBGrid;
class TDataSource;
class TdxMemData;

// "Προβολή Παραγγελίας": the lines of one customer order of the run, printable.
class TOrderConvOrderForm final : public T_ModalForm
{
    Q_OBJECT
public:
    TOrderConvOrderForm(const QList<TSmileOrderItemRow> &lines, QWidget *parent = nullptr);

    TdxMemData *LinesMDS;
    TDBGrid *LinesGrid;
    TSmileListingPrinter Print;

    // "Ανάλυση Παραγγελίας".
    void PrintOrderClick();

private:
    TDataSource *m_source;
};
