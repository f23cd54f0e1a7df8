// The special functions by the till's situation: every built-in function in every situation
// a cashier meets, generated and compared with a model written from the function table, the
// status digits the database gives them and the states each command runs in. The list offers
// what can run; a function typed by its code that cannot run says why in words.
#include "salesfixture.h"

#include <set>

namespace {

using R = RetailRequest;
using S = RetailState;

// The built-in functions as a database holds them: code, task, command and status digits.
struct TBuiltIn
{
    qint32 Id;
    const char *Code;
    const char *Desc;
    const char *Data;
    const char *Status;
};

constexpr TBuiltIn BuiltIns[] = {
    {2, "002", "Κλείσιμο ταμείου", "[CLOSE]", "3"},
    {3, "003", "Ασφάλιση ταμείου", "[LOCK]", "01"},
    {4, "004", "Απασφάλιση ταμείου", "[UNLOCK]", "2"},
    {5, "005", "Ακύρωση γραμμής", "[VOID]", "1"},
    {6, "006", "Ακύρωση απόδειξης", "[VOID RECEIPT]", "1"},
    {7, "007", "X-Report", "[X-REPORT]", "0"},
    {8, "008", "Z-Report", "[Z-REPORT]", "0"},
    {9, "009", "Μερικό σύνολο", "[SUBTOTAL]", "1"},
    {12, "012", "Επιστροφή", "[REFUND]", "1"},
    {13, "013", "Έκπτωση ποσού", "[DISCOUNT]", "1"},
    {14, "014", "Κουπόνι", "[COUPON]", "1"},
    {18, "018", "Κλείσιμο απόδειξης", "[CLOSE RECEIPT]", "1"},
    {20, "020", "Έκπτωση %", "[DISCOUNT%]", "1"},
    {21, "021", "Έλεγχος τιμής", "[VERIFY PRICE]", "013"},
    {23, "023", "Αποσύνδεση", "[DISCONNECT]", "0123"},
    {24, "024", "Σύνδεση", "[CONNECT]", "0123"},
    {26, "026", "Κάρτα πελάτη", "[LOYALTY CARD]", "01"},
    {27, "027", "Έκπτωση % στο σύνολο", "[TOTAL DISCOUNT%]", "1"},
    {28, "028", "Έκπτωση ποσού στο σύνολο", "[TOTAL DISCOUNT]", "1"},
    {29, "029", "Είσοδος χειριστή", "[LOGIN]", "3"},
    {30, "030", "Έξοδος χειριστή", "[LOGOUT]", "0"},
    {41, "041", "Άνοιγμα ταμείου μετρητών", "[CASH OPEN]", "0"},
    {42, "042", "Είσπραξη μετρητών", "[CASH IN]", "0"},
    {43, "043", "Πληρωμή μετρητών", "[CASH OUT]", "0"},
    {44, "044", "Κλείσιμο ταμείου μετρητών", "[CASH CLOSE]", "0"},
};

// The states each command of the built-in functions runs in (empty: any state).
const std::map<std::string, std::set<int>> &CommandStates()
{
    static const std::map<std::string, std::set<int>> states{
        {"[CLOSE]", {1}}, {"[LOCK]", {2, 3, 4, 5}}, {"[UNLOCK]", {15, 18}}, {"[VOID]", {3, 4, 5}},
        {"[VOID RECEIPT]", {2, 3, 4, 5, 7, 8, 19}}, {"[X-REPORT]", {2}}, {"[Z-REPORT]", {2}},
        {"[SUBTOTAL]", {3, 4, 5}}, {"[REFUND]", {3, 4}}, {"[DISCOUNT]", {3, 4}}, {"[COUPON]", {3, 4}},
        {"[CLOSE RECEIPT]", {2, 3, 4, 5, 7, 8}}, {"[DISCOUNT%]", {3, 4}}, {"[VERIFY PRICE]", {1, 2, 3, 4, 5, 14}},
        {"[DISCONNECT]", {}}, {"[CONNECT]", {}}, {"[LOYALTY CARD]", {2, 3, 4, 16}},
        {"[TOTAL DISCOUNT%]", {3, 4}}, {"[TOTAL DISCOUNT]", {3, 4}}, {"[LOGIN]", {1}}, {"[LOGOUT]", {2}},
        {"[CASH OPEN]", {2}}, {"[CASH IN]", {2}}, {"[CASH OUT]", {2, 9}}, {"[CASH CLOSE]", {2}},
    };
    return states;
}

// A situation of the till: how the cashier reached it, the state it is, the status digit it
// stands for and how the refusal names it.
struct TSituation
{
    const char *Name;
    const char *Keys;
    bool DeviceReceipt;
    S State;
    char Digit;
    const char *Words;
};

constexpr TSituation Situations[] = {
    {"Free", "", false, S::Free, '0', "δεν υπάρχει ανοικτή απόδειξη"},
    // The receipt open in the window, the device getting it only at its closing.
    {"ReceiptOpen", "1001[ENTER]", false, S::Sales, '1', "υπάρχει ανοικτή απόδειξη"},
    {"ReceiptOpenOnTheDevice", "1001[ENTER]", true, S::Sales, '1', "υπάρχει ανοικτή απόδειξη"},
    {"Subtotal", "1001[ENTER][SUBTOTAL]", false, S::Subtotal, '1', "η απόδειξη είναι στο μερικό σύνολο"},
    {"Locked", "[LOCK]", false, S::Locked, '2', "το ταμείο είναι κλειδωμένο"},
};

struct TFunctionCase
{
    const TSituation *Situation;
    const TBuiltIn *Function;
};

std::vector<TFunctionCase> FunctionCases()
{
    std::vector<TFunctionCase> cases;
    for (const TSituation &situation : Situations)
        for (const TBuiltIn &function : BuiltIns)
            cases.push_back({&situation, &function});
    return cases;
}

class RetailFunctions : public SalesFixture, public ::testing::WithParamInterface<TFunctionCase>
{
protected:
    RetailFunctions()
    {
        addItem(QStringLiteral("1001"), 10.0);
        host.OnPrintLines = [](const TStrList &) { return true; };
        host.OnConfirm = [](const T_RMessage &) { return true; };
        engine.Payments.AddPayMode({11, 1, QStringLiteral("ΜΕΤΡΗΤΑ"), 1.0, 0, 0, 41, 0, 0, 1});
        for (const TBuiltIn &builtIn : BuiltIns) {
            TRetailRight right;
            right.FnId = builtIn.Id;
            right.FnCode = QString::fromUtf8(builtIn.Code);
            right.Description = QString::fromUtf8(builtIn.Desc);
            right.FnMode = 1;
            right.FnStatus = QString::fromUtf8(builtIn.Status);
            right.FnData = QString::fromUtf8(builtIn.Data);
            engine.SetupSettings().Rights.push_back(right);
        }
    }

    const TRetailRight &right(const TBuiltIn &builtIn) const
    {
        for (const TRetailRight &right : engine.Settings().Rights)
            if (right.FnId == builtIn.Id)
                return right;
        throw std::logic_error("no such function");
    }
};

TEST_P(RetailFunctions, TheListOffersWhatCanRunAndATypedCodeThatCannotSaysWhy)
{
    const TSituation &situation = *GetParam().Situation;
    const TBuiltIn &function = *GetParam().Function;
    host.answers[R::DeviceReceiptOpen] = situation.DeviceReceipt ? 1 : 0;
    play(QString::fromUtf8(situation.Keys));
    ASSERT_EQ(engine.State(), situation.State) << situation.Name;
    ASSERT_EQ(engine.Receipt.DeviceReceiptOpen() != 0, situation.DeviceReceipt);
    host.clear();

    const std::set<int> &states = CommandStates().at(function.Data);
    const bool runs = states.empty() || states.count(int(situation.State));
    const bool offered = runs && QByteArray(function.Status).contains(situation.Digit);
    EXPECT_EQ(engine.FunctionOffered(right(function)), offered);
    EXPECT_EQ(engine.FunctionRefusal(right(function)).isEmpty(), runs);

    // The list is asked for with the function list standing in front of the till.
    bool offeredInTheList = false;
    host.answer = [&](RetailRequest code, const QString &) {
        if (code == R::Function)
            offeredInTheList = engine.FunctionOffered(right(function));
        return code == R::DeviceReceiptOpen ? (situation.DeviceReceipt ? 1 : 0) : code == R::Function ? -1 : 1;
    };
    play(QStringLiteral("[FUNCTION]"));
    EXPECT_EQ(offeredInTheList, offered) << "asked while the list stands in front of the till";
    ASSERT_EQ(engine.State(), situation.State);

    host.clear();
    play(QString::fromUtf8(function.Code) + QStringLiteral("[FUNCTION]"));
    const QStringList refusals = boxTexts().filter(QStringLiteral("δεν μπορεί να εκτελεστεί"));
    if (runs) {
        EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u'|').toStdString();
    } else {
        const QString why = QStringLiteral("H εντολή δεν μπορεί να εκτελεστεί (%1)\r\nΗ εργασία «%2» (%3) δεν "
                                           "εκτελείται τώρα: %4.")
                                .arg(100 + int(situation.State))
                                .arg(QString::fromUtf8(function.Desc), QString::fromUtf8(function.Code),
                                     QString::fromUtf8(situation.Words));
        EXPECT_EQ(boxTexts().join(u'|').toStdString(), why.toStdString());
        EXPECT_EQ(engine.State(), situation.State);
    }
}

INSTANTIATE_TEST_SUITE_P(Situations, RetailFunctions, ::testing::ValuesIn(FunctionCases()),
    [](const ::testing::TestParamInfo<TFunctionCase> &info) {
        return std::string(info.param.Situation->Name) + "_" + info.param.Function->Code;
    });

// The customer card (026) with a receipt open asks for the card, as its command does.
TEST_F(SalesFixture, TheCustomerCardFunctionAsksForTheCardWithAReceiptOpen)
{
    addItem(QStringLiteral("1001"), 10.0);
    engine.SetupSettings().Rights = {{26, QStringLiteral("026"), QStringLiteral("Κάρτα πελάτη"), 1, QStringLiteral("01"),
                                      {}, QStringLiteral("[LOYALTY CARD]")}};
    play(QStringLiteral("1001[ENTER]"));
    ASSERT_EQ(engine.State(), S::Sales);
    QStringList asked;
    host.OnInputText = [&](const T_RMessage &message, QString &, qint32) {
        asked << message.Line1;
        return false;
    };
    play(QStringLiteral("026[FUNCTION]"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Κάρτα πελάτη")});
}

} // namespace
