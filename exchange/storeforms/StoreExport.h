#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The item files the store windows export: one line "%-25.25s %8.3f" (barcode,
// value with the decimal ",") per row, in code page 1253, every line ending with
// CR LF.

QString StoreExportLine(const QString &barcode, double value);

// The file name proposed for a document: its name trimmed, without any folder
// part, so that a name like "..\x" cannot point the dialog elsewhere.
QString ProposedExportName(const QString &documentName);

// Writes the lines; false when the file cannot be written.
bool WriteStoreExport(const QString &fileName, const QStringList &lines);

// The save dialog of the exports (extension "txt", the text-file filter, the
// current folder); an empty answer cancels. Tests replace it.
using TExportFileAsker = std::function<QString(QWidget *parent, const QString &proposed)>;
TExportFileAsker &AskExportFileName();

// Asks for the file and writes the lines; a write error shows "Σφάλμα κατά την
// εγγραφή του αρχείου". False when cancelled or failed.
bool ExportStoreLines(QWidget *parent, const QString &proposed, const QStringList &lines);
