/*
 * Lets the user pick a text file, reads it into lines and lists the rows that could not be
 * imported. Errors are copied into a data set in memory, so the print destination dialog can show
 * them like other data. OfferImportErrors asks the user first and then goes through
 * ShowImportErrors.
 */
#include "ImportFiles.h"

#include "ImportText.h"

#include <framework/maintenance/PrintDestination.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>

QString ImportFileFilter()
{
    return QCoreApplication::translate("ImportFiles", "Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*)");
}

TImportFileChooser &ImportFileChooser()
{
    // The function is kept in a static and returned by reference, so a caller can assign another
    // chooser for all later calls. An empty string means that no file was chosen.
    static TImportFileChooser chooser = [](QWidget *parent) {
        QFileDialog dialog(parent, QString(), QStringLiteral("."), ImportFileFilter());
        dialog.setDefaultSuffix(QStringLiteral("asc"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
            ? dialog.selectedFiles().first()
            : QString();
    };
    return chooser;
}

bool ReadImportLines(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    // On failure lines keeps its old content.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    lines = SplitImportLines(DecodeImportText(file.readAll()));
    return true;
}

void ShowImportErrors(const QString &listName, const QList<TErrorColumn> &columns,
    const QList<QStringList> &rows, const QString &title, QWidget *parent)
{
    TdxMemData errors;
    if (!listName.isEmpty())
        errors.SetName(listName);
    for (const TErrorColumn &column : columns)
        errors.AddField(column.Name, ftString, column.Width).SetDisplayLabel(column.Caption);
    errors.Open();
    for (const QStringList &row : rows) {
        errors.Append();
        // value() gives an empty string where a row is too short, and surplus cells are ignored.
        // Text is cut to the field's width: with a width of 3, ABCDE is stored as ABC.
        for (int column = 0; column < columns.size(); ++column)
            errors.FieldByName(columns.at(column).Name)
                .SetAsString(row.value(column).left(columns.at(column).Width));
        errors.Post();
    }
    // Appending leaves the cursor on the last row, so it is moved back to the top.
    errors.First();
    ShowPrintDestination(errors, title, parent);
}

void OfferImportErrors(
    const QStringList &columns, const QList<QStringList> &rows, const QString &title, QWidget *parent)
{
    if (rows.isEmpty())
        return;
    if (AskQuestion(QCoreApplication::translate("ImportFiles",
                        "Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των "
                        "σφαλμάτων;"),
            QString(), mrYes)
        != mrYes)
        return;
    QList<TErrorColumn> listed;
    // The fields are named C0, C1 and so on, so captions may repeat or contain any characters.
    for (int column = 0; column < columns.size(); ++column)
        listed.append({ QStringLiteral("C%1").arg(column), columns.at(column) });
    ShowImportErrors(QString(), listed, rows,
        title + QCoreApplication::translate("ImportFiles", " - Κατάσταση λαθών"), parent);
}
