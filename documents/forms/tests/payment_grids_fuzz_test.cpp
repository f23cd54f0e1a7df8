// The payment grids under generated sequences of keys, clicks and commands, compared with the
// model of payment rows: the lines of "Αποδείξεις Είσπραξης" and "Αποδείξεις Πληρωμής" on a new
// document and on a printed one, and a sales document's payment analysis. After every step the
// payable shown must be what the rows add up to; at the end the payments stored must be the
// model's. A few seeds here, thousands in the long run; the sequences the runs found, shrunk to
// their shortest, are kept as cases.
#include <testsupport/docforms/paymentwindowtyping.h>

#include <documents/forms/ReceiptForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/gridfuzz/gridfuzz.h>
#include <testsupport/gridfuzz/paymentmodel.h>
#include <testsupport/pacedinput.h>
#include <testsupport/scopedhook.h>

#include <documents/forms/DocumentPrint.h>

#include <QLineEdit>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The cells the walk passes after a row's code in a receipt window.
const QStringList ReceiptPassive { QStringLiteral("PM_DESC"), QStringLiteral("PK_DESC"), QStringLiteral("BK_CODE"),
    QStringLiteral("BK_DESC") };

// A receipt or payment window under generated steps: the party typed and the lines clicked on a
// new document, or a printed document of two rows opened to be changed.
class TReceiptWindowUnderTest final : public TGridUnderTest
{
public:
    struct TSide
    {
        bool Supplier;
        const char *Party;
        TPayModes Modes;
    };

    // printedHere: the stored document is printed by the window's own Εκτύπωση, then Μεταβολή,
    // before the sequence (otherwise it was printed before the window opened).
    TReceiptWindowUnderTest(TScriptedAnswers &answers, TSide side, bool stored,
        std::function<TReceiptForm &(bool supplier)> open, std::function<QVariant(const QString &)> committed,
        bool printedHere = false)
        : m_answers(answers), m_side(std::move(side)), m_stored(stored), m_printedHere(printedHere),
          m_open(std::move(open)), m_committed(std::move(committed))
    {
    }

    ~TReceiptWindowUnderTest() override { Finish(); }

    QString Name() const override
    {
        return QString::fromUtf8(m_side.Supplier ? "Αποδείξεις Πληρωμής" : "Αποδείξεις Είσπραξης")
               + (m_printedHere ? QStringLiteral(", τυπωμένο εδώ") : m_stored ? QStringLiteral(", τυπωμένο") : QString());
    }

    std::unique_ptr<TGridModel> NewModel() override
    {
        std::vector<QStringList> seed;
        if (m_stored)
            seed = { { QStringLiteral("15"), m_side.Modes.Codes.first() }, { QStringLiteral("4"), m_side.Modes.Codes.last() } };
        return std::make_unique<TPaymentRowsModel>(TPaymentRowsModel::Receipts, m_side.Modes, ReceiptPassive, seed,
            m_stored, m_stored ? QStringLiteral("Το παραστατικό έχει εκτυπωθεί. Επιβεβαίωση μεταβολής") : QString());
    }

    void Open() override
    {
        Finish();
        Clear();
        m_answers = {};
        m_answers.Rule = {};
        m_answers.InFront = true;
        if (m_stored)
            OpenStored();
        else
            OpenNew();
        m_answers.Asked.clear();
        m_receipts = m_committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt();
        m_version = m_committed(QStringLiteral("SELECT MAX(REC_VERSION) FROM RECEIPT")).toInt();
        m_document = m_form->DocumentFDS->FieldByName(QStringLiteral("RC_ID")).Value();
    }

    TDBGrid &Grid() override { return *m_form->DetailGrid; }
    TReceiptForm *Form() const { return m_form; }

    bool WindowOpen() override
    {
        if (!m_form || !m_form->isVisible())
            return false;
        // Done with: the window went on to a new document, or stored the one it had.
        return m_form->DocumentFDS->FieldByName(QStringLiteral("RC_ID")).Value() == m_document
               && m_committed(QStringLiteral("SELECT COUNT(*) FROM RECEIPT")).toInt() == m_receipts
               && m_committed(QStringLiteral("SELECT MAX(REC_VERSION) FROM RECEIPT")).toInt() == m_version;
    }

    void Command(const TGridStep &step) override { PlayWindowCommand(*m_form, m_form->BtnOK, step, m_answers, Interval); }

    QString Differences(const TGridModel &model) override
    {
        const double payable = ShownAmount(m_form->EdPayable->text());
        const double expected = static_cast<const TPaymentRowsModel &>(model).Payable();
        if (std::fabs(payable - expected) > 0.005)
            return QStringLiteral("Πληρωτέο %1, the rows add up to %2").arg(m_form->EdPayable->text()).arg(expected);
        return {};
    }

    void Finish() override
    {
        if (!m_form)
            return;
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
    void Clear()
    {
        for (const char *table : { "PAYMENT", "RECEIPT" })
            fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        DataMod->IBTransaction.commitRetaining();
    }

    void OpenNew()
    {
        m_form = &m_open(m_side.Supplier);
        m_form->setAttribute(Qt::WA_DeleteOnClose, false);
        TFDBGrid &lines = *m_form->DetailGrid;
        m_form->EdPartyCode->setFocus();
        QApplication::processEvents();
        TPacedInput start(Interval);
        start.Keys(QLatin1String(m_side.Party) + QStringLiteral("{Enter}"))
            .Click(lines.viewport(), QPoint(lines.viewport()->width() / 2, lines.viewport()->height() / 2))
            .Play();
    }

    // The document of two rows, saved, printed, and opened again in a window of its own on its
    // first row's amount.
    void OpenStored()
    {
        {
            TReceiptForm &typing = m_open(m_side.Supplier);
            typing.setAttribute(Qt::WA_DeleteOnClose, false);
            QPointer<TReceiptForm> window(&typing);
            const QString first = m_side.Modes.Codes.first(), last = m_side.Modes.Codes.last();
            TFDBGrid &lines = *typing.DetailGrid;
            typing.EdPartyCode->setFocus();
            QApplication::processEvents();
            TPacedInput rows(Interval);
            rows.Keys(QLatin1String(m_side.Party) + QStringLiteral("{Enter}"))
                .Click(lines.viewport(), QPoint(lines.viewport()->width() / 2, lines.viewport()->height() / 2))
                .Keys(QStringLiteral("15{Enter}") + first + QStringLiteral("{Enter}{Down}4{Enter}") + last
                      + QStringLiteral("{Enter}"))
                .Play();
            EXPECT_TRUE(typing.SaveRecord()) << typing.LastRefusal().toStdString();
            AnswerSaveQuestion(m_answers, false);
            typing.close();
            delete window.data();
            AnswerSaveQuestion(m_answers, true);
        }
        if (!m_printedHere) {
            fb::ExecuteWrite(DataMod->IBTransaction, QStringLiteral("UPDATE RECEIPT SET RC_PRINTED = 'T'"));
            DataMod->IBTransaction.commitRetaining();
        }
        const int document = m_committed(QStringLiteral("SELECT MAX(RC_ID) FROM RECEIPT")).toInt();
        TReceiptForm *form = nullptr;
        if (m_side.Supplier)
            form = new TReceiptSupplierForm;
        else
            form = new TReceiptCustomerForm;
        m_form = form;
        form->SetFormOpenMode(1);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        form->Controller()->SetFilter(QStringLiteral("DOC.RC_ID = %1").arg(document));
        if (!form->DocumentFDS->Active())
            form->DocumentFDS->Open();
        form->Controller()->RunAction(T_GenBase::acPage, T_GenBase::pgRecord);
        QApplication::processEvents();
        TFDBGrid &lines = *form->DetailGrid;
        TPacedInput start(Interval);
        // The window's own print marks it printed, as the print step does, and Μεταβολή follows.
        if (m_printedHere)
            start.Click(form->ToolPrintButton).Click(form->ToolEdit);
        start.Click([&lines]() -> std::pair<QWidget *, QPoint> {
            for (int column = 0; column < lines.model()->columnCount(); ++column) {
                if (lines.Model().FieldAt(column)->FieldName() == u"PT_CURRVALUE")
                    return { lines.viewport(), lines.visualRect(lines.model()->index(0, column)).center() };
            }
            return { nullptr, QPoint() };
        }).Play();
    }

    TScriptedAnswers &m_answers;
    TSide m_side;
    bool m_stored;
    bool m_printedHere;
    std::function<TReceiptForm &(bool supplier)> m_open;
    std::function<QVariant(const QString &)> m_committed;
    QPointer<TReceiptForm> m_form;
    int m_receipts = 0;
    int m_version = 0;
    QVariant m_document;
};

const TReceiptWindowUnderTest::TSide Customers { false, "C001",
    { { QStringLiteral("1"), QStringLiteral("44") }, { QStringLiteral("21"), QStringLiteral("99") } } };
const TReceiptWindowUnderTest::TSide Suppliers { true, "S001",
    { { QStringLiteral("21"), QStringLiteral("29") }, { QStringLiteral("1"), QStringLiteral("99") } } };

// One grid of the suite: which window, which side, a new or a printed document.
struct TPaymentFuzzGrid
{
    const char *Name;
    bool Supplier;
    bool Stored;
    bool PrintedHere = false;
};

void PrintTo(const TPaymentFuzzGrid &grid, std::ostream *out)
{
    *out << grid.Name;
}

const TPaymentFuzzGrid PaymentFuzzGrids[] = {
    { "Receipts", false, false },
    { "Payments", true, false },
    { "PrintedReceipt", false, true },
    { "PrintedHereReceipt", false, true, true },
};

class PaymentGridFuzz : public PaymentWindowTest
{
protected:
    void SetUp() override
    {
        PaymentWindowTest::SetUp();
        // A second mode on each side, of a kind with no card or cheque data.
        execute(QStringLiteral("INSERT INTO PAYKIND (PK_ID, PK_DESC, PK_TYPE, PK_AC_DF, PK_AC_CF, PK_CASH_F, PK_CC_F, "
                               "PK_CHK_F) VALUES (29, 'Πληρωμή Λοιπά', 1, 1, 0, 0, 0, 0)"));
        execute(QStringLiteral("INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (29, 29, 'Λοιπά', 1, 29)"));
        execute(QStringLiteral(
            "INSERT INTO PAYMODE (PM_ID, PM_CODE, PM_DESC, CUR_ID, PK_ID) VALUES (44, 44, 'Κουπόνια', 1, 44)"));
        DataMod->IBTransaction.commitRetaining();
    }

    std::unique_ptr<TReceiptWindowUnderTest> Receipts(const TPaymentFuzzGrid &grid)
    {
        return std::make_unique<TReceiptWindowUnderTest>(answers, grid.Supplier ? Suppliers : Customers,
            grid.Stored, [this](bool supplier) -> TReceiptForm & { return openedPayments(supplier); },
            [this](const QString &sql) { return committed(sql); }, grid.PrintedHere);
    }

    // The print of a document window as the print step does it: the document marked printed and
    // committed, the window told the header's version before and after the mark.
    const TScopedHook<TDocumentPrintHandler> m_printing { DocumentPrintHandler(), [](const TDocumentPrintRequest &request) {
        const std::unique_ptr<fb::Query> mark = fb::ExecuteWrite(DataMod->IBTransaction,
            QStringLiteral("UPDATE RECEIPT SET RC_PRINTED = 'T' WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS "
                           "RETURNING OLD.REC_VERSION, NEW.REC_VERSION"),
            { { QStringLiteral("RC_ID"), request.RcId }, { QStringLiteral("RC_POS"), request.RcPos } });
        const QVariant before = mark->value(0);
        const QVariant after = mark->value(1);
        DataMod->IBTransaction.commitRetaining();
        if (request.Marked)
            request.Marked(before, after);
    } };
};

class PaymentGridsFuzz : public PaymentGridFuzz, public testing::WithParamInterface<TPaymentFuzzGrid>
{
};

TEST_P(PaymentGridsFuzz, GeneratedSequencesStoreWhatTheModelSays)
{
    std::unique_ptr<TReceiptWindowUnderTest> grid = Receipts(GetParam());
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 8, 14);
    ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
}

INSTANTIATE_TEST_SUITE_P(Windows, PaymentGridsFuzz, testing::ValuesIn(PaymentFuzzGrids),
    [](const testing::TestParamInfo<TPaymentFuzzGrid> &info) { return std::string(info.param.Name); });

// The sequences the generated runs failed on, shrunk to their shortest (model columns: 0 the
// amount, 1 the mode's code), with the grid they were found on.
struct TKeptPaymentSequence
{
    TPaymentFuzzGrid Grid;
    const char *Steps;
};

void PrintTo(const TKeptPaymentSequence &kept, std::ostream *out)
{
    *out << kept.Grid.Name << ": " << kept.Steps;
}

const TKeptPaymentSequence KeptPaymentSequences[] = {
    // The printed document's first row (the cursor on its amount) changed to 4, the change
    // confirmed and saved with the first Αποδοχή.
    { PaymentFuzzGrids[2], "4{Ok}" },
    // A row of the printed document put back by Escape: the rows are brought up to the header's
    // data as they are counted, and Πληρωτέο counts both rows, not only the one the grid shows.
    { PaymentFuzzGrids[2], "{@1.1}2{Esc}{Esc}{Close:Yes}" },
    { PaymentFuzzGrids[2], "9{Esc}{Down}{Esc}{Close:No}" },
    // The document printed by the window's own Εκτύπωση, then Μεταβολή: its own print is no other
    // station's change, the change is confirmed once and saved with the first Αποδοχή, at a quick
    // clerk's pace and (on a display) at a person's.
    { PaymentFuzzGrids[3], "4{Ok}" },
    { PaymentFuzzGrids[3], "{Pace:300}4{Ok}" },
    { PaymentFuzzGrids[0], "x{Close:No}" },
    { PaymentFuzzGrids[0], "2{Enter}9{Close:No}" },
    { PaymentFuzzGrids[0], "5{Down}{@0.1}9{Enter}{Ok}" },
    { PaymentFuzzGrids[0], "2{Down}2{Tab}{Esc}1{Ok}" },
    { PaymentFuzzGrids[0], "4{Tab}{@0.0}{Enter}2{Close:No}" },
    { PaymentFuzzGrids[0], "2{Tab}{@0.0}4{Enter}1{Enter}{Esc}{Ok}" },
    // A code of no mode refused on the row the window posted, put back by a click on the
    // amount: Escape then drops the row, as it would have before the code was typed.
    { PaymentFuzzGrids[1], "2{Enter}9{Ins}{@0.0}{Esc}{Ok}" },
    { PaymentFuzzGrids[1], "4{Tab}9{Enter}{@0.0}{Esc}{Close:Yes}" },
};

class PaymentKeptSequences : public PaymentGridFuzz, public testing::WithParamInterface<TKeptPaymentSequence>
{
};

TEST_P(PaymentKeptSequences, StoreWhatTheModelSays)
{
    std::unique_ptr<TReceiptWindowUnderTest> grid = Receipts(GetParam().Grid);
    const TSequenceResult result = RunSequence(*grid, ParseSteps(QString::fromUtf8(GetParam().Steps)));
    EXPECT_TRUE(result.Ambiguity.isEmpty()) << result.Ambiguity.toStdString();
    EXPECT_FALSE(result.Failed()) << result.Failure.toStdString();
    // A printed document is changed only once the clerk has said so, in the window's own words.
    if (GetParam().Grid.Stored) {
        EXPECT_TRUE(answers.Texts().contains(QStringLiteral("Το παραστατικό έχει εκτυπωθεί. Επιβεβαίωση μεταβολής")))
            << answers.Texts().join(u'|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Found, PaymentKeptSequences, testing::ValuesIn(KeptPaymentSequences));

// The printed receipt walked as a clerk walks it: Μεταβολή first, then the first row's Είσπραξη
// typed as 4, then Αποδοχή, the printed document's question answered Ναι: the first Αποδοχή
// saves, with the question asked once, and the window goes on.
void ChangePrintedDocumentFromEdit(TReceiptWindowUnderTest &grid, TScriptedAnswers &answers)
{
    grid.Open();
    TReceiptForm &form = *grid.Form();
    TFDBGrid &lines = *form.DetailGrid;
    answers.Asked.clear();
    TPacedInput(grid.Interval)
        .Click(form.ToolEdit)
        .Click([&lines]() -> std::pair<QWidget *, QPoint> {
            for (int column = 0; column < lines.model()->columnCount(); ++column) {
                if (lines.Model().FieldAt(column)->FieldName() == u"PT_CURRVALUE")
                    return { lines.viewport(), lines.visualRect(lines.model()->index(0, column)).center() };
            }
            return { nullptr, QPoint() };
        })
        .Keys(QStringLiteral("4"))
        .Click(form.BtnOK)
        .Play();
    EXPECT_EQ(grid.Stored(), (QStringList { QStringLiteral("4/1"), QStringLiteral("4/44") }))
        << answers.Texts().join(u'|').toStdString();
    EXPECT_EQ(answers.Texts().count(QStringLiteral("Το παραστατικό έχει εκτυπωθεί. Επιβεβαίωση μεταβολής")), 1)
        << answers.Texts().join(u'|').toStdString();
    EXPECT_FALSE(grid.WindowOpen()) << "the first Αποδοχή saved";
}

TEST_F(PaymentGridFuzz, APrintedDocumentChangedFromEditIsSavedByTheFirstOk)
{
    ChangePrintedDocumentFromEdit(*Receipts(PaymentFuzzGrids[2]), answers);
}

// The same, played as a person's keys and clicks on a real display (run by
// PaymentGridsOnDisplay in a process of its own): two seeds a window and every kept sequence.
TEST_F(PaymentGridFuzz, DISABLED_OnTheDisplay)
{
    const TFuzzSeeds seeds = GridFuzzSeeds(1, 2, 14);
    for (const TPaymentFuzzGrid &each : PaymentFuzzGrids) {
        std::unique_ptr<TReceiptWindowUnderTest> grid = Receipts(each);
        if (qEnvironmentVariableIsEmpty("HESTOVA_GRID_STEPS"))
            ExpectNoFailures(FuzzGrid(*grid, seeds.From, seeds.Count, seeds.Length, seeds.Long), grid->Name());
        if (seeds.Long)
            continue;
        QStringList kept;
        for (const TKeptPaymentSequence &sequence : KeptPaymentSequences) {
            if (QLatin1String(sequence.Grid.Name) == QLatin1String(each.Name))
                kept << QString::fromUtf8(sequence.Steps);
        }
        if (!qEnvironmentVariableIsEmpty("HESTOVA_GRID_STEPS") && qEnvironmentVariable("HESTOVA_GRID_WINDOW") != QLatin1String(each.Name))
            continue;
        ExpectKeptSequences(*grid, kept);
        if (each.Stored && qEnvironmentVariableIsEmpty("HESTOVA_GRID_STEPS"))
            ChangePrintedDocumentFromEdit(*grid, answers);
    }
}

TEST(PaymentGridsOnDisplay, GeneratedAndKeptSequences)
{
    RunOnRealDisplay("PaymentGridFuzz.DISABLED_OnTheDisplay", 1200, GridRunByHand());
}

} // namespace
