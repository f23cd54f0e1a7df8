#pragma once

#include "PrintFormColumns.h"
#include "PrintFormRenderer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace fb {
class Query;
class Transaction;
} // namespace fb

// Record kinds of print forms.
namespace PrintFormKind {
constexpr int Document = 1;        // a sales document, one line per document line
constexpr int ItemLabel = 2;       // an item's current price row
constexpr int DocumentFeature = 3; // the lines of one item feature
constexpr int Payment = 4;         // a receipt or payment document
constexpr int DocumentGrouped = 5; // equal consecutive lines grouped
constexpr int Loyalty = 7;         // a loyalty receipt
constexpr int ItemLabelAnyRow = 8; // any price row of the item, with second price
constexpr int ItemLabelPlain = 10; // any price row, no second price
} // namespace PrintFormKind

// The document print forms a new site comes with (family 1).
namespace DeliveredForm {
constexpr int Invoice = 100;        // "Παραστατικό": any document
constexpr int Receipt = 101;        // "Απόδειξη": retail receipts
constexpr int PaymentReceipt = 102; // "Απόδειξη Είσπραξης/Πληρωμής": record kind 4
} // namespace DeliveredForm

// The delivered form that prints a document of the series (DS_ID) as record kind
// kind when the series names none: the payment receipt for kind 4, the receipt for
// a retail series (retail receipt kinds, or a platform type 11.x), the invoice form
// otherwise; 0 when the site no longer has that form.
int DeliveredPrintForm(fb::Transaction &transaction, int seriesId, int kind);

// What a run prints on, once the form and the printer are known.
enum class PrintFormOutputKind { None, TextPrinter, GraphicPrinter, PdfFile, FiscalQueue };

// The PDF file name of a title: separators, "..", ":" and control characters
// replaced, ".pdf" appended.
QString PdfFileName(const QString &title);

// The print-form engine: one object for the program, one print job at a time.
// A caller prints one record with PrintVForm, or opens a run with Begin, prints
// its records prepared and closes it with End.
class TPrintFormEngine final
{
public:
    TPrintFormEngine();
    ~TPrintFormEngine();
    TPrintFormEngine(const TPrintFormEngine &) = delete;
    TPrintFormEngine &operator=(const TPrintFormEngine &) = delete;

    static TPrintFormEngine &Instance();

    bool Begin(fb::Transaction *transaction, int kind, int printerId, int formId, const QString &title,
               bool loadNow);
    void End();
    bool Print(fb::Transaction *transaction, int kind, int recordId, int recordPos, int printerId, int formId,
               const QString &title, bool prepared);
    bool PrintForFeature(fb::Transaction *transaction, int kind, int recordId, int recordPos, int printerId,
                         int formId, const QString &title, int featureId, const QString &featureField);

    // The steps, public for the tests of each.
    void SetQueries();
    bool LoadForm();
    bool BindRecord(int recordId, int recordPos);
    bool PrepareOutput();
    // Renders the bound record; mode as the text printer's code page (0: none).
    QString Render();
    void Reference(int number, int loopCounter, const QString &name, FormulaValue &result, int &errorOffset,
                   int &context);

    // State the tests look at.
    int LineCount() const { return m_lineCount; }
    int PaymentCount() const { return m_paymentCount; }
    const QStringList &Template() const { return m_template; }
    PrintFormLines &Lines() { return m_lines; }
    TPrintFormRenderer &Renderer() { return m_renderer; }
    PrintFormOutputKind OutputKind() const { return m_output; }
    QString PrinterName() const { return m_printerName; }
    int TextMode() const { return m_textMode; }
    bool Graphic() const { return m_graphic; }
    int FiscalPrinterId() const { return m_fiscalPrinterId; }
    QString QrText() const { return m_qrText; }
    QString BarcodeText() const { return m_barcodeText; }
    // How many times a run read its form and its printer.
    int FormLoads() const { return m_formLoads; }
    int PrinterLoads() const { return m_printerLoads; }
    bool Busy() const { return m_busy; }

    // Whether a printer name is a print queue of this computer; tests replace it.
    using TPrinterExists = std::function<bool(const QString &printerName)>;
    static TPrinterExists &PrinterExists();

private:
    struct LineAmounts
    {
        bool Computed = false;
        double Quantity = 0.0;
        double Net = 0.0;
        double Total = 0.0;
        double Gross = 0.0;
        double Discount = 0.0;
        double Divisor = 1.0;
        double AppliedRate = 0.0;
        bool DiffersOrExcludes = true;
    };

    FormulaReferenceCallback referenceCallback();
    bool isDocumentKind() const;
    bool hasLines() const;
    bool loadPrinter();
    bool fetch(TPrintFormRow &row);
    void stepLine();
    void readGroup();
    bool matchesFeature(const TPrintFormRow &row) const;
    static bool IsTillLine(const TPrintFormRow &row);
    static bool SeriesPricesIncludeVat(const TPrintFormRow &row);
    void computeLine();
    void executeForRecord(fb::Query &query) const;
    int countRows(const QString &sql);
    int countGroups();
    int countFeatureLines();
    void readPayments();
    double categoryRateSum() const;
    bool print(const QString &title);
    bool queueFiscalJob(const QString &text);
    bool printGraphic(const QString &text, const QString &title);
    bool printRaw(const QString &text, const QString &title);

    // Catalogue answers.
    void documentValue(int number, int loopCounter, FormulaValue &result);
    void itemValue(int number, FormulaValue &result);
    void loyaltyValue(int number, FormulaValue &result);
    QString signatureLine(bool withSeries);
    QString signedAmount(int fiscalType, bool flag, double value) const;
    QString vatGroups(int fiscalType);
    const std::vector<double> &vatRates();

    fb::Transaction *m_transaction = nullptr;
    int m_kind = 0;
    int m_printerId = 0;
    int m_formId = 0;
    int m_fiscalPrinterId = 0;
    bool m_graphic = true;
    int m_textMode = 0;
    int m_orientation = 0;
    QString m_a4Layout;
    int m_qrSize = 0;
    QString m_printerName;
    PrintFormOutputKind m_output = PrintFormOutputKind::None;
    bool m_open = false;
    bool m_busy = false;
    bool m_bound = false;
    int m_formLoads = 0;
    int m_printerLoads = 0;

    QStringList m_template;
    PrintFormLines m_lines;
    TPrintFormRenderer m_renderer;
    QString m_mainSql;
    QString m_paymentSql;
    std::unique_ptr<fb::Query> m_main;

    TPrintFormRow m_row;
    TPrintFormRow m_ahead;
    bool m_aheadValid = false;
    std::vector<TPrintFormRow> m_payments;
    int m_recordId = 0;
    int m_recordPos = 0;
    int m_lineCount = 0;
    int m_paymentCount = 0;
    int m_lineIndex = 0;
    LineAmounts m_line;
    double m_sumQuantity = 0.0;
    double m_sumNet = 0.0;
    double m_sumTotal = 0.0;
    double m_sumGross = 0.0;
    // The applied rate of each VAT slot; a slot the stored figures gave a rate
    // (m_slotRateRead) keeps it, the others take the rate of their lines' letter.
    std::array<double, 9> m_categoryRate{};
    std::array<bool, 9> m_slotRateRead{};
    std::vector<double> m_vatRates;
    bool m_vatRatesRead = false;
    double m_groupQuantity = 0.0;
    int m_featureId = 0;
    QString m_featureField;
    QString m_barcodeText;
    QString m_qrText;
    QByteArray m_mapText;
};
