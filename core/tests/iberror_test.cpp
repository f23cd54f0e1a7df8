/*
 * Checks how database error messages become text for the user. One table covers picking the field
 * name out of a server message, the other covers choosing the Greek text from the SQL code, with
 * the field name added for some codes. Both hold UTF-16 literals that the test bodies turn into
 * QString just before the call.
 */
#include <core/db/IBError.h>

#include <gtest/gtest.h>

namespace {

struct FieldNameCase
{
    const char16_t *message;
    const char16_t *field;
};

class ExtractErrorFieldNameTest : public ::testing::TestWithParam<FieldNameCase>
{
};

TEST_P(ExtractErrorFieldNameTest, FindsTheNameAfterColumnOrField)
{
    EXPECT_EQ(ExtractErrorFieldName(QString::fromUtf16(GetParam().message)), QString::fromUtf16(GetParam().field));
}

// The name may follow the word bare, in single or double quotes, or after a colon, and a comma is
// not part of it. A name qualified by its table gives the last part: "ITEM"."IT_CODE" yields
// IT_CODE. Without the word column or field, or with nothing after it, the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ExtractErrorFieldNameTest,
    ::testing::Values(
        FieldNameCase{u"validation error for column IT_CODE, value \"*** null ***\"", u"IT_CODE"},
        FieldNameCase{u"Field 'IT_CODE' must have a value", u"IT_CODE"},
        FieldNameCase{u"validation error for column \"ITEM\".\"IT_CODE\", value \"*** null ***\"", u"IT_CODE"},
        FieldNameCase{u"validation error for column \"IT_CODE\", value \"*** null ***\"", u"IT_CODE"},
        FieldNameCase{u"column: ACC_ID", u"ACC_ID"},
        FieldNameCase{u"violation of PRIMARY or UNIQUE KEY constraint \"PK_APPINFO\" on table \"APPINFO\"", u""},
        FieldNameCase{u"validation error for column", u""},
        FieldNameCase{u"", u""}));

struct TranslateCase
{
    int sqlCode;
    const char16_t *message;
    const char16_t *text;
};

class TranslateIBErrorTest : public ::testing::TestWithParam<TranslateCase>
{
};

TEST_P(TranslateIBErrorTest, GivesTheGreekTextOfTheCode)
{
    const TranslateCase &c = GetParam();
    EXPECT_EQ(TranslateIBError(QString::fromUtf16(c.message), c.sqlCode), QString::fromUtf16(c.text));
}

// Codes -803 and -625 end with the field name found in the message, which is empty for the
// constraint message of the first row. Codes -530 and -913 give a fixed text. The last two codes
// have no Greek text, so the code in parentheses goes before the unchanged message, line breaks
// included.
INSTANTIATE_TEST_SUITE_P(
    Codes, TranslateIBErrorTest,
    ::testing::Values(
        TranslateCase{-803, u"violation of PRIMARY or UNIQUE KEY constraint \"PK_APPINFO\" on table \"APPINFO\"",
                      u"Η εγγραφή υπάρχει στο αρχείο"},
        TranslateCase{-803, u"attempt to store duplicate value in unique index; column IT_CODE",
                      u"Η εγγραφή υπάρχει στο αρχείοIT_CODE"},
        TranslateCase{-625, u"validation error for column IT_CODE, value \"*** null ***\"",
                      u"Δεν έχει ορισθεί τιμή στο πεδίο IT_CODE"},
        TranslateCase{-530, u"violation of FOREIGN KEY constraint \"FK_X\" on table \"ITEM\"",
                      u"Η εγγραφή σχετίζεται με άλλες εγγραφές"},
        TranslateCase{-913, u"deadlock\n-update conflicts with concurrent update\n-concurrent transaction number is 77",
                      u"Η εγγραφή αλλάζει αυτή τη στιγμή από άλλο σταθμό εργασίας. Δοκιμάστε ξανά σε λίγο."},
        TranslateCase{-901, u"lock conflict on no wait transaction", u"(-901)lock conflict on no wait transaction"},
        TranslateCase{-204, u"Table unknown\n-NOPE", u"(-204)Table unknown\n-NOPE"}));

} // namespace
