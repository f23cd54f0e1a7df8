#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <partners/ordering/OrderDelivery.h>
#include <partners/ordering/OrderLineImport.h>

#include <QStringList>

#include <functional>

class QCheckBox;
class QSplitter;
class TDBEdit;
class TDBGrid;
class TDataSource;
class TFDBGrid;
class TFIBDataSet;

// "Παραγγελιοδοσία": supplier orders (ORDERS with their ORDERLINE rows). Picking
// an ordering profile numbers a new order and loads the supplier's item list into
// the work table; lines come typed, from a text file, from a portable terminal
// or a store-terminal document; after a save the order can be sent as its
// profile says.
class TOrderForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TOrderForm(QWidget *parent = nullptr);
    ~TOrderForm() override;

    void SetDefaultFilter(QString &condition) override;
    void MenuNewDetailClick() override;
    void MenuDeleteDetailClick() override;

    // The profile was picked: empties the list, proposes the number, loads the list.
    void SupplierChange();
    void LoadSupplierTextFile(const QString &fileName);
    void LoadSupplierExcelFile(const QString &fileName);
    void RecalcOrderValue();
    // Adds lines read from text; the errors are offered for printing.
    QList<TOrderImportError> ImportOrderLines(const QStringList &lines, QChar separator, bool withDescription);
    // Fills a line from the supplier list (or the item master in import mode 2);
    // false when nothing matches.
    bool ResolveLine(const QString &barcode);
    bool SupplierHasPriceList();
    void RefreshPriceListPanel();
    int GetItemLimit(const QString &code);
    // Asks "Να αποσταλεί η παραγγελία ;" (or the repeat question) and sends on Yes.
    void AskAndSend();
    void SendOrder();

    void MenuFileImportClick();
    void MenuTerminalImportClick();
    void MenuNewTerminalImportClick();
    // Whether the current order has its ordering profile, which lines need; without
    // one the user is told to choose it, or, on a site with no profile at all, where
    // profiles are set.
    bool ProfileChosen();

    // The file chooser of the file import (tests set their own).
    std::function<QString()> ChooseImportFile;
    // Shows the import errors; by default in a list titled "Κατάσταση λαθών".
    std::function<void(const QList<TOrderImportError> &errors)> ShowImportErrors;
    // The transports of the delivery; the window fills them with the program's.
    TOrderDeliveryHooks Transports;

    TFIBDataSet *OrdersFDS;
    TFIBDataSet *LinesFDS;
    TFIBDataSet *ProfileFDS;
    TFIBDataSet *SupplierFDS;
    TFIBDataSet *PriceListFDS;
    TDataSource *LinesSource;
    TFDBGrid *LinesGrid;
    TDBGrid *PriceListGrid;
    QSplitter *LinesSplitter;
    QCheckBox *DryBox;
    QCheckBox *ChilledBox;
    QCheckBox *GreenBox;
    QToolButton *SendButton;
    TDBEdit *EdNumber;

protected:
    void FormCreate() override;

private:
    void ActionAfterLookup(TField &field);
    void ActionBeforeCacheUpd(TApplyMode mode);
    void ActionAfterCacheUpd(TApplyMode mode);
    void ActionRecordChanged(TRecordState mode);
    void DefaultValues(TDataSet &dataSet);
    void LineBarcodeValidate(TField &field);
    void ShowPriceListPanel(bool on);
    void MarkOrderSent();
    int ImportMode() const;
    TOrderExportProfile ExportProfile() const;
    QList<TOrderFileLine> FileLines();

    bool m_okMarkets = false;
    int m_okOrderProfile = -1;
    bool m_mailPreview = false;
    // The profile whose counter numbers the order being inserted, or -1; the number shown.
    int m_numberProfile = -1;
    QString m_shownNumber;
    bool m_priceListOn = false;
    bool m_recalculating = false;
    bool m_importing = false;
    bool m_loadingLines = false;
    bool m_savedNew = false;
};
