#pragma once

#include "EcrControl.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <QStringList>

#include <memory>

// The Sarema XS fiscal printer: every operation is a readable text command
// ("SALE DPT=3, DESCR='ABC', PRICE=2.5") handed to the maker's control,
// which answers with a result code and an answer text; the department and
// VAT tables come as files the control writes into the program folder.
class TSaremaXSDM : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    explicit TSaremaXSDM(QObject *parent = nullptr);
    ~TSaremaXSDM() override;

    bool OpenDevice() override;
    bool StartDevice() override;
    bool IsConnected() override;
    bool CloseDevice() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadFirmwareVersion() override;
    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool ReadDepartments() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool SetClerk(qint32 clerk) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
        const QString &text2, bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;

    // Clears the error and the answer, sends the command and keeps the answer.
    bool SendCommand(const QString &text);
    // Code 0 sets nothing; the text "$open$" with code 1-33 becomes the open
    // error's text.
    void SetError(qint32 code, const QString &text);
    bool ReadReceiptState();
    void SendFooter();
    // The n-th comma-ended field of ControlAnswer.
    QString AnswerField(int n) const;
    // The shortest decimal text with '.'.
    static QString FormatAmount(double value);
    // The table file the control writes: "<program folder>/$ecrfile$".
    static QString TableFileName();
    // The open error text of a code 1-33; empty for others.
    static QString OpenErrorText(qint32 code);

    std::unique_ptr<TEcrControl> EcrControl;
    QString ControlAnswer;
    QStringList FileLines;
    quint8 DepartmentFileLoaded = 0;

private:
    bool readTable(int number);
    void failWith(const QString &text);
};

// The Sarema First: the XS driver under its own name.
class TSaremaFirstFiscalDM final : public TSaremaXSDM
{
    Q_OBJECT
public:
    explicit TSaremaFirstFiscalDM(QObject *parent = nullptr);
};
