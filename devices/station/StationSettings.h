#pragma once

#include <devices/fiscal/PosTables.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The packing rules of the station set-up form, without any widget: the bytes
// of the device configuration string, the settings texts of fields ended by the
// record separator, the tables handed to the holder, and the texts the
// peripheral tests and the status page show.
namespace StationSettings {

// A configuration string is stored with at least this many bytes.
inline constexpr int ParamsLength = 106;
// The byte of a list without a selection.
inline constexpr quint8 NoChoice = 255;
// The termination list's "TimeOut" position and its stored value.
inline constexpr int TimeoutTermination = 5;
inline constexpr quint8 TimeoutTerminationCode = 15;
// The record separator that ends every field of a settings text.
inline constexpr QChar FieldEnd = QChar(30);

// The list position a stored byte selects: -1 (nothing) for 255 or a byte
// the list does not hold.
int ChoiceOfByte(quint8 byte, int count);
// The byte a list position is stored as: 255 for no selection.
quint8 ByteOfChoice(int position);

// The scanner termination byte: termination position + 16 x time-out position,
// 15 in place of the termination for "TimeOut"; 255 when the termination has
// no selection. A time-out without selection counts as position 0.
quint8 PackScannerTermination(int termination, int timeout);
// The termination (0 to 5, -1 none) and time-out (0 to 16, -1 none) positions of a stored byte.
void UnpackScannerTermination(quint8 byte, int &termination, int &timeout);
// The inter-character time-out of a time-out position: 220 + 55 x position ms.
int TimeoutMilliseconds(int position);

// A working copy of a configuration string extended with zero bytes to ParamsLength.
QByteArray ExtendedParams(const QByteArray &params);

// A settings text from its fields, each followed by the record separator.
QString JoinFields(const QStringList &fields);

// Reads the fields of a settings text by number. A number that is not a valid
// decimal ends the reading: that read and every later one answer nothing.
class TFieldReader
{
public:
    explicit TFieldReader(const QString &text) : m_text(text) {}

    // Field n as it stands; nothing once the reading has ended.
    std::optional<QString> Text(int n) const;
    // Field n as a decimal number; a field that is not one ends the reading.
    std::optional<qint64> Number(int n);
    // Field n is "1"; nothing once the reading has ended.
    std::optional<bool> Check(int n) const;
    bool Ended() const { return m_ended; }

private:
    QString m_text;
    bool m_ended = false;
};

// The tables a holder receives from the form's rows.
// VAT: element 0 is 0.0, element i the i-th rate; empty without rows.
TArrVatData VatTableOfRows(const QList<double> &rates);
// One department row of the form.
struct TDepartmentRow
{
    qint32 VatIndex = 0;
    QString Name;
    bool Default = false;
};
// Departments: element 0 all zero, element i the i-th row without its name
// (names are not stored); empty without rows.
TArrDepData DepartmentTableOfRows(const QList<TDepartmentRow> &rows);
// One sale-type row of the form.
struct TSaleTypeRow
{
    qint32 Number = 0;
    QString Description;
    qint32 Reference = 0;
};
// Sale types from element 0, descriptions cut to 19 characters.
TArrSaleTypes SaleTypeTableOfRows(const QList<TSaleTypeRow> &rows);

// Two tables are the same: same length and the same stored content.
bool SameVatTable(const TArrVatData &a, const TArrVatData &b);
bool SameDepartmentTable(const TArrDepData &a, const TArrDepData &b);
bool SameSaleTypeTable(const TArrSaleTypes &a, const TArrSaleTypes &b);

// The characters a scanner sent as the test shows them: NUL " [NULL]", TAB
// " [TAB]", LF " [LF]", CR " [CR]", "!" to "~" as they are, every other byte
// " [xx]" in lower-case hexadecimal (of its Greek code-page byte).
QString RenderScannedText(const QString &text);
// The termination a received text ends with: 0 CR, 1 LF, 2 CR LF, 3 TAB,
// 4 NUL; -1 when the control characters after the code are none of these.
int DetectTermination(const QString &received);

// "%6.3f x %6.2f = %6.2f" of a weight, a price and their product.
QString WeightLine(double weight, double price);
// The elapsed time of a link: "hh:nn:ss", preceded by the whole days and
// " ημ " when it passes one day.
QString ElapsedText(qint64 seconds);
// The lines of the capabilities memo from the driver's receipt rules.
QStringList CapabilityLines(qint32 capabilities);

} // namespace StationSettings
