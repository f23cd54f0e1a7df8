#pragma once

#include "GlArticles.h"

#include <stdexcept>

namespace fb {
class Connection;
}

// A file of the export that could not be created or written.
class TGlFileError final : public std::runtime_error
{
public:
    explicit TGlFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Writes the article lines (in their order) and, for types 4 to 6, the trading
// parties to the files of the file type. Types 4 and 5 refuse one path for both
// files before anything is written. A file error raises TGlFileError; a
// transaction code that is not an integer raises EConvertError. Each file is
// written aside (TExportFile) and the files take their names together, the
// parties' first, only when the whole run succeeded and both are on the disk:
// after an error no file of the run is in place, and a file of an earlier run at
// that path stays as it was. With journal, the pair is recorded before its renames
// (ExportJournal.h), so a run killed between them is completed at the next start.
void WriteExportFiles(TGlFileType type, const std::vector<TGlArticleLine> &lines,
                      const std::vector<TGlCustomer> &customers, const QString &documentsPath,
                      const QString &partiesPath, fb::Connection *journal = nullptr);

// The proposed file names of the export when none was stored: "GTemp" and
// "AccGTemp" in the user's home folder.
QString DefaultGlDocumentsFile();
QString DefaultGlPartiesFile();

// The day number of the binary types: days from 30 December 1899 minus 26664
// (1 January 1973 is day 1).
qint16 GlBinaryDay(const QDate &date);
