/*
 * Brings the chain's mix-and-match offers in by one of two ways that meet in ReadWorkbook: an FTP
 * download or a workbook picked by the user. Both go on only with a non-empty file name, so an
 * empty one ends the import there. ReadWorkbook passes the file to the importer on the form's own
 * transaction, lets it write to the form's log, and turns a workbook error into a log line, an
 * error box and a false result.
 */
#include "OKMixMatchFrm.h"
#include "OKFtp.h"

#include <partners/okmarkets/OkMixMatch.h>
#include <core/workbook/PartnerWorkbook.h>

#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QLabel>

TOKMixMatchForm::TOKMixMatchForm(QWidget *parent)
    : TOKImportDialog(tr("Εισαγωγή προσφορών (Mix & Match)"), tr("Εργασία εισαγωγής προσφορών (Mix && Match)"),
                      tr("Να γίνει εισαγωγή του αρχείου προσφορών;"), parent)
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(QStringLiteral("OKMixMatchForm"));
    // The title is a label's text: "&&" shows one ampersand.
    Heading->setText(Heading->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    ExtraPanel->hide();
}

TOKMixMatchForm::~TOKMixMatchForm() = default;

QString TOKMixMatchForm::DownloadOffers()
{
    AddLog(tr("Λήψη αρχείου ") + QStringLiteral("mixmatch.xlsx"));
    return OkFtpDownload(QStringLiteral("/app/unx/mixmatchve/"), QStringLiteral("mixmatch.xlsx"));
}

bool TOKMixMatchForm::ReadWorkbook(const QString &fileName)
{
    TCursorGuard cursor;
    try {
        OkMixMatch::ImportWorkbook(*m_transaction, fileName, QDateTime::currentDateTime(),
                                   [this](const QString &text) { AddLog(text); });
    } catch (const EWorkbookError &error) {
        // The guard stands outside the try block and is still active in this handler, so the
        // cursor is restored by hand before the box opens.
        cursor.Restore();
        AddLog(error.Text());
        ShowMessageKind(error.Text(), QString(), MessageIcon::Error);
        return false;
    }
    return true;
}

void TOKMixMatchForm::ImportFromFtp()
{
    AddLog(tr("Εισαγωγή από FTP"));
    const QString local = DownloadOffers();
    if (!local.isEmpty())
        ReadWorkbook(local);
}

void TOKMixMatchForm::ImportFromFile()
{
    const QString fileName = ChooseImportFile(tr("Excel Files (*.xls *.xlsx);;All Files (*)"));
    if (!fileName.isEmpty())
        ReadWorkbook(fileName);
}
