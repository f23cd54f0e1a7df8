/*
 * Checks the EAN barcode functions against tables of codes: computing a check digit, completing a
 * code, validating it, explaining a fault and naming the country of origin. The functions disagree
 * on purpose-built inputs, above all on 12 digits, which IsValidEanCode reads as ending in a check
 * digit and CheckBarcode as lacking one. Codes for the origin test are built with CompleteEanCode,
 * so a fault there shows up in that test too.
 */
#include <core/ean/ean.h>

#include <gtest/gtest.h>

namespace {

// The digits without their check digit, and the digit expected to follow them.
struct CheckDigitCase
{
    const char *digits;
    char check;
};

// Counting from the right gives the last digit weight 3 whatever the length. For 9638507 that is
// 21+0+15+8+9+6+27 = 86, and 4 more make 90, so the digit is 4. A sum that is already a multiple
// of ten, such as 80 for 40063813339, gives 0 and not 10.
TEST(EanCheckDigit, WeighsThreeAndOneFromTheRight)
{
    const CheckDigitCase cases[] = {
        {"400638133393", '1'}, {"9638507", '4'}, {"00000000000", '0'}, {"1234500", '7'}, {"40063813339", '0'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EanCheckDigit(QString::fromLatin1(c.digits)), QChar(u'0' + (c.check - '0'))) << c.digits;
}

// A code to complete, to 13 digits if ean13 is set and to 8 if not, and the result.
struct CompleteCase
{
    const char *code;
    bool ean13;
    const char *expected;
};

class CompleteEanCodeTest : public testing::TestWithParam<CompleteCase>
{
};

TEST_P(CompleteEanCodeTest, PadsAndSetsTheCheckDigit)
{
    const CompleteCase &c = GetParam();
    EXPECT_EQ(CompleteEanCode(QString::fromLatin1(c.code), c.ean13), QString::fromLatin1(c.expected));
}

// Short codes are filled with zeros on the right: 12345 becomes 1234500, whose check digit is 7,
// giving 12345007. At full length the last digit is recomputed, so a wrong one is replaced. A code
// that is too long or holds a letter gives an empty string, while an empty code is filled like
// other short ones.
INSTANTIATE_TEST_SUITE_P(Table, CompleteEanCodeTest,
                         testing::Values(CompleteCase{"400638133393", true, "4006381333931"},
                                         CompleteCase{"4006381333930", true, "4006381333931"},
                                         CompleteCase{"12345", false, "12345007"},
                                         CompleteCase{"9638507", false, "96385074"},
                                         CompleteCase{"4006381333", true, "4006381333009"},
                                         CompleteCase{"14006381333931", true, ""},
                                         CompleteCase{"400638133", false, ""},
                                         CompleteCase{"40063A133393", true, ""},
                                         CompleteCase{"", true, "0000000000000"}));

// A code and whether IsValidEanCode should accept it.
struct ValidCase
{
    const char *code;
    bool valid;
};

// True means that no fault was found, not that the code is a real EAN: 5, 9 and 10 digits, an
// empty code and one with a letter pass unchecked. Six digits are checked: 12345 needs a 7, so
// 123457 passes and 123456 fails. With 14 digits the first is left out of the sum, which is why
// the same check digit fits after a leading 1 and a leading 9.
TEST(IsValidEanCode, TestsOnlyTheUsualLengths)
{
    const ValidCase cases[] = {
        {"4006381333931", true},   {"4006381333930", false}, {"96385074", true},        {"96385075", false},
        {"400638133393", false},   {"400638133390", true},   {"14006381333931", true},  {"94006381333931", true},
        {"14006381333930", false}, {"400638A33393", true},   {"123456789", true},       {"1234567890", true},
        {"12345", true},           {"123457", true},         {"123456", false},         {"", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidEanCode(QString::fromLatin1(c.code)), c.valid) << c.code;
}

// A code with the error number, the message and the corrected code that CheckBarcode should give;
// error 0 means accepted.
struct BarcodeCase
{
    const char *code;
    int error;
    QString message;
    const char *suggestion;
};

TEST(CheckBarcode, ExplainsTheFaultAndSuggestsTheCode)
{
    // Error 3 is a missing check digit, at 12 or 7 digits, and the suggestion appends it. Errors 4
    // and 5 are a wrong one, 5 being for 14 digits, where the suggestion keeps the first digit and
    // changes the last. "12a45" has the same length as the accepted "12345", so the letter alone
    // makes it fail.
    const BarcodeCase cases[] = {
        {"12a45", 1, QStringLiteral("Μη αριθμητικοί χαρακτήρες"), ""},
        {"123456", 2, QStringLiteral("Λανθασμένο μήκος"), ""},
        {"123456789", 2, QStringLiteral("Λανθασμένο μήκος"), ""},
        {"400638133393", 3, QStringLiteral("Δεν υπάρχει check digit --> 4006381333931"), "4006381333931"},
        {"9638507", 3, QStringLiteral("Δεν υπάρχει check digit --> 96385074"), "96385074"},
        {"4006381333930", 4, QStringLiteral("Δεν συμφωνεί το check digit --> 4006381333931"), "4006381333931"},
        {"96385075", 4, QStringLiteral("Δεν συμφωνεί το check digit --> 96385074"), "96385074"},
        {"54006381333930", 5, QStringLiteral("Δεν συμφωνεί το check digit --> 54006381333931"), "54006381333931"},
        {"12345", 0, QString(), ""},
        {"4006381333931", 0, QString(), ""},
        {"96385074", 0, QString(), ""},
        {"14006381333931", 0, QString(), ""},
    };
    for (const auto &c : cases) {
        const BarcodeCheckResult result = CheckBarcode(QString::fromLatin1(c.code));
        EXPECT_EQ(result.accepted, c.error == 0) << c.code;
        EXPECT_EQ(result.errorCode, c.error) << c.code;
        EXPECT_EQ(result.message, c.message) << c.code;
        EXPECT_EQ(result.suggestedCode, QString::fromLatin1(c.suggestion)) << c.code;
    }
}

// A valid EAN-13 starting with the prefix.
QString ean13With(const QString &prefix)
{
    // The filler brings the prefix to 12 digits: 520 takes nine and becomes 520012345678. A
    // one-digit prefix would need eleven but the filler has ten, so CompleteEanCode adds the
    // missing zero.
    return CompleteEanCode(prefix + QStringLiteral("0123456789").left(12 - prefix.size()), true);
}

TEST(GetBarcodeOrigin, NamesTheCountryOfThePrefix)
{
    const QString us = QStringLiteral("Ηνωμένες Πολιτείες - Us/Ca");
    // Padded to two digits, so 7 is tested as 07 and not as a code starting with 70.
    for (int prefix = 0; prefix <= 13; ++prefix)
        EXPECT_EQ(GetBarcodeOrigin(ean13With(QStringLiteral("%1").arg(prefix, 2, 10, QChar(u'0')))), us) << prefix;

    const std::pair<const char *, QString> cases[] = {
        {"100", us},
        {"150", QString()},
        {"2", QStringLiteral("(Εσωτερικοί κωδ. καταστήματος)")},
        {"30", QStringLiteral("Γαλλία - Fr ")},
        {"37", QStringLiteral("Γαλλία - Fr ")},
        {"381", QString()},
        {"380", QStringLiteral("Βουλγαρία - Bg")},
        {"40", QStringLiteral("Γερμανία - De")},
        {"45", QStringLiteral("Ιαπωνία - Jp")},
        {"49", QStringLiteral("Ιαπωνία - Jp")},
        {"50", QStringLiteral("Μεγ. Βρεταννία - Gb")},
        {"520", QStringLiteral("Ελλάδα - Gr")},
        {"529", QStringLiteral("Κύπρος - Cy")},
        {"531", QStringLiteral("Πρώην Γιουγκοσλαβική Δημοκρατία Μ.")},
        {"54", QStringLiteral("Βέλγιο-Λουξεμβούργο - Be/Lu")},
        {"740", QStringLiteral("Γουατεμάλα - Gt")},
        {"741", QStringLiteral("Ελ Σαλβαδόρ - Sv")},
        {"742", QStringLiteral("Ονδούρα - Hn")},
        {"743", QStringLiteral("Νικαράγουα - Ni")},
        {"744", QStringLiteral("Κόστα Ρίκα - Cr")},
        {"745", QStringLiteral("Παναμάς - Pa")},
        {"747", QString()},
        {"775", QStringLiteral("Περού - Pe")},
        {"785", QStringLiteral("Περού - Pe")},
        {"76", QStringLiteral("Ελβετία - Ch")},
        {"780", QStringLiteral("Χιλή - Ch")},
        {"789", QStringLiteral("Βραζιλία - Br")},
        {"790", QStringLiteral("Βραζιλία - Br")},
        {"83", QStringLiteral("Ιταλία - It")},
        {"869", QStringLiteral("Τουρκία - Tr")},
        {"93", QStringLiteral("Αυστραλία - Au")},
        {"94", QStringLiteral("Νέα Ζηλανδία - Nz")},
        {"958", QStringLiteral("Μακάο - M\u03BF")},
        {"977", QStringLiteral("Περιοδικά-Εφημερίδες (ISSN)")},
        {"978", QStringLiteral("Βιβλία (ISBN)")},
        {"979", QStringLiteral(" (ISMN)")},
        {"980", QStringLiteral("Επιστροφές")},
        {"981", QStringLiteral("Αξιακά κουπόνια")},
        {"982", QStringLiteral("Αξιακά κουπόνια")},
        {"983", QString()},
        {"99", QStringLiteral("Κουπόνια")},
    };
    for (const auto &[prefix, text] : cases)
        EXPECT_EQ(GetBarcodeOrigin(ean13With(QString::fromLatin1(prefix))), text) << prefix;
}

TEST(GetBarcodeOrigin, NamesOnlyCodesOfUsualLengthAndCheckDigit)
{
    const QString greece = QStringLiteral("Ελλάδα - Gr");
    // For the EAN-8 rows, 5201234 weighs 39, so 1 is the right check digit and 5 is not. In the
    // 14-digit rows the leading 9 has to go before the prefix is read, or 520 would not be found
    // at the start.
    const std::pair<const char *, QString> cases[] = {
        {"5201234567894", greece},     // valid EAN-13
        {"5201234567890", QString()},  // wrong check digit
        {"520123456789", greece},      // 12 digits named whatever the check digit
        {"95201234567894", greece},    // GTIN-14: indicator dropped
        {"95201234567890", QString()},
        {"52012341", greece},          // EAN-8
        {"52012345", QString()},
        {"520123456", QString()},      // 9 and 10 digits are never named
        {"5201234567", QString()},
        {"52012", QString()},
        {"520123456789012", QString()},
        {"52012345678A2", QString()},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(GetBarcodeOrigin(QString::fromLatin1(code)), text) << code;
}

} // namespace
