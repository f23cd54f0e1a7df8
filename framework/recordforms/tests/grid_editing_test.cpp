// "Κατηγορίες ΦΠΑ" typed into as a user types, through every case of the code tables' grid.
#include <framework/recordforms/VatForm.h>

#include <core/data/DataMod.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <testsupport/codetabletyping.h>
#include <testsupport/datamodfixture.h>

#include <gtest/gtest.h>

namespace {

// The first text is the row the test inserts, 1/24/17; the two typed rows follow as cells and
// again as joined text. The query puts the stored rows in the same form, in VAT_ID order and
// separated by spaces, with the rates cast to whole numbers.
const TCodeTable VatTable { "Vat", "1/24/17", { QStringLiteral("2"), QStringLiteral("13"), QStringLiteral("9") },
    { QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("4") }, "2/13/9", "3/6/4", "{Tab}",
    "SELECT LIST(R, ' ') FROM (SELECT VAT_CODE || '/' || CAST(VAT_DATA AS INTEGER) || '/' || "
    "CAST(VAT_DATA2 AS INTEGER) AS R FROM VAT ORDER BY VAT_ID)", "" };

class VatTableTyping : public DataModTest, public testing::WithParamInterface<TGridCase>
{
protected:
    void TearDown() override
    {
        // The form goes first, while the answers and the database are still there, and deletions
        // it has posted are run at once. QPointer makes this harmless if the form is already gone.
        delete form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers.Stop();
        DataModTest::TearDown();
    }

    QPointer<TVatForm> form;
    TScriptedAnswers answers { mrYes };
};

TEST_P(VatTableTyping, TheRowsStoredAreTheRowsTyped)
{
    fb::Query insert(&DataMod->IBTransaction,
        QStringLiteral("INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (GEN_ID(VAT_SEQ, 1), '1', 24, 17)"));
    insert.execute();
    // Commits the row and keeps the transaction's context open for further work.
    DataMod->IBTransaction.commitRetaining();
    form = new TVatForm;
    form->show();
    form->activateWindow();
    // Typed keys need a window that has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    TypeCodeTableCase(*form, VatTable, GetParam(), answers,
        [this](const QString &sql) { return committed(sql).toString(); });
}

INSTANTIATE_TEST_SUITE_P(CodeTables, VatTableTyping, testing::ValuesIn(GridCases),
    [](const testing::TestParamInfo<TGridCase> &info) { return std::string(info.param.Name); });

} // namespace
