#pragma once

#include <framework/recordforms/FormLists.h>

#include <framework/recordforms/DPForm.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;
class TDataSet;
class TDataSource;
class TDBGrid;
class TDBLookupComboBox;
class TFIBDataSet;
class TFormRegistry;

// Whether the DS_FLAG box of bit shows ticked for the stored flags: the
// wholesale-price box (bit 8) only when the last purchase price (bit 9) is not
// also set, so that the eight default-price boxes show one choice at most.
bool SeriesFlagBoxTicked(int flags, int bit);

// "Σειρές Παραστατικών": the document series beside the parameters of the
// selected one. Most settings are boxes not bound to a column: LoadParams ticks
// them from DS_FLAG, RS_FLAG and the "T"/"F" columns when a series becomes
// current, SaveParams writes them back before the series is posted. The kind's
// factors show on their own page, read only; the extra prints of the series are
// a grid of DOCSERIESPRINT rows.
class TDocSeriesForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TDocSeriesForm(QWidget *parent = nullptr);
    ~TDocSeriesForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // The WH_ID of this installation's warehouse (0 when there is none), read at creation.
    int LocalWarehouse() const { return m_localWarehouse; }
    // Enabled states and pages that follow the boxes and the kind.
    void UpdateStates();

    TFIBDataSet *SeriesFDS;
    TFIBDataSet *KindFDS;
    TFIBDataSet *PrintFDS;
    TDataSource *PrintSource;
    TDBGrid *PrintGrid;
    // The DS_FLAG boxes by bit, the RS_FLAG boxes by bit and the "T"/"F" boxes by column.
    QMap<int, QCheckBox *> FlagBoxes;
    QMap<int, QCheckBox *> RestrictionBoxes;
    QMap<QString, QCheckBox *> TextBoxes;
    QTabWidget *Pages;
    QWidget *PageExpenses;
    QWidget *PagePrice;
    QWidget *PageKind;
    TDBLookupComboBox *PartnerCode;
    TDBLookupComboBox *PartnerName;
    TDBLookupComboBox *PrinterBox;
    TDBLookupComboBox *VFormBox;
    QWidget *NumberEdit;

protected:
    void FormCreate() override;

private:
    QWidget *BuildMainPage();
    QWidget *BuildSpecialPage();
    QWidget *BuildRestrictionPage();
    QWidget *BuildPaymentPage();
    QWidget *BuildExpensePage();
    QWidget *BuildPrintPage();
    QWidget *BuildPricePage();
    QWidget *BuildTaxPage();
    QWidget *BuildLedgerPage();
    QWidget *BuildKindPage();
    // The window's lists (TFormLists).
    TDataSet *List(const QString &name, const QString &sql, const QString &table = QString());
    TDataSet *FixedList(const QString &name, const QStringList &lines);
    TDataSource *SourceOf(TDataSet *list);
    QCheckBox *FlagBox(int bit, const QString &caption, QWidget *parent);
    QCheckBox *TextBox(const QString &column, const QString &caption, QWidget *parent);
    void BoxClicked();
    void PriceBoxTicked(int bit);
    void DailyBoxTicked(bool perParty);
    void ShowKind();
    void SeriesFieldChanged(const QString &field);
    void DataTableNewRecord(TDataSet &row);

    TFormLists m_lists;
    QMap<QString, bool> m_tables;
    QList<QCheckBox *> m_kindBoxes;
    QGroupBox *m_accountGroup = nullptr;
    QGroupBox *m_stockGroup = nullptr;
    QCheckBox *m_uniqueBox = nullptr;
    QWidget *m_supplierDiscount = nullptr;
    QWidget *m_companion = nullptr;
    QWidget *m_altDescription = nullptr;
    QLabel *m_side = nullptr;
    int m_localWarehouse = 0;
    // The PDF writer and the first document form, a new series' printer and form.
    QVariant m_pdfPrinter;
};

// "Αντιστοίχιση Σειρών Παραστατικών": the codes by which each series is known to
// an outside program. Rows are neither added nor deleted here.
class TDocSeriesRefForm;

// Registers the two series windows.
void RegisterDocSeriesForms(TFormRegistry &registry);
