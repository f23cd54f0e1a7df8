#pragma once

#include <QObject>
#include <QString>

#include <functional>

class T_Retail;
class TDataSet;
class TDataSource;
class TdxMemData;
class TField;
enum class SaleLineKind : qint32;

// The sale and payment lines of the open receipt as the sales window's grids
// show them: SalesMDS and PaymentsMDS mirror the engine's lists and never lead
// them. The engine writes into them through the window's requests; a change the
// cashier makes in a grid is passed to the engine (which may refuse it) and
// every other edit or post the engine did not start is aborted silently.
class TRetailLineData final : public QObject
{
    Q_OBJECT
public:
    explicit TRetailLineData(QObject *parent = nullptr);
    ~TRetailLineData() override;

    // The columns of the sale-line lists: SalesMDS, the waiting lines (Waiting)
    // and the materials of the sale lines (Materials, with srec, the seller and
    // the discount columns).
    enum class TSaleList { Sales, Waiting, Materials };
    static void AddSaleFields(TdxMemData &dataSet, TSaleList list);

    TdxMemData &SalesMDS() const { return *m_sales; }
    TdxMemData &PaymentsMDS() const { return *m_payments; }
    TDataSource &SalesSrc() const { return *m_salesSrc; }
    TDataSource &PaymentSrc() const { return *m_paymentSrc; }

    // The engine the datasets mirror; null until the window's engine started.
    void SetEngine(T_Retail *engine) { m_engine = engine; }
    // The text of the "Αιτιολογία" column for a line kind.
    std::function<QString(SaleLineKind kind)> KindName;
    // The window's display reset after a grid edit the engine refused.
    std::function<void()> ResetDisplay;

    // Requests 66, 65, 67: a row for the new line, the line committed, the open line dropped.
    void NewLineOpened();
    void LineCommitted();
    void ReceiptRefreshed();
    // Empties the code of the row being inserted unless the engine's open line has
    // its item: the keys typed there were taken by a command.
    void ClearTypedCode();
    // Request 68: -1 when the current row has no price id, else 1.
    qint32 MayCommitLine() const;
    // Requests 70, 69, 71 for the payment lines.
    void PaymentLineOpened();
    void PaymentsChanged();
    void PaymentsRefreshed();
    // Line n (1-based) of the engine into its row; false when no row holds it.
    bool SaleLineChanged(qint32 n);
    bool PaymentLineChanged(qint32 n);
    // Request 29: both lists rebuilt from the engine.
    void Refill();
    // Both lists emptied (a new receipt).
    void Clear();
    // True while the window itself writes into the datasets.
    bool Writing() const;

private:
    // Runs work as the engine's own write: the dataset events pass it to nobody.
    void Write(const std::function<void()> &work);
    bool EngineWriting() const;
    void WireSales();
    void WirePayments();
    void SalesDataChanged(TField *field);
    void PaymentDataChanged(TField *field);

    T_Retail *m_engine = nullptr;
    TdxMemData *m_sales;
    TdxMemData *m_payments;
    TDataSource *m_salesSrc;
    TDataSource *m_paymentSrc;
    int m_writing = 0;
    // Set while the rows are rebuilt: each line goes into the row just appended.
    bool m_refilling = false;
};
