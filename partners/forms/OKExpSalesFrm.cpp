/*
 * Lists the retail receipts between two dates and sends their sales file by FTP. OpenList stores
 * the range and runs the query, and ExportAndSend writes the file from that stored range, not from
 * the date edits, so a list has to be opened before an export. On screen FormShow does this for
 * today and a changed date does it again. A hidden caller has to call LoadShopNo and OpenList
 * itself, because both otherwise run from FormShow.
 */
#include "OKExpSalesFrm.h"
#include "OKDateRange.h"
#include "OKFtp.h"

#include <partners/okmarkets/OkSalesFile.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/text/textfiles.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

// DataMod may be null; the transaction is then created without a database.
TOKExportSalesForm::TOKExportSalesForm(QWidget *parent)
    : T_ModalForm(parent)
    , DateTimePicker1(new TDateEdit(PanClient))
    , DateTimePicker2(new TDateEdit(PanClient))
    , DBGrid1(new TDBGrid(PanClient))
    , ReceiptQry(new TFIBDataSet(this))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
    , m_source(new TDataSource(this))
{
    setObjectName(QStringLiteral("OKExportSalesForm"));
    setWindowTitle(tr("Εξαγωγή πωλήσεων στην ΟΚ Markets"));
    ReceiptQry->setObjectName(QStringLiteral("ReceiptQry"));
    ReceiptQry->SetTransaction(m_transaction.get());
    m_source->SetDataSet(ReceiptQry);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(m_source);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetColumns({{QStringLiteral("RC_DATE"), tr("Ημερομηνία"), 90, true},
                         {QStringLiteral("RC_TIME"), tr("Ώρα"), 70, true},
                         {QStringLiteral("CA_DESC"), tr("Ταμείο"), 140, true},
                         {QStringLiteral("DS_CODE"), tr("Σειρά"), 70, true},
                         {QStringLiteral("RC_NO"), tr("Αριθμός"), 80, true}});
    DBGrid1->setMinimumSize(500, 260);

    OkDateRangeLayout(*this, DateTimePicker1, DateTimePicker2, DBGrid1, [this] { DateTimePicker1Change(); },
                      [this] { BtnOkClick(); });
}

TOKExportSalesForm::~TOKExportSalesForm()
{
    // The query is a child object and is deleted only in the base destructor, after the member
    // m_transaction is gone. Closing it here ends its use of the transaction in time.
    ReceiptQry->Close();
}

void TOKExportSalesForm::LoadShopNo()
{
    ShopNo = GetAppInfoValue(QStringLiteral("OK_SHOPNO"), QString());
}

void TOKExportSalesForm::FormShow()
{
    T_ModalForm::FormShow();
    LoadShopNo();
    const QDate today = QDate::currentDate();
    OkSetDates(DateTimePicker1, DateTimePicker2, today);
    // The same day at both ends with the end included gives today's receipts.
    OpenList(today, today, true);
}

// From 1 March to 3 March, endIncluded true lists three days and false lists the 1st and 2nd.
void TOKExportSalesForm::OpenList(const QDate &from, const QDate &to, bool endIncluded)
{
    m_from = from;
    m_to = to;
    m_endIncluded = endIncluded;
    // The SQL text itself depends on endIncluded, so the query is closed, given its text and only
    // then its parameters.
    ReceiptQry->Close();
    ReceiptQry->SetSelectSQL(OkSalesFile::ReceiptListSql(endIncluded));
    ReceiptQry->ParamByName(QStringLiteral("DATE1")).SetValue(from);
    ReceiptQry->ParamByName(QStringLiteral("DATE2")).SetValue(to);
    ReceiptQry->Open();
}

void TOKExportSalesForm::DateTimePicker1Change()
{
    TCursorGuard cursor;
    OpenList(DateTimePicker1->date(), DateTimePicker2->date(), true);
}

void TOKExportSalesForm::BtnOkClick()
{
    // No is the default answer, so a stray Enter sends nothing.
    if (AskQuestion(tr("Να αποσταλούν οι πωλήσεις;"), QString(), mrNo) != mrYes)
        return;
    TCursorGuard cursor;
    ExportAndSend();
}

bool TOKExportSalesForm::ExportAndSend()
{
    // The same name serves for the local file in the program folder and for the remote one.
    const QString remote = OkSalesFile::FileName(ShopNo);
    const QString local = QDir(ProgramFolder()).filePath(remote);
    OkSalesFile::Write(*m_transaction, m_from, m_to, m_endIncluded, ShopNo, local);
    // When no file was written the export ends before any connection is made, without a message.
    if (!QFile::exists(local))
        return false;
    // With a single pair the result can only be 1 (sent), 0 (upload failed) or -1 (no connection).
    const int sent = OkFtpUpload(GetAppInfoValue(QStringLiteral("OK_ITEM_FTPFOLDER"), QString()), {{local, remote}});
    if (sent == 1) {
        // The local file is removed only after a successful upload; after a failure it stays in
        // the program folder.
        DeleteTempFile(local);
        return true;
    }
    if (ShowMessages)
        ShowMessageKind(sent < 0 ? tr("Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή.")
                                 : tr("Αποτυχία αποστολής αρχείου ") + remote,
                        QString(), MessageIcon::Error);
    return false;
}
