// The invoice the platform receives adds up: its summary is the sum of the lines
// it sends, to the cent, and a document the platform would refuse (a VAT group
// whose returns outweigh its sales) is told in words and never sent. Checked on
// documents made from a fixed seed, computed by the document calculator as the
// document window computes them, stored, built into the invoice, and compared
// with a computation of our own in exact decimals; the XML against the published
// schema with its lines summed; and on kept documents that once went out with
// lines that did not add up to their summary.

#include "mydatafixture.h"
#include "mydatatestfiles.h"

#include <tax/mydata/MyDataInvoiceBuilder.h>
#include <tax/mydata/MyDataTransmission.h>
#include <tax/mydata/MyDataXML.h>

#include <documents/model/DocumentCalculator.h>

#include <testsupport/exactamount.h>

#include <gtest/gtest.h>

#include <core/appfolder.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <array>
#include <map>
#include <random>

namespace {

// The document's VAT rates, the VAT code of each and the platform's category.
constexpr std::array<double, 4> Rates = { 24, 13, 6, 0 };
const char *const VatCodes[] = { "1", "2", "3", "4" };
const char *const Categories[] = { "1", "2", "3", "7" };

// One line as the clerk types it.
struct TTypedLine
{
    double Quantity = 1;
    double Price = 0;
    int Rate = 0; // index into Rates
    double Percent = 0; // line discount typed in %
    double TypedValue = -1; // line discount typed as the line's value (LINEVAL); -1 none
};

// One document as the clerk types it: a net-price invoice ("1.1") or a retail
// receipt with VAT in its prices ("11.1"), a header discount in % or as an amount.
struct TTypedDocument
{
    bool PricesWithVat = false;
    std::vector<TTypedLine> Lines;
    double HeaderPercent = 0;
    double HeaderAmount = 0;
};

// A line of the platform's invoice, or what one must be.
struct TGroup
{
    QString Category;
    qint64 Net = 0, Vat = 0; // cents
    bool operator==(const TGroup &) const = default;
};

QString Cents(qint64 cents)
{
    return TExact::Decimal(cents, 2).Text(2);
}

class GeneratedDocuments : public MyDataDocumentsTest
{
protected:
    void SetUp() override
    {
        MyDataDocumentsTest::SetUp();
        addSeries(101, QStringLiteral("ΑΛΠ"), QStringLiteral("11.1"));
        addSeries(103, QStringLiteral("ΤΔΑ"), QStringLiteral("1.1"));
        for (int item = 1; item <= 4; ++item)
            addItem(item);
        builder = std::make_unique<TMyDataInvoiceBuilder>(DataMod->IBTransaction);
        builder->XsdFile = SchemaPath("InvoicesDoc-v1.0.10.xsd");
    }

    // What the road after a save tells the clerk of document rcId that it refuses:
    // nothing asked, no request, no mark, one refusal told.
    QString sentRefused(int rcId)
    {
        stub->Answer(500, "");
        TMyDataSendContext context;
        context.Connection = &DataMod->IBase;
        context.PcName = QStringLiteral("POS1");
        QStringList told;
        context.ShowRefusal = [&told](const QString &text) { told << text; };
        context.Ask = [](bool) {
            ADD_FAILURE() << "a refused invoice is not asked about";
            return true;
        };
        const TMyDataSendOutcome outcome = SendDocumentToMyData(rcId, 1, 1, true, MyDataSendMode::AskYes, context);
        EXPECT_TRUE(stub->Requests().empty());
        EXPECT_TRUE(outcome.Mark.isEmpty());
        EXPECT_EQ(told.size(), 1);
        EXPECT_EQ(told.value(0), outcome.Refusal);
        return told.value(0);
    }

    // The document computed by the calculator as the document window computes it
    // (line values, the header discount spread, the eight VAT slots) and stored.
    std::vector<TDocLine> store(int rcId, const TTypedDocument &typed)
    {
        TDocKind sales;
        sales.Type = 2;
        const TCalcDecimals decimals { 2, 4, 3, 2 };
        const int flags = typed.PricesWithVat ? SeriesFlag::RetailWithVat : SeriesFlag::WholesalePrice;
        TLineContext context = DocumentLineContext(sales, flags, 0, 0, std::nullopt, decimals);
        std::vector<TDocLine> lines;
        for (const TTypedLine &t : typed.Lines) {
            TDocLine line;
            line.Quant = t.Quantity;
            line.Price = t.Price;
            line.DiscP = t.Percent;
            line.VatData = line.VatData2 = Rates[std::size_t(t.Rate)];
            line.VatCode = QLatin1String(VatCodes[t.Rate]);
            if (t.TypedValue >= 0 && LineValueToDiscount(line, t.TypedValue, decimals))
                CalcLine(line, context, true);
            lines.push_back(line);
        }
        const double gross = RecalcTotals(lines, context, true).Gross;
        if (typed.HeaderPercent != 0)
            context.HeaderDiscP
                = HeaderDiscountCycle(THeaderDiscountField::Percent, typed.HeaderPercent, gross, 2).DiscP;
        else if (typed.HeaderAmount != 0)
            context.HeaderDiscP
                = HeaderDiscountCycle(THeaderDiscountField::Discount, typed.HeaderAmount, gross, 2).DiscP;
        const THeaderTotals header = HeaderTotalsOf(RecalcTotals(lines, context, true), 2);

        fb::Query receipt(&DataMod->IBTransaction,
            QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, "
                           "ACC_ID, RC_OPERATOR, RC_STATE, RC_VALUE, RC_VATFLAG, PA_ID, RC_TOTNV1, "
                           "RC_TOTNV2, RC_TOTNV3, RC_TOTNV4, RC_TOTFV1, RC_TOTFV2, RC_TOTFV3, RC_TOTFV4) "
                           "VALUES (:ID, 1, CURRENT_DATE, '09:30:00', 0, :DS, :NO, :ACC, 1, 0, :V, 1, "
                           "1, :N1, :N2, :N3, :N4, :F1, :F2, :F3, :F4)"));
        receipt.setParam(QStringLiteral("ID"), rcId);
        receipt.setParam(QStringLiteral("DS"), typed.PricesWithVat ? 101 : 103);
        receipt.setParam(QStringLiteral("NO"), QString::number(rcId));
        receipt.setParam(QStringLiteral("ACC"), typed.PricesWithVat ? 901 : 900);
        receipt.setParam(QStringLiteral("V"), header.Value);
        for (int slot = 1; slot <= 4; ++slot) {
            receipt.setParam(QStringLiteral("N%1").arg(slot), header.TotNV[std::size_t(slot - 1)]);
            receipt.setParam(QStringLiteral("F%1").arg(slot), header.TotFV[std::size_t(slot - 1)]);
        }
        receipt.execute();
        fb::Query line(&DataMod->IBTransaction,
            QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, "
                           "IS_DISCP, IS_NETVALUE, IS_VALUE, VAT_DATA, VAT_CODE, IS_DATE, IS_TIME, ACC_ID) "
                           "VALUES (:IS, :ID, 1, 0, :IP, :Q, :P, :D, :NV, :V, :R, :C, CURRENT_DATE, "
                           "'09:30:00', 900)"));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TDocLine &l = lines[i];
            line.setParam(QStringLiteral("IS"), rcId * 100 + int(i));
            line.setParam(QStringLiteral("ID"), rcId);
            line.setParam(QStringLiteral("IP"), typed.Lines[i].Rate + 1);
            line.setParam(QStringLiteral("Q"), l.Quant);
            line.setParam(QStringLiteral("P"), l.Price);
            line.setParam(QStringLiteral("D"), l.DiscP);
            line.setParam(QStringLiteral("NV"), l.NetValue);
            line.setParam(QStringLiteral("V"), l.Value);
            line.setParam(QStringLiteral("R"), l.AppliedRate);
            line.setParam(QStringLiteral("C"), l.VatCode);
            line.execute();
        }
        addPayment(rcId, rcId, header.Value);
        return lines;
    }

    // The invoice's lines by the document's rule, worked out exactly: each line
    // priced as typed (with VAT in the price or added to the net price), its
    // discount, its share of the header discount, its net and VAT, rounded to the
    // cent at the steps where the document rounds; a figure exactly on a half
    // cent takes the side the calculator took (it rounds the double it holds).
    // The platform's lines are the VAT groups that carry an amount.
    static std::vector<TGroup> expectedGroups(
        const TTypedDocument &typed, const std::vector<TDocLine> &computed)
    {
        const TExact hundred = TExact::Whole(100);
        std::vector<TExact> totVal;
        for (std::size_t i = 0; i < typed.Lines.size(); ++i) {
            const TTypedLine &t = typed.Lines[i];
            const TDocLine &c = computed[i];
            const TExact q = TExact::OfDecimalDouble(t.Quantity, 3);
            const TExact p = TExact::OfDecimalDouble(t.Price, 4);
            const TExact rate = TExact::OfDecimalDouble(Rates[std::size_t(t.Rate)], 0);
            TExact percent = TExact::OfDecimalDouble(t.Percent, 2);
            if (t.TypedValue >= 0) {
                // The value typed becomes the percent it takes off quantity x price
                // rounded; that product's half cent is told by the percent it gave.
                const TExact typedValue = TExact::OfDecimalDouble(t.TypedValue, 2);
                const TExact::TRounded product = (p * q).Round(2);
                for (const qint64 gross : { product.Units, product.Tie ? product.Other : product.Units }) {
                    const TExact lineGross = TExact::Decimal(gross, 2);
                    if (typedValue == lineGross || lineGross.IsZero())
                        continue;
                    const TExact taken = (TExact::Whole(1) - typedValue / lineGross) * hundred;
                    percent = taken.RoundedLike(2, c.DiscP);
                    if (taken.Round(2).Admits(std::llround(c.DiscP * 100)))
                        break;
                }
            }
            const TExact lineVal = (p * q * (hundred - percent) / hundred).RoundedLike(2, c.LineVal);
            const TExact k = typed.PricesWithVat ? hundred / (hundred + rate) : TExact::Whole(1);
            const TExact nv2 = (lineVal * k).RoundedLike(2, c.NV2);
            totVal.push_back(typed.PricesWithVat && !rate.IsZero()
                    ? lineVal
                    : (nv2 * (hundred + rate) / hundred).RoundedLike(2, c.TotVal));
        }
        TExact gross;
        for (const TExact &v : totVal)
            gross += v;
        TExact headerPercent = TExact::OfDecimalDouble(typed.HeaderPercent, 2);
        if (typed.HeaderAmount != 0)
            headerPercent = gross.IsZero() ? TExact()
                                           : TExact::OfDecimalDouble(typed.HeaderAmount, 2) * hundred / gross;
        std::map<int, std::pair<TExact, TExact>> byRate;
        for (std::size_t i = 0; i < typed.Lines.size(); ++i) {
            const TDocLine &c = computed[i];
            const TExact rate = TExact::OfDecimalDouble(Rates[std::size_t(typed.Lines[i].Rate)], 0);
            const TExact disc2 = (headerPercent * totVal[i] / hundred).RoundedLike(2, c.Disc2);
            const TExact value = totVal[i] - disc2;
            const TExact net = (value * hundred / (hundred + rate)).RoundedLike(2, c.NetValue);
            auto &[n, v] = byRate[typed.Lines[i].Rate];
            n += net;
            v += value - net;
        }
        std::vector<TGroup> groups;
        for (const auto &[rate, sums] : byRate)
            if (!sums.first.IsZero() || !sums.second.IsZero())
                groups.push_back(
                    { QLatin1String(Categories[rate]), sums.first.Units(2), sums.second.Units(2) });
        return groups;
    }

    // The invoice's lines and summary figures as its XML text carries them.
    struct TSentInvoice
    {
        std::vector<TGroup> Lines;
        std::map<QString, qint64> Summary;
        qint64 ClassifiedInLines = 0, ClassifiedInSummary = 0;
    };
    static TSentInvoice readXml(const QByteArray &xml)
    {
        TSentInvoice sent;
        QXmlStreamReader reader(xml);
        bool inSummary = false;
        int classification = 0; // 1 in a line's, 2 in the summary's
        const auto cents = [&reader] { return std::llround(reader.readElementText().toDouble() * 100.0); };
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (reader.name() == u"invoiceSummary")
                    inSummary = false;
                else if (reader.name() == u"incomeClassification")
                    classification = 0;
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = reader.name();
            if (name == u"invoiceDetails") {
                sent.Lines.push_back({});
            } else if (name == u"invoiceSummary") {
                inSummary = true;
            } else if (name == u"incomeClassification") {
                classification = inSummary ? 2 : 1;
            } else if (name == u"amount" && classification != 0) {
                (classification == 2 ? sent.ClassifiedInSummary : sent.ClassifiedInLines) += cents();
            } else if (inSummary && name.startsWith(u"total")) {
                const QString total = name.toString();
                sent.Summary[total] = cents();
            } else if (!sent.Lines.empty() && !inSummary && name == u"netValue") {
                sent.Lines.back().Net = cents();
            } else if (!sent.Lines.empty() && !inSummary && name == u"vatAmount") {
                sent.Lines.back().Vat = cents();
            } else if (!sent.Lines.empty() && !inSummary && name == u"vatCategory") {
                sent.Lines.back().Category = reader.readElementText();
            }
        }
        return sent;
    }

    // What is wrong with the document's invoice, in words; empty when its lines
    // are the expected groups, its summary their sum, its XML valid, and it is
    // refused exactly when a group is below zero.
    QString check(int rcId, const TTypedDocument &typed, const std::vector<TDocLine> &computed, bool &refused)
    {
        const std::vector<TGroup> expected = expectedGroups(typed, computed);
        const QByteArray xml = builder->BuildInvoice(rcId, 1);
        refused = !builder->Refusal.isEmpty();
        // Unsendable: a group below zero, or no group at all (sales and returns
        // cancel out), which the schema refuses as a document without a line.
        const bool negative = expected.empty() || std::any_of(
            expected.begin(), expected.end(), [](const TGroup &g) { return g.Net < 0 || g.Vat < 0; });
        QString out;
        if (refused != negative)
            out += negative ? QStringLiteral(" an unsendable document is not refused;")
                            : QStringLiteral(" refused;");
        const TSentInvoice sent = readXml(xml);
        if (sent.Lines != expected) {
            out += QStringLiteral(" lines");
            for (const TGroup &g : sent.Lines)
                out += QStringLiteral(" %1:%2/%3").arg(g.Category, Cents(g.Net), Cents(g.Vat));
            out += QStringLiteral(", expected");
            for (const TGroup &g : expected)
                out += QStringLiteral(" %1:%2/%3").arg(g.Category, Cents(g.Net), Cents(g.Vat));
            out += u';';
        }
        qint64 net = 0, vat = 0;
        for (const TGroup &g : sent.Lines) {
            net += g.Net;
            vat += g.Vat;
        }
        const auto summary = [&sent](const char *name) { return sent.Summary.at(QLatin1String(name)); };
        if (summary("totalNetValue") != net || summary("totalVatAmount") != vat
            || summary("totalGrossValue") != net + vat)
            out += QStringLiteral(" summary %1/%2/%3 against lines %4/%5;")
                       .arg(Cents(summary("totalNetValue")), Cents(summary("totalVatAmount")),
                           Cents(summary("totalGrossValue")), Cents(net), Cents(vat));
        if (sent.ClassifiedInSummary != sent.ClassifiedInLines)
            out += QStringLiteral(" classified %1 against %2 in the lines;")
                       .arg(Cents(sent.ClassifiedInSummary), Cents(sent.ClassifiedInLines));
        // A document the builder lets go must pass the schema; one it refuses
        // would not have.
        const QString schema = builder->Writer().Validate();
        if (!refused && !schema.isEmpty())
            out += QStringLiteral(" sent to be refused: ") + schema.left(120) + u';';
        if (refused && schema.isEmpty())
            out += QStringLiteral(" refused, yet the schema takes it;");
        return out;
    }

    std::unique_ptr<TMyDataInvoiceBuilder> builder;
};

// 1-40 lines with quantities of 3 decimals (integers on some), prices of 2-4,
// rates 24/13/6/0, line discounts in % or as a typed value, returns on one line
// in ten, and a header discount in % or as an amount on a third of the documents.
TTypedDocument GenerateDocument(std::mt19937 &random)
{
    std::uniform_int_distribution<int> lineCount(1, 40), roll(0, 99), rate(0, 3), decimals(2, 4);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto decimal = [](double value, int places) {
        const double scale = std::pow(10.0, places);
        return std::round(value * scale) / scale;
    };
    TTypedDocument d;
    d.PricesWithVat = roll(random) < 50;
    const int n = lineCount(random);
    for (int i = 0; i < n; ++i) {
        TTypedLine line;
        line.Quantity = roll(random) < 40 ? double(1 + roll(random) % 5) : decimal(uniform(0.001, 20), 3);
        if (roll(random) < 10)
            line.Quantity = -line.Quantity;
        line.Price = decimal(uniform(0.01, 200), decimals(random));
        line.Rate = rate(random);
        const int discount = roll(random);
        if (discount < 15)
            line.Percent = decimal(uniform(0.01, 40), 2);
        else if (discount < 25 && line.Quantity > 0)
            line.TypedValue = decimal(line.Quantity * line.Price * uniform(0.5, 0.99), 2);
        d.Lines.push_back(line);
    }
    const int header = roll(random);
    if (header < 17)
        d.HeaderPercent = decimal(uniform(0.01, 20), 2);
    else if (header < 33)
        d.HeaderAmount = decimal(uniform(0.01, 30), 2);
    return d;
}

// HESTOVA_GENERATED_DOCUMENTS sets how many documents a run makes (300 in the suite).
int GeneratedCount()
{
    const int asked = qEnvironmentVariableIntValue("HESTOVA_GENERATED_DOCUMENTS");
    return asked > 0 ? asked : 300;
}

TEST_F(GeneratedDocuments, InvoicesAddUpAndRefuseWhatThePlatformWould)
{
    std::mt19937 random(156);
    const int count = GeneratedCount();
    int differing = 0, refused = 0, unbalanced = 0, schema = 0, groups = 0;
    QStringList examples;
    for (int k = 1; k <= count; ++k) {
        const TTypedDocument typed = GenerateDocument(random);
        const std::vector<TDocLine> computed = store(k, typed);
        bool wasRefused = false;
        const QString found = check(k, typed, computed, wasRefused);
        refused += wasRefused ? 1 : 0;
        if (!found.isEmpty()) {
            ++differing;
            unbalanced += found.contains(QStringLiteral(" summary ")) ? 1 : 0;
            schema += found.contains(QStringLiteral("sent to be refused")) ? 1 : 0;
            groups += found.contains(QStringLiteral(" lines ")) ? 1 : 0;
            if (examples.size() < 3)
                examples << QStringLiteral("document %1:").arg(k) + found;
        }
    }
    std::printf(
        "[ generated ] %d documents: %d refused in words, %d differ (summary not the sum of the lines: %d, "
        "failing the schema unrefused: %d, lines other than the VAT groups: %d)\n",
        count, refused, differing, unbalanced, schema, groups);
    EXPECT_EQ(differing, 0) << examples.join(u'\n').toStdString();
}

// Documents whose invoice once sent lines that did not add up to its summary,
// or failed the schema, or both.
struct TKeptDocument
{
    const char *name;
    TTypedDocument typed;
    // What the invoice sends: its lines (category, net, VAT), and whether it is refused.
    std::vector<std::tuple<const char *, const char *, const char *>> lines;
    bool refused;
};

void PrintTo(const TKeptDocument &c, std::ostream *out)
{
    *out << c.name;
}

class KeptDocuments : public GeneratedDocuments, public ::testing::WithParamInterface<TKeptDocument>
{
};

TEST_P(KeptDocuments, AddUpOrAreRefusedInWords)
{
    const TKeptDocument &c = GetParam();
    const std::vector<TDocLine> computed = store(7, c.typed);
    bool refused = false;
    EXPECT_EQ(check(7, c.typed, computed, refused).toStdString(), "");
    EXPECT_EQ(refused, c.refused);
    std::vector<std::tuple<QString, QString, QString>> lines;
    for (const TInvoiceDetails &line : builder->Invoice().invoiceDetails)
        lines.emplace_back(line.vatCategory, line.netValue, line.vatAmount);
    std::vector<std::tuple<QString, QString, QString>> expected;
    for (const auto &[category, net, vat] : c.lines)
        expected.emplace_back(QLatin1String(category), QLatin1String(net), QLatin1String(vat));
    EXPECT_EQ(lines, expected);
    if (c.refused) {
        EXPECT_TRUE(builder->Refusal.contains(builder->Document.Series + QStringLiteral(" 7")))
            << builder->Refusal.toStdString();
        EXPECT_TRUE(builder->Refusal.contains(c.lines.empty() ? QStringLiteral("δεν έχει καμία γραμμή")
                                                              : QStringLiteral("αρνητικά ποσά")))
            << builder->Refusal.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Returns, KeptDocuments,
    ::testing::Values(
        // 1 x 10.00 at 24% and -1 x 5.00 at 13%: the 13% group is below zero.
        TKeptDocument { "ReturnOutweighsItsRate", { false, { { 1, 10.00, 0 }, { -1, 5.00, 1 } } },
            { { "1", "10.00", "2.40" }, { "2", "-5.00", "-0.65" } }, true },
        // 10.00 at 0% and -5.00 at 24%: the VAT total would be -1.20.
        TKeptDocument { "NegativeVatTotal", { false, { { 1, 10.00, 3 }, { -1, 5.00, 0 } } },
            { { "1", "-5.00", "-1.20" }, { "7", "10.00", "0.00" } }, true },
        // Net 0.81 sold and 0.81 taken back, VAT 0.20 and 0.19: the cent of VAT
        // left in the group is sent, so the invoice keeps the document's VAT.
        TKeptDocument { "VatCentLeftInAGroup", { true, { { 1, 1.01, 0 }, { -1, 1.00, 0 }, { 1, 5.00, 1 } } },
            { { "1", "0.00", "0.01" }, { "2", "4.42", "0.58" } }, false },
        // Quantities of 3 decimals, prices of 4, a header discount typed as an amount.
        TKeptDocument { "ReturnWithHeaderAmount",
            { true, { { 1.5, 7.3333, 2 }, { -2.25, 6.10, 2 }, { 1, 20, 0 } }, 0, 3.00 },
            { { "1", "13.33", "3.20" }, { "3", "-2.12", "-0.13" } }, true }),
    [](const ::testing::TestParamInfo<TKeptDocument> &info) { return std::string(info.param.name); });

// A document whose sales are taken back whole leaves the invoice no line: the
// schema takes no invoice without one, so it is refused in words, never sent.
INSTANTIATE_TEST_SUITE_P(NothingLeft, KeptDocuments,
    ::testing::Values(TKeptDocument { "ASaleTakenBackWhole", { false, { { 1, 10.00, 0 }, { -1, 10.00, 0 } } }, {},
                                      true },
        TKeptDocument { "TwoRatesTakenBackWhole",
            { true, { { 2, 4.00, 0 }, { 1, 6.50, 1 }, { -1, 6.50, 1 }, { -2, 4.00, 0 } } }, {}, true }),
    [](const ::testing::TestParamInfo<TKeptDocument> &info) { return std::string(info.param.name); });

// What the invoices kept: a return within the sales of its rate is sent, and a
// rate taken back whole leaves no line, as before.
INSTANTIATE_TEST_SUITE_P(WithinTheirRates, KeptDocuments,
    ::testing::Values(TKeptDocument { "ReturnTakesARateBackWhole",
                          { false, { { 1, 10.00, 0 }, { 2, 5.00, 1 }, { -2, 5.00, 1 } } },
                          { { "1", "10.00", "2.40" } }, false },
        TKeptDocument { "ReturnWithinItsRateAndHeaderDiscount",
            { true, { { 3, 12.40, 0 }, { -1, 12.40, 0 }, { 1, 11.30, 1 } }, 10, 0 },
            { { "1", "18.00", "4.32" }, { "2", "9.00", "1.17" } }, false }),
    [](const ::testing::TestParamInfo<TKeptDocument> &info) { return std::string(info.param.name); });

// The road of a saved document never posts an invoice the platform would refuse:
// the clerk is told why, and the stub sees no request.
TEST_F(GeneratedDocuments, ARefusedInvoiceIsToldAndNeverPosted)
{
    store(7, { false, { { 1, 10.00, 0 }, { -1, 5.00, 1 } } });
    DataMod->IBTransaction.commitRetaining();
    const QString told = sentRefused(7);
    EXPECT_TRUE(told.contains(QStringLiteral("- ΦΠΑ 13%: καθαρή αξία -5.00, ΦΠΑ -0.65")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("πιστωτικό παραστατικό"))) << told.toStdString();
}

// Nothing the platform's schema refuses is sent: a line of a VAT rate the platform
// has no category for leaves the invoice's line without one, which the schema
// refuses; the clerk is told with the schema's words, and the stub sees no request.
TEST_F(GeneratedDocuments, AnInvoiceTheSchemaRefusesIsToldAndNeverPosted)
{
    store(7, { false, { { 1, 10.00, 0 } } });
    DataMod->IBTransaction.commitRetaining();
    fb::Query rate(&DataMod->IBTransaction, QStringLiteral("UPDATE ITEMSALE SET VAT_DATA = 23 WHERE RC_ID = 7"));
    rate.execute();
    DataMod->IBTransaction.commitRetaining();
    builder->BuildInvoice(7, 1);
    EXPECT_TRUE(builder->Refusal.startsWith(QStringLiteral("Το παραστατικό ΤΔΑ 7 δεν στάλθηκε στην ΑΑΔΕ: δεν περνά τον "
                                                           "έλεγχο του σχήματός της:")))
        << builder->Refusal.toStdString();
    EXPECT_TRUE(builder->Refusal.contains(QStringLiteral("vatCategory"))) << builder->Refusal.toStdString();

    // The road after a save reads the program's own schema file.
    QDir(ProgramFolder()).mkpath(QStringLiteral("MyData"));
    for (const char *schema : { "InvoicesDoc-v1.0.10.xsd", "SimpleTypes-v1.0.10.xsd", "expensesClassification-v1.0.10.xsd",
                                "incomeClassification-v1.0.10.xsd" })
        ASSERT_TRUE(QFile::copy(SchemaPath(schema), MyDataSchemaFile(QLatin1String(schema))));
    EXPECT_EQ(sentRefused(7), builder->Refusal);
}

} // namespace
