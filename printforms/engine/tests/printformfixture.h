#pragma once

#include <printforms/engine/PrintFormEngine.h>

#include <framework/printing/printers/PrinterDataRecord.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/text/rawprinting.h>
#include <core/text/rawprintsink.h>
#include <core/ui/MessageAnswerer.h>
#include <core/ModalResult.h>
#include <testsupport/datamodfixture.h>
#include <testsupport/scopedhook.h>

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// Raw print jobs kept instead of printed.
struct TCapturedRawJob
{
    QString Printer;
    QString Title;
    QByteArray Data;
};

class CapturingRawSink final : public RawPrintSink
{
public:
    explicit CapturingRawSink(std::vector<TCapturedRawJob> &jobs) : m_jobs(jobs) {}
    bool printRaw(const QString &printerName, const QString &documentName, const QByteArray &data,
                  QString &) override
    {
        m_jobs.push_back({printerName, documentName, data});
        return true;
    }

private:
    std::vector<TCapturedRawJob> &m_jobs;
};

// The template database with a sales document (RC_ID 1, RC_POS 7: three lines,
// two payments), its series, customer and delivery account, printers of every
// kind and print forms; message boxes are answered and kept, raw jobs captured.
class PrintFormTest : public DataModTest
{
protected:
    enum Printers { TextPrinter = 1, PdfPrinter = 2, FiscalPrinter = 3, MissingPrinter = 4 };

    void SetUp() override;
    void TearDown() override;

    static void exec(const QString &sql);
    static QVariant value(const QString &sql);
    static void execWith(const QString &sql, const QVariantMap &params);

    static void addForm(int id, int family, const QStringList &templateLines, const QStringList &formulas,
                        bool graphic = false, int qrSize = 0);
    static void addPrinter(int id, const QString &path, int codePage, bool graphic);
    // A document of series 101 with lines (price row, quantity, price, VAT code).
    struct Line
    {
        int PriceRow;
        double Quantity;
        double Price;
        const char *Vat;
    };
    static void addDocument(int rcId, const std::vector<Line> &lines, int series = 101);

    // Binds the record and answers one reference at pass 1.
    FormulaValue reference(int kind, int rcId, int number, int loopCounter = 0);
    QString renderDocument(int kind, int rcId, int formId);

    TPrintFormEngine &engine() { return TPrintFormEngine::Instance(); }

    QStringList messages;
    std::vector<TCapturedRawJob> rawJobs;

private:
    std::unique_ptr<MessageAnswerer> m_answerer;
    std::unique_ptr<TScopedHook<TPrintFormEngine::TPrinterExists>> m_printers;
};
