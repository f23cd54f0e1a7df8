/*
 * Formats item lines at fixed width and saves them to a text file the user picks. ExportStoreLines
 * ties the steps together: it asks for a name through the replaceable AskExportFileName, then
 * hands the finished lines to WriteStoreExport.
 */
#include "StoreExport.h"

#include <core/text/codepages.h>
#include <core/ui/Dlgs.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

QString StoreExportLine(const QString &barcode, double value)
{
    // A short line is 25 + 1 + 8 = 34 characters: 1.5 becomes "   1,500". Longer barcodes are cut,
    // but 8 is only a minimum width, so 12345.678 takes nine characters.
    return barcode.left(25).leftJustified(25, u' ') + u' '
           + QString::asprintf("%8.3f", value).replace(u'.', u',');
}

QString ProposedExportName(const QString &documentName)
{
    QString name = documentName.trimmed();
    // Backslashes become slashes so that fileName() cuts Windows paths too: "a\b\list1" gives
    // "list1".
    name.replace(u'\\', u'/');
    return QFileInfo(name).fileName();
}

bool WriteStoreExport(const QString &fileName, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    return file.open(QIODevice::WriteOnly) && file.write(ConvertCodePage(text, CodePageNone)) >= 0 && file.commit();
}

TExportFileAsker &AskExportFileName()
{
    // One shared instance returned by reference, so an assignment replaces the dialog for later
    // exports.
    static TExportFileAsker asker = [](QWidget *parent, const QString &proposed) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setNameFilters({QCoreApplication::translate("TStoreExport", "Αρχεία Text (*.txt)"),
                               QCoreApplication::translate("TStoreExport", "Όλα τα αρχεία (*.*)")});
        dialog.setDirectory(QDir::currentPath());
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return asker;
}

bool ExportStoreLines(QWidget *parent, const QString &proposed, const QStringList &lines)
{
    const QString fileName = AskExportFileName()(parent, proposed);
    if (fileName.isEmpty())
        return false;
    if (!WriteStoreExport(fileName, lines)) {
        ShowMessageKind(QCoreApplication::translate("TStoreExport", "Σφάλμα κατά την εγγραφή του αρχείου"), QString(),
                        MessageIcon::Error);
        return false;
    }
    return true;
}
