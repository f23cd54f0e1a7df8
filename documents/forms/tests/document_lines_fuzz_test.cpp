// A sales document's lines ("Πωλήσεις", series ΑΛ at the retail price with VAT) under generated
// sequences of keys, clicks and commands, compared with the model of document lines: after every
// step the lines shown, the line the cursor is on and the payable must be the model's; at the end
// the lines stored must be. A few seeds here, thousands in the long run (HESTOVA_GRID_FUZZ); the
// sequences the runs failed on, shrunk to their shortest, are kept as cases.
#include <testsupport/docforms/documenttyping.h>

#include <documents/forms/DocumentForm.h>

#include <framework/recordforms/FDBGrid.h>

#include <core/data/DataMod.h>
#include <core/data/dataset.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/gridfuzz/gridfuzz.h>
#include <testsupport/gridfuzz/linesmodel.h>
#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

namespace {

constexpr int RetailSeries = 11;

// The goods of the fixture, and codes of no item (none the start of a barcode).
const QList<TLineItem> Goods { { QStringLiteral("B11"), QStringLiteral("12.4") }, { QStringLiteral("B12"), QStringLiteral("31") } };
const QStringList NoItems { QStringLiteral("B99") };

// A new ΑΛ document with its party typed and the lines clicked, under generated steps.
class TDocumentLinesUnderTest final : public TGridUnderTest
{
public:
    TDocumentLinesUnderTest(TScriptedAnswers &answers, std::function<TDocumentForm &()> open,
        std::function<QVariant(const QString &)> committed)
        : m_answers(answers), m_open(std::move(open)), m_committed(std::move(committed))
    {
    }

    ~TDocumentLinesUnderTest() override { Finish(); }

    QString Name() const override { return QString::fromUtf8("Πωλήσεις ΑΛ, γραμμές"); }

    std::unique_ptr<TGridModel> NewModel() override { return std::make_unique<TDocumentLinesModel>(Goods, NoItems); }

    void Open() override
    {
        Finish();
        for (const char *table : { "PAYMENT", "ITEMSALE", "RECEIPT" })
            fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        DataMod->IBTransaction.commitRetaining();
        m_answers = {};
        m_answers.Rule = {};
        m_answers.InFront = true;
        m_form = &m_open();
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        m_form->SkipPaymentDialog = true;
        StartDocumentLines(*m_form, Interval);
        m_answers.Asked.clear();
        m_receipts = m_committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt();
        m_document = m_form->DocumentFDS->FieldByName(QStringLiteral("RC_ID")).Value();
    }

    TDBGrid &Grid() override { return *m_form->DetailGrid; }

    bool WindowOpen() override
    {
        // Done with: closed, gone on to a new document, or stored the one it had.
        return m_form && m_form->isVisible()
               && m_form->DocumentFDS->FieldByName(QStringLiteral("RC_ID")).Value() == m_document
               && m_committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt() == m_receipts;
    }

    void Command(const TGridStep &step) override { PlayWindowCommand(*m_form, m_form->BtnOK, step, m_answers, Interval); }

    QString Differences(const TGridModel &model) override
    {
        const auto &lines = static_cast<const TDocumentLinesModel &>(model);
        TDataSet &shown = m_form->LinesDataSet();
        QStringList differs;
        if (shown.RecordCount() != static_cast<int>(lines.Rows().size())) {
            differs << QStringLiteral("%1 lines shown, the model %2").arg(shown.RecordCount()).arg(lines.Rows().size());
        } else {
            for (int row = 0; row < shown.RecordCount(); ++row) {
                const QStringList &cells = lines.Rows().at(row).Cells;
                const QString barcode = shown.ValueAt(row, shown.FieldByName(QStringLiteral("IT_BARCODE"))).toString();
                if (barcode.trimmed() != cells.at(0))
                    differs << QStringLiteral("line %1 barcode %2, the model %3").arg(row).arg(barcode, cells.at(0));
                if (!lines.HasItem(row))
                    continue;
                for (int column = 1; column <= 3; ++column) {
                    const QString field = model.Columns().at(column).Field;
                    const double value = shown.ValueAt(row, shown.FieldByName(field)).toDouble();
                    if (std::fabs(value - cells.at(column).toDouble()) > 0.0005)
                        differs << QStringLiteral("line %1 %2 %3, the model %4").arg(row).arg(field).arg(value).arg(cells.at(column));
                }
            }
        }
        if (lines.Focused() && !lines.Rows().empty() && Grid().currentIndex().row() != lines.Row())
            differs << QStringLiteral("the cursor on line %1, the model %2").arg(Grid().currentIndex().row()).arg(lines.Row());
        const double payable = ShownAmount(m_form->EdPayable->text());
        if (std::fabs(payable - lines.Payable()) > 0.005)
            differs << QStringLiteral("Πληρωτέο %1, the lines add up to %2").arg(m_form->EdPayable->text()).arg(lines.Payable());
        return differs.join(QStringLiteral("; "));
    }

    void Finish() override
    {
        if (!m_form)
            return;
        DiscardWindow(m_form.data(), m_answers);
    }

    QStringList Stored() override
    {
        return ReadStoredRows(QStringLiteral("SELECT IT_BARCODE, IS_QUANT, IS_PRICE, IS_DISCP FROM ITEMSALE ORDER BY IS_ID"),
            NewModel()->Columns());
    }

    QStringList Messages() const override { return m_answers.Texts(); }

private:
    TScriptedAnswers &m_answers;
    std::function<TDocumentForm &()> m_open;
    std::function<QVariant(const QString &)> m_committed;
    QPointer<TDocumentForm> m_form;
    int m_receipts = 0;
    QVariant m_document;
};

class DocumentLinesFuzzTyping : public DocumentTypingTest
{
protected:
    void SetUp() override
    {
        DocumentTypingTest::SetUp();
        // A retail receipt whose lines take the retail price with VAT (DS_FLAG bit 22).
        addSalesSeries(RetailSeries, QStringLiteral("ΑΛ"), QStringLiteral("Απόδειξη Λιανικής"), 46, 7);
        execute(QStringLiteral("UPDATE DOCSERIES SET DS_FLAG = %1 WHERE DS_ID = %2").arg(1 << 22).arg(RetailSeries));
        useSalesSeries(RetailSeries);
    }

    std::unique_ptr<TDocumentLinesUnderTest> Lines()
    {
        return std::make_unique<TDocumentLinesUnderTest>(answers, [this]() -> TDocumentForm & { return openedSales(RetailSeries); },
            [this](const QString &sql) { return committed(sql); });
    }
};

TEST_F(DocumentLinesFuzzTyping, GeneratedSequencesStoreWhatTheModelSays)
{
    std::unique_ptr<TDocumentLinesUnderTest> grid = Lines();
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 6, 14);
    ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
}

// The sequences the generated runs failed on, shrunk to their shortest (model columns: 0 the
// barcode, 1 the quantity, 2 the price, 3 the discount), and the case of the issue.
struct TKeptLinesSequence
{
    const char *Steps;
    // A program fault the sequence shows, still open (the case is skipped naming it).
    const char *KnownFault = nullptr;
    // Boxes the sequence shows exactly once each.
    std::vector<const char *> ShownOnce {};
};

void PrintTo(const TKeptLinesSequence &kept, std::ostream *out)
{
    *out << kept.Steps;
}

const TKeptLinesSequence KeptLinesSequences[] = {
    // A barcode, its quantity, Enter past the price, then Down: the next line starts and keeps
    // the barcode typed into it.
    { "B11{Enter}2{Enter}{Enter}{Down}B12{Enter}{Ok}" },
    // A click on the empty area under the last line, then a price: the line's price, not a
    // barcode refused (the grid took the focus coming from its own cell for an entering).
    { "B11{Enter}2{Enter}{@_.2}5{Enter}{Ok}" },
    // Insert saves with the cursor on the empty line Down started: the line goes, never stored empty.
    { "B12{Down}{Ins}" },
    // A close answered Yes takes the barcode still being typed, as Αποδοχή does.
    { "B11{Close:Yes}" },
    // Escape after a code of no item was refused puts it back and drops the line it would have started.
    { "B{Down}{Esc}B11{Ins}" },
    // A price changed on the only line, after an empty line below it was deleted, is no negative total.
    { "B12{Down}{Delete}{Enter}{Tab}1{Down}{Ok}" },
    // A click on another line puts back a code of no item refused before it.
    { "B12{Down}8{@0.0}{@0.2}{Ok}" },
    // Αποδοχή after a code refused on a line with its item keeps the document open on it.
    { "B11{Up}x{Tab}{Ok}" },
    { "B11{Tab}{Esc}B{Esc}B{Enter}{Ok}" },
    // The delete command leaves the cursor in its column: the code typed next goes there.
    { "B12{Down}B12{Enter}{Delete}B11{Close:Yes}" },
    // A close over a value the lines refused asks as the payment windows do: No discards it and
    // closes, Yes keeps the document open on it.
    { "B11{Tab}x{Close:No}" },
    { "5{Close:No}" },
    { "B12{Enter}{Enter}x{Close:Yes}", nullptr, { "'x' δεν είναι έγκυρος αριθμός", "Να καταχωρηθεί η εγγραφή;" } },
    { "B12{Enter}{Enter}x{Close:Yes}{Esc}{Ok}" },
    // Αποδοχή with a code of no item keeps the document open on it, the line it was typed on
    // with it, the only line or not.
    { "5{Ok}" },
    { "B11{Down}5{Ok}" },
    // The delete command of a line the cursor had left (posted) keeps the cursor's column on the
    // line it lands on: the key typed next goes there.
    { "B12{Down}B12{Down}{@1.2}{Delete}4{Ok}" },
    { "B11{Down}B11{Up}{Enter}{Delete}1{Down}{Close:No}" },
    { "B12{Down}B12{Down}1{Esc}{Enter}{Delete}8{Close:Yes}" },
    { "B12{Down}B12{Up}{@1.1}{Delete}3{Ok}" },
    { "B11{Down}B11{Down}{@1.2}{Delete}4{Ins}" },
    { "B11{Enter}{@0.2}{Tab}{Enter}{Enter}B12{@0.2}{Enter}{Tab}{Delete}{Tab}{Ok}" },
    // A line edited and posted without the cursor leaving it is weighed, at its next post,
    // against what it was posted with: 12 pieces after 1, where it had 15 when the cursor came.
    { "B11{Enter}15{Tab}{Tab}{Tab}{Tab}{@0.0}B11{Tab}1{Esc}12{Ins}" },
    // A stored line offered a typed value is being edited: Escape posts it and the cursor stays
    // on it, also when the value is the one it had (the barcode chooses its item again; the
    // quantity is written) or was refused and put back by a click.
    { "B11{Down}B12{Enter}{@1.0}{Up}B11{Tab}{Esc}{Ok}" },
    { "B11{Down}B12{Enter}{@1.0}{Up}{Tab}1{Tab}{Esc}{Ok}" },
    { "B11{Down}B11{Down}{@1.3}{Up}x{Down}{@0.0}{Esc}{Ok}" },
};

class DocumentLinesKeptTyping : public DocumentLinesFuzzTyping, public testing::WithParamInterface<TKeptLinesSequence>
{
};

TEST_P(DocumentLinesKeptTyping, StoreWhatTheModelSays)
{
    if (GetParam().KnownFault)
        GTEST_SKIP() << "known fault: " << GetParam().KnownFault;
    std::unique_ptr<TDocumentLinesUnderTest> grid = Lines();
    const TSequenceResult result = RunSequence(*grid, ParseSteps(QString::fromUtf8(GetParam().Steps)));
    EXPECT_TRUE(result.Ambiguity.isEmpty()) << result.Ambiguity.toStdString();
    EXPECT_FALSE(result.Failed()) << result.Failure.toStdString();
    for (const char *text : GetParam().ShownOnce)
        EXPECT_EQ(result.Messages.count(QString::fromUtf8(text)), 1) << text << " among " << result.Messages.join(u" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Found, DocumentLinesKeptTyping, testing::ValuesIn(KeptLinesSequences));

} // namespace
