/*
 * Lists the accounting data of a period on five tabs and exports it as three files sent by FTP.
 * Opening the dialog or changing a date runs OpenQueries, which reopens the lists and remembers
 * the period; OK exports that same remembered period. The lists and the line collectors share one
 * transaction owned by the form.
 */
#include "OKExpGLFrm.h"
#include "OKDateRange.h"
#include "OKFtp.h"

#include <partners/okmarkets/OkAccountingFiles.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/text/textfiles.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>
#include <core/ui/GridColumns.h>
#include <core/ModalResult.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

// Without a data module the transaction is built on a null database, so the form can still be
// constructed.
TOKExportGLForm::TOKExportGLForm(QWidget *parent)
    : T_ModalForm(parent)
    , DateTimePicker1(new TDateEdit(PanClient))
    , DateTimePicker2(new TDateEdit(PanClient))
    , Pages(new QTabWidget(PanClient))
    , DocumentQry(new TFIBDataSet(this))
    , SalesQry(new TFIBDataSet(this))
    , AccountQry(new TFIBDataSet(this))
    , PaymentQry(new TFIBDataSet(this))
    , PaymentRQry(new TFIBDataSet(this))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(QStringLiteral("OKExportGLForm"));
    setWindowTitle(tr("Εξαγωγή λογιστικής"));
    const QList<std::tuple<TFIBDataSet *, QString, QString, QString>> lists{
        {DocumentQry, QStringLiteral("DocumentQry"), OkAccountingFiles::DocumentListSql(), tr("Παραστατικά")},
        {SalesQry, QStringLiteral("SalesQry"), OkAccountingFiles::SalesListSql(), tr("Συγκετρωτικές Αποδειξεις")},
        {AccountQry, QStringLiteral("AccountQry"), OkAccountingFiles::AccountListSql(), tr("Συναλλασσόμενοι")},
        {PaymentQry, QStringLiteral("PaymentQry"), OkAccountingFiles::PaymentListSql(), tr("Εισπράξεις / Πληρωμές")},
        {PaymentRQry, QStringLiteral("PaymentRQry"), OkAccountingFiles::RetailPaymentListSql(), tr("Αποδείξεις")}};
    // Each list gets its own data set, source and read-only grid; all the data sets use the form's
    // transaction.
    for (const auto &[query, name, sql, title] : lists) {
        query->setObjectName(name);
        query->SetTransaction(m_transaction.get());
        query->SetSelectSQL(sql);
        auto *source = new TDataSource(this);
        source->SetDataSet(query);
        auto *grid = new TDBGrid(Pages);
        grid->setObjectName(name + QStringLiteral("Grid"));
        grid->SetDataSource(source);
        grid->SetReadOnly(true);
        grid->SetRowSelect(true);
        Pages->addTab(grid, title);
    }
    Pages->setMinimumSize(560, 300);

    OkDateRangeLayout(*this, DateTimePicker1, DateTimePicker2, Pages, [this] { DateTimePicker1Change(); },
                      [this] { BtnOkClick(); });
}

TOKExportGLForm::~TOKExportGLForm() = default;

void TOKExportGLForm::LoadShopNo()
{
    ShopNo = GetAppInfoValue(QStringLiteral("OK_SHOPNO"), QString());
}

// The pickers are set silently, so the queries are opened here explicitly, and only once for both
// dates.
void TOKExportGLForm::FormShow()
{
    LoadShopNo();
    const QDate today = QDate::currentDate();
    OkSetDates(DateTimePicker1, DateTimePicker2, today);
    OpenQueries(today, today);
    WidenToColumns();
    // Centred at its widened size.
    T_ModalForm::FormShow();
}

// Widens the form until the widest of the five lists fits, as far as the room allows; it never
// narrows it.
void TOKExportGLForm::WidenToColumns()
{
    // The layout must be applied first, otherwise the grid's width read below would not be its
    // real one.
    if (QLayout *own = layout())
        own->activate();
    const auto *shown = qobject_cast<const TDBGrid *>(Pages->currentWidget());
    if (!shown)
        return;
    int extra = 0;
    // All grids are measured against the visible one, whose width stands for the room a tab
    // offers. Columns of 700 in a visible grid of 560 give an extra of 140.
    for (const TDBGrid *grid : Pages->findChildren<TDBGrid *>())
        extra = std::max(extra, ShownColumnsWidth(grid) - shown->width());
    if (extra <= 0)
        return;
    // A form 600 wide with an extra of 140 becomes 740, or 700 if that is all the room. With room
    // for only 500 the inner max keeps it at 600.
    resize(std::min(width() + extra, std::max(RoomToWiden(), width())), height());
}

void TOKExportGLForm::OpenQueries(const QDate &from, const QDate &to)
{
    TCursorGuard cursor;
    // Kept for ExportAndSend, so the files cover the period last listed.
    m_from = from;
    m_to = to;
    for (TFIBDataSet *query : {PaymentQry, DocumentQry, SalesQry, AccountQry, PaymentRQry}) {
        // The query is closed before its dates change and reopened to fetch with the new ones.
        query->Close();
        query->ParamByName(QStringLiteral("DATE1")).SetValue(from);
        query->ParamByName(QStringLiteral("DATE2")).SetValue(to);
        query->Open();
    }
}

// Serves both pickers; a change of either reloads all the lists.
void TOKExportGLForm::DateTimePicker1Change()
{
    OpenQueries(DateTimePicker1->date(), DateTimePicker2->date());
}

void TOKExportGLForm::BtnOkClick()
{
    if (AskQuestion(tr("Να αποσταλούν οι πωλήσεις;"), QString(), mrNo) != mrYes)
        return;
    bool sent = false;
    {
        // The inner block ends the hourglass before a failure message can open.
        TCursorGuard cursor;
        sent = ExportAndSend();
    }
    if (!sent)
        ShowMessageKind(tr("Αποτυχία αποστολής των αρχείων"), QString(), MessageIcon::Error);
}

// Writes the three files, uploads them and deletes those that went out. Returns true only if all
// were sent; the first file that cannot be written stops the run before any upload.
bool TOKExportGLForm::ExportAndSend()
{
    using namespace OkAccountingFiles;
    const TSettings settings{ShopNo, GetAppInfoValue(QStringLiteral("OK_COMPANY_CODE"), QStringLiteral("3")),
                             MainState().SiteNumber, QDate::currentDate()};
    const QString folder = ProgramFolder();
    const QString documents = DocumentsFileName(m_from, m_to);
    const QString payments = PaymentsFileName(m_from, m_to);
    // Named after today's date, unlike the other two, which are named after the period.
    const QString accounts = AccountsFileName(settings.Today);
    // Each file is collected whole before it is written under its name; a file
    // that cannot be written fails the run, so that an earlier file of the same
    // name is never sent in its place.
    if (!WriteFile(folder, documents, DocumentLines(*m_transaction, m_from, m_to, settings))
        || !WriteFile(folder, payments, PaymentLines(*m_transaction, m_from, m_to, settings))
        || !WriteFile(folder, accounts, AccountLines(*m_transaction, m_from, m_to, settings)))
        return false;
    const QDir dir(folder);
    for (const QString &name : {documents, payments, accounts})
        if (!QFile::exists(dir.filePath(name)))
            return false;
    const QList<QPair<QString, QString>> files{
        {dir.filePath(payments), payments}, {dir.filePath(accounts), accounts}, {dir.filePath(documents), documents}};
    const int sent = OkFtpUpload(GetAppInfoValue(QStringLiteral("OK_ITEM_FTP_GL_FOLDER"), QString()), files);
    // The result counts files from the start of the list, so only those are deleted. With 2 of 3
    // sent, payments and accounts go, documents stays on disk and the result is false.
    for (int i = 0; i < sent; ++i)
        DeleteTempFile(files.at(i).first);
    return sent == files.size();
}
