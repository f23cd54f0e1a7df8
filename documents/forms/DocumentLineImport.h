#pragma once

#include "DocumentFormFaces.h"

#include <documents/import/ChainImport.h>
#include <documents/import/LineExport.h>
#include <documents/import/LineImport.h>
#include <documents/import/TerminalImport.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class TdxMemData;

// The line imports and exports of a document entry form and the keys of its line
// grid. It enters lines through the form's own item look-up (silently), exactly
// as typed lines, and never saves: the user reviews and saves as after typing.
// Attached to every TDocumentForm when the form is built (AttachLineImport); it holds
// only the face it asks of the form (TDocumentLineImportFace).
class TDocumentLineImport final : public QObject, public TImportLineSink
{
    Q_OBJECT
public:
    explicit TDocumentLineImport(TDocumentLineImportFace &form);
    ~TDocumentLineImport() override;

    // The popup entries of the line grid and the jobs menu.
    QAction *MenuItemImport;
    QAction *MenuItemAdd;
    QAction *MenuTerminalImport;
    QMenu *Excel1;
    QAction *MenuItemFTP;
    QAction *MenuNewTerminalImport;
    QAction *MenuItemExport;
    QAction *MenuMasoutisImport;
    // "Έκδοση Ακυρωτικού": a jobs entry that nothing shows.
    QAction *MenuVoidDocument;

    // The handlers: each asks for its file or choice, then runs the import.
    void MenuItemImportClick();
    void MenuItemAddClick();
    void MenuTerminalImportClick();
    void MenudExcelImportClick(int layoutId);
    void MenuItemFTPClick();
    void MenuNewTerminalImportClick();
    void MenuItemExportClick();
    void MenuMasoutisImportClick();
    // The cancelling-document window as a modal top-level window, freed when it closes.
    void MenuVoidDocumentClick();

    // The imports without their dialogs. Each runs the engine inside the common
    // frame: importing mark, silent look-up, recalculation suspended (suspend),
    // the error question at the end, the totals once.
    TLineImportResult ImportLines(const QStringList &lines, const TInsParam &params, bool suspend);
    QStringList MergeLines(const QStringList &lines, const QString &name);
    // The spreadsheet file by the layout; false with the reader's error shown
    // (nothing imported) when the file cannot be read.
    bool ImportSheetFile(const QString &fileName, int layoutId);
    // Writes the lines at the chosen price; false when the file cannot be written.
    bool ExportLines(const QString &fileName, TExportPrice choice);
    // The retail chain's delivery file for the chosen supplier and series: checked,
    // unknown items created, each document saved as a purchase document.
    TChainImportResult ImportChainFile(const QString &text, const TChainChoice &choice);
    // The documents of a kind read from a terminal, those the user keeps, imported
    // with the terminal settings.
    TLineImportResult ImportTerminalOrders(const QList<TTerminalOrder> &orders, int kind);
    // Repeats the previous line's item on the empty new line ("+" in the grid).
    void RepeatPreviousItem();

    // Replaceable for tests: file choices (empty: cancelled), the error list and the
    // creation of unknown items (true: created, add their lines).
    std::function<QString(const QString &filter)> ChooseOpenFile;
    std::function<QString(const QString &proposed)> ChooseSaveFile;
    std::function<void(const QString &title, const QStringList &errors)> ShowErrorList;
    std::function<bool(QList<TNewItemRow> &rows)> CreateUnknownItems;
    // The file picked in the FTP folder's listing (positioned on its first row); empty: cancelled.
    std::function<QString(TdxMemData &listing)> ChooseFtpFile;
    // The preview of spreadsheet lines before they are imported.
    std::function<void(const QStringList &lines)> PreviewLines;
    // The record kind of a terminal import (0: cancelled) and the documents ticked
    // among the texts (indexes; all ticked at start).
    std::function<int()> ChooseRecordKind;
    std::function<QList<int>(const QStringList &texts)> ChooseDocuments;
    // The export's price choice among the texts (-1: cancelled).
    std::function<int(const QStringList &choices)> ChooseExportPrice;
    // The last prices of the line's item for the party (F6); until the purchase
    // analysis fills it, it tells that it is not available.
    std::function<void()> ShowLastPrices;

    // The line column an imported quantity goes into (a count takes the counted quantity,
    // empty after the look-up, which then gives one piece).
    QString QuantityField = QStringLiteral("IS_QUANT");

    // TImportLineSink over the form's lines.
    bool EnterBarcode(const QString &barcode) override;
    double Quantity() const override;
    void SetQuantity(double quantity) override;
    void SetPrice(double price) override;
    void SetSuggestedPrice(double price) override;
    void SetDiscount(double percent) override;
    double LineValue() const override;
    void SetLineValue(double value) override;
    void SetComment(const QString &comment) override;
    QString RefDoc() const override;
    void SetRefDoc(const QString &refDoc) override;
    void PostLine() override;
    void CancelLine() override;
    bool EditLineOf(const QString &barcode) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void FillExcelMenu();
    void BeginRun(bool suspend);
    void EndRun(bool accountDiscount);
    bool AskShowErrors();
    QStringList ReadTextFile(const QString &fileName, bool &ok);
    // Fetches the FTP file of the settings into folder; empty when nothing was fetched.
    QString FetchFtpImportFile(const QString &folder);

    TDocumentLineImportFace &m_form;
};

// Gives the form its line imports and grid keys; the document form calls it once.
TDocumentLineImport *AttachLineImport(TDocumentLineImportFace &form);
