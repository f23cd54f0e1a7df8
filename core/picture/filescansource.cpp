/*
 * Shows a file dialog and reads the chosen picture: a cancelled dialog gives nothing, an
 * unreadable file a null image, which ScanPicture reports as an error.
 */
#include "filescansource.h"

#include <QCoreApplication>
#include <QFileDialog>

std::optional<QImage> TFileScanSource::Acquire(QWidget *parent)
{
    const QString fileName = QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("TFileScanSource", "Επιλογή εικόνας"), QString(),
        QCoreApplication::translate("TFileScanSource", "Εικόνες (*.bmp *.jpg *.jpeg *.png)"));
    if (fileName.isEmpty())
        return std::nullopt;
    return QImage(fileName);
}
