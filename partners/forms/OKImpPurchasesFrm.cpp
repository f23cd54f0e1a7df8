/*
 * Imports the chain's purchase documents from FTP or from a chosen file and collects the rejected
 * ones in a printable list. One TOkPurchaseImport is created with the form and serves all its
 * runs, with settings and callbacks fixed in the constructor; a run supplies only the file name
 * and the lines. Both sources end in ReadPurchasesFile, which turns its failures into a single
 * text, logged and shown at the end.
 */
#include "OKImpPurchasesFrm.h"
#include "OKFtp.h"

#include <partners/okmarkets/OkItemImport.h>
#include <partners/okmarkets/OkPurchases.h>
#include <reports/engine/PrinterDialog.h>
#include <framework/login/LoginSession.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/displayformat.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/db/fberror.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/EConvertError.h>
#include <core/settings/MainState.h>
#include <core/text/textfiles.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

TOKImportPurchasesForm::TOKImportPurchasesForm(QWidget *parent)
    : TOKImportDialog(tr("Εισαγωγή παραστατικών από ΟΚ Markets"), tr("Εργασία εισαγωγής παραστατικών"),
                      tr("Να γίνει εισαγωγή παραστατικών;"), parent)
    , BtnError(new QPushButton(tr("Σφάλματα"), ExtraPanel))
    , ErrorMDS(new TdxMemData(this))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(QStringLiteral("OKImportPurchasesForm"));
    BtnError->setObjectName(QStringLiteral("BtnError"));
    auto *row = new QHBoxLayout(ExtraPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(BtnError);
    // The button appears with the first error, when there is something to print.
    BtnError->hide();
    connect(BtnError, &QPushButton::clicked, this, [this] { BtnErrorClick(); });

    ErrorMDS->setObjectName(QStringLiteral("ErrorMDS"));
    ErrorMDS->AddField(QStringLiteral("BARCODE"), ftString, 25).SetDisplayLabel(tr("Παραστατικό"));
    ErrorMDS->AddField(QStringLiteral("COMMENT"), ftString, 128).SetDisplayLabel(tr("Αιτιολογία"));
    ErrorMDS->SetSortedField(QStringLiteral("BARCODE"));
    // The list has to be open before the Error callback can append to it. It is not emptied
    // between runs, so errors add up while the dialog is open.
    ErrorMDS->Open();

    // The importer works on m_transaction. It is declared after it in the class and is therefore
    // destroyed first.
    m_import = std::make_unique<OkPurchases::TOkPurchaseImport>(*m_transaction, MainState().SiteNumber,
                                                                CurrentLoginSession().UserId);
    m_import->CurrencyDecimals = ProgramFormatSettings().currencyDecimals;
    // Prices are taken with 2 decimals when PRICE_DECIMALS is not set.
    m_import->PriceDecimals = GetAppInfoInt(QStringLiteral("PRICE_DECIMALS"), 2);
    m_import->Log = [this](const QString &text) { AddLog(text); };
    // Each report becomes its own row, so a document with two problems appears twice in the list,
    // once per comment.
    m_import->Error = [this](const QString &code, const QString &comment) {
        BtnError->show();
        ErrorMDS->Append();
        ErrorMDS->FieldByName(QStringLiteral("BARCODE")).SetAsString(code);
        ErrorMDS->FieldByName(QStringLiteral("COMMENT")).SetAsString(comment);
        ErrorMDS->Post();
    };
    // The staged lines are this connection's own: another station's run is not touched.
    if (DataMod)
        m_import->ClearStaging();
}

// Defined here, where the types behind both unique_ptr members are complete.
TOKImportPurchasesForm::~TOKImportPurchasesForm() = default;

void TOKImportPurchasesForm::BtnErrorClick()
{
    T_PrinterDialog dialog(this);
    dialog.SetDataSet(ErrorMDS);
    dialog.Title = tr("Κατάσταση λαθών");
    dialog.exec();
}

// An empty failure text means success. Rejected documents reach the user through the Error
// callback and do not by themselves make the result false.
bool TOKImportPurchasesForm::ReadPurchasesFile(const QString &fileName)
{
    QString failure;
    {
        // The cursor belongs to the inner block, so it is restored before the message box opens.
        TCursorGuard cursor;
        QStringList lines;
        try {
            if (!TOkItemImport::ReadItemFile(fileName, lines))
                failure = tr("Αποτυχία ανάγνωσης του αρχείου ") + fileName;
            else {
                // The importer outlives the run, so the name has to be set anew for each file,
                // without its folder.
                m_import->FileName = QFileInfo(fileName).fileName();
                m_import->ImportLines(lines);
            }
        } catch (const fb::DatabaseError &error) {
            // The text is only kept here; logging and showing it wait until the file has been
            // dealt with and the cursor restored.
            failure = error.message();
        } catch (const EConvertError &error) {
            failure = QString::fromStdString(error.what());
        }
        DeleteTempFile(fileName);
    }
    if (failure.isEmpty())
        return true;
    AddLog(failure);
    ShowMessageKind(failure, QString(), MessageIcon::Error);
    return false;
}

// With OK_SHOPNO 12 the remote file is ago12. The server's copy is left in place whatever the
// outcome, unlike in the item import.
void TOKImportPurchasesForm::ImportFromFtp()
{
    AddLog(tr("Εισαγωγή από FTP"));
    const QString remote = QStringLiteral("ago") + GetAppInfoValue(QStringLiteral("OK_SHOPNO"), QString());
    AddLog(tr("Λήψη αρχείου ") + remote);
    const QString local = OkFtpDownload(GetAppInfoValue(QStringLiteral("OK_ITEM_FTPFOLDER"), QString()), remote);
    // An empty name means the download failed and its error box has already been shown.
    if (!local.isEmpty())
        ReadPurchasesFile(local);
}

void TOKImportPurchasesForm::ImportFromFile()
{
    const QString fileName = ChooseImportFile(tr("Text File (*.txt);;All Files (*)"));
    if (!fileName.isEmpty())
        ReadPurchasesFile(fileName);
}
