// The numbered data references of print forms: the document, item and loyalty
// catalogues, and the fiscal signature line.
#include "PrintFormEngine.h"

#include <core/db/fbquery.h>
#include <core/numbers/NumberFormat.h>
#include <core/data/displayformat.h>
#include <core/settings/AppSettings.h>

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// The issuer of a document, from the company identity the parameter screens keep:
// 180 registered name (the program's company name when none is kept), 181 distinctive
// title, 182 tax number, 183 tax office, 184 business, 185 street and number, 186 post
// code and city, 187 phones, 188 e-mail, 189 G.E.MI. number.
QString IssuerText(int number)
{
    const TCompanyIdentity &c = AppSettings().Company;
    // Joins the parts that hold something, so a missing one leaves no stray space: street Main and
    // number 5 give "Main 5", without a number just "Main".
    const auto joined = [](const QString &a, const QString &b) {
        return QStringList { a.trimmed(), b.trimmed() }
            .filter(QRegularExpression(QStringLiteral("\\S")))
            .join(u' ');
    };
    switch (number) {
    case 180:
        return c.BranchName.trimmed().isEmpty() ? GetCompanyName().trimmed() : c.BranchName.trimmed();
    case 181:
        // The branch's title goes before the company's, as with the name above; a title of blanks
        // counts as missing.
        return c.BranchDName.trimmed().isEmpty() ? c.Title.trimmed() : c.BranchDName.trimmed();
    case 182:
        return c.Afm.trimmed();
    case 183:
        return c.Doy.trimmed();
    case 184:
        return c.Job.trimmed();
    case 185:
        return joined(c.Address, c.AddressNo);
    case 186:
        return joined(c.ZipCode, c.City);
    case 187:
        return QStringList { c.Phone1.trimmed(), c.Phone2.trimmed() }
            .filter(QRegularExpression(QStringLiteral("\\S")))
            .join(QStringLiteral(", "));
    case 188:
        return c.Email.trimmed();
    default:
        // documentValue passes 180 to 189, so this branch stands for 189. A number added to its
        // case list needs a case here too, or it would print the G.E.MI. number.
        return c.Gemi.trimmed();
    }
}

// 190: what the document's party is to the issuer, by the side (DK_TYPE) of the
// document's kind, as the series window titles it: the supplier of purchases and of
// payments to suppliers, the customer of sales and collections, the expense or income
// account, the account of the rest.
QString PartyTitle(int side)
{
    switch (side) {
    case 1:
    case 3:
        return QStringLiteral("Προμηθευτής");
    case 2:
    case 4:
        return QStringLiteral("Πελάτης");
    case 7:
        return QStringLiteral("Λογ/σμός Εξόδων");
    case 8:
        return QStringLiteral("Λογ/σμός Εσόδων");
    default:
        return QStringLiteral("Λογαριασμός");
    }
}

// Selects the type of value ReadField builds from a column. It matters to the formulas, which
// receive a number for N and a text for T; a kind without a case of its own in ReadField is read
// as text.
enum FieldKind : char { T = 't', N = 'n', D = 'd', B = 'b' };

// The column is kept as a pointer and not copied, so it must point to text that outlives the
// table, as the string literals below do.
struct CatalogueField
{
    const char *column;
    FieldKind kind;
};

using Catalogue = QHash<int, CatalogueField>;

// The columns a document form prints as they are stored. The keys are the numbers that forms refer
// to, so changing one changes what existing forms print. A number entered twice is not reported:
// the later entry replaces the earlier. Values that need arithmetic, a date format or another
// query belong in the switch of documentValue, which is asked before this table.
const Catalogue &DocumentFields()
{
    static const Catalogue fields = {
        {2, {"DS_CODE", T}}, {3, {"RC_NO", T}}, {4, {"DS_DESC", T}}, {9, {"TR_DESC", T}}, {10, {"SD_DESC", T}},
        {11, {"PA_DESC", T}}, {13, {"RC_REFDOC", T}}, {15, {"RC_COMMENT", T}}, {16, {"SL_CODE", T}},
        {17, {"SL_DESC", T}}, {18, {"DLV_CODE", T}}, {19, {"DLV_DESC", T}}, {20, {"RC_VEHICLE", T}},
        {21, {"DS_FISCALTYPE", N}}, {51, {"ACC_CODE", T}}, {52, {"ACC_NAME", T}}, {53, {"ACC_AFM", T}},
        {54, {"ACC_DOY", T}}, {55, {"ACC_JOB", T}}, {56, {"ACC_ADDR1", T}}, {57, {"ACC_ADDR2", T}},
        {58, {"ACC_ZIP", T}}, {59, {"ACC_AREA", T}}, {60, {"ACC_PHONE1", T}}, {61, {"ACC_PHONE2", T}},
        {62, {"ACC_FLOOR", T}}, {63, {"ACC_CITY", T}}, {64, {"ACC_ADDR1NO", T}}, {65, {"CN_CODE", T}},
        {66, {"CN_NAME", T}}, {67, {"DOY_CODE", T}}, {68, {"DOY_NAME", T}}, {72, {"ACC_COMMENTS", T}},
        {81, {"ACC_CODE1", T}}, {82, {"ACC_NAME1", T}}, {83, {"ACC_AFM1", T}}, {84, {"ACC_DOY1", T}},
        {85, {"ACC_JOB1", T}}, {86, {"ACC_ADDR11", T}}, {87, {"ACC_ADDR21", T}}, {88, {"ACC_ZIP2", T}},
        {89, {"ACC_AREA2", T}}, {90, {"ACC_PHONE11", T}}, {91, {"ACC_PHONE21", T}}, {92, {"ACC_COMMENTS1", T}},
        {93, {"ACC_CITY1", T}}, {94, {"DOY_CODE1", T}}, {95, {"DOY_NAME1", T}}, {107, {"RC_VALUE", N}},
        {111, {"PT_VALUE", N}}, {120, {"WH_CODE", T}}, {121, {"WH_DESC", T}}, {130, {"CA_NO", T}},
        {131, {"CA_DESC", T}}, {132, {"RC_POS", T}}, {133, {"USER_CODE", T}}, {134, {"USER_NAME", T}},
        {135, {"IK_ID", N}}, {136, {"IK_DESC", T}}, {175, {"RC_BARCODE", T}}, {177, {"MY_MARK", T}},
        {178, {"IS_REFDOC", T}}, {202, {"IT_CODE", T}}, {203, {"IT_DESC", T}}, {204, {"IT_BARCODE", T}},
        {205, {"IT_SUPCODE", T}}, {206, {"SU_DESC", T}}, {207, {"SU_CODE", T}}, {208, {"IS_QUANT", N}},
        {209, {"IS_QUANT2", N}}, {217, {"IS_COMMENT", T}}, {218, {"RC_MEMO", T}}, {219, {"IT_DESC2", T}},
        {220, {"DP_NO", T}}, {221, {"DP_CODE", T}}, {222, {"DP_DESC", T}}, {223, {"IS_QUANT3", N}},
        {225, {"MY_QRURL", T}}, {226, {"PR_UID", T}}, {227, {"PR_MARK", T}}, {229, {"PR_QRCODE", T}},
        {230, {"IP_COLOR", T}}, {231, {"IP_SIZE", T}}, {232, {"IS_QUANT4", N}}, {233, {"IS_QUANT5", N}},
        {234, {"SU_DESC1", T}}, {235, {"SU_CODE1", T}}, {236, {"SU_DESC2", T}}, {237, {"SU_CODE2", T}},
        {238, {"SU_DESC3", T}}, {239, {"SU_CODE3", T}}, {240, {"IP_PRICE1", N}}, {241, {"IP_WHPRICE1", N}},
        {242, {"IP_CDISC", N}}, {243, {"ACC_PRICEID", N}}, {244, {"IS_STQUANT", N}}, {245, {"ITT_ID", N}},
        {246, {"ITT_DESC", T}}, {262, {"PR_AUTHENTICATION_CODE", T}}, {271, {"IP_PRICE", N}},
        {272, {"IP_WHPRICE", N}}, {273, {"IP_ACTIVE", T}}, {274, {"IP_POINT", N}}, {275, {"IT_STOCKPOS", T}},
        {276, {"IT_ORDERLIMIT", N}}, {277, {"IT_LINKCODE", T}}, {278, {"IT_FIXQUANT", N}},
        {279, {"IT_STICKERPRICE", N}}, {280, {"ACC_CODE2", T}}, {281, {"ACC_NAME2", T}}, {283, {"ACC_CODE3", T}},
        {284, {"ACC_NAME3", T}}, {285, {"IT_FACTORYCODE", T}}, {286, {"IT_SUGGCOST", N}},
        {287, {"IT_SUGGPRICE", N}}, {290, {"RC_AAHT", T}}, {291, {"RC_ADAM", T}}, {292, {"RC_BUDGET_TYPE", T}},
        {294, {"RC_BUDGET_ID", T}}, {295, {"RC_ORGUNIT_CODE", T}}, {296, {"RC_ORGUNIT_NAME", T}},
        {297, {"CPV_CODE", T}}, {298, {"CPV_DESC", T}}, {401, {"RC_CARDNO", T}}, {402, {"CD_NAME", T}},
        {403, {"CD_ADDRESS", T}}, {404, {"CD_ZIP", T}}, {405, {"CD_AREA", T}}, {406, {"CD_PHONE1", T}},
        {407, {"CD_PHONE2", T}}, {408, {"CD_PHONE3", T}}, {409, {"CD_EMAIL", T}}, {411, {"CD_JOB", T}},
        {412, {"CM_CODE", T}}, {413, {"CM_DESC", T}}, {414, {"CD_CNT", N}}, {415, {"CD_EXPDATE", D}},
        {420, {"CD_DEBIT1", N}}, {421, {"CD_CREDIT1", N}}, {422, {"CD_DEBIT2", N}}, {423, {"CD_CREDIT2", N}},
        {440, {"BN_CODE", T}}, {441, {"BN_DESC", T}}, {444, {"BN_VALUE", T}}, {445, {"BN_DATA", T}},
        {446, {"BN_COMMENT", T}}, {450, {"RC_PTDEB", N}}, {451, {"RC_PTDEB2", N}}, {452, {"RC_PTCRED", N}},
        {453, {"RC_PTCRED2", N}}, {490, {"PR_CODE", T}}, {491, {"PR_DESC", T}}, {494, {"PR_VALUE", T}},
        {495, {"PR_DATA", T}}, {496, {"PR_COMMENT", T}},
    };
    return fields;
}

// Must hold each number from 251 to 261: documentValue looks them up without testing for a miss,
// and a gap would give a field with no column name. The same fields serve the main row of a
// payment form and the payment rows of a document.
const Catalogue &PaymentFields()
{
    static const Catalogue fields = {
        {251, {"PM_CODE", T}},     {252, {"PM_DESC", T}},     {253, {"PK_ID", N}},
        {254, {"PK_DESC", T}},     {255, {"PT_CARDNO", T}},   {256, {"PT_CARDNAME", T}},
        {257, {"CC_CODE", T}},     {258, {"CC_DESC", T}},     {259, {"PT_VALUE", N}},
        {260, {"PT_INSTALMENT", N}}, {261, {"PT_CURRVALUE", N}},
    };
    return fields;
}

// The numbers of item forms are a series of their own: 2 is the item's description here, but the
// series code in DocumentFields. itemValue answers its computed numbers first and then looks here.
const Catalogue &ItemFields()
{
    static const Catalogue fields = {
        {1, {"IT_CODE", T}},        {2, {"IT_DESC", T}},         {3, {"IT_BARCODE", T}},   {4, {"VAT_CODE", T}},
        {5, {"IP_PRICE", N}},       {7, {"IT_WGTM", N}},         {8, {"SU_DESC", T}},      {9, {"IT_DESC2", T}},
        {10, {"IT_SUPCODE", T}},    {11, {"PRICE2", N}},         {12, {"DESC2", T}},       {13, {"IT_SUGGCOST", N}},
        {14, {"IP_WHPRICE", N}},    {15, {"IT_SUGGPRICE", N}},   {21, {"SU_DESC1", T}},    {31, {"IF1_CODE", T}},
        {32, {"IF1_DESC", T}},      {33, {"IF2_CODE", T}},       {34, {"IF2_DESC", T}},    {35, {"IF3_CODE", T}},
        {36, {"IF3_DESC", T}},      {37, {"IF4_CODE", T}},       {38, {"IF4_DESC", T}},    {41, {"IT_STOCKVALUE2", N}},
        {42, {"SU_CODE2", T}},      {43, {"SU_DESC2", T}},       {44, {"IT_STOCKVALUE3", N}}, {45, {"SU_CODE3", T}},
        {46, {"SU_DESC3", T}},      {47, {"IT_STOCKVALUE4", N}}, {48, {"SU_CODE4", T}},    {49, {"SU_DESC4", T}},
        {50, {"IT_COMMENTS", B}},   {51, {"ACC_NAME1", T}},      {52, {"ACC_NAME2", T}},   {53, {"IT_FACTORYCODE", T}},
        {54, {"IT_MARKETING", T}},  {55, {"IT_PARENT", T}},      {56, {"IT_STOCKPOS", T}}, {57, {"IT_TEXT1", T}},
        {58, {"IT_TEXT2", T}},      {59, {"IT_TEXT3", T}},       {60, {"IT_LOTNO", T}},    {61, {"IT_ORIGIN", T}},
        {62, {"IT_VARIETY", T}},    {81, {"CL_DESC", T}},        {82, {"IP_SIZE", T}},     {83, {"IP_COLOR", T}},
        {100, {"IP_POINT", N}},
    };
    return fields;
}

// Most numbers are those of DocumentFields less 400: the card's holder is 2 here and 402 there,
// the bonus code 40 and 440. The receipt number, user and cash desk columns (62, 70, 80) stand
// outside that pattern. A column added to one table for both forms has to be entered in the other
// as well.
const Catalogue &LoyaltyFields()
{
    static const Catalogue fields = {
        {1, {"RC_CARDNO", T}},  {2, {"CD_NAME", T}},    {3, {"CD_ADDRESS", T}}, {4, {"CD_ZIP", T}},
        {5, {"CD_AREA", T}},    {6, {"CD_PHONE1", T}},  {7, {"CD_PHONE2", T}},  {8, {"CD_PHONE3", T}},
        {9, {"CD_EMAIL", T}},   {11, {"CD_JOB", T}},    {12, {"CM_CODE", T}},   {13, {"CM_DESC", T}},
        {14, {"CD_CNT", N}},    {15, {"CD_EXPDATE", D}}, {20, {"CD_DEBIT1", N}}, {21, {"CD_CREDIT1", N}},
        {22, {"CD_DEBIT2", N}}, {23, {"CD_CREDIT2", N}}, {40, {"BN_CODE", T}},   {41, {"BN_DESC", T}},
        {44, {"BN_VALUE", T}},  {45, {"BN_DATA", T}},   {46, {"BN_COMMENT", T}}, {50, {"RC_PTDEB", N}},
        {51, {"RC_PTDEB2", N}}, {52, {"RC_PTCRED", N}}, {53, {"RC_PTCRED2", N}}, {62, {"RC_NO", T}},
        {70, {"USER_NAME", T}}, {80, {"CA_DESC", T}},   {90, {"PR_CODE", T}},   {91, {"PR_DESC", T}},
        {94, {"PR_VALUE", T}},  {95, {"PR_DATA", T}},   {96, {"PR_COMMENT", T}},
    };
    return fields;
}

// A column read by its catalogue kind; the kind is set first, so a column the
// query lacks gives the empty text, 0 or day 0.
FormulaValue ReadField(const TPrintFormRow &row, const CatalogueField &field)
{
    const QString column = QLatin1StringView(field.column);
    switch (field.kind) {
    case N:
        return FormulaValue::fromNumber(row.Number(column));
    case D:
        return FormulaValue::fromDate(0);
    case B:
        return FormulaValue::fromTextBlock(row.Text(column));
    default:
        return FormulaValue::fromText(row.Text(column));
    }
}

// Takes a date or a timestamp, whose time of day is dropped. A NULL or invalid date gives the
// empty text, so the form shows a blank: 5 March 2024 prints as 05-03-2024.
FormulaValue DateText(const QVariant &value)
{
    const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    return FormulaValue::fromText(date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString());
}

// The counterpart of DateText: a timestamp gives its time of day, and a NULL or invalid time gives
// the empty text.
FormulaValue TimeText(const QVariant &value, const QString &format)
{
    const QTime time = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
    return FormulaValue::fromText(time.isValid() ? time.toString(format) : QString());
}

// Shared by document and loyalty forms; item forms print their time without seconds.
const QString TimeFormat = QStringLiteral("hh:mm:ss");

// The 32-bit signed entries of an add-on list.
std::vector<qint32> AddOnEntries(const QByteArray &data)
{
    // The lowest byte comes first, so the bytes FB FF FF FF give -5. The step through uchar keeps
    // a byte of 80 hex or more from being widened as a negative number and spoiling the higher
    // bits. Up to three bytes left at the end form no entry and are ignored.
    std::vector<qint32> entries;
    for (qsizetype i = 0; i + 4 <= data.size(); i += 4)
        entries.push_back(qint32(quint32(uchar(data[i])) | quint32(uchar(data[i + 1])) << 8
                                 | quint32(uchar(data[i + 2])) << 16 | quint32(uchar(data[i + 3])) << 24));
    return entries;
}

// The points left on the card in a points collection after this receipt.
double CardBalance(const TPrintFormRow &row, int collection)
{
    // The card's columns carry the collection's number for both collections, but the receipt's
    // carry it only for the second: CD_DEBIT1 goes with RC_PTDEB, CD_DEBIT2 with RC_PTDEB2. With
    // debit 100, credit 40, RC_PTDEB 10 and RC_PTCRED 5 the result is 100 - 40 - 10 + 5 = 55.
    const QString n = QString::number(collection);
    const QString suffix = collection == 1 ? QString() : n;
    return row.Number(QStringLiteral("CD_DEBIT") + n) - row.Number(QStringLiteral("CD_CREDIT") + n)
           - row.Number(QStringLiteral("RC_PTDEB") + suffix) + row.Number(QStringLiteral("RC_PTCRED") + suffix);
}

bool InList(int value, std::initializer_list<int> list)
{
    for (const int entry : list)
        if (entry == value)
            return true;
    return false;
}

} // namespace

// Despite the name this adds amounts, not rates: the receipt's stored net totals of its eight VAT
// categories. The document numbers 103, 104 and 105 build on it.
double TPrintFormEngine::categoryRateSum() const
{
    double sum = 0.0;
    for (int c = 1; c <= 8; ++c)
        sum += m_row.Number(QStringLiteral("RC_TOTNV%1").arg(c));
    return sum;
}

// Resolves a number of a document form in three stages: the ranges worked out from the number
// itself, then the computed cases, then the plain columns of DocumentFields. A case that returns
// hides a table entry with the same number. loopCounter counts from 1 and matters for the payments
// and for the add-on descriptions; the other numbers ignore it.
void TPrintFormEngine::documentValue(int number, int loopCounter, FormulaValue &result)
{
    const TPrintFormRow &row = m_row;
    const auto number_ = [&row](const char *column) { return row.Number(QLatin1StringView(column)); };
    const auto text = [&row](const char *column) { return row.Text(QLatin1StringView(column)); };
    // A grouped line stands for several stored ones, so its quantity comes from the group's sum
    // and its barcode is left empty.
    const bool grouped = m_kind == PrintFormKind::DocumentGrouped;

    if (number >= 151 && number <= 174) {
        // Three numbers in a row belong to one category: its rate, its net and its VAT. For 160
        // the distance is 9, so the category is 9 / 3 + 1 = 4 and the remainder 0 picks the rate;
        // 174 gives category 8 and remainder 2, its VAT. m_categoryRate is indexed from 1, so it
        // needs an entry at index 8.
        const int category = (number - 151) / 3 + 1;
        switch ((number - 151) % 3) {
        case 0:
            result = FormulaValue::fromNumber(m_categoryRate[size_t(category)]);
            break;
        case 1:
            result = FormulaValue::fromNumber(row.Number(QStringLiteral("RC_TOTNV%1").arg(category)));
            break;
        default:
            result = FormulaValue::fromNumber(row.Number(QStringLiteral("RC_TOTFV%1").arg(category)));
        }
        return;
    }
    if (number >= 251 && number <= 261) {
        const CatalogueField &field = PaymentFields()[number];
        // A payment form has the payment in its main row. Other forms take the payment that
        // loopCounter names, the first one for 1; beyond the last payment the result stays as the
        // caller set it.
        if (m_kind == PrintFormKind::Payment)
            result = ReadField(row, field);
        else if (loopCounter >= 1 && size_t(loopCounter) <= m_payments.size())
            result = ReadField(m_payments[size_t(loopCounter - 1)], field);
        return;
    }
    switch (number) {
    case 1:
        result = FormulaValue::fromText(text("DS_CODE") + text("RC_NO"));
        return;
    case 6:
        result = DateText(row.Value(QStringLiteral("RC_DATE")));
        return;
    case 7:
        result = TimeText(row.Value(QStringLiteral("RC_TIME")), TimeFormat);
        return;
    case 8:
        result = FormulaValue::fromText(QTime::currentTime().toString(TimeFormat));
        return;
    case 71:
        result = FormulaValue::fromNumber(number_("ACC_DEBREMAIN") - number_("ACC_CREDREMAIN"));
        return;
    case 101:
        result = FormulaValue::fromNumber(m_sumQuantity);
        return;
    case 102:
        result = FormulaValue::fromNumber(m_sumNet);
        return;
    case 103: {
        // The share by which the stored category nets lie below the sum of the lines: with 200 on
        // the lines and 180 in the categories it is (1 - 180 / 200) * 100 = 10. Number 104 gives
        // the same difference as an amount, 20. The test for 0 keeps the division from being made
        // without a line sum.
        const double s = categoryRateSum();
        result = FormulaValue::fromNumber(m_sumNet != 0.0 ? (1.0 - s / m_sumNet) * 100.0 : s);
        return;
    }
    case 104:
        result = FormulaValue::fromNumber(m_sumNet - categoryRateSum());
        return;
    case 105:
        result = FormulaValue::fromNumber(categoryRateSum());
        return;
    case 106: {
        double sum = 0.0;
        for (int c = 1; c <= 8; ++c)
            sum += row.Number(QStringLiteral("RC_TOTFV%1").arg(c));
        result = FormulaValue::fromNumber(sum);
        return;
    }
    case 108:
        result = FormulaValue::fromNumber(m_renderer.Page());
        return;
    case 109: {
        // At least 1, so the division below cannot be by zero. The page count is rounded up: with
        // 20 records a page, 20 lines give 19 / 20 + 1 = 1 page and 21 lines give 2.
        const int perPage = qMax(1, m_renderer.RecordsPerPage());
        result = FormulaValue::fromNumber((m_lineCount - 1) / perPage + 1);
        return;
    }
    case 110:
        result = FormulaValue::fromNumber(m_sumTotal - number_("RC_VALUE"));
        return;
    case 112:
        result = FormulaValue::fromNumber(m_sumGross);
        return;
    case 180:
    case 181:
    case 182:
    case 183:
    case 184:
    case 185:
    case 186:
    case 187:
    case 188:
    case 189:
        result = FormulaValue::fromText(IssuerText(number));
        return;
    case 190:
        // RC_KIND holds the key of the document's kind, not its side, so the side is looked up
        // first. A NULL side reads as 0 and is titled as a plain account.
        result = FormulaValue::fromText(PartyTitle(
            fb::SelectValue(*m_transaction, QStringLiteral("SELECT DK_TYPE FROM DOCKIND WHERE DK_ID = :ID"),
                            {{QStringLiteral("ID"), row.Value(QStringLiteral("RC_KIND"))}})
                .toInt()));
        return;
    case 176:
        // The text goes into a member and the formula gets a marker in its place. Evaluating this
        // number therefore has a side effect: the member holds the barcode of the row current at
        // that moment.
        m_barcodeText = text("RC_BARCODE");
        result = FormulaValue::fromText(QStringLiteral("$BARCODE$"));
        return;
    case 201:
        result = FormulaValue::fromNumber(m_renderer.Pass());
        return;
    case 204:
        // For lines that are not grouped the break leads to the catalogue lookup at the end, which
        // reads the stored column; 208 does the same.
        if (grouped) {
            result = FormulaValue::fromText(QString());
            return;
        }
        break;
    case 208:
        if (grouped) {
            result = FormulaValue::fromNumber(m_groupQuantity);
            return;
        }
        break;
    case 210:
        result = FormulaValue::fromNumber(number_("IS_PRICE") * m_line.Divisor);
        return;
    case 211:
        // VAT is added when the line is flagged for it: a price of 10 at 24 percent with divisor 1
        // gives 12.40. Otherwise the stored price is given as it stands.
        result = FormulaValue::fromNumber(m_line.DiffersOrExcludes
                                              ? number_("IS_PRICE") * (1.0 + m_line.AppliedRate / 100.0) * m_line.Divisor
                                              : number_("IS_PRICE"));
        return;
    case 212:
        result = FormulaValue::fromNumber(number_("IS_DISCP"));
        return;
    case 213:
        result = FormulaValue::fromNumber(m_line.Discount);
        return;
    case 214:
        result = FormulaValue::fromNumber(m_line.Net);
        return;
    case 215:
        result = FormulaValue::fromNumber(m_line.Total);
        return;
    case 216:
        result = FormulaValue::fromNumber(m_line.AppliedRate);
        return;
    case 224:
        // Numbers 224 and 228 share m_qrText and the same marker, so a form that evaluates both
        // keeps the text of the one evaluated last.
        m_qrText = text("MY_QRURL");
        result = FormulaValue::fromText(QStringLiteral("$QRURL$"));
        return;
    case 228:
        m_qrText = text("PR_QRCODE");
        result = FormulaValue::fromText(QStringLiteral("$QRURL$"));
        return;
    case 250:
        result = FormulaValue::fromNumber(m_paymentCount);
        return;
    case 293: {
        const int type = int(number_("RC_BUDGET_TYPE"));
        result = FormulaValue::fromText(type == 1   ? QStringLiteral("Τακτικός προϋπολογισμός")
                                        : type == 2 ? QStringLiteral("Προϋπολογισμός Δημοσίων Επενδύσεων (ΠΔΕ)")
                                        : type == 3 ? QStringLiteral("Αλλος τύπος προϋπολογισμού")
                                                    : QString());
        return;
    }
    case 300:
        m_mapText = row.Bytes(QStringLiteral("ACC_MAP"));
        result = FormulaValue::fromText(QStringLiteral("$MAP$"));
        return;
    case 301:
    case 303: {
        // The sign divides the add-ons into two lists: 301 counts the positive entries and 303 the
        // negative ones. An entry of 0 belongs to neither.
        int count = 0;
        for (const qint32 entry : AddOnEntries(row.Bytes(QStringLiteral("IS_ADDONS"))))
            if (number == 301 ? entry > 0 : entry < 0)
                ++count;
        result = FormulaValue::fromNumber(count);
        return;
    }
    case 302:
    case 304: {
        int seen = 0;
        QString description;
        for (const qint32 entry : AddOnEntries(row.Bytes(QStringLiteral("IS_ADDONS")))) {
            // seen goes up only for entries of the wanted sign, since the test before it ends the
            // condition for the others. With entries 5, -7, 9 and number 302, loopCounter 2 passes
            // over 5 and -7 and stops at 9.
            if (!(number == 302 ? entry > 0 : entry < 0) || ++seen != loopCounter)
                continue;
            // The sign is no part of the key, so -7 is looked up as 7. Widening to 64 bits first
            // keeps the absolute value of the smallest 32-bit number from overflowing.
            description = fb::SelectValue(*m_transaction,
                                          QStringLiteral("SELECT IF_DESC FROM ITEMFEATURE WHERE IF_ID = :ID"),
                                          {{QStringLiteral("ID"), std::abs(qint64(entry))}})
                              .toString();
            break;
        }
        result = FormulaValue::fromText(description);
        return;
    }
    case 410:
        result = DateText(row.Value(QStringLiteral("CD_DATE")));
        return;
    case 442:
        result = DateText(row.Value(QStringLiteral("BN_DATE1")));
        return;
    case 443:
        result = DateText(row.Value(QStringLiteral("BN_DATE2")));
        return;
    case 492:
        result = DateText(row.Value(QStringLiteral("PR_DATE1")));
        return;
    case 493:
        result = DateText(row.Value(QStringLiteral("PR_DATE2")));
        return;
    case 424:
    case 425:
        // Maps 424 to points collection 1 and 425 to collection 2.
        result = FormulaValue::fromNumber(CardBalance(row, number - 423));
        return;
    case 497:
        result = DateText(GetLastBonusDate(1));
        return;
    case 500:
    case 501:
        // 500 leaves the series field of the line empty, 501 fills it.
        result = FormulaValue::fromText(signatureLine(number == 501));
        return;
    default:
        break;
    }
    const auto found = DocumentFields().constFind(number);
    // A number known to neither the switch nor the table gives 0, so a formula can still calculate
    // with it. Item and loyalty forms differ: there an unknown number leaves the result untouched.
    result = found == DocumentFields().constEnd() ? FormulaValue::fromNumber(0.0) : ReadField(row, *found);
}

// Works like documentValue with computed cases before the table, but a number found in neither
// leaves result as the caller passed it, so the caller must have given it a value.
void TPrintFormEngine::itemValue(int number, FormulaValue &result)
{
    const TPrintFormRow &row = m_row;
    switch (number) {
    case 6:
        result = DateText(row.Value(QStringLiteral("IP_UPDATETIME")));
        return;
    case 16:
        result = DateText(row.Value(QStringLiteral("IP_DATEVALID1")));
        return;
    case 17:
        result = DateText(row.Value(QStringLiteral("IP_DATEVALID2")));
        return;
    case 20: {
        // Converts the price to the comparison unit: a price of 2.00 with IVR_RATIO 1000 and
        // IT_IVRATIO 500 gives 4.00. An item without a ratio reads as 0 and is divided by 1
        // instead.
        const double ratio = row.Number(QStringLiteral("IT_IVRATIO"));
        result = FormulaValue::fromNumber(row.Number(QStringLiteral("IP_PRICE")) * row.Number(QStringLiteral("IVR_RATIO"))
                                          / (ratio == 0.0 ? 1.0 : ratio));
        return;
    }
    case 39:
        result = FormulaValue::fromText(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
        return;
    case 40:
        result = FormulaValue::fromText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
        return;
    default:
        break;
    }
    const auto found = ItemFields().constFind(number);
    if (found != ItemFields().constEnd())
        result = ReadField(row, *found);
}

// The computed loyalty numbers follow the same pattern as the table, 400 below those of documents:
// 10 for 410, 24 for 424, 92 for 492. Numbers 60, 61 and 100 to 102 are outside it. An unknown
// number leaves result unchanged.
void TPrintFormEngine::loyaltyValue(int number, FormulaValue &result)
{
    const TPrintFormRow &row = m_row;
    switch (number) {
    case 10:
        result = DateText(row.Value(QStringLiteral("CD_DATE")));
        return;
    case 24:
    case 25:
        result = FormulaValue::fromNumber(CardBalance(row, number - 23));
        return;
    case 42:
        result = DateText(row.Value(QStringLiteral("BN_DATE1")));
        return;
    case 43:
        result = DateText(row.Value(QStringLiteral("BN_DATE2")));
        return;
    case 60:
        result = DateText(row.Value(QStringLiteral("RC_DATE")));
        return;
    case 61:
        result = TimeText(row.Value(QStringLiteral("RC_TIME")), TimeFormat);
        return;
    case 92:
        result = DateText(row.Value(QStringLiteral("PR_DATE1")));
        return;
    case 93:
        result = DateText(row.Value(QStringLiteral("PR_DATE2")));
        return;
    case 100:
        result = FormulaValue::fromText(GetCompanyName());
        return;
    case 101:
        result = FormulaValue::fromText(GetShopNo());
        return;
    case 102:
        result = DateText(GetLastBonusDate(1));
        return;
    default:
        break;
    }
    const auto found = LoyaltyFields().constFind(number);
    if (found != LoyaltyFields().constEnd())
        result = ReadField(row, *found);
}

// The distinct VAT rates in ascending order, read on the first call and kept. Callers rely on the
// position and not just the value: with rates 0, 6, 13 and 24, position 1 is 0 and position 4 is
// 24. Two VAT codes with the same rate share one position, and a rate added to the table moves the
// higher ones up.
const std::vector<double> &TPrintFormEngine::vatRates()
{
    if (m_vatRatesRead)
        return m_vatRates;
    m_vatRatesRead = true;
    m_vatRates.clear();
    // The flag is taken from the row current at the first call; later calls get the kept list
    // without looking at it again.
    const bool first = int(m_row.Number(QStringLiteral("RC_VATFLAG"))) == 1;
    fb::Query rates(m_transaction, first ? QStringLiteral("SELECT DISTINCT(V.VAT_DATA) FROM VAT V ORDER BY V.VAT_DATA")
                                         : QStringLiteral("SELECT DISTINCT(V.VAT_DATA2) FROM VAT V ORDER BY V.VAT_DATA2"));
    rates.execute();
    while (rates.next())
        m_vatRates.push_back(rates.asDouble(0));
    return m_vatRates;
}

// Writes an amount with the sign its fiscal type calls for. The sign of value itself does not
// count: for a type of the second list both 12.5 and -12.5 come out negative. The first list gives
// 0 whatever the amount, and a type in neither list and without a branch of its own stays
// positive. flag matters to type 329 alone.
QString TPrintFormEngine::signedAmount(int fiscalType, bool flag, double value) const
{
    const double magnitude = std::fabs(value);
    if (InList(fiscalType, {40, 63, 65, 158, 159, 160, 177, 181, 188, 219, 238, 298, 299, 303, 304, 316, 317, 500, 502}))
        return QStringLiteral("0");
    double amount = magnitude;
    if (InList(fiscalType, {56, 58, 60, 62, 168, 169, 175, 179, 182, 191, 193, 194, 195, 197, 199, 200, 209, 210, 211,
                            212, 213, 224, 225, 228, 229, 234, 235, 236, 245, 270, 272, 295}))
        amount = -magnitude;
    else if (fiscalType == 215)
        amount = -magnitude
                 * (int(m_row.Number(QStringLiteral("DK_TYPE"))) == 2 ? m_row.Number(QStringLiteral("DK_AC_DF"))
                                                                       : m_row.Number(QStringLiteral("DK_AC_CF")));
    else if (fiscalType == 329)
        amount = flag ? -magnitude : magnitude;
    // Negating a zero gives a negative zero, which still compares equal to 0.0 and so is written
    // as a plain 0.
    return amount == 0.0 ? QStringLiteral("0") : FloatToStr(amount);
}

// Lists the receipt's VAT groups as (rate,net,1,exemption), separated by commas. It reads the
// receipt afresh by the record's key instead of using m_row, and returns an empty text when the
// row is gone. A category whose net is not above 0 gets no group.
QString TPrintFormEngine::vatGroups(int fiscalType)
{
    fb::Query receipt(m_transaction, QStringLiteral("SELECT * FROM RECEIPT R WHERE R.RC_ID=:RCID AND R.RC_POS=:RCPOS"));
    receipt.setParam(QStringLiteral("RCID"), m_recordId);
    receipt.setParam(QStringLiteral("RCPOS"), m_recordPos);
    receipt.execute();
    if (!receipt.next())
        return {};
    const auto net = [&receipt](int n) { return receipt.value(QStringLiteral("RC_TOTNV%1").arg(n)).toDouble(); };
    // An amount of 1 is sent through signedAmount just to learn the sign, so the type lists are
    // kept in one place.
    const double sign = signedAmount(fiscalType, true, 1.0).startsWith(u'-') ? -1.0 : 1.0;
    const std::vector<double> &rates = vatRates();
    // Counts positions from 1. A position beyond the list gives 0, so a database with fewer than
    // five rates is not read past its end.
    const auto rate = [&rates](int n) { return size_t(n) <= rates.size() && n >= 1 ? rates[size_t(n - 1)] : 0.0; };
    // Writes a dot and two decimals whatever the program's number format, so a comma in the groups
    // is a separator and not a decimal sign.
    const auto fixed = [](double value) { return QString::number(value, 'f', 2); };
    QStringList groups;
    // Category 5 belongs to the lowest rate, position 1, and is written first. It alone carries an
    // exemption code, taken from the items sold, or 0 when none is found.
    if (net(5) > 0) {
        const QString exemption =
            fb::SelectValue(*m_transaction,
                            QStringLiteral("SELECT IT.VEX_CODE FROM ITEMSALE I LEFT OUTER JOIN ITEMPRICE IP ON "
                                           "IP.IP_ID=I.IP_ID LEFT OUTER JOIN ITEM IT ON IT.IT_ID=IP.IT_ID WHERE "
                                           "I.RC_ID=:RCID AND I.IS_POS=:RCPOS AND I.VAT_CODE='Ε' GROUP BY IT.VEX_CODE "),
                            {{QStringLiteral("RCID"), m_recordId}, {QStringLiteral("RCPOS"), m_recordPos}})
                .toString();
        groups.append(QStringLiteral("(%1,%2,1,%3)")
                          .arg(fixed(rate(1)), fixed(sign * net(5)), exemption.isEmpty() ? QStringLiteral("0") : exemption));
    }
    // Categories 1 to 4 are one position behind the rates, since position 1 went to category 5.
    // With rates 0, 6, 13 and 24, a net of 50 in category 3 takes position 4 and gives
    // (24.00,50.00,1,0), where the type keeps it positive.
    for (int n = 1; n <= 4; ++n)
        if (net(n) > 0)
            groups.append(QStringLiteral("(%1,%2,1,0)").arg(fixed(rate(n + 1)), fixed(sign * net(n))));
    return groups.join(u',');
}

// Builds the fiscal signature line from the main row, the payments and vatGroups. The fields are
// told apart by their place between semicolons, so a value that is missing must still leave its
// semicolon; dropping one would move everything after it.
QString TPrintFormEngine::signatureLine(bool withSeries)
{
    const TPrintFormRow &row = m_row;
    const int type = int(row.Number(QStringLiteral("DS_FISCALTYPE")));
    // The party's tax number goes in only when the series asks for it with DS_AFM 'T'; otherwise
    // the field stays empty.
    const QString afm = row.Text(QStringLiteral("DS_AFM")) == QLatin1String("T")
                            ? row.Text(QStringLiteral("ACC_AFM")).left(18)
                            : QString();
    const QString series = row.Text(QStringLiteral("DS_CODE")).left(10);
    const QString docNo = row.Text(QStringLiteral("RC_NO")).left(10);
    const std::vector<double> &rates = vatRates();
    // Indexed by rate position from 1 to 5, as in vatRates; element 0 is not used.
    std::array<double, 6> nets{};
    std::array<double, 6> vats{};
    for (int c = 1; c <= 8; ++c) {
        // Each category is added to the position whose rate equals its own, so two categories at
        // the same rate are summed. A category at 24 with rates 0, 6, 13 and 24 goes to position
        // 4. One that matches none of the first five rates is added nowhere.
        const double applied = m_categoryRate[size_t(c)];
        for (int r = 1; r <= 5 && size_t(r) <= rates.size(); ++r) {
            // The rates are floating-point numbers that reach this point by different ways, so
            // they are compared with a small tolerance instead of for equality.
            if (std::fabs(applied - rates[size_t(r - 1)]) > 0.00001)
                continue;
            nets[size_t(r)] += row.Number(QStringLiteral("RC_TOTNV%1").arg(c));
            // The lowest rate has no VAT field in the line, so its VAT is not gathered.
            if (r > 1)
                vats[size_t(r)] += row.Number(QStringLiteral("RC_TOTFV%1").arg(c));
            break;
        }
    }
    QString amounts;
    // Ends each amount with its own semicolon, which is why the text after the amounts starts
    // directly with EUR.
    const auto add = [&amounts, this, type](bool flag, double value) {
        amounts += signedAmount(type, flag, value).left(18) + u';';
    };
    // The ten amounts have a fixed order: the nets of positions 2 to 5, the net of position 1, the
    // VAT of positions 2 to 5 and the receipt's total. With fewer rates the unused positions are
    // still written, as 0.
    for (int r = 2; r <= 5; ++r)
        add(false, nets[size_t(r)]);
    // The one amount passed with the flag set, so for type 329 this net alone turns negative while
    // the other amounts stay positive.
    add(true, nets[1]);
    for (int r = 2; r <= 5; ++r)
        add(false, vats[size_t(r)]);
    add(false, row.Number(QStringLiteral("RC_VALUE")));

    // An aggregate without grouping returns a row even when nothing matches: the count is then 0,
    // and the NULL sum reads as 0.
    fb::Query cards(m_transaction, QStringLiteral("SELECT COUNT(P.PT_ID) AS PTCOUNT, SUM(P.PT_VALUE) AS PTVALUE FROM "
                                                  "PAYMENT P WHERE P.RC_ID=:RCID AND P.PT_POS=:RCPOS AND P.PK_ID = 42"));
    cards.setParam(QStringLiteral("RCID"), m_recordId);
    cards.setParam(QStringLiteral("RCPOS"), m_recordPos);
    cards.execute();
    int count = 0;
    double value = 0.0;
    if (cards.next()) {
        count = int(cards.value(0).toLongLong());
        value = cards.value(1).toDouble();
    }
    // This amount takes the program's decimal separator, unlike the ones inside the groups, which
    // keep the dot.
    const QString cardValue =
        QString::number(value, 'f', 2).replace(u'.', ProgramNumberFormat().decimalSeparator);
    // Quotes are removed from the finished groups; an exemption code is the one part taken as
    // stored text and so the one that could bring them in.
    const QString groups = vatGroups(type).remove(u'"');
    // Both forms of the series field put two semicolons between the type and the document number,
    // so the number keeps its place with or without a series.
    return QStringLiteral("<%SL;") + afm + QStringLiteral(";;;;;;;") + QString::number(type)
           + (withSeries ? QStringLiteral(";") + series + QStringLiteral(";") : QStringLiteral(";;")) + docNo
           + QStringLiteral(";") + amounts + QStringLiteral("EUR;") + QString::number(count) + u';' + cardValue
           + QStringLiteral(";;") + groups + QStringLiteral(";;>");
}
