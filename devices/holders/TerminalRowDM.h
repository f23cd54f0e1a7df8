#pragma once

#include "T_TerminalDeviceDM.h"

// The holder of a terminal of a TERMINAL row: each activation first reads the
// row by RowId (model, description, computer, enable flag, settings) and, when
// the device opened, tests its link; SaveParams writes the row back. It serves
// the terminal kinds whose own holder class is not part of the program.
class TTerminalRowDM : public T_TerminalDeviceDM
{
    Q_OBJECT
public:
    explicit TTerminalRowDM(QObject *parent = nullptr);

    // False without activation when the row is missing; otherwise the base
    // sequence, and when it succeeded the result of Test.
    bool Activate() override;
    // Updates TR_TYPE, TR_DATA, TR_DESC, TR_PCNAME and TR_ENABLE of the row.
    void SaveParams() override;

    // Reads the row into the holder; false when it is missing.
    bool ReadRow();
};
