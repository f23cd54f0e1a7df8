#pragma once

#include <core/forms/ModlFrm.h>

class T_PrinterForm;
class TDBGrid;

// "Κανάλι / Τερματικό": every computer's path of the printer form's current
// printer, edited in place and written at once.
class T_PrinterPorts final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_PrinterPorts(T_PrinterForm *owner);

    TDBGrid *DBGrid1;
};
