#pragma once

#include <framework/printing/printers/PrinterDataRecord.h>

#include <QString>

#include <functional>

class QWidget;

// What a printer choice dialog hands its caller after OK: the chosen printer's
// record, its path on this computer (the name of a printer queue; empty: no
// printer), the copies and, for text printers, the two check boxes.
struct TPrinterChoice
{
    PrinterDataRecord Record;
    QString Path;
    int Copies = 1;
    bool Condensed = false;
    bool Elite = false;
};

enum class TPrinterKind { Graphic, Text };

// Shows the choice dialog of graphic or text printers modally; false when it was
// cancelled. The printer choice dialogs fill it at start-up.
using TPrinterChoiceDialog = std::function<bool(TPrinterKind kind, QWidget *parent, TPrinterChoice &choice)>;
TPrinterChoiceDialog &PrinterChoiceDialog();
