#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The text files of the import entries of the count and opening-balance windows.

// The filter of their open dialogs, "Αρχεία ASCII,Text|*.asc;*.txt|Όλα τα αρχεία|*.*".
QString ImportFileFilter();

// Chooses the file to import; empty when cancelled. Replaceable, so tests need no
// interaction.
using TImportFileChooser = std::function<QString(QWidget *parent)>;
TImportFileChooser &ImportFileChooser();

// The lines of a text file (UTF-8 when it is valid UTF-8, else code page 1253);
// false when it cannot be read.
bool ReadImportLines(const QString &fileName, QStringList &lines);

// One column of an error list: its field, caption and width.
struct TErrorColumn
{
    QString Name;
    QString Caption;
    int Width = 255;
};

// The rows (one text per column) in a list of that name, offered to the
// print-destination dialog with the title.
void ShowImportErrors(const QString &listName, const QList<TErrorColumn> &columns,
    const QList<QStringList> &rows, const QString &title, QWidget *parent);

// Offers the rows a run could not take: "Δεν βρέθηκαν/αναγνώστηκαν εγγραφές",
// "Προβολή των σφαλμάτων;" (Yes preselected), then the print-destination dialog over
// them with the title. columns name the rows' texts, one caption each.
void OfferImportErrors(
    const QStringList &columns, const QList<QStringList> &rows, const QString &title, QWidget *parent);
