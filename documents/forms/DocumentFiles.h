#pragma once

#include "DocumentFormFaces.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class TDataSet;

// The jobs of a document entry form that act on whole documents: the document
// file (export of the current or every listed document, its e-mail, the import
// of a file after a check pass), the deletion of every listed document and the
// last prices of a line's item for the party (F6). Attached to every
// TDocumentForm (AttachDocumentFiles); it holds only the face it asks of the form
// (TDocumentFilesFace).
class TDocumentFiles final : public QObject
{
    Q_OBJECT
public:
    explicit TDocumentFiles(TDocumentFilesFace &form);

    QAction *InsertDocs;
    QAction *MenuFileExport;
    QAction *Email1;
    QAction *deleteall;

    void InsertDocsClick();
    void MenuFileExportClick();
    void Email1Click();
    void deleteallClick();

    // The lines of the current document, or of every listed one (each followed by an
    // empty line), written to the file the user chooses; true when written.
    bool ExportDocuments(bool all);
    // Writes the lines to the chosen file (kept in FileName); false when cancelled or not written.
    bool SaveDocumentsFile(const QStringList &lines);
    // The check pass with its parameters dialog; true when the import may run.
    bool CheckDocumentsFile(const QStringList &lines);
    // The import pass: each document of the file entered and saved unattended.
    void ImportDocumentsFile(const QStringList &lines);
    // Deletes every listed document the checks allow, from the first.
    void DeleteListed();
    // The list "Τελευταίες Τιμές είδους / συναλλασόμενου" of the current line.
    void ShowLastPrices();

    // The file written by the last export, for the e-mail.
    QString FileName;
    // The fixed party and series of the running import (empty: none).
    QString FixedAccountCode;
    QString FixedSeriesCode;
    // The lines the last import could not enter.
    QStringList LeftOut;

    // Replaceable for tests: file choices (empty: cancelled), the import parameters
    // (false: cancelled), the error list, the mail (list: the compose window for the
    // user to address; else sent at once to the party; true when sent) and the last prices.
    std::function<QString()> ChooseSaveFile;
    std::function<QString()> ChooseOpenFile;
    std::function<bool(TDocumentFiles &files)> ChooseImportParams;
    std::function<void(const QString &title, const QStringList &errors)> ShowErrorList;
    std::function<bool(const QString &fileName, bool list, const QString &recipient)> SendMail;
    std::function<void(TDataSet &prices)> ShowPrices;

private:
    QString AccountLabel() const;
    void EnterLine(const struct TDocumentFilePlanLine &line, bool first);
    // The identity the document in the window claims at its save: its party, series,
    // number and year, when the file numbers it in a series with DS_DOCUNIQUE "T".
    struct TDocumentClaim FileDocumentClaim() const;

    TDocumentFilesFace &m_form;
};

// Gives the form its document-file jobs; the document form calls it once.
TDocumentFiles *AttachDocumentFiles(TDocumentFilesFace &form);
