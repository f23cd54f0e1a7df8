#pragma once

#include "Workbook.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The readers of the two file kinds; null with error when the file cannot be read.
std::unique_ptr<TWorkbookReader> OpenXlsxReader(const QString &fileName, QString &error);
std::unique_ptr<TWorkbookReader> OpenXlsReader(const QString &fileName, QString &error);
