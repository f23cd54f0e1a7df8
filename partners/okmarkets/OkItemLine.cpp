/*
 * Turns one fixed-position line of the chain's item file into a TOkItemLine and loads the settings
 * that steer this. DecodeItemLine cuts its fields with OkLineField and settles the final barcode
 * first; a line left without one returns there, before the checks that can throw. Prices then go
 * through Cents, which refuses the line on bad text, while the kind and the quantities fall back
 * quietly. Nothing is remembered between lines.
 */
#include "OkItemLine.h"

#include "OkBarcodes.h"

#include <partners/ordering/PartnerFileFields.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/db/fbquery.h>

#include <QCoreApplication>
#include <QVariant>

namespace OkItemLineFile {

int IntegerOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

// Keeps an empty or unreadable number apart from a real 0, which IntegerOr with a fallback of 0
// cannot do.
std::optional<int> IntegerOrNull(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A price in cents of a 6-character field. The selling price must be there; the
// other prices may be empty (0). Anything but digits refuses the line.
double Cents(const QString &text, int position, bool required)
{
    // The field has no decimal point: "000150" is read as 150 and divided to 1.50.
    TPartnerNumberRule rule;
    rule.EmptyIsZero = !required;
    rule.IntegerDigits = 6;
    return RequirePartnerNumber(text, rule, QString::number(position)) / 100.0;
}

// Only the exact text "T" counts as true; another stored value, even "t", switches the setting
// off.
bool Flag(const QString &key, const char *defaultValue)
{
    return GetAppInfoValue(key, QString::fromLatin1(defaultValue)) == u"T";
}

} // namespace OkItemLineFile

using namespace OkItemLineFile;

TOkItemSettings TOkItemSettings::Load()
{
    TOkItemSettings s;
    s.UpdateProspectusPrices = Flag(QStringLiteral("OK_UPDATE_PROSPECTUS_PRICES"), "T");
    s.UpdateInstorePrices = Flag(QStringLiteral("OK_UPDATE_INSTORE_PRICES"), "T");
    s.UpdatePrices = Flag(QStringLiteral("OK_UPDATE_PRICES"), "T");
    s.RefreshDesc = Flag(QStringLiteral("OK_REFRESH_DESC"), "F");
    s.Replace2129 = Flag(QStringLiteral("OK_REPLACE_2129"), "F");
    s.UpdatePlu = Flag(QStringLiteral("OK_UPDATE_PLU"), "F");
    s.CheckBarcode = Flag(QStringLiteral("OK_CHECK_BARCODE"), "T");
    s.ShopNo = GetAppInfoValue(QStringLiteral("OK_SHOPNO"), QString());
    s.GroupId = GetAppInfoInt(QStringLiteral("OK_GLID"), -1);
    const QString supplier = GetAppInfoValue(QStringLiteral("OK_SUPP_CODE"), QString());
    // With no supplier code or no data module the lookup is skipped and SupplierId stays unset.
    if (!supplier.isEmpty() && DataMod) {
        const QVariant id = fb::SelectValue(DataMod->IBTransaction,
                                            QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_TYPE = 1 AND ACC_CODE = :CODE"),
                                            {{QStringLiteral("CODE"), supplier}});
        if (id.isValid() && !id.isNull())
            s.SupplierId = id.toInt();
    }
    return s;
}

QString OkLineField(const QString &line, int position, int length)
{
    // Positions count from 1 and QString from 0, hence the minus one. A line that ends inside the
    // field gives the part that is there.
    if (position - 1 >= line.size())
        return {};
    return line.mid(position - 1, length).trimmed();
}

QString OkUnitPriceText(double price, const QString &unit)
{
    if (price == 0)
        return {};
    return QString::number(price, 'f', 2).replace(u'.', u',') + u'/' + unit;
}

std::optional<TOkItemLine> DecodeItemLine(const QString &line, const TOkItemSettings &settings)
{
    TOkItemLine d;
    d.RawBarcode = OkLineField(line, 9, 13);
    d.ItemCode = OkLineField(line, 29, 6);
    const QString desc = OkLineField(line, 35, 42).left(39);

    d.Barcode = StripBarcodeZeros(d.RawBarcode);
    if (settings.CheckBarcode && !IsOkBarcodeLength(d.Barcode))
        d.Barcode.clear();
    // Runs after the length check, so the item code can still rescue a line whose barcode was just
    // cleared. It is compared with the raw barcode, leading zeros included.
    if (ItemCodeInsideBarcode(d.ItemCode, d.RawBarcode))
        d.Barcode = d.ItemCode;
    if (d.Barcode.isEmpty())
        return std::nullopt;
    // Every text of the line goes into columns of code page 1253.
    for (qsizetype i = 0; i < line.size(); ++i) {
        // The whole line is tested, also the stretches that no field reads.
        if (!FitsWindowsGreek(QString(line.at(i))))
            throw ERefusedField(QString::number(i + 1),
                QCoreApplication::translate("TOkImportItemForm", "χαρακτήρας που δεν αποθηκεύεται «%1»")
                    .arg(line.at(i)));
    }

    const int kind = IntegerOr(OkLineField(line, 4, 1), 0);
    d.PriceKind = kind == 1 || kind == 2 ? kind : 0;
    d.LotNo = OkLineField(line, 703, 30);
    // The field is wider than the item's lot column (IT_LOTNO, 25 characters).
    RequirePartnerText(d.LotNo, 25, QStringLiteral("703"));
    d.Origin = OkLineField(line, 733, 30);
    d.Variety = OkLineField(line, 764, 30);
    d.CompoQuant = IntegerOrNull(OkLineField(line, 186, 4));

    if (d.Barcode.size() == 13 && d.Barcode.startsWith(u'2')) {
        d.ItemType = 2;
        d.BarcodeType = 1;
        d.ScaleFlag = 0;
        // These five characters lie inside the field read below as MasterBarcode (688 to 700), as
        // its third to seventh.
        d.ScalePlu = OkLineField(line, 690, 5);
        // With the setting on, 2112345000000 becomes 2912345000000; RawBarcode keeps the text of
        // the file.
        if (settings.Replace2129 && d.Barcode.at(1) == u'1')
            d.Barcode[1] = u'9';
    }

    d.Desc = QString(desc).replace(u'*', u'#');
    d.Desc2 = QString(desc).remove(u'*');

    d.Price = Cents(OkLineField(line, 93, 6), 93, true);
    d.RefPrice = Cents(OkLineField(line, 127, 6), 127, false);
    d.UnitPrice1 = Cents(OkLineField(line, 180, 6), 180, false);
    d.UnitPrice2 = Cents(OkLineField(line, 134, 6), 134, false);

    d.VatCategory = OkLineField(line, 118, 2);
    d.UnitCode = OkLineField(line, 171, 3);
    d.PriceUnit = OkLineField(line, 174, 3);

    d.FeatureCode[0] = OkLineField(line, 121, 1);
    // The codes are cumulative: fields "1", "02" and "03" give "1", "102" and "10203". A blank
    // lower field repeats the code of the level above.
    d.FeatureCode[1] = QString(d.FeatureCode[0] + OkLineField(line, 122, 2)).left(3);
    d.FeatureCode[2] = QString(d.FeatureCode[1] + OkLineField(line, 124, 2)).left(5);
    d.FeatureDesc[0] = OkLineField(line, 479, 24);
    d.FeatureDesc[1] = OkLineField(line, 505, 40);
    d.FeatureDesc[2] = OkLineField(line, 546, 40);

    d.GroupId = settings.GroupId;
    d.MasterBarcode = StripBarcodeZeros(OkLineField(line, 688, 13));

    const QString link = OkLineField(line, 191, 6);
    if (!link.isEmpty())
        d.LinkCode = link;
    // A quantity of 0 or 1, or one that is not a number, leaves LinkQuant unset.
    const int linkQuant = IntegerOr(OkLineField(line, 198, 2), 0);
    if (linkQuant > 1)
        d.LinkQuant = linkQuant;

    d.Text1 = OkUnitPriceText(d.UnitPrice1, d.PriceUnit);
    d.Text2 = OkUnitPriceText(d.UnitPrice2, d.PriceUnit);
    return d;
}
