#pragma once

#include "GlArticles.h"

#include <stdexcept>

// A file of the export that could not be created or written.
class TGlFileError final : public std::runtime_error
{
public:
    explicit TGlFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Writes the article lines (in their order) and, for types 4 to 6, the trading
// parties to the files of the file type. Types 4 and 5 refuse one path for both
// files before anything is written. A file error raises TGlFileError; a
// transaction code that is not an integer raises EConvertError. The files opened
// so far are closed in any case, and type 6 still writes the articles collected
// up to the error.
void WriteExportFiles(TGlFileType type, const std::vector<TGlArticleLine> &lines,
                      const std::vector<TGlCustomer> &customers, const QString &documentsPath,
                      const QString &partiesPath);

// The day number of the binary types: days from 30 December 1899 minus 26664
// (1 January 1973 is day 1).
qint16 GlBinaryDay(const QDate &date);
