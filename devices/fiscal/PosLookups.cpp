/*
 * Answers questions from the driver's tables and its last known device state: VAT rates and
 * letters, departments, sale type codes, receipt and Z numbers, open receipt and print mode. The
 * VAT lookups go through a category number, found from a letter, a rate or a department, and check
 * it against VatRates before using it. Receipt numbers come from the stored next and last number,
 * and a missing one is derived from the other. A failed lookup shows in the return value: a blank
 * letter, -1 or an empty text.
 */
#include "T_PointOfSalesDM.h"

#include "VatLetters.h"

namespace {
const QChar blank(u' ');

// The receipt number next to a known one: the run of digits at its end moved
// by step, zero-padded so that the number keeps its length when it fits.
// Without a digit run the number is the text of whenNoDigits.
QString neighbourReceiptNo(const QString &known, int step, const QString &whenNoDigits)
{
    // Only ASCII digits count, since isDigit alone also accepts the decimal digits of other
    // scripts.
    qsizetype digitsStart = known.size();
    while (digitsStart > 0 && known.at(digitsStart - 1).isDigit() && known.at(digitsStart - 1).unicode() < 128)
        --digitsStart;
    const QString prefix = known.left(digitsStart);
    const QString digits = known.mid(digitsStart);
    const QString number = digits.isEmpty() ? whenNoDigits : QString::number(digits.toLongLong() + step);
    // With step 1, "A0099" splits into "A" and "0099"; 100 is shorter than the run and is padded
    // to "A0100". "A99" becomes "A100", one character longer.
    if (number.size() + prefix.size() < known.size())
        return prefix + number.rightJustified(digits.size(), u'0');
    return prefix + number;
}
} // namespace

double T_PointOfSalesDM::GetVatRate(QChar letter) const
{
    const int category = VatCategoryOfLetter(letter);
    // A negative result marks a letter without a rate, as 0 can be a real rate.
    return category >= 1 && category < VatRates.size() ? VatRates.at(category) : -1.0;
}

QChar T_PointOfSalesDM::ConvertVatLetter(QChar letter, QChar templateLetter) const
{
    const int category = VatCategoryOfLetter(letter);
    if (category < 1 || category >= VatRates.size())
        return blank;
    return VatLetterInLettering(category, templateLetter);
}

QChar T_PointOfSalesDM::GetVatLetterOfRate(QChar templateLetter, double rate) const
{
    for (int category = 1; category < VatRates.size(); ++category) {
        // The comparison is exact, so rate has to be the very value held in the table. Of
        // categories sharing a rate the lowest wins.
        if (VatRates.at(category) == rate)
            return VatLetterInLettering(category, templateLetter);
    }
    return blank;
}

QChar T_PointOfSalesDM::GetDepartmentVatLetter(qint32 department, QChar templateLetter) const
{
    if (department <= 0 || department >= Departments.size())
        return blank;
    const qint32 category = Departments.at(department).VatIndex;
    if (category <= 0 || category >= VatRates.size())
        return blank;
    return VatLetterInLettering(category, templateLetter);
}

qint32 T_PointOfSalesDM::FindVatDepartment(QChar letter) const
{
    const int category = VatCategoryOfLetter(letter);
    if (category < 1 || category >= VatRates.size())
        return -1;
    for (qint32 department = 1; department < Departments.size(); ++department) {
        const TDepData &data = Departments.at(department);
        // Departments may share a category; only those flagged as its default count, and the first
        // of them is taken.
        if (data.VatIndex == category && data.DefaultForVat != 0)
            return department;
    }
    return -1;
}

QString T_PointOfSalesDM::GetSaleTypeCode(qint32 saleTypeId) const
{
    if (saleTypeId == 0)
        return QString();
    for (const TSaleTypeData &saleType : SaleTypes) {
        if (saleType.SaleTypeId == saleTypeId)
            return QString::number(saleType.DeviceCode);
    }
    return QString();
}

qint32 T_PointOfSalesDM::GetNextZNumber() const
{
    return LastZNumber + 1;
}

QString T_PointOfSalesDM::GetNextReceiptNo(bool refresh)
{
    if (refresh)
        ReadReceiptNumbers();
    // A stored next number wins over one counted up from the last.
    if (!NextReceiptNo.isEmpty())
        return NextReceiptNo;
    if (!LastReceiptNo.isEmpty())
        return neighbourReceiptNo(LastReceiptNo, 1, QStringLiteral("1"));
    return QString();
}

QString T_PointOfSalesDM::GetLastReceiptNo(bool refresh)
{
    if (refresh)
        ReadReceiptNumbers();
    if (!LastReceiptNo.isEmpty())
        return LastReceiptNo;
    // The reverse derivation: a next number "0100" gives "0099".
    if (!NextReceiptNo.isEmpty())
        return neighbourReceiptNo(NextReceiptNo, -1, QStringLiteral("0"));
    return QString();
}

bool T_PointOfSalesDM::HasLastReceiptTime() const
{
    return LastReceiptTime.isValid();
}

QDateTime T_PointOfSalesDM::GetLastReceiptTime() const
{
    return LastReceiptTime;
}

QDateTime T_PointOfSalesDM::GetDeviceDateTime() const
{
    return DeviceDateTime;
}

bool T_PointOfSalesDM::IsReceiptOpen() const
{
    return ReceiptOpen || DocumentOpen;
}

quint8 T_PointOfSalesDM::GetPrintMode() const
{
    return Settings().PrintMode;
}

void T_PointOfSalesDM::SetPrintMode(quint8 mode)
{
    m_settings.PrintMode = mode;
}

void T_PointOfSalesDM::SetPrintModeFlags(qint32 flags)
{
    m_settings.PrintModeFlags = flags;
}
