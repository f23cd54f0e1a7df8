/*
 * Brings item lines into the open document from text files, an FTP site, spreadsheets and portable
 * terminals, and writes the lines back out to a text file. The menu handlers turn each source into
 * a list of text lines, and ImportLines or MergeLines hands that list to the import engine between
 * BeginRun and EndRun. The engine calls back into this object to enter barcodes, quantities and
 * prices on the form's own lines dataset, so the dataset's state carries over from one call to the
 * next. Chain files differ: they save whole documents on a transaction of their own. The line
 * grid's keys are handled here too.
 */
#include "DocumentLineImport.h"

#include "DocImpParams.h"
#include "DocumentDialogs.h"
#include "ItemImportForm.h"

#include <documents/import/HeadlessDocument.h>
#include <documents/import/ImportSettings.h>
#include <documents/import/SheetImport.h>
#include <documents/import/TerminalImport.h>

#include <framework/output/FtpDM.h>
#include <framework/recordforms/FDBGrid.h>
#include <framework/recordforms/GenForm.h>
#include <framework/recordforms/ImportFiles.h>
#include <framework/recordforms/ImportText.h>
#include <framework/recordforms/ListForm.h>
#include <framework/recordforms/MultiSelect.h>
#include <framework/recordforms/ProjClss.h>
#include <framework/recordforms/RadioSelector.h>
#include <framework/recordforms/RecTypeChooseForm.h>

#include <core/appfolder.h>
#include <core/data/AppInfo.h>
#include <core/data/datasource.h>
#include <core/data/ItemCost.h>
#include <core/data/dataseterror.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/security/SLib.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/numbers/NumberText.h>
#include <core/settings/MainState.h>
#include <core/text/codepages.h>
#include <core/text/textfiles.h>
#include <core/ui/Dlgs.h>
#include <core/ModalResult.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>

namespace {

// Gives the free functions below the TDocumentForm translation context, so their texts have to be
// translated under that name.
QString tr(const char *text)
{
    return QCoreApplication::translate("TDocumentForm", text);
}

QString ErrorTitle()
{
    return tr("Εισαγωγή κινήσεων παραστατικού - Κατάσταση λαθών");
}

QString TextFilter()
{
    return tr("Αρχεία ASCII, Text (*.asc *.txt *.prt);;Όλα τα αρχεία (*)");
}

} // namespace

// The object becomes a child of the form's window, which deletes it; the caller only borrows the
// pointer.
TDocumentLineImport *AttachLineImport(TDocumentLineImportFace &form)
{
    return new TDocumentLineImport(form);
}

// Each dialog is held in a member that can be assigned, so the handlers call the member and a
// replacement can answer without opening a window. The face is kept by reference and must outlive
// this object. The menus are built here as well, so the form's menus, transaction and document
// type must be ready by now.
TDocumentLineImport::TDocumentLineImport(TDocumentLineImportFace &form)
    : QObject(&form.Window())
    , m_form(form)
{
    ChooseOpenFile = [this](const QString &filter) {
        return QFileDialog::getOpenFileName(&m_form.Window(), QString(), QDir::currentPath(), filter);
    };
    ChooseSaveFile = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(&m_form.Window(), QString(), QDir::current().filePath(proposed),
                                            tr("Αρχεία ASCII,Text (*.asc *.txt);;Όλα τα αρχεία (*)"));
    };
    ShowErrorList = [this](const QString &title, const QStringList &errors) {
        // The error list ErrMDS, offered to the print-destination dialog.
        QList<QStringList> rows;
        for (const QString &error : errors)
            rows.append({error});
        ShowImportErrors(QStringLiteral("ErrMDS"), {{QStringLiteral("COMMENT"), tr("Αιτιολογία"), 120}}, rows, title,
                         &m_form.Window());
    };
    // The rows go in by reference because the caller adds lines from them after the dialog closes.
    // Anything but OK counts as a refusal.
    CreateUnknownItems = [this](QList<TNewItemRow> &rows) {
        TItemImportForm dialog(rows, &m_form.Window());
        return dialog.exec() == mrOk;
    };
    PreviewLines = [this](const QStringList &lines) {
        TPrevirewForm preview(lines, &m_form.Window());
        preview.exec();
    };
    // The list browses the same dataset the caller passed, so the row left current is the answer.
    // Cancelling, or an empty listing, gives an empty name.
    ChooseFtpFile = [this](TdxMemData &listing) {
        T_ListForm list(&m_form.Window());
        list.SrcList->SetDataSet(&listing);
        list.GrdList->SetColumns({{QStringLiteral("FTP_NAME"), tr("Αρχείο"), 200, true},
                                  {QStringLiteral("FTP_DATE"), tr("Ημερομηνία"), 120, true},
                                  {QStringLiteral("FTP_SIZE"), tr("Μέγεθος"), 70, true}});
        if (list.exec() != mrOk || listing.IsEmpty())
            return QString();
        return listing.FieldByName(QStringLiteral("FTP_NAME")).AsString();
    };
    // The result is read however the dialog was closed; the caller treats zero or less as no
    // choice.
    ChooseRecordKind = [this] {
        TRecTypeChooseForm chooser(&m_form.Window());
        chooser.exec();
        return chooser.Result();
    };
    // The selector works with a comma-separated text of positions counted from 1, while callers
    // expect indexes from 0. Three texts start out as "1,2,3,", all ticked; if the user leaves
    // "1,3," the answer is 0 and 2. Cancelling gives an empty list.
    ChooseDocuments = [this](const QStringList &texts) {
        TMultiSelector selector(&m_form.Window());
        selector.Items = texts;
        for (qsizetype i = 0; i < texts.size(); ++i)
            selector.Selection += QString::number(i + 1) + u',';
        QList<int> chosen;
        if (selector.exec() == mrOk)
            for (const QString &key : selector.Selection.split(u',', Qt::SkipEmptyParts))
                chosen.append(key.toInt() - 1);
        return chosen;
    };
    ChooseExportPrice = [this](const QStringList &choices) { return ChooseRadioOption(choices, &m_form.Window()); };
    ShowLastPrices = [] {
        ShowMessageKind(tr("Οι τελευταίες τιμές δεν είναι ακόμη διαθέσιμες σε αυτή την έκδοση"), QString(),
                        MessageIcon::Information);
    };
    BuildMenus();
    // A form without a line grid still gets the menus; only the grid's keys are missing.
    if (QWidget *grid = m_form.LineGrid())
        grid->installEventFilter(this);
}

TDocumentLineImport::~TDocumentLineImport() = default;

void TDocumentLineImport::BuildMenus()
{
    QMenu *popup = &m_form.LinePopup();
    popup->addSeparator();
    MenuItemImport = popup->addAction(tr("Εισαγωγή ειδών από αρχείο"), this, &TDocumentLineImport::MenuItemImportClick);
    MenuItemAdd = popup->addAction(tr("Προσθήκη ειδών απο αρχείο"), this, &TDocumentLineImport::MenuItemAddClick);
    MenuTerminalImport =
        popup->addAction(tr("Εισαγωγή ειδών από φορ. τερματικό"), this, &TDocumentLineImport::MenuTerminalImportClick);
    Excel1 = popup->addMenu(tr("Εισαγωγή από Excel"));
    // Stays disabled until FillExcelMenu has found at least one layout.
    Excel1->setEnabled(false);
    MenuItemFTP = popup->addAction(tr("Εισαγωγή από FTP"), this, &TDocumentLineImport::MenuItemFTPClick);
    MenuNewTerminalImport = popup->addAction(tr("Εισαγωγή ειδών από φορ. τερματικό"), this,
                                             &TDocumentLineImport::MenuNewTerminalImportClick);
    MenuItemExport = popup->addAction(tr("Εξαγωγή ειδών σε αρχείο"), this, &TDocumentLineImport::MenuItemExportClick);
    MenuMasoutisImport = m_form.JobsMenu().addAction(tr("Εισαγωγή από αρχείο Μασούτη"), this,
                                                         &TDocumentLineImport::MenuMasoutisImportClick);
    MenuVoidDocument =
        m_form.JobsMenu().addAction(tr("Έκδοση Ακυρωτικού"), this, &TDocumentLineImport::MenuVoidDocumentClick);
    MenuVoidDocument->setObjectName(QStringLiteral("MenuVoidDocument"));
    // The action starts hidden, so it has to be made visible before anyone can pick it.
    MenuVoidDocument->setVisible(false);
    FillExcelMenu();
}

// Adds one entry per sheet layout of the form's document type, ordered by code. The query may be
// the first use of the transaction, so it is started here when it is not active.
void TDocumentLineImport::FillExcelMenu()
{
    try {
        fb::Transaction &transaction = m_form.Transaction();
        if (!transaction.isActive())
            transaction.start();
        fb::Query layouts(&transaction, QStringLiteral("SELECT DE_ID, DE_CODE, DE_DESC FROM DOCEXCEL "
                                                       "WHERE DE_TYPE = :T ORDER BY DE_CODE"));
        layouts.setParam(QStringLiteral("T"), m_form.DocumentType());
        layouts.execute();
        while (layouts.next()) {
            const int id = int(layouts.asInt64(0));
            // The id is captured by value because the entry is clicked long after this loop has
            // ended.
            Excel1->addAction(layouts.asString(1).trimmed() + QStringLiteral(" - ") + layouts.asString(2).trimmed(),
                              this, [this, id] { MenudExcelImportClick(id); });
        }
        layouts.close();
    } catch (const std::exception &) {
        // A database without layouts offers none.
    }
    // Judged by the entries really added, so those read before a failed query stay usable.
    Excel1->setEnabled(!Excel1->actions().isEmpty());
}

// The common frame of the handlers.

void TDocumentLineImport::BeginRun(bool suspend)
{
    // Opens the frame that EndRun closes; the two must be paired, or the form stays marked as
    // importing with its look-up silenced. Recalculation is suspended only on request, while
    // EndRun lifts it in either case.
    m_form.SetImportingLines(true);
    m_form.SilenceLookup(true);
    if (suspend)
        m_form.SetRecalculationSuspended(true);
    TFIBDataSet &lines = m_form.LinesDataSet();
    // A half-typed row is dropped, not posted, so that the engine starts from a dataset in browse
    // state.
    if (lines.State() == dsInsert || lines.State() == dsEdit)
        lines.Cancel();
}

// Closes the frame of BeginRun and brings the document's totals up to date. With accountDiscount
// set, the party's own discount percentage may also go into the header.
void TDocumentLineImport::EndRun(bool accountDiscount)
{
    TFIBDataSet &lines = m_form.LinesDataSet();
    // PostLine opens a new row after each line it posts, so a run normally ends on an inserted row
    // with no item. It is removed here so that it never reaches the totals or the save.
    if (lines.State() == dsInsert && lines.FieldByName(QStringLiteral("IP_ID")).IsNull())
        lines.Cancel();
    m_form.SilenceLookup(false);
    m_form.SetRecalculationSuspended(false);
    m_form.SetImportingLines(false);
    bool failed = false;
    try {
        // Must come after the suspension is lifted, since this single pass stands for the
        // recalculations held back during the run.
        m_form.RecalcTotals(1, true);
        if (accountDiscount && m_form.AccountDiscInTotal()) {
            const QVariant discount = fb::SelectValue(
                m_form.Transaction(), QStringLiteral("SELECT ACC_DISCP FROM ACCOUNT WHERE ACC_ID = :ID"),
                {{QStringLiteral("ID"), m_form.HeaderField(QStringLiteral("ACC_ID")).Value()}});
            // A party without a discount leaves the header's percentage as it was; a stored 0 does
            // overwrite it.
            if (discount.isValid() && !discount.isNull())
                m_form.HeaderField(QStringLiteral("RC_DISCP")).SetAsFloat(discount.toDouble());
        }
    } catch (const std::exception &) {
        failed = true;
    }
    // Without totals the document cannot be kept, so it is cancelled and its window closed. This
    // happens outside the catch block, after the marks are already down.
    if (failed) {
        ShowMessageKind(tr("Σημαντικό πρόβλημα στην εισαγωγή.\r\nΤο παραστατικό θα ακυρωθεί"), QString(),
                        MessageIcon::Error);
        m_form.CancelDocument();
        m_form.Window().close();
    }
}

bool TDocumentLineImport::AskShowErrors()
{
    return AskQuestion(tr("Δεν βρέθηκαν/αναγνώστηκαν εγγραφές\r\nΠροβολή των σφαλμάτων;"), QString(), mrYes) == mrYes;
}

// Runs the engine over the text lines and then deals with what it could not place. Exceptions are
// shown and swallowed so that EndRun is reached in every case. The suspend flag also decides
// whether the party's discount is written: text and FTP imports pass true, sheet and terminal
// imports false.
TLineImportResult TDocumentLineImport::ImportLines(const QStringList &lines, const TInsParam &params, bool suspend)
{
    BeginRun(suspend);
    TLineImportResult result;
    try {
        result = ImportDocumentLines(lines, params, *this, m_form.Transaction());
        // An abort shows its own reason and skips the error question. Lines entered before it are
        // not removed here.
        if (!result.Abort.isEmpty()) {
            ShowMessageKind(result.Abort, QString(), MessageIcon::Warning);
        } else if ((!result.Errors.isEmpty() || !result.NewItems.isEmpty()) && AskShowErrors()) {
            // The parameters decide what a yes leads to: a plain list of errors, or, when items
            // may be imported, the dialog that creates the unknown ones. Accepted items get their
            // lines while the run is still open, and these are added to the count.
            if (!params.ImportItems)
                ShowErrorList(ErrorTitle(), result.Errors);
            else if (!result.NewItems.isEmpty() && CreateUnknownItems(result.NewItems))
                result.LinesAdded += AddImportedItemLines(result.NewItems, params, *this);
        }
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
    EndRun(suspend);
    return result;
}

// Merges the text into the lines already there, with recalculation suspended throughout. The name
// "NoShow" suppresses the question about errors, leaving the caller to use the returned list. The
// header's discount is not touched, unlike in a plain text import.
QStringList TDocumentLineImport::MergeLines(const QStringList &lines, const QString &name)
{
    BeginRun(true);
    QStringList errors;
    try {
        errors = MergeDocumentLines(lines, *this, m_form.Transaction());
    } catch (const std::exception &error) {
        ShowMessageKind(QString::fromUtf8(error.what()), QString(), MessageIcon::Error);
    }
    if (name != u"NoShow" && !errors.isEmpty() && AskShowErrors())
        ShowErrorList(ErrorTitle(), errors);
    EndRun(false);
    return errors;
}

// The flag, not the list, tells failure from an empty file: an unreadable file gives false after
// its message, a file without lines gives true and an empty list.
QStringList TDocumentLineImport::ReadTextFile(const QString &fileName, bool &ok)
{
    bool failed = false;
    const QByteArray bytes = ReadFileToString(fileName, 0, 0, failed);
    ok = !failed;
    if (failed) {
        ShowMessageKind(tr("Το αρχείο %1 δεν ανοίγει").arg(fileName), QString(), MessageIcon::Error);
        return {};
    }
    return SplitImportLines(DecodeImportText(bytes));
}

void TDocumentLineImport::MenuItemImportClick()
{
    const QString fileName = ChooseOpenFile(TextFilter());
    if (fileName.isEmpty())
        return;
    bool ok = false;
    const QStringList lines = ReadTextFile(fileName, ok);
    if (ok)
        ImportLines(lines, TextFileImportParams(), true);
}

// Differs from the plain import in going through MergeLines, so a barcode already in the document
// can be met again instead of only adding rows.
void TDocumentLineImport::MenuItemAddClick()
{
    const QString fileName = ChooseOpenFile(TextFilter());
    if (fileName.isEmpty())
        return;
    bool ok = false;
    const QStringList lines = ReadTextFile(fileName, ok);
    if (ok)
        MergeLines(lines, QString());
}

// Downloads the import file into the given folder and returns its local path. An empty result
// means nothing to import; a missing site setting or site row ends that way without a message,
// while a failed connection or download is reported.
QString TDocumentLineImport::FetchFtpImportFile(const QString &folder)
{
    const int siteId = GetAppInfoInt(QStringLiteral("IMPFTPID"), -1);
    if (siteId <= 0)
        return {};
    fb::Query site(&m_form.Transaction(), QStringLiteral("SELECT FTP_PORT, FTP_PASSWORD, FTP_USERNAME, FTP_IP, "
                                                           "FTP_PASSIVE FROM FTP WHERE FTP_ID = :ID"));
    site.setParam(QStringLiteral("ID"), siteId);
    site.execute();
    if (!site.next())
        return {};
    TFtpDataModule ftp;
    {
        // The password is decoded only to connect; it is neither shown nor logged.
        QString password;
        try {
            password = PasswordFromScrambledText(site.value(1).toString());
        } catch (const std::exception &) {
            password.clear();
        }
        ftp.SetConnection(site.value(3).toString().trimmed(), site.value(2).toString().trimmed(), password,
                          site.value(0).toInt(), site.value(4).toString() == u"T");
    }
    site.close();
    // Set before connecting, so every return below, the failed connection included, closes the
    // session.
    const auto disconnect = qScopeGuard([&ftp] { ftp.Disconnect(); });
    if (!ftp.Connect()) {
        ShowMessageKind(tr("Αποτυχία σύνδεσης με τον απομακρισμένο διακομιστή."), QString(), MessageIcon::Error);
        return {};
    }
    ftp.ChangeDir(GetAppInfoValue(QStringLiteral("IMPFTPFOLDER"), QString()));
    QString remote = GetAppInfoValue(QStringLiteral("IMPFTPFILE"), QString());
    // Remembers whether the user picked the name from the listing or the settings supplied it,
    // because only a picked file is removed from the server afterwards.
    const bool picked = remote.isEmpty();
    if (picked) {
        ftp.ListFiles();
        TdxMemData &listing = *ftp.FtpFilesMDS;
        if (listing.IsEmpty())
            return {};
        listing.First();
        remote = ChooseFtpFile(listing);
        if (remote.isEmpty())
            return {};
    }
    // The remote name is a name inside our private folder, never a path.
    const QString local = FetchedFileName(folder, remote);
    if (local.isEmpty() || !ftp.DownloadFile(remote, local)) {
        ShowMessageKind(tr("Αποτυχία λήψης του απομακρισμένου αρχείου ") + remote, QString(), MessageIcon::Error);
        return {};
    }
    // Deletion waits until the download has succeeded. A file named in the settings stays on the
    // server and can be fetched again.
    if (picked)
        ftp.DeleteFile(remote);
    return local;
}

// The temporary folder lives until the end of this method and removes itself then. The text is
// fully in memory before the import begins, so the downloaded copy can go first.
void TDocumentLineImport::MenuItemFTPClick()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return;
    const QString fileName = FetchFtpImportFile(folder.path());
    if (fileName.isEmpty())
        return;
    bool ok = false;
    const QStringList lines = ReadTextFile(fileName, ok);
    DeleteTempFile(fileName);
    if (ok)
        ImportLines(lines, TextFileImportParams(), true);
}

// Imports one sheet by a stored layout. False means that the layout or the sheet could not be
// read; true means only that the import was run, not that it added lines.
bool TDocumentLineImport::ImportSheetFile(const QString &fileName, int layoutId)
{
    std::optional<TSheetLayout> layout;
    try {
        layout = LoadSheetLayout(m_form.Transaction(), layoutId);
    } catch (const std::exception &) {
    }
    if (!layout)
        return false;
    QStringList lines;
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool read = ReadSheetFile(fileName, *layout, lines, error);
        // The wait cursor is taken off before any message or preview opens.
        QApplication::restoreOverrideCursor();
        if (!read) {
            ShowMessageKind(error, QString(), MessageIcon::Error);
            return false;
        }
    }
    // The preview only shows the lines; the import follows however it is closed.
    if (layout->Preview)
        PreviewLines(lines);
    // Passing false leaves recalculation running during the import and the header's discount
    // alone.
    ImportLines(lines, SheetImportParams(*layout), false);
    return true;
}

// The layout is read here only to find the file; ImportSheetFile loads it again by its id.
void TDocumentLineImport::MenudExcelImportClick(int layoutId)
{
    std::optional<TSheetLayout> layout;
    try {
        layout = LoadSheetLayout(m_form.Transaction(), layoutId);
    } catch (const std::exception &) {
    }
    if (!layout)
        return;
    QString fileName = layout->FileName;
    // A layout may name a file, a folder or nothing. A name ending in a slash or backslash is a
    // folder where the dialog starts; with no name it starts in the last folder used, or else in
    // the program's folder. A full file name is imported without asking.
    if (fileName.isEmpty() || fileName.endsWith(u'\\') || fileName.endsWith(u'/')) {
        const QString start = fileName.isEmpty() ? GetAppInfoValue(QStringLiteral("LAST_PATH"), ProgramFolder()) : fileName;
        fileName = QFileDialog::getOpenFileName(&m_form.Window(), QString(), start,
                                                tr("Αρχεία Excel (*.xls *.xlsx);;Όλα τα αρχεία (*)"));
        if (fileName.isEmpty())
            return;
        SetAppInfoValue(QStringLiteral("LAST_PATH"), QFileInfo(fileName).absolutePath());
    }
    ImportSheetFile(fileName, layoutId);
}

// The kind is asked first, so cancelling there never starts the transfer from the terminal.
void TDocumentLineImport::MenuTerminalImportClick()
{
    const int kind = ChooseRecordKind();
    if (kind <= 0)
        return;
    QList<TTerminalOrder> orders;
    QString error;
    // A failure without an error text ends quietly.
    if (!ReceiveTerminalOrders()(orders, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Error);
        return;
    }
    ImportTerminalOrders(orders, kind);
}

// The texts offered to the user cover only some of the orders, so an answer is translated through
// Positions. If Positions is 0 and 2 and the user ticks the second text, index 1 becomes order 2.
// Indexes outside the list are ignored, and no choice means no import.
TLineImportResult TDocumentLineImport::ImportTerminalOrders(const QList<TTerminalOrder> &orders, int kind)
{
    const TTerminalChoice choice = TerminalDocumentChoice(orders, kind);
    if (choice.Texts.isEmpty())
        return {};
    QList<int> chosen;
    for (const int index : ChooseDocuments(choice.Texts))
        if (index >= 0 && index < choice.Positions.size())
            chosen.append(choice.Positions.at(index));
    if (chosen.isEmpty())
        return {};
    const TInsParam params = TerminalImportParams();
    return ImportLines(TerminalImportLines(orders, kind, chosen, params.ImportItems), params, false);
}

// Takes the lines from store documents of the types that match this document's type; a type
// without any match makes the command do nothing.
void TDocumentLineImport::MenuNewTerminalImportClick()
{
    TInsParam params = TerminalImportParams();
    // Must be the same separator as the one passed to the selection below, which builds the text
    // that these parameters parse.
    params.Separator = u' ';
    const QList<int> types = StoreDocumentTypesOf(m_form.DocumentType());
    if (types.isEmpty())
        return;
    QString text;
    QString error;
    if (!SelectStoreDocumentLines()(types, u' ', text, error)) {
        if (!error.isEmpty())
            ShowMessageKind(error, QString(), MessageIcon::Information);
        return;
    }
    if (!text.isEmpty())
        ImportLines(SplitImportLines(text), params, false);
}

// Writes one text line for each document line, priced by the given choice, and returns whether all
// were written. The current row is put back afterwards.
bool TDocumentLineImport::ExportLines(const QString &fileName, TExportPrice choice)
{
    const int costMode = GetAppInfoInt(QStringLiteral("COST_MODE"), 0);
    const bool byCost = choice == TExportPrice::CostThisYear || choice == TExportPrice::CostPreviousYear;
    // Checked before the file is opened, because opening truncates it: a refused export leaves an
    // existing file untouched. Other price choices do not need a valid cost mode.
    if (byCost && !IsValidCostMode(costMode)) {
        ShowMessageKind(UnknownCostModeText(costMode), QString(), MessageIcon::Error);
        return false;
    }
    QFile file(fileName);
    TFIBDataSet &lines = m_form.LinesDataSet();
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        const int position = lines.RecNo();
        lines.DisableControls();
        try {
            TExportPricer pricer(m_form.Transaction(), choice, costMode, MainState().FiscalYearId);
            // Numbers follow the decimal sign of the default locale, so the same document gives
            // 2,5 under a Greek locale and 2.5 under an English one.
            const QChar separator = QLocale().decimalPoint().at(0);
            for (lines.First(); ok && !lines.Eof(); lines.Next()) {
                const double price = pricer.PriceOf(lines.FieldByName(QStringLiteral("IT_ID")).AsInteger(),
                                                    lines.FieldByName(QStringLiteral("IS_PRICE")).AsFloat());
                const QString line = FormatExportLine(lines.FieldByName(QStringLiteral("IT_BARCODE")).AsString(),
                                                      lines.FieldByName(QStringLiteral("IS_QUANT")).AsFloat(), price,
                                                      lines.FieldByName(QStringLiteral("IS_DISCP")).AsFloat(),
                                                      lines.FieldByName(QStringLiteral("IS_COMMENT")).AsString(),
                                                      separator);
                // Code page 1253, as the program's other exchange files: one byte a character.
                ok = file.write(ConvertCodePage(line, CodePageWindowsGreek) + QByteArrayLiteral("\r\n")) >= 0;
            }
        } catch (const std::exception &) {
            ok = false;
        }
        // An empty dataset has no row to return to.
        if (!lines.IsEmpty())
            lines.SetRecNo(position);
        lines.EnableControls();
        file.close();
    }
    if (!ok)
        ShowMessageKind(tr("Σφάλμα κατά την εγγραφή του αρχείου"), QString(), MessageIcon::Error);
    return ok;
}

void TDocumentLineImport::MenuItemExportClick()
{
    // The position picked is cast straight to TExportPrice, so these texts must stay in the order
    // of that enumeration; inserting or moving one would export a different price.
    const QStringList choices{tr("Προεπιλεγμένη τιμή (παραστατικό)"), tr("Τιμή κόστους τρέχουσας χρήσης"),
                              tr("Τιμή κόστους προηγούμενης χρήσης"), tr("Λιανική τιμή"),
                              tr("Ενδεικτική τιμή λιανικής"),          tr("Χονδρική τιμή")};
    const int chosen = ChooseExportPrice(choices);
    if (chosen < 0 || chosen >= choices.size())
        return;
    // Proposes the series code followed by the document number: series A and number 152 give
    // A152.txt.
    const QString proposed = m_form.HeaderField(QStringLiteral("DS_CODE")).AsString().trimmed() +
                             m_form.HeaderField(QStringLiteral("RC_NO")).AsString().trimmed() + QStringLiteral(".txt");
    const QString fileName = ChooseSaveFile(proposed);
    if (!fileName.isEmpty())
        ExportLines(fileName, static_cast<TExportPrice>(chosen));
}

// The window deletes itself when it closes, so the pointer must not be used after the modal call.
void TDocumentLineImport::MenuVoidDocumentClick()
{
    auto *window = new TDocumentVoidForm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->ShowModalDialog();
}

void TDocumentLineImport::MenuMasoutisImportClick()
{
    const QString fileName = ChooseOpenFile(TextFilter());
    if (fileName.isEmpty())
        return;
    bool failed = false;
    // Read before the parameters are asked for, so an unreadable file stops the command at once.
    const QByteArray bytes = ReadFileToString(fileName, 0, 0, failed);
    if (failed) {
        ShowMessageKind(tr("Το αρχείο %1 δεν ανοίγει").arg(fileName), QString(), MessageIcon::Error);
        return;
    }
    TDocImpParams dialog(1, tr("Προμηθευτής"), &m_form.Window());
    if (dialog.exec() != mrOk)
        return;
    TChainChoice choice;
    choice.SupplierCode = dialog.AccountCode();
    choice.SupplierId = dialog.AccountId();
    choice.SeriesCode = dialog.SeriesCode();
    ImportChainFile(DecodeImportText(bytes), choice);
}

// Turns a chain file into saved documents in stages: parse, check, collect the items, then save.
// An error in the check or an abort while collecting ends the import before any document is saved,
// and the result returned is then the default one.
TChainImportResult TDocumentLineImport::ImportChainFile(const QString &text, const TChainChoice &choice)
{
    TChainImportResult imported;
    const TInsParam params = ChainImportParams();
    TChainFile file = ReadChainFile(SplitChainFile(text), params.PluItems);
    if (file.Lines.isEmpty())
        return imported;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TChainCheck check = CheckChainLines(file, choice, m_form.LockedUntil());
    QApplication::restoreOverrideCursor();
    // One failed check stops the whole file, whether or not the user asks to see the list.
    if (!check.Errors.isEmpty()) {
        if (AskShowErrors())
            ShowErrorList(ErrorTitle(), check.Errors);
        return imported;
    }
    TChainItems items;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        items = CollectChainItems(file, params, choice, GetAppInfoInt(QStringLiteral("MAS_STOCKUNIT"), -1),
                                  GetAppInfoInt(QStringLiteral("MAS_GLGROUP"), -1), m_form.Transaction());
        QApplication::restoreOverrideCursor();
    }
    if (!items.Abort.isEmpty()) {
        ShowMessageKind(items.Abort, QString(), MessageIcon::Warning);
        return imported;
    }
    // Item errors alone do not stop the import. Only refusing to create the unknown items does;
    // answering no to the question, or closing the error list, goes on to the save.
    if ((!items.Errors.isEmpty() || !items.NewItems.isEmpty()) && AskShowErrors()) {
        if (params.ImportItems) {
            if (!items.NewItems.isEmpty() && !CreateUnknownItems(items.NewItems))
                return imported;
        } else {
            ShowErrorList(ErrorTitle(), items.Errors);
        }
    }
    // The documents are saved one by one through the documents' save, on a
    // transaction of their own: the document in the window is left as it was.
    fb::Transaction saving(m_form.Transaction().connection());
    // Read committed lets this transaction see rows that others commit while it runs, and wait
    // makes it queue for a locked row instead of failing at once.
    saving.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    {
        THeadlessDocument target(saving, 1);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        imported = ImportChainDocuments(file, choice, target, saving);
        QApplication::restoreOverrideCursor();
    }
    // Runs after the document target has gone out of scope, and discards whatever the last save
    // left open.
    if (saving.isActive())
        saving.rollback();
    // The report is shown even without errors, because its first row is the number of documents
    // saved. Three saved, two errors and one left out make four rows.
    QStringList report = imported.Errors;
    report += imported.LeftOut;
    report.prepend(tr("Αποθηκεύτηκαν %1 παραστατικά").arg(imported.Saved));
    ShowErrorList(ErrorTitle(), report);
    return imported;
}

// The lines of the form as the engine fills them.

bool TDocumentLineImport::EnterBarcode(const QString &barcode)
{
    // Leaves an inserted row carrying the item of this barcode, and returns false if the look-up
    // finds none. A row that already has an item is posted first; an inserted row still without
    // one is reused, so failed barcodes do not pile up empty rows.
    TFIBDataSet &lines = m_form.LinesDataSet();
    if (lines.State() == dsEdit || (lines.State() == dsInsert && !lines.FieldByName(QStringLiteral("IP_ID")).IsNull()))
        lines.Post();
    if (lines.State() != dsInsert)
        lines.Append();
    try {
        lines.FieldByName(QStringLiteral("IT_BARCODE")).SetText(barcode);
        // The form completes a chosen item from its event queue.
        QApplication::processEvents();
    } catch (const std::exception &) {
        return false;
    }
    // The item's id is the proof of success, since a look-up may fail without throwing.
    return lines.State() == dsInsert && !lines.FieldByName(QStringLiteral("IP_ID")).IsNull();
}

double TDocumentLineImport::Quantity() const
{
    // A count line the look-up filled has no counted quantity yet: one piece.
    const TField &quantity = m_form.LinesDataSet().FieldByName(QuantityField);
    // When the quantity goes to a field other than IS_QUANT, null reads as 1, so adding 3 pieces
    // to a freshly found item gives 4. In IS_QUANT itself a null is read as the field gives it.
    return quantity.IsNull() && QuantityField != u"IS_QUANT" ? 1 : quantity.AsFloat();
}

void TDocumentLineImport::SetQuantity(double quantity)
{
    m_form.LinesDataSet().FieldByName(QuantityField).SetAsFloat(quantity);
}

void TDocumentLineImport::SetPrice(double price)
{
    m_form.LinesDataSet().FieldByName(QStringLiteral("IS_PRICE")).SetAsFloat(price);
}

void TDocumentLineImport::SetSuggestedPrice(double price)
{
    m_form.LinesDataSet().FieldByName(QStringLiteral("IT_SUGGPRICE")).SetAsFloat(price);
}

void TDocumentLineImport::SetDiscount(double percent)
{
    // Typed text keeps the discount as typed (it is not derived back from the value).
    m_form.LinesDataSet().FieldByName(QStringLiteral("IS_DISCP")).SetText(FloatToStrWithSeparator(percent, u'.'));
}

// Reads the field's text and parses it, the counterpart of SetLineValue, which writes text.
double TDocumentLineImport::LineValue() const
{
    return TextToFloat(m_form.LinesDataSet().FieldByName(QStringLiteral("LINEVAL")).Text());
}

// Entered as text, as if typed, with a point as the decimal sign whatever the locale: 12.5 goes in
// as "12.5".
void TDocumentLineImport::SetLineValue(double value)
{
    m_form.LinesDataSet().FieldByName(QStringLiteral("LINEVAL")).SetText(FloatToStrWithSeparator(value, u'.'));
}

// Cut to 39 characters; the rest of a longer comment is dropped silently.
void TDocumentLineImport::SetComment(const QString &comment)
{
    m_form.LinesDataSet().FieldByName(QStringLiteral("IS_COMMENT")).SetAsString(comment.left(39));
}

QString TDocumentLineImport::RefDoc() const
{
    return m_form.LinesDataSet().FieldByName(QStringLiteral("IS_REFDOC")).AsString();
}

// Cut to 150 characters, so a reference built up over several lines loses its end once it grows
// past that.
void TDocumentLineImport::SetRefDoc(const QString &refDoc)
{
    m_form.LinesDataSet().FieldByName(QStringLiteral("IS_REFDOC")).SetAsString(refDoc.left(150));
}

// Opens the next row at once, ready for the following barcode. The last such row stays empty and
// is cancelled by EndRun.
void TDocumentLineImport::PostLine()
{
    m_form.LinesDataSet().Post();
    m_form.LinesDataSet().Append();
}

// Does nothing in browse state, so it can be called when no row is pending.
void TDocumentLineImport::CancelLine()
{
    if (m_form.LinesDataSet().State() != dsBrowse)
        m_form.LinesDataSet().Cancel();
}

// Finds the line a merge should add to. True means an existing line is now in edit and its values
// still stand; false means a new empty row was appended and the barcode has yet to be entered.
bool TDocumentLineImport::EditLineOf(const QString &barcode)
{
    TFIBDataSet &lines = m_form.LinesDataSet();
    // The pending row is settled before the search, which moves the cursor: without an item it is
    // dropped, otherwise it is posted and can itself be found.
    if (lines.State() == dsInsert && lines.FieldByName(QStringLiteral("IP_ID")).IsNull())
        lines.Cancel();
    else if (lines.State() != dsBrowse)
        lines.Post();
    if (!barcode.isEmpty() && lines.Locate(QStringLiteral("IT_BARCODE"), barcode)) {
        lines.Edit();
        return true;
    }
    lines.Append();
    return false;
}

// The keys of the line grid.

void TDocumentLineImport::RepeatPreviousItem()
{
    // Acts only on a new row that has no item yet, so the key cannot overwrite a line already
    // filled.
    TFIBDataSet &lines = m_form.LinesDataSet();
    if (lines.State() != dsInsert || !lines.FieldByName(QStringLiteral("IP_ID")).IsNull())
        return;
    lines.Cancel();
    if (lines.IsEmpty())
        return;
    // Read after the cancel, when the dataset is back on an existing line, and before the append,
    // which moves off it.
    const QString barcode = lines.FieldByName(QStringLiteral("IT_BARCODE")).AsString();
    if (barcode.isEmpty())
        return;
    lines.Append();
    try {
        lines.FieldByName(QStringLiteral("IT_BARCODE")).SetText(barcode);
    } catch (const std::exception &) {
        // The look-up has told the user.
    }
}

// Sees the grid's keys before the grid does. Only plus and equals are consumed; the function keys
// do their work and then go on to the grid as usual.
bool TDocumentLineImport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.LineGrid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        switch (key) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            // The key repeats the item (or does nothing): it types nothing into a cell.
            RepeatPreviousItem();
            return true;
        // Opens the item of the current line, selected by a condition such as IT.IT_ID = 57. The
        // window is modal and created for this one use, so it is deleted when it returns.
        case Qt::Key_F4: {
            const QString condition =
                QStringLiteral("IT.IT_ID = ") + QString::number(m_form.LinesDataSet().FieldByName(QStringLiteral("IT_ID")).AsInteger());
            if (auto *window = qobject_cast<T_GenForm *>(FormRegistry().Create(QStringLiteral("TItemForm")))) {
                window->ShowRecordModal(condition);
                delete window;
            }
            break;
        }
        case Qt::Key_F6:
            ShowLastPrices();
            break;
        case Qt::Key_F12:
            m_form.ShowLineDetails();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
