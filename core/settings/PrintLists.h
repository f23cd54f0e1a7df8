#pragma once

#include <QList>
#include <QString>

// One printer definition (table PRINTER).
struct TPrintersRec
{
    int PR_ID = 0;
    QString PR_DESC;
};

// One print form of the document kind 7 (table VFORM).
struct TVFormRec
{
    int VF_ID = 0;
    QString VF_DESC;
};

// The program-wide lists the start-up loads.
QList<TPrintersRec> &PrintersList();
QList<TVFormRec> &VFormList();

// Refill the lists from the database: one entry per row, rows in the order the
// server gives them; a row that cannot be read leaves an empty entry at the end.
void LoadPrintersList();
void LoadVFormList();
