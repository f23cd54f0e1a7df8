/*
 * Runs short key sequences through the calculator engine and through its dialog, and compares the
 * display text they leave. One table of sequences feeds two suites: the first presses keys
 * straight on TCalculator, the second clicks the dialog's buttons, so both have to agree on each
 * case. Sequences are spelled as characters that keyOf turns into key codes, and expected texts
 * are written with a point that expectedDisplay changes to the separator in use. Further tests
 * type on the keyboard, go through the clipboard and measure the layout.
 */
#include <core/numbers/Calculator.h>
#include <core/settings/RegionalSettings.h>
#include <core/widgets/CalculatorDialog.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScreen>
#include <QTest>

// The desk calculator worked through its own keys and through the keyboard.

namespace {

// A key sequence written one character a key: digits, '.', + - * / = %,
// 'r' root, 'i' 1/x, 'n' change sign, 'b' back, 'e' CE, 'c' C,
// 'S' MS, 'R' MR, 'P' M+, 'Z' MC.
TCalcKey keyOf(char c)
{
    // Relies on the digit enumerators running from Digit0 to Digit9 without a gap: '7' gives
    // Digit0 + 7.
    if (c >= '0' && c <= '9')
        return TCalcKey(int(TCalcKey::Digit0) + (c - '0'));
    switch (c) {
    case '.':
        return TCalcKey::Decimal;
    case '+':
        return TCalcKey::Add;
    case '-':
        return TCalcKey::Subtract;
    case '*':
        return TCalcKey::Multiply;
    case '/':
        return TCalcKey::Divide;
    case '=':
        return TCalcKey::Equals;
    case '%':
        return TCalcKey::Percent;
    case 'r':
        return TCalcKey::SquareRoot;
    case 'i':
        return TCalcKey::Reciprocal;
    case 'n':
        return TCalcKey::ChangeSign;
    case 'b':
        return TCalcKey::Back;
    case 'e':
        return TCalcKey::ClearEntry;
    case 'c':
        return TCalcKey::Clear;
    case 'S':
        return TCalcKey::MemoryStore;
    case 'R':
        return TCalcKey::MemoryRecall;
    case 'P':
        return TCalcKey::MemoryAdd;
    case 'Z':
        return TCalcKey::MemoryClear;
    }
    // An unlisted character fails the running test without stopping it; Clear is returned only
    // because the function needs a value.
    ADD_FAILURE() << "no key for " << c;
    return TCalcKey::Clear;
}

// The name becomes the last part of the test's name, so googletest needs it unique in the table
// and made of letters, digits or underscores.
struct CalcCase
{
    const char *name;
    const char *keys;
    // The display, with '.' for the decimal mark; "!" for the error state.
    const char *display;
};

QString expectedDisplay(const char *display, QChar separator)
{
    // Wrapping the pointer in a QByteArray compares characters; == on two char pointers would
    // compare addresses.
    if (QByteArray(display) == "!")
        return QStringLiteral("Σφάλμα");
    return QString::fromLatin1(display).replace(u'.', separator);
}

// Operators work strictly left to right, so 2+3*4 is (2+3)*4 = 20. A repeated = applies the last
// operation again: 5+2 gives 7, then 9, then 11. After + or - a percentage is taken of the first
// operand (10% of 200 is 20, hence 220 or 180), while after * it is a plain fraction (50 * 0.1 =
// 5). After an error operators are ignored, and the next digit starts a new calculation.
const CalcCase calcCases[] = {
    { "Addition", "12+7=", "19" },
    { "LeftToRight", "2+3*4=", "20" },
    { "Division", "10/4=", "2.5" },
    { "DecimalsAddUpExactly", "0.1+0.2=", "0.3" },
    { "ThirdTimesThree", "1/3=*3=", "1" },
    { "RunningTotalShown", "2+3*", "5" },
    { "OperatorReplaced", "8+-3=", "5" },
    { "EqualsRepeatsTheLastOperation", "5+2===", "11" },
    { "EqualsWithoutOperand", "5+=", "10" },
    { "NewNumberAfterResult", "2+2=7*2=", "14" },
    { "ResultCarriesOn", "2+2=*3=", "12" },
    { "PercentAdded", "200+10%=", "220" },
    { "PercentTakenOff", "200-10%=", "180" },
    { "PercentOfAProduct", "50*10%=", "5" },
    { "PercentShownBeforeEquals", "200+10%", "20" },
    { "SquareRoot", "81r", "9" },
    { "SquareRootInASum", "1+9r=", "4" },
    { "Reciprocal", "4i", "0.25" },
    { "ChangeSignWhileTyping", "5n+3=", "-2" },
    { "ChangeSignOfAResult", "2+3=n", "-5" },
    { "BackRemovesADigit", "123b+1=", "13" },
    { "BackToZero", "7b", "0" },
    { "ClearEntryKeepsTheSum", "5+3e2=", "7" },
    { "ClearStartsAnew", "5+3c2=", "2" },
    { "LeadingZerosDropped", "007", "7" },
    { "OneDecimalMark", "1..5", "1.5" },
    { "DecimalStartsWithZero", ".5+1=", "1.5" },
    { "FifteenDigitsAtMost", "12345678901234567", "123456789012345" },
    { "MemoryRecalledIntoASum", "5Sc3+R=", "8" },
    { "MemoryAdds", "5S2P0R", "7" },
    { "MemoryCleared", "5SZR", "0" },
    { "DivisionByZero", "5/0=", "!" },
    { "RootOfANegative", "4nr", "!" },
    { "ReciprocalOfZero", "0i", "!" },
    { "ErrorIgnoresOperations", "5/0=+*", "!" },
    { "NumberAfterErrorStandsAlone", "5/0=+3=", "3" },
    { "DigitAfterErrorStartsAnew", "5/0=3+4=", "7" },
    { "NegativeZeroShownAsZero", "0n", "0" },
};

class CalculatorCases : public testing::TestWithParam<CalcCase>
{
};

TEST_P(CalculatorCases, DisplayAfterTheKeys)
{
    const CalcCase &c = GetParam();
    // The separator is fixed here, so this suite does not depend on the regional settings of the
    // machine.
    TCalculator calculator(u',');
    for (const char *k = c.keys; *k; ++k)
        calculator.Press(keyOf(*k));
    EXPECT_EQ(calculator.Display(), expectedDisplay(c.display, u',')) << c.keys;
    // Checked in both directions: the error flag must be set for "!" and clear for each other
    // case.
    EXPECT_EQ(calculator.HasError(), QByteArray(c.display) == "!");
}

INSTANTIATE_TEST_SUITE_P(Keys, CalculatorCases, testing::ValuesIn(calcCases),
    [](const testing::TestParamInfo<CalcCase> &info) { return std::string(info.param.name); });

// The same sequences pressed on the dialog's buttons.
class CalculatorDialogKeys : public testing::TestWithParam<CalcCase>
{
};

TEST_P(CalculatorDialogKeys, ButtonsWorkTheCalculator)
{
    const CalcCase &c = GetParam();
    TCalculatorDialog dialog;
    // A child widget counts as visible only once its window is shown, which the isVisible check
    // below depends on.
    dialog.show();
    for (const char *k = c.keys; *k; ++k) {
        QAbstractButton *button = dialog.KeyButton(keyOf(*k));
        // Fatal, because the next lines dereference the button.
        ASSERT_NE(button, nullptr) << *k;
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The dialog is not handed a separator by the test, so the expected text uses the regional
    // one.
    EXPECT_EQ(dialog.Display->text(), expectedDisplay(c.display, RegionalDecimalSeparator())) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(Keys, CalculatorDialogKeys, testing::ValuesIn(calcCases),
    [](const testing::TestParamInfo<CalcCase> &info) { return std::string(info.param.name); });

// The text goes in as characters, then one last key by its code, since Return, Backspace and
// Delete are not printable characters.
struct TypedCase
{
    const char *name;
    const char *typed;
    Qt::Key last;
    const char *display;
};

class CalculatorDialogTyping : public testing::TestWithParam<TypedCase>
{
};

TEST_P(CalculatorDialogTyping, KeyboardWorksTheCalculator)
{
    const TypedCase &c = GetParam();
    TCalculatorDialog dialog;
    dialog.show();
    // Keyboard focus in Qt belongs to the active window, so the dialog is made active before it is
    // typed into.
    QApplication::setActiveWindow(&dialog);
    QTest::keyClicks(dialog.Display, QString::fromLatin1(c.typed));
    QTest::keyClick(dialog.Display, c.last);
    EXPECT_EQ(dialog.Display->text(), expectedDisplay(c.display, RegionalDecimalSeparator()));
    EXPECT_TRUE(dialog.isVisible()) << "Enter must not close the calculator";
}

// A typed comma must work as the decimal mark whatever the regional separator is: 1,5*2 gives 3.
// Delete drops only the entry being typed, so 9+4 shows 0. In 200-5% the percentage is 5% of 200,
// which leaves 190.
INSTANTIATE_TEST_SUITE_P(Keyboard, CalculatorDialogTyping,
    testing::Values(TypedCase { "EnterIsEquals", "12+7", Qt::Key_Return, "19" },
        TypedCase { "KeypadEnter", "6*7", Qt::Key_Enter, "42" },
        TypedCase { "CommaIsTheDecimalMark", "1,5*2", Qt::Key_Return, "3" },
        TypedCase { "BackspaceRemovesADigit", "125", Qt::Key_Backspace, "12" },
        TypedCase { "DeleteClearsTheEntry", "9+4", Qt::Key_Delete, "0" },
        TypedCase { "PercentKey", "200-5%", Qt::Key_Return, "190" }),
    [](const testing::TestParamInfo<TypedCase> &info) { return std::string(info.param.name); });

TEST(CalculatorDialog, ClipboardCarriesTheResultOutAndANumberIn)
{
    TCalculatorDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.Display, QStringLiteral("6*7="));
    // The standard sequence resolves to the platform's own copy shortcut, so no key combination is
    // spelled out.
    QTest::keySequence(dialog.Display, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("42"));

    // The pasted text has a point, and it must be read as 12.5 so that doubling gives 25. Value()
    // is compared instead of the display to keep the separator out of it.
    QApplication::clipboard()->setText(QStringLiteral("12.5"));
    QTest::keySequence(dialog.Display, QKeySequence::Paste);
    QTest::keyClicks(dialog.Display, QStringLiteral("*2="));
    EXPECT_DOUBLE_EQ(dialog.Value(), 25.0);

    // Text that is no number must leave the previous result of 25 in place.
    QApplication::clipboard()->setText(QStringLiteral("not a number"));
    QTest::keySequence(dialog.Display, QKeySequence::Paste);
    EXPECT_DOUBLE_EQ(dialog.Value(), 25.0);
}

TEST(CalculatorDialog, EscapeClosesIt)
{
    TCalculatorDialog dialog;
    dialog.show();
    QTest::keyClick(dialog.Display, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CalculatorDialog, EveryKeyShowsWholeInAWindowOfCalculatorSize)
{
    TCalculatorDialog dialog;
    dialog.show();
    // Lets pending layout and show events run, so that the sizes read below are final.
    QApplication::processEvents();
    const QImage shot = dialog.grab().toImage();

    // The image is measured in device pixels and the dialog in logical ones, so they match at a
    // scale factor of 1.
    EXPECT_EQ(shot.size(), dialog.size());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Υπολογιστής"));
    // A desk calculator, not a window filling the screen.
    EXPECT_LE(dialog.width(), 480);
    EXPECT_LE(dialog.height(), 480);
    const QRect inside = dialog.rect();
    // Walks the enumerators by number, so those from Digit0 to MemoryAdd must be contiguous and
    // each must have a button.
    for (int k = int(TCalcKey::Digit0); k <= int(TCalcKey::MemoryAdd); ++k) {
        const QAbstractButton *button = dialog.KeyButton(TCalcKey(k));
        ASSERT_NE(button, nullptr) << k;
        // A widget's own position is relative to its parent, so the corner is mapped to the dialog
        // before the two rectangles are compared.
        const QRect placed(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(inside.contains(placed)) << button->text().toStdString();
        // A button smaller than its minimum size hint could cut off its caption.
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
        EXPECT_GE(button->height(), button->minimumSizeHint().height()) << button->text().toStdString();
    }
    const QRect display(dialog.Display->mapTo(&dialog, QPoint(0, 0)), dialog.Display->size());
    EXPECT_TRUE(inside.contains(display));
    // The display holds the longest numbers whole, and the window keeps its size.
    const QSize size = dialog.size();
    // Each sequence starts with c to drop what the one before left. They cover fifteen digits with
    // a minus sign, a huge product, a repeating fraction, a tiny negative quotient and the error
    // word.
    for (const char *keys : { "c123456789012345n", "c99999999999999*99999999999999*99999999999999=", "c1/7=",
             "c1/99999999999999/99999999999999/99999999999999=n", "c1/0=" }) {
        for (const char *k = keys; *k; ++k)
            dialog.KeyButton(keyOf(*k))->click();
        QApplication::processEvents();
        // The text has the contents rectangle less the label's margin on both sides.
        EXPECT_LE(dialog.Display->fontMetrics().horizontalAdvance(dialog.Display->text()),
            dialog.Display->contentsRect().width() - 2 * dialog.Display->margin())
            << dialog.Display->text().toStdString();
        // A label that grew with its text would stretch the window, so the size is compared after
        // each sequence.
        EXPECT_EQ(dialog.size(), size);
    }
}

} // namespace
