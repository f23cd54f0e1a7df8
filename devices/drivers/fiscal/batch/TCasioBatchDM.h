#pragma once

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <QString>
#include <QStringList>

#include <memory>

class TdxMemData;

// What the Casio batch registers share: the vendor's transfer programs run
// and waited for, the file number of the register, and the booking of a
// register's sales at the host as receipts. The program never talks to the
// register itself.
class TCasioBatchDM : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    explicit TCasioBatchDM(QObject *parent = nullptr);
    ~TCasioBatchDM() override;

    bool CloseDevice() override;

    // The department sales of a read (DEP_ID, DEP_QUANT, DEP_VALUE), in DEP_ID order.
    std::unique_ptr<TdxMemData> DEPMDS;

protected:
    // The three digits that end the transfer files' names: DeviceNumber + 1.
    QString FileNumber() const;
    // Runs the program of the folder (its name matched ignoring case) with the
    // arguments, the folder as working folder, under the hourglass. A program
    // that cannot start or does not end in time gets the error box
    // "Πρόβλημα στην επικοινωνία με την ταμειακή (...)". Whether it ended by itself.
    bool RunProgram(const QString &folder, const QString &name, const QStringList &arguments);
    // LastError's text, and the error hook raised.
    void ReportError(const QString &text);
    // A department row of the read.
    void AddDepartmentSales(qint32 department, double quantity, double amount);
    // A PLU sales record booked at the host: the code without its leading zeros
    // looked up with up to four characters; found, the line is booked and taken
    // off its department. Whether a line was booked.
    bool BookPluSale(const QString &code, double quantity, double amount);
    // A found item's line (ItemRec), at amount / quantity, or the item's price when no quantity.
    void BookItemLine(double quantity, double amount);
    // Every department row with something left, booked on the department's
    // linked item; then the receipt closed when a line was booked.
    void BookDepartmentRemainders();
    // The receipt of a booking stage closed at the host.
    void CloseBookedReceipt();
};
