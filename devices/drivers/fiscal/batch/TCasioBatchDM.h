#pragma once

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <QString>
#include <QStringList>

#include <memory>

// How the Casio batch registers work.
//
// The program never talks to these registers: TCasio3000DM (code 4, with TCasio4000DM 15 and TCasio5000DM
// 16) writes the transfer files and runs the vendor's "C_comw.exe", TCasio300TDM (code 2) runs "BarTx.Com"
// and "BarRx.exe"; both derive from TCasioBatchDM. The settings are the records of
// devices/fiscal/CasioConfig.h (FromSettings: a short string read into a zeroed record), repaired at open.
// Stored paths may be Windows paths: '\' is a separator, a drive letter is dropped, a relative path starts
// at ProgramFolder(), and the programs, the profile, "ECR.LOG" and the sales files are found ignoring case.
// Every run (RunVendorProgram, devices/programs/VendorProgram.h) is a QProcess with an argument list (no shell) in the
// files' folder, waited for in a QEventLoop under the hourglass; a program still running after
// CasioTransferSettings().RunTimeoutMs (30 min) is killed and the run fails. The window-shown setting has no
// effect here. Waits between runs go through DelayTicks. Files are byte for byte (CasioFiles.h: DOS Greek
// for the FE3000/4000, the FE300T's own letters, CR LF). The FE3000 result is the number after the first 20
// characters of the last line of "ECR.LOG" (none: -1, run again 10 s later, 3 runs at most); wait times 5
// and 6 follow the PLU-sales runs and 7 and 8 the department-sales runs (the station dialog labels them the
// other way round). Sales are booked as receipts through OnLookupItem, OnLookupDepartment, OnSaleLine and
// OnCloseReceipt with the helpers the Sarema batch driver shares (devices/fiscal/BatchSales.h). Choices of
// ours: every FE3000 sales file is read under a new name, "<name>.<yyyyMMdd-hhmmss>", which keeps it; a file
// found under the plain name before a run was never read and is put aside the same way; a read that stops
// before its department file is booked logs "Διαβάστηκε αλλά δεν καταχωρήθηκε: <kept file>"; a sales file
// missing after a successful run fails its stage. The FE300T reads its sales files the same way
// (kept under the dated name, a file found under the plain name put aside unread), so a receive that leaves
// none books nothing and a booking that fails loses nothing: when the host throws, the log names the kept
// files not booked ("Διαβάστηκε αλλά δεν καταχωρήθηκε: ...") and the error goes on to the caller. On a line of registers the department
// read, like the PLU read, runs its Z command only after its J command succeeded. The profile goes to
// "C_comw.exe" as the path found on this system. A program that cannot start, crashes or is killed shows
// "Πρόβλημα στην επικοινωνία με την ταμειακή (...)"; errors of single items and records go to LastError and
// OnErrorShown. An FE300T item file that cannot be written is not sent and fails the transfer. Kept as the
// register's software has it: the FE300T log shows "OK" after every run, and a comma in an FE300T
// description stays a comma. Tests (batch/tests/) run the drivers against a fake transfer program, a shell
// script written by the test that notes its arguments and working folder and leaves the files each run is
// given (or hangs), under a tick clock whose waits pass at once.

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
    // Renames a sales file to "<name>.<yyyyMMdd-hhmmss>" (with "-2", "-3", ... when
    // taken), which keeps it; the new path, or empty when it cannot be renamed.
    static QString MoveAside(const QString &path);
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
