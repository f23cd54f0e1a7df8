#pragma once

#include <QString>

#include <functional>

class TDataSet;

// The Excel destination: the data set's visible fields, with the group-header
// and heading fields (Tag mod 8 from 1 to 7) shown for the time of the export,
// into a new workbook in a temporary folder, which the desktop's spreadsheet
// program then opens. The fields shown for it are hidden again in every outcome.
// False with the reason in errorText when the workbook could not be written, or
// was written but nothing could open it (errorText then names the file).
// The workbook's file is named after title (the data set's name when there is none).
bool ExportToExcel(TDataSet &data, QString &errorText, const QString &title = QString());

// Opens a written workbook; the desktop's program for it unless a test replaces
// it. False when nothing could open it.
using TFileOpener = std::function<bool(const QString &fileName)>;
TFileOpener &ExcelFileOpener();
