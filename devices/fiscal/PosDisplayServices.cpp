/*
 * Composes the texts of a sale for the customer displays and moves the displays between states.
 * State changes go through forEachTakingPartDisplay, which passes over empty places and displays
 * in State 0 or 2; WriteDisplayLine instead writes to each display that exists, whatever its
 * state. Labelled lines are built 20 characters wide with a 7-character amount at the end, the
 * shape fitDisplayText relies on to shorten them for a narrower display.
 */
#include "T_PointOfSalesDM.h"

#include "PosFormat.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"

#include <core/numbers/Rounding.h>

#include <cmath>

namespace {
// Shortens a display line towards width: blanks before the label end (":" or
// "=" cut characters from the end, the amount after it) go first, then
// leading blanks; a text it cannot shorten is left for the display to cut.
void fitDisplayText(QString &text, int width)
{
    // Length of the amount after the label end, as PosNumber pads it. For width 16, "ΜΕΤΡΗΤΑ     :
    // 5.00" has 20 characters, so p is 13, the colon, and four blanks before it go.
    int cut = 7;
    while (text.size() > width) {
        const qsizetype p = text.size() - cut; // 1-based position of the label end
        if (p > 1 && p <= text.size() && (text.at(p - 1) == u':' || text.at(p - 1) == u'=')) {
            const qsizetype firstBlank = text.indexOf(u' ') + 1;
            if (text.at(p - 2) == u' ') {
                text.remove(p - 2, 1);
            } else if (firstBlank >= 1 && firstBlank <= p) {
                text.remove(firstBlank - 1, 1);
            } else if (firstBlank > p) {
                text.remove(firstBlank - 1, 1);
                // The blank came out of the amount, so the label end now stands one character
                // nearer the end of the text.
                --cut;
            } else {
                text.remove(p - 2, 1);
            }
        } else if (text.startsWith(u' ')) {
            text.remove(0, 1);
        } else {
            break;
        }
    }
}
} // namespace

template<typename Fn>
void T_PointOfSalesDM::forEachTakingPartDisplay(Fn &&fn)
{
    for (const std::unique_ptr<T_CustomerDisplayDM> &display : Displays) {
        if (display && display->State != 0 && display->State != 2)
            fn(*display);
    }
}

bool T_PointOfSalesDM::ShowTillState()
{
    if (!displaysFollowState())
        return true;
    // A closed till outranks the receipt flag: TillOpen 0 gives 4 even with ReceiptOpen set.
    const quint8 state = TillOpen == 0 ? 4 : ReceiptOpen == 0 ? 3 : 5;
    forEachTakingPartDisplay([state](T_CustomerDisplayDM &display) { display.SetDisplayState(state); });
    return true;
}

bool T_PointOfSalesDM::SetCustomerDisplaysState(quint8 state)
{
    if (displaysFollowState())
        forEachTakingPartDisplay([state](T_CustomerDisplayDM &display) { display.SetDisplayState(state); });
    return true;
}

bool T_PointOfSalesDM::RestoreCustomerDisplays()
{
    if (displaysFollowState())
        forEachTakingPartDisplay([](T_CustomerDisplayDM &display) { display.RestoreLines(); });
    return true;
}

bool T_PointOfSalesDM::WriteDisplayLine(int line, const QString &text, int flag)
{
    QString fitted = text;
    for (int place = 0; place < int(Displays.size()); ++place) {
        T_CustomerDisplayDM *display = Displays[place].get();
        if (!display)
            continue;
        // The shortened text carries over to the next display. DisplayText gets the text as fitted
        // to the first display, and only for flag 0.
        fitDisplayText(fitted, display->Width);
        display->ShowLine(line, fitted, flag);
        if (place == 0 && flag == 0)
            DisplayText(line, fitted);
    }
    return true;
}

bool T_PointOfSalesDM::ShowOnCustomerDisplays(const QString &text1, const QString &text2, int flag)
{
    WriteDisplayLine(1, text1, flag);
    WriteDisplayLine(2, text2, flag);
    return true;
}

bool T_PointOfSalesDM::ShowIdleMessage(const QString &message, const QString &text)
{
    forEachTakingPartDisplay([&](T_CustomerDisplayDM &display) {
        display.SetIdleMessage(message);
        display.ShowLine(1, text, 0);
        display.SetDisplayState(7);
    });
    return true;
}

bool T_PointOfSalesDM::ShowAmountOnDisplays(const QString &label, double amount)
{
    ShowOnCustomerDisplays(PosLeftAligned(label, 12, 12) + u':' + PosNumber(amount, 7, 2), QString(), 0);
    return true;
}

bool T_PointOfSalesDM::ShowSaleLineOnDisplays(const QString &description, double value, double price,
                                              double quantity)
{
    const double product = RoundAmount(price * quantity);
    // The line's value outranks the price: 3 pieces at 2.00 with a value of 5.40 show a price of
    // 1.80. The test for zero quantity also keeps the division defined.
    if (value != 0.0 && quantity != 0.0 && (price == 0.0 || SignWithTolerance(product - value) != 0))
        price = RoundAmount(value / quantity);

    QString line2;
    if (SignWithTolerance(quantity - 1.0) != 0) {
        if (quantity != std::floor(quantity))
            line2 = PosFixed(quantity, 6, 3) + u'x' + PosFixed(price, 5, 2) + u'=' + PosNumber(value, 7, 2);
        else
            line2 = PosGeneral(quantity, 3) + QStringLiteral(" x") + PosNumber(price, 7, 2) + u'='
                + PosNumber(value, 7, 2);
    } else {
        line2 = PosNumber(value, 20, 2);
    }
    // In both quantity layouts the first 13 characters end with "=", so a zero value leaves "  2 x
    // 1.50=" and blanks for the amount; with quantity 1 the whole line is blank.
    if (value == 0.0)
        line2 = PosLeftAligned(line2.left(13), 20, 20);

    SetCustomerDisplaysState(5);
    return ShowOnCustomerDisplays(description, line2, 1);
}
