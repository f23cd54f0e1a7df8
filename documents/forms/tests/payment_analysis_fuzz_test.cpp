// The payment analysis of a sales document ("Ανάλυση Πληρωμής", the modal dialog the save opens)
// under generated sequences of keys, clicks and commands, compared with the model of payment
// rows: the steps are played from a queue the dialog's own event loop drains, after every step
// the payment it shows must be what its rows add up to, and the payments stored with the document
// must be the model's. The document is typed with its party, or with the party only after a save
// refused for want of it, also after a value its lines refused. A few seeds here, thousands in the
// long run (HESTOVA_GRID_FUZZ); the sequences the runs failed on, shrunk, are kept as cases.
#include <testsupport/docforms/documentdialogs.h>
#include <testsupport/docforms/paymentwindowtyping.h>

#include <documents/forms/DocPay.h>
#include <documents/forms/DocumentForm.h>

#include <framework/recordforms/FDBGrid.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/gridfuzz/gridfuzz.h>
#include <testsupport/gridfuzz/paymentmodel.h>
#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

namespace {

constexpr int RetailSeries = 911;

// The cells the walk passes after a row's code in the analysis: every editable cell of a row
// with its mode, the card's too (a cash row walks through them as well) before the next row.
const QStringList AnalysisPassive { QStringLiteral("PM_DESC"), QStringLiteral("PT_VALUE"), QStringLiteral("PK_DESC"),
    QStringLiteral("PT_CHECKDATE"), QStringLiteral("PT_CARDNO"), QStringLiteral("PT_CARDNAME"),
    QStringLiteral("PT_INSTALMENT") };

const TPayModes CustomerModes { { QStringLiteral("1"), QStringLiteral("44") }, { QStringLiteral("21"), QStringLiteral("99") } };

// How the document is typed before its save opens the analysis.
struct TAnalysisStart
{
    const char *Name;
    // The party typed only after a save refused for want of it.
    bool PartyLate;
    // The keys typed into the lines after the party (if any) and a click on them.
    const char *Lines;
    // What they add up to, which the analysis proposes.
    const char *Payable;
};

void PrintTo(const TAnalysisStart &start, std::ostream *out)
{
    *out << start.Name;
}

const TAnalysisStart AnalysisStarts[] = {
    { "PartyFirst", false, "B11{Enter}", "12.4" },
    { "PartyLate", true, "B11{Enter}", "12.4" },
    // A price typed into the line below the last, refused as a code of no item and put back.
    { "PartyLateAfterARefusedValue", true, "B11{Enter}2{Enter}{Down}3{Enter}{Esc}", "24.8" },
};

// A sales document of one line whose save opens the analysis the generated steps go into.
class TAnalysisUnderTest final : public TGridUnderTest
{
public:
    TAnalysisUnderTest(TScriptedAnswers &answers, TAnalysisStart start, std::function<TDocumentForm &()> open,
        std::function<QVariant(const QString &)> committed)
        : m_answers(answers), m_start(start), m_open(std::move(open)), m_committed(std::move(committed))
    {
    }

    ~TAnalysisUnderTest() override { Finish(); }

    QString Name() const override { return QString::fromUtf8("Ανάλυση Πληρωμής, ") + QLatin1String(m_start.Name); }

    std::unique_ptr<TGridModel> NewModel() override
    {
        // The analysis proposes what is left to pay in the first cash mode.
        return std::make_unique<TPaymentRowsModel>(TPaymentRowsModel::Analysis, CustomerModes, AnalysisPassive,
            std::vector<QStringList> { { QLatin1String(m_start.Payable), QStringLiteral("1") } }, false);
    }

    void Open() override
    {
        Finish();
        for (const char *table : { "PAYMENT", "ITEMSALE", "RECEIPT" })
            fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        DataMod->IBTransaction.commitRetaining();
        m_answers = {};
        m_answers.Rule = {};
        m_answers.InFront = true;
        m_abandoned = false;
        m_analyses = 0;
        m_form = &m_open();
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        // A sequence that leaves the analysis open ends without the save.
        ReplaceDialog(*m_form, &TDocumentForm::TDialogs::CheckEInvoice, [this](TDocumentForm &) { return !m_abandoned; });
        TFDBGrid &lines = *m_form->DetailGrid;
        m_form->EdPartyCode->setFocus();
        QApplication::processEvents();
        TPacedInput start(Interval);
        if (!m_start.PartyLate)
            start.Keys(QStringLiteral("C001{Enter}"));
        start.Click(lines.viewport(), QPoint(lines.viewport()->width() / 2, lines.viewport()->height() / 2))
            .Keys(QString::fromUtf8(m_start.Lines))
            .Play();
        m_answers.Asked.clear();
    }

    // The steps go in once the save has opened the analysis, from a queue its loop drains.
    void Play(const std::function<void()> &steps) override
    {
        bool played = false;
        QTimer queue;
        queue.setInterval(Interval);
        QObject::connect(&queue, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TDocPaymentForm *>(QApplication::activeModalWidget());
            if (!dialog || played || !dialog->isActiveWindow())
                return;
            queue.stop();
            played = true;
            m_dialog = dialog;
            ++m_analyses;
            steps();
            if (m_dialog && m_dialog->isVisible()) {
                // Left open by the steps: closed without the save.
                m_abandoned = true;
                m_dialog->QDialog::done(QDialog::Rejected);
            }
        });
        queue.start();
        TPacedInput save(Interval);
        save.Click(m_form->BtnOK).Play();
        queue.stop();
        if (!played)
            steps();
    }

    TDBGrid &Grid() override { return *m_dialog->GridPayments; }

    bool WindowOpen() override { return m_dialog && m_dialog->isVisible(); }

    void Command(const TGridStep &step) override { PlayWindowCommand(*m_dialog, m_dialog->BtnOk, step, m_answers, Interval); }

    QString Differences(const TGridModel &model) override
    {
        const double shown = ShownAmount(m_dialog->EdtPayment->text());
        const double expected = static_cast<const TPaymentRowsModel &>(model).Payable();
        if (std::fabs(shown - expected) > 0.005)
            return QStringLiteral("Πληρωμή %1, the rows add up to %2").arg(m_dialog->EdtPayment->text()).arg(expected);
        return {};
    }

    void Finish() override
    {
        if (!m_form)
            return;
        if (m_start.PartyLate && !m_abandoned && m_analyses > 0 && Stored().isEmpty() && m_form->isVisible()) {
            // The save was refused for want of the party: the party typed, and saved again. An
            // analysis that opens again is accepted as it stands.
            m_form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_form));
            m_form->EdPartyCode->setFocus();
            QApplication::processEvents();
            QTimer accept;
            accept.setInterval(Interval);
            QObject::connect(&accept, &QTimer::timeout, [this] {
                if (auto *dialog = qobject_cast<TDocPaymentForm *>(QApplication::activeModalWidget())) {
                    ++m_analyses;
                    dialog->BtnOk->click();
                }
            });
            accept.start();
            TPacedInput party(Interval);
            party.Keys(QStringLiteral("C001{Enter}")).Click(m_form->BtnOK).Play();
        }
        DiscardWindow(m_form.data(), m_answers);
    }

    QStringList Stored() override
    {
        return ReadStoredRows(QStringLiteral("SELECT P.PT_CURRVALUE, M.PM_CODE FROM PAYMENT P JOIN PAYMODE M "
                                             "ON M.PM_ID = P.PM_ID ORDER BY P.PT_ID"),
            { { QStringLiteral("PT_CURRVALUE"), TModelColumn::Number }, { QStringLiteral("PM_CODE"), TModelColumn::Number } });
    }

    QStringList Messages() const override { return m_answers.Texts(); }

private:
    TScriptedAnswers &m_answers;
    TAnalysisStart m_start;
    std::function<TDocumentForm &()> m_open;
    std::function<QVariant(const QString &)> m_committed;
    QPointer<TDocumentForm> m_form;
    QPointer<TDocPaymentForm> m_dialog;
    bool m_abandoned = false;
    int m_analyses = 0;
};

class PaymentAnalysisTyping : public PaymentWindowTest
{
protected:
    void SetUp() override
    {
        PaymentWindowTest::SetUp();
        execute(QStringLiteral(
            "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (44, 44, 'Κουπόνια', 1, 44)"));
        addBarcodeItem();
        // A retail receipt paid in cash (its payment type's sales mode) whose lines take the
        // retail price with VAT (DS_FLAG bit 22).
        execute(QStringLiteral("INSERT INTO PAYTYPE (PA_ID, PA_CODE, PA_DESC, PM1_ID, PM2_ID) VALUES (1, '1', 'Μετρητοίς', 1, 1)"));
        execute(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_NUMBER, DS_AUTO, DS_FLAG, "
                               "DS_PRINTMODE, DS_SENDMODE, PA_ID) VALUES (%1, 'ΑΛ', 'Απόδειξη Λιανικής', 46, 1, 'T', %2, "
                               "4, 4, 1)")
                    .arg(RetailSeries)
                    .arg(1 << 22));
        SetAppInfoInt(QStringLiteral("SALES_DOCSERIES"), RetailSeries);
        DataMod->IBTransaction.commitRetaining();
    }

    std::unique_ptr<TAnalysisUnderTest> Analysis(const TAnalysisStart &start)
    {
        return std::make_unique<TAnalysisUnderTest>(answers, start,
            [this]() -> TDocumentForm & { return openedSales(RetailSeries); },
            [this](const QString &sql) { return committed(sql); });
    }
};

class PaymentAnalysisFuzzTyping : public PaymentAnalysisTyping, public testing::WithParamInterface<TAnalysisStart>
{
};

TEST_P(PaymentAnalysisFuzzTyping, GeneratedSequencesStoreWhatTheModelSays)
{
    std::unique_ptr<TAnalysisUnderTest> grid = Analysis(GetParam());
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 6, 12);
    ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
}

INSTANTIATE_TEST_SUITE_P(Starts, PaymentAnalysisFuzzTyping, testing::ValuesIn(AnalysisStarts),
    [](const testing::TestParamInfo<TAnalysisStart> &info) { return std::string(info.param.Name); });

// The sequences the generated runs failed on, shrunk to their shortest (model columns: 0 the
// amount, 1 the mode's code), with how the document was typed.
struct TKeptAnalysisSequence
{
    TAnalysisStart Start;
    const char *Steps;
};

void PrintTo(const TKeptAnalysisSequence &kept, std::ostream *out)
{
    *out << kept.Start.Name << ": " << kept.Steps;
}

const TKeptAnalysisSequence KeptAnalysisSequences[] = {
    // The rows typed before the save refused for want of the party are the ones stored once it is typed.
    { AnalysisStarts[2], "20{Enter}1{Enter}{Down}4{Enter}44{Enter}{Ok}" },
    // The payment shown follows the amount typed over the proposed one before the row is posted.
    { AnalysisStarts[0], "51{Enter}{Ok}" },
    // Escape with nothing to put back sends the focus on to the footer, where Tab (the dialog's
    // Enter) accepts the analysis.
    { AnalysisStarts[0], "{Esc}{Tab}{Close:No}" },
    // After the delete command the key typed next is the amount of the row the cursor lands on,
    // not a code typed into a row nobody chose (a code of no mode, refused, kept the window open).
    { AnalysisStarts[0], "{Down}2{Enter}{Delete}1{Close:No}" },
    { AnalysisStarts[0], "1{Down}{Enter}{Delete}5{Ok}" },
    { AnalysisStarts[0], "1{Down}{Enter}{Delete}2{Ok}" },
    // Escape drops a new row; a second one finds the row above as it stands.
    { AnalysisStarts[0], "{Down}5{Tab}{Esc}{Esc}{Ok}" },
    // An edited row put back by Escape, and a code typed again over a posted row, with the
    // cursor moved between rows.
    { AnalysisStarts[0], "2{Tab}1{Up}{Esc}{Ok}" },
    { AnalysisStarts[0], "{Enter}44{Down}{Up}1{Tab}44{Enter}{Esc}{Close:Yes}" },
    // The walk of a row with its mode passes the card's cells before it starts the next row.
    { AnalysisStarts[0], "2{@0.1}{Enter}{Enter}{Enter}{Tab}{Tab}{Close:No}" },
    // Tab on the pay-mode cell, shut, walks on (the walk passes the card's cells, then starts a
    // row), reached by the keys or by a click; it had moved nowhere, and every key after it
    // went one cell short ("{Tab}{Tab}{Enter}{Tab}{Tab}{Enter}7{Enter}{Tab}{@1.1}{Close:Yes}"
    // as found, whose 7 the walk through the card's cells now types where nothing is typed).
    { AnalysisStarts[0], "{Tab}{Tab}{Enter}{Tab}{Tab}{Enter}{Enter}{Enter}{Enter}7{Enter}1{Enter}{Ok}" },
    { AnalysisStarts[0], "{@0.1}{Tab}{Enter}{Tab}{Tab}{Enter}{Enter}{Enter}{Enter}7{Enter}1{Enter}{Ok}" },
    // A row the cursor leaves is posted: Escape there has nothing to drop.
    { AnalysisStarts[0], "{Delete}5{Down}{Up}{Esc}{Close:Yes}" },
    { AnalysisStarts[0], "4{Down}{Down}{Esc}{Esc}{Close:Yes}" },
    // The same code typed again posts nothing: a stored row stays being edited (Escape puts it
    // back and keeps the focus), a new row being typed (Escape drops it).
    { AnalysisStarts[0], "{@0.1}9{Down}1{Enter}{Esc}{Tab}" },
    { AnalysisStarts[0], "{Delete}5{Enter}1{@0.0}{Esc}{Close:Yes}" },
    // A refused amount put back by a click leaves the row in edit: Escape puts it back and the
    // focus stays in the grid.
    { AnalysisStarts[0], "x{Enter}{@0.1}{Esc}{Tab}" },
    // Down in the cheque's date cell moves the row as from any other cell: from the last row it
    // starts a new one, which proposes what is left to pay (it had stepped the date instead).
    { AnalysisStarts[0], "1{Tab}{Tab}{Enter}{Tab}{Enter}{Down}{Close:No}" },
    { AnalysisStarts[0], "4{Enter}{Tab}{Enter}{Enter}{Tab}{Down}{Close:Yes}" },
};

class PaymentAnalysisKeptTyping : public PaymentAnalysisTyping, public testing::WithParamInterface<TKeptAnalysisSequence>
{
};

TEST_P(PaymentAnalysisKeptTyping, StoreWhatTheModelSays)
{
    std::unique_ptr<TAnalysisUnderTest> grid = Analysis(GetParam().Start);
    const TSequenceResult result = RunSequence(*grid, ParseSteps(QString::fromUtf8(GetParam().Steps)));
    EXPECT_TRUE(result.Ambiguity.isEmpty()) << result.Ambiguity.toStdString();
    EXPECT_FALSE(result.Failed()) << result.Failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Found, PaymentAnalysisKeptTyping, testing::ValuesIn(KeptAnalysisSequences));

} // namespace
