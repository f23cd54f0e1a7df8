/*
 * Helpers for importing text files and for showing what an import refused. The file name comes
 * from a replaceable chooser, the file is read whole and split into lines, and rejected rows go
 * through a temporary in-memory table to the print destination window.
 */
#include "ImportFiles.h"

#include <framework/maintenance/PrintDestination.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/text/codepages.h>
#include <core/ui/Dlgs.h>
#include <core/ui/ModalResult.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QStringConverter>

QString ImportFileFilter()
{
    return QCoreApplication::translate("ImportFiles", "Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*)");
}

TImportFileChooser &ImportFileChooser()
{
    // Built on the first call and returned by reference, so assigning another function replaces
    // the dialog for later callers too. Cancelling gives an empty name.
    static TImportFileChooser chooser = [](QWidget *parent) {
        QFileDialog dialog(parent, QString(), QStringLiteral("."), ImportFileFilter());
        dialog.setDefaultSuffix(QStringLiteral("asc"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                         : QString();
    };
    return chooser;
}

bool ReadImportLines(const QString &fileName, QStringList &lines)
{
    // A file that can't be opened leaves the caller's lines untouched.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // One invalid UTF-8 sequence makes the whole file be decoded again as Windows Greek; plain
    // ASCII passes as UTF-8.
    if (decoder.hasError())
        text = ConvertCodePage(bytes, CodePageWindowsGreek);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines = text.split(u'\n');
    // A closing line break leaves one empty piece: "a\nb\n" splits into "a", "b", "" and gives two
    // lines. An empty file gives no lines but still returns true.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

void OfferImportErrors(const QStringList &columns, const QList<QStringList> &rows, const QString &title,
                       QWidget *parent)
{
    if (rows.isEmpty())
        return;
    if (AskQuestion(QCoreApplication::translate("ImportFiles", "Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των "
                                                               "σφαλμάτων;"),
                    QString(), mrYes)
        != mrYes)
        return;
    TdxMemData errors;
    for (int column = 0; column < columns.size(); ++column)
        errors.AddField(QStringLiteral("C%1").arg(column), ftString, 255).SetDisplayLabel(columns.at(column));
    errors.Open();
    for (const QStringList &row : rows) {
        errors.Append();
        // A row shorter than the columns gives empty cells; longer text is cut to the field size
        // of 255.
        for (int column = 0; column < columns.size(); ++column)
            errors.FieldByName(QStringLiteral("C%1").arg(column)).SetAsString(row.value(column).left(255));
        errors.Post();
    }
    ShowPrintDestination(errors, title + QCoreApplication::translate("ImportFiles", " - Κατάσταση λαθών"), parent);
}
