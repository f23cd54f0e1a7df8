// A sales document's lines typed through one table of cases, as a clerk types: keys 30 ms
// apart through the event loop, clicks between them, lines deleted, Escape, a cell still
// open at the save. The ITEMSALE rows stored afterwards are compared, in order, with the
// lines typed. The series takes no automatic price, so each line's price is typed.
#include <testsupport/docforms/documenttyping.h>
#include <testsupport/docforms/gridscript.h>

#include <documents/forms/DocumentForm.h>

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/FDBGrid.h>

#include <core/datacontrols/dbedit.h>

#include <testsupport/namedchild.h>
#include <testsupport/pacedinput.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The lines typed: barcode, quantity and price, as keys (the decimal comma of the locale).
struct TLine
{
    const char *Barcode, *Quantity, *Price;
};

const TLine Lines[] = {
    { "B11", "2", "3,72" },
    { "B12", "5", "1,5" },
    { "B11", "1", "9" },
};

// One way of typing. Script in keys: {L1} {L2} {L3} type a line (barcode, Sep, quantity,
// Sep, price, Sep); {B1} {Q1} {P1} (and 2, 3) a line's barcode, quantity or price alone;
// {@r.FIELD} clicks row r's cell of FIELD (L: the last row); {Del} deletes the current line
// through the window's menu. Expected: the stored lines in order, 1 2 3 the lines typed,
// "1q3" line 1 with line 3's quantity.
struct TLinesCase
{
    const char *Name;
    const char *Script;
    const char *Sep;
    const char *Expected;
    // How the clerk saves: a click on OK, or Insert (the save that starts the next document).
    enum { ClickOk, InsertKey } Save = ClickOk;
    // A program fault the case shows, still open (the case is skipped naming it).
    const char *KnownFault = nullptr;
};

void PrintTo(const TLinesCase &c, std::ostream *out)
{
    *out << c.Name;
}

const TLinesCase LinesCases[] = {
    { "EnterWalksTheCellsAndDownStartsTheNextLine", "{L1}{Down}{L2}", "{Enter}", "1 2" },
    { "TabWalksTheCellsAndDownStartsTheNextLine", "{L1}{Down}{L2}", "{Tab}", "1 2" },
    { "ThreeLinesTypedWithEnter", "{L1}{Down}{L2}{Down}{L3}", "{Enter}", "1 2 3" },
    { "ThreeLinesTypedWithTab", "{L1}{Down}{L2}{Down}{L3}", "{Tab}", "1 2 3" },
    // Enter once more past the price, then Down: the next line starts and keeps its barcode.
    { "DownAfterAnotherEnterStartsTheNextLine", "{L1}{Enter}{Down}{L2}", "{Enter}", "1 2" },
    { "AClickBetweenKeysMovesTheCursorThere",
        "{B1}{@L.IS_PRICE}{P1}{Enter}{@L.IS_QUANT}{Q1}{Enter}{Down}{B2}{@L.IS_QUANT}{Q2}{Enter}{P2}{Enter}", "{Enter}",
        "1 2" },
    { "AClickFromAnOpenBarcodeOfTheSecondLine", "{L1}{Down}{B2}{@L.IS_QUANT}{Q2}{Tab}{P2}{Tab}", "{Tab}", "1 2" },
    // A click on the empty area under the last line leaves the cursor in its cell: the price
    // typed next is the line's price, not a barcode refused.
    { "AClickUnderTheLastLineKeepsTheCursorsCell", "{B1}{Enter}{Q1}{Enter}{@B.IS_PRICE}{P1}{Enter}", "{Enter}", "1" },
    { "AClickUnderTheLastLineTakesTheCellBeingTyped", "{B1}{Enter}{Q1}{Enter}{P3}{@B.IS_QUANT}{P1}{Enter}", "{Enter}",
        "1" },
    { "AClickOnAStoredLineEditsThatLine", "{L1}{Down}{L2}{@0.IS_QUANT}{Q3}{Enter}", "{Enter}", "1q3 2" },
    { "AClickOnAStoredLineKeepsTheLineBeingTyped", "{L1}{Down}{B2}{Enter}{Q2}{Enter}{P2}{@0.IS_QUANT}{Q3}{Enter}",
        "{Enter}", "1q3 2" },
    { "DeleteOfTheLineBeingTypedKeepsTheOthers", "{L1}{Down}{B2}{Enter}{Del}", "{Enter}", "1" },
    { "DeleteDeletesThatLineOnly", "{L1}{Down}{L2}{Down}{L3}{@1.IS_QUANT}{Del}", "{Enter}", "1 3" },
    // Escape in an open cell puts the cell back; a barcode put back leaves no line.
    { "EscapeDropsABarcodeBeingTyped", "{L1}{Down}{B2}{Esc}", "{Enter}", "1" },
    { "EscapePutsACellBeingEditedBack", "{L1}{@0.IS_QUANT}{Q3}{Esc}", "{Enter}", "1" },
    // Escape on a line that has its item keeps the line and walks on.
    { "EscapeKeepsALineWithItsItem", "{L1}{Down}{L2}{Esc}", "{Tab}", "1 2" },
    { "TheCellTypedLastIsTakenByAClickOnOk", "{L1}{Down}{B2}{Enter}{Q2}{Enter}{P2}", "{Enter}", "1 2" },
    { "TheCellTabbedToLastIsTakenByAClickOnOk", "{L1}{Down}{B2}{Tab}{Q2}{Tab}{P2}", "{Tab}", "1 2" },
    { "TheCellTypedLastIsTakenByInsert", "{L1}{Down}{B2}{Enter}{Q2}{Enter}{P2}", "{Enter}", "1 2",
        TLinesCase::InsertKey },
    { "TheLinesTypedAreSavedByInsert", "{L1}{Down}{L2}", "{Tab}", "1 2", TLinesCase::InsertKey },
};

std::string CaseName(const testing::TestParamInfo<TLinesCase> &info)
{
    return info.param.Name;
}

class DocumentLinesTyping : public DocumentTypingTest, public testing::WithParamInterface<TLinesCase>
{
protected:
    void SetUp() override
    {
        DocumentTypingTest::SetUp();
        addSalesSeries(10, QStringLiteral("ΤΔ"), QStringLiteral("Τιμολόγιο"), 43, 41);
        useSalesSeries(10);
    }

    // The keys of c's script, with the lines put in.
    static QString Script(const TLinesCase &c)
    {
        const QString sep = QString::fromUtf8(c.Sep);
        QString script = QString::fromUtf8(c.Script);
        for (int i = 0; i < 3; ++i) {
            const TLine &line = Lines[i];
            const QString n = QString::number(i + 1);
            script.replace(QStringLiteral("{L%1}").arg(n),
                    QLatin1String(line.Barcode) + sep + QLatin1String(line.Quantity) + sep + QLatin1String(line.Price) + sep)
                .replace(QStringLiteral("{B%1}").arg(n), QLatin1String(line.Barcode))
                .replace(QStringLiteral("{Q%1}").arg(n), QLatin1String(line.Quantity))
                .replace(QStringLiteral("{P%1}").arg(n), QLatin1String(line.Price));
        }
        return script;
    }

    // The stored lines expected, "barcode/quantity/price" in order.
    static QString Expected(const TLinesCase &c)
    {
        const auto number = [](const char *typed, int decimals) {
            return QString::number(QString::fromLatin1(typed).replace(u',', u'.').toDouble(), 'f', decimals);
        };
        QStringList rows;
        for (const QString &which : QString::fromUtf8(c.Expected).split(u' ')) {
            const TLine &line = Lines[which.left(1).toInt() - 1];
            const TLine &quantity = which.contains(u'q') ? Lines[which.mid(2).toInt() - 1] : line;
            rows << QStringLiteral("%1/%2/%3")
                        .arg(QLatin1String(line.Barcode), number(quantity.Quantity, 3), number(line.Price, 2));
        }
        return rows.join(u' ');
    }

    // The stored ITEMSALE rows, "barcode/quantity/price" in the order of the lines.
    QString StoredLines()
    {
        return committed(QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT IT_BARCODE || '/' || "
                                        "CAST(IS_QUANT AS NUMERIC(15,3)) || '/' || CAST(IS_PRICE AS NUMERIC(15,2)) R "
                                        "FROM ITEMSALE ORDER BY IS_POS, IS_ID)"))
            .toString();
    }
};

TEST_P(DocumentLinesTyping, TheStoredLinesAreWhatWasTyped)
{
    const TLinesCase &c = GetParam();
    if (c.KnownFault)
        GTEST_SKIP() << "known fault: " << c.KnownFault;
    TDocumentForm &doc = openedSales(10);
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    doc.SkipPaymentDialog = true;
    TFDBGrid &grid = *doc.DetailGrid;
    StartDocumentLines(doc);
    PlayGridScript(grid, Script(c));
    TPacedInput save;
    if (c.Save == TLinesCase::InsertKey)
        save.Keys(QStringLiteral("{Ins}"));
    else
        save.Click(doc.BtnOK);
    save.Play();
    ASSERT_FALSE(StoredLines().isEmpty()) << doc.LastRefusal().toStdString() << texts().join(u'|').toStdString();
    EXPECT_EQ(StoredLines().toStdString(), Expected(c).toStdString()) << texts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, DocumentLinesTyping, testing::ValuesIn(LinesCases), CaseName);

// What the window shows as due is what its lines add up to while a line is being typed: the
// payable and the footer show the same before the line is left as after.
class DocumentLinesTotal : public DocumentLinesTyping
{
};

TEST_F(DocumentLinesTotal, ThePayableFollowsTheLineBeingTyped)
{
    TDocumentForm &doc = openedSales(10);
    ASSERT_EQ(doc.GetState(), T_GenBase::fsInsert) << doc.LastRefusal().toStdString();
    doc.SkipPaymentDialog = true;
    TFDBGrid &grid = *doc.DetailGrid;
    StartDocumentLines(doc);
    const QLabel *net = NamedChild<QLabel>(doc, QStringLiteral("LblNet"));
    const QLabel *vat = NamedChild<QLabel>(doc, QStringLiteral("LblVat"));
    const auto shown = [&doc, net, vat] { return QStringList { doc.EdPayable->text(), net->text(), vat->text() }; };
    const auto left = [&doc] {
        // The lines left for the OK button: the line is posted and every line counted again.
        doc.BtnOK->setFocus();
        QApplication::processEvents();
    };
    const QStringList empty = shown();
    struct TStep
    {
        const char *Keys;
        const char *What;
    };
    // Each step comes back to the lines by a click, and ends in the line it typed.
    for (const TStep &step : { TStep { "B11{Enter}2{Enter}3,72{Enter}", "a first line" },
             TStep { "{@0.IS_PRICE}{Down}B12{Enter}5{Enter}1,5{Enter}", "a second line" },
             TStep { "{@0.IS_QUANT}1{Enter}", "the first line's quantity changed" } }) {
        PlayGridScript(grid, QString::fromUtf8(step.Keys));
        const QStringList typing = shown();
        left();
        EXPECT_EQ(typing, shown()) << step.What;
        EXPECT_NE(typing, empty) << step.What;
    }
}

} // namespace
