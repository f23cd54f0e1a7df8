/*
 * Imports the chain's item file and then offers the labels of the changed items for printing. Both
 * sources, FTP and a chosen file, end in ReadItemFile, which gives the lines to a TOkItemImport
 * created for that run and receives its log, errors and progress through callbacks. The form's
 * transaction is shared by the runs and committed at the end of a successful one. The result of
 * ReadItemFile decides whether the server's copy may be deleted.
 */
#include "OKImpItemFrm.h"
#include "OKFtp.h"
#include "OKPrintItemWizard.h"

#include <partners/okmarkets/OkItemImport.h>
#include <reports/engine/PrinterDialog.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fberror.h>
#include <core/db/fbtransaction.h>
#include <core/text/textfiles.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TOkImportItemForm::TOkImportItemForm(QWidget *parent)
    : TOKImportDialog(tr("Εισαγωγή ειδών από ΟΚ Markets"), tr("Εργασία εισαγωγής ειδών"),
                      tr("Να γίνει εισαγωγή του αρχείου ειδών;"), parent)
    , Panel4(new QWidget(ExtraPanel))
    , ProgressBar1(new QProgressBar(Panel4))
    , Label1(new QLabel(Panel4))
    , ErrorPanel(new QWidget(ExtraPanel))
    , BtnError(new QPushButton(tr("Σφάλματα"), ErrorPanel))
    , BitBtn1(new QPushButton(tr("Εκτύπωση"), ExtraPanel))
    , ErrorMDS(new TdxMemData(this))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(QStringLiteral("OkImportItemForm"));
    Panel4->setObjectName(QStringLiteral("Panel4"));
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    BtnError->setObjectName(QStringLiteral("BtnError"));
    auto *progress = new QHBoxLayout(Panel4);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(ProgressBar1, 1);
    progress->addWidget(Label1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    auto *printRow = new QHBoxLayout;
    printRow->addStretch();
    printRow->addWidget(BitBtn1);
    auto *errors = new QHBoxLayout(ErrorPanel);
    errors->setContentsMargins(0, 0, 0, 0);
    errors->addStretch();
    errors->addWidget(BtnError);
    auto *extra = new QVBoxLayout(ExtraPanel);
    extra->setContentsMargins(0, 0, 0, 0);
    extra->addWidget(Panel4);
    extra->addWidget(ErrorPanel);
    extra->addLayout(printRow);
    // Both panels start hidden: Panel4 is visible only during a run, ErrorPanel from the first
    // error on.
    Panel4->hide();
    ErrorPanel->hide();
    connect(BtnError, &QPushButton::clicked, this, [this] { BtnErrorClick(); });

    ErrorMDS->setObjectName(QStringLiteral("ErrorMDS"));
    // These fields are also the columns of the printed error list, with the display labels as
    // titles.
    ErrorMDS->AddField(QStringLiteral("BARCODE"), ftString, 25).SetDisplayLabel(tr("Κωδικός"));
    ErrorMDS->AddField(QStringLiteral("COMMENT"), ftString, 63).SetDisplayLabel(tr("Αιτιολογία"));
    ErrorMDS->SetSortedField(QStringLiteral("BARCODE"));
    ErrorMDS->Open();
}

// Defined here because the header only declares fb::Transaction, and unique_ptr needs the complete
// type to delete it.
TOkImportItemForm::~TOkImportItemForm() = default;

void TOkImportItemForm::addError(const QString &code, const QString &comment)
{
    ErrorPanel->show();
    // The code is compared with the current row only, not searched for in the whole list. Repeated
    // errors for the item on that row keep the first comment.
    if (!ErrorMDS->IsEmpty() && ErrorMDS->FieldByName(QStringLiteral("BARCODE")).AsString() == code)
        return;
    ErrorMDS->Append();
    ErrorMDS->FieldByName(QStringLiteral("BARCODE")).SetAsString(code);
    ErrorMDS->FieldByName(QStringLiteral("COMMENT")).SetAsString(comment);
    ErrorMDS->Post();
}

void TOkImportItemForm::BtnErrorClick()
{
    T_PrinterDialog dialog(this);
    dialog.SetDataSet(ErrorMDS);
    dialog.Title = tr("Κατάσταση λαθών");
    dialog.exec();
}

// A run reads the file, clears the staging table, imports the lines and commits. Either kind of
// exception is turned into a log line and the stopped flag, so the clean-up below the handlers is
// reached in both cases.
bool TOkImportItemForm::ReadItemFile(const QString &fileName)
{
    // The inner block limits the life of the wait cursor: it ends before the error box or the
    // print wizard opens.
    bool stopped = false;
    {
        TCursorGuard cursor;
        QStringList lines;
        try {
            // A read that fails without an exception is turned into one, to share the handler
            // below. Its text "read" is not shown.
            if (!TOkItemImport::ReadItemFile(fileName, lines))
                throw std::runtime_error("read");
            // The importer lives only inside this block, while its callbacks use the form's own
            // widgets and so need no clean-up.
            TOkItemImport import(*m_transaction, TOkItemSettings::Load());
            import.FileName = QFileInfo(fileName).fileName();
            import.Log = [this](const QString &text) { AddLog(text); };
            import.Error = [this](const QString &code, const QString &comment) { addError(code, comment); };
            // Positions run from 0: 200 lines give the range 0 to 199. An empty file would give
            // -1, which is raised to 0.
            ProgressBar1->setRange(0, std::max<int>(0, lines.size() - 1));
            ProgressBar1->setValue(0);
            import.Progress = [this](int position, int last) {
                // The label is repainted directly because the import holds the thread and a normal
                // update would wait for the event loop.
                ProgressBar1->setValue(position);
                Label1->setText(tr("Εγγραφές %1 / %2").arg(position).arg(last));
                Label1->repaint();
            };
            Panel4->show();
            import.ClearStagingTable();
            import.ImportItemLines(lines);
            // The commit comes after the last line, so an exception during the import skips it.
            // The retaining form keeps m_transaction usable for another run in the same dialog.
            m_transaction->commitRetaining();
        } catch (const fb::DatabaseError &error) {
            // A database error is logged with its own text, other exceptions with the read-failure
            // line.
            stopped = true;
            AddLog(error.message());
        } catch (const std::exception &) {
            stopped = true;
            AddLog(tr("Αποτυχία ανάγνωσης του αρχείου ") + fileName);
        }
        Panel4->hide();
        DeleteTempFile(fileName);
    }
    if (stopped) {
        // The handler wrote its text last, so the last log line is the reason for the stop.
        ShowMessageKind(LogLines().value(LogLines().size() - 1), QString(), MessageIcon::Error);
        return false;
    }
    // A successful run goes straight on to printing. BitBtn1Click handles its own exceptions, so a
    // printing failure does not turn the import's result into false.
    BitBtn1Click();
    return true;
}

void TOkImportItemForm::BitBtn1Click()
{
    try {
        PrintPriceChanges(this);
    } catch (const std::exception &) {
        ShowMessageKind(tr("Παρουσιάστηκε σφάλμα στην εκτύπωση "), QString(), MessageIcon::Warning);
    }
}

// With OK_SHOPNO 12 the remote file is pos12 and its local copy $$$pos12.
void TOkImportItemForm::ImportFromFtp()
{
    AddLog(tr("Εισαγωγή από FTP"));
    const QString folder = GetAppInfoValue(QStringLiteral("OK_ITEM_FTPFOLDER"), QString());
    const QString remote = QStringLiteral("pos") + GetAppInfoValue(QStringLiteral("OK_SHOPNO"), QString());
    AddLog(tr("Λήψη αρχείου ") + remote);
    const QString local = OkFtpDownload(folder, remote);
    // OkFtpDownload has already told the user about the failure.
    if (local.isEmpty())
        return;
    // The chain's copy goes only once the run is through: a stopped run can be repeated.
    if (ReadItemFile(local))
        OkFtpDeleteRemote(folder, remote);
}

void TOkImportItemForm::ImportFromFile()
{
    const QString fileName = ChooseImportFile(tr("Text File (*.txt);;All Files (*)"));
    if (!fileName.isEmpty())
        ReadItemFile(fileName);
}
