// The models of the Sarema XT protocol (one table), the DPS S-1000 receipt
// end, the batch driver and the register's own display.
#include "SaremaModels.h"

#include <devices/fiscal/BatchSales.h>

#include <core/data/field.h>
#include <core/data/memdata.h>

#include <QDateTime>

#include <array>

namespace sarema_models {

using Kind = TSaremaModel::Kind;

// Each row follows the field order of TSaremaModel. Codes can share a class and differ only in the
// values set afterwards: 17 and 3 both make the on-line driver, with modes 1 and 2. The array has
// static storage, so the span from SaremaModels and the row references held by the registration
// stay valid while the program runs.
constexpr std::array<TSaremaModel, 9> models { {
    { 17, "TSaremaOnLineDM", "SAREMA XT 232 On-Line", 1, 24, Kind::OnLine },
    { 3, "TSaremaFiscalDM", "SAREMA XT 232 Fiscal", 2, 24, Kind::OnLine },
    { 18, "TSaremaBatchDM", "SAREMA XT 232 Batch", 0, 24, Kind::Batch },
    { 19, "TDPSS1000OnLineDM", "DPS S-1000 On-Line", 1, 22, Kind::DpsOnLine },
    { 121, "TDPSS1000FiscalDM", "DPS S-1000 Fiscal", 2, 22, Kind::DpsOnLine },
    { 20, "TDPSS1000BatchDM", "DPS S-1000 Batch", 0, 24, Kind::Batch },
    { 24, "TNationalOpaleOnLineDM", "NATIONAL OPALE IF On-line ", 1, 24, Kind::OnLine },
    { 126, "TNationalOpaleFiscalDM", "NATIONAL Opale IF", 2, 24, Kind::OnLine },
    { 25, "TNationalOpaleBatchDM", "NATIONAL OPALE IF Batch", 0, 24, Kind::Batch },
} };

// A look-up code longer than this is not tried.
constexpr int pluCodeWidth = 5;

// Accepts one to four ASCII digits, so toInt on an accepted code can neither fail nor overflow:
// "0042" passes and becomes 42, while "12345" and "4A" are refused. QChar::isDigit would also let
// digits of other scripts through.
bool isPluCode(const QString &code)
{
    if (code.isEmpty() || code.size() > 4)
        return false;
    for (const QChar c : code) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace sarema_models

using namespace sarema_models;

std::span<const TSaremaModel> SaremaModels()
{
    return models;
}

std::unique_ptr<TSaremaOnLineDM> MakeSaremaDriver(const TSaremaModel &model)
{
    std::unique_ptr<TSaremaOnLineDM> driver;
    // Every Kind needs a case here, because the lines after the switch use the driver without a
    // null check.
    switch (model.DriverKind) {
    case Kind::OnLine:
        driver = std::make_unique<TSaremaOnLineDM>();
        break;
    case Kind::Batch:
        driver = std::make_unique<TSaremaBatchDM>();
        break;
    case Kind::DpsOnLine:
        driver = std::make_unique<TDPSS1000OnLineDM>();
        break;
    }
    // The row's values go in after construction and replace the constructor's. Code 20, for
    // example, makes a TSaremaBatchDM that then carries the DPS S-1000 Batch name.
    driver->ModelName = QString::fromLatin1(model.ModelName);
    driver->m_settings.Mode = model.Mode;
    driver->PrintWidth = model.Width;
    return driver;
}

TSaremaXTDisplayDM::TSaremaXTDisplayDM(QObject *parent)
    : T_CustomerDisplayDM(parent)
{
    Width = 10;
}

// The base class handles the write first. For mode -1 with a driver connected, the result is
// DisplayText's instead of the base's, so a line other than 1 gives false there.
bool TSaremaXTDisplayDM::WriteLine(int line, QString &text, int mode)
{
    const bool written = T_CustomerDisplayDM::WriteLine(line, text, mode);
    if (mode == -1 && Driver)
        return Driver->DisplayText(line, text);
    return written;
}

void TSaremaXTDisplayDM::StartScroll() { }

TDPSS1000OnLineDM::TDPSS1000OnLineDM(QObject *parent)
    : TSaremaOnLineDM(parent)
{
    ModelName = QStringLiteral("DPS S-1000 On-Line");
    PrintWidth = 22;
}

void TDPSS1000OnLineDM::SplitReceiptEndLine(const QByteArray &frame, QString &date, QString &number) const
{
    // Offsets count from 0 over the whole frame: STX, two length bytes and the payload's first
    // byte come before the date at 4. A frame that is too short gives shorter or empty texts,
    // since mid does not read past the end.
    date = QString::fromLatin1(frame.mid(4, 10));
    number = QString::fromLatin1(frame.mid(22, 4));
}

TSaremaBatchDM::TSaremaBatchDM(QObject *parent)
    : TSaremaOnLineDM(parent)
    , DEPMDS(NewDepartmentSales())
{
    ModelName = QStringLiteral("SAREMA XT 232 Batch");
    m_settings.Mode = 0;
    // The width matches the left(19) applied to the department names stored in this field.
    DEPMDS->AddField(QStringLiteral("DEP_DESC"), ftString, 19);
}

// Defined here because the header only forward-declares TdxMemData, and unique_ptr needs the
// complete type to delete it.
TSaremaBatchDM::~TSaremaBatchDM() = default;

// Loads the VAT rates and then every department into Departments. It stops at the first department
// that cannot be read and returns false, keeping those already loaded; a DepartmentCount of 0 also
// gives false, as the loop never runs.
bool TSaremaBatchDM::StartDevice()
{
    if (!T_PointOfSalesDM::StartDevice() || !ReadVatRates(VatRates))
        return false;
    Departments.clear();
    bool result = false;
    for (qint32 n = 1; n <= DepartmentCount; ++n) {
        DepRec.Number = n;
        result = succeeded(ReadDepartments());
        if (!result)
            break;
        // Entry 0 stays a default one, so that a department's number is its index. ProgramPlu
        // looks up the VAT index this way.
        Departments.resize(n + 1);
        Departments[n] = TDepData { DepRec.VatIndex, DepRec.Name.left(19), 1 };
    }
    return result;
}

// There is no file to prepare, because FillPluRecord programs each item into the register as its
// row comes in.
bool TSaremaBatchDM::BuildPluFile()
{
    return true;
}

// Returns false only when programming the PLU fails. Rows of other item types, codes that are not
// PLU numbers and PLUs the register does not return are passed over with true, so that they do not
// count as failures.
bool TSaremaBatchDM::FillPluRecord(TDataSet &itemPrices)
{
    const TBatchItemRow item = ReadBatchItemRow(*this, itemPrices);
    if (item.ItemType != 0 && item.ItemType != 2)
        return true;
    const QString code = item.Code.trimmed();
    if (!isPluCode(code))
        return true;
    ItemRec.PluNumber = code.toInt();
    // The read comes before the changes because it fills ItemRec with the PLU's present flags,
    // which ProgramPlu writes back along with the new description, department and price.
    if (!succeeded(ReadPluTable()))
        return true;
    ItemRec.Description = item.Description;
    ItemRec.Department = item.Department;
    ItemRec.Price = item.Price;
    return succeeded(ProgramPlu());
}

qint32 TSaremaBatchDM::SendPluFile(const PosTransferLog &log)
{
    Q_UNUSED(log);
    return 0;
}

bool TSaremaBatchDM::PrepareSalesRead()
{
    return true;
}

bool TSaremaBatchDM::EndSalesTransfer()
{
    return true;
}

// Reads all departments into DEPMDS, then reports the PLU sales as one receipt while taking them
// off their departments, and last reports what remains per department as a second receipt. The
// order matters: reporting departments before the subtraction would count PLU sales twice.
qint32 TSaremaBatchDM::ReadSales(const PosTransferLog &log)
{
    const auto say = [&log](const QString &line) {
        if (log)
            log(line);
    };
    DEPMDS->Close();
    DEPMDS->Open();

    say(QStringLiteral("Πωλήσεις Τμημάτων ... "));
    for (qint32 n = 1; n <= DepartmentCount; ++n) {
        DepRec.Number = n;
        // A department that cannot be read gets no row, and the read goes on with the next one.
        if (!succeeded(FetchDepartmentSales()))
            continue;
        try {
            DEPMDS->Append();
            DEPMDS->FieldByName(QStringLiteral("DEP_ID")).SetAsInteger(n);
            DEPMDS->FieldByName(QStringLiteral("DEP_QUANT")).SetAsFloat(DepRec.Figures1.Quantity);
            DEPMDS->FieldByName(QStringLiteral("DEP_VALUE")).SetAsFloat(DepRec.Figures1.Amount1);
            DEPMDS->FieldByName(QStringLiteral("DEP_DESC")).SetAsString(DepRec.Name.left(19));
            DEPMDS->Post();
        } catch (const std::exception &) {
            // Drops the half-filled row, so that the next Append starts clean.
            DEPMDS->Cancel();
        }
    }

    say(QStringLiteral("Πωλήσεις PLU Codes ... "));
    bool pluFound = false;
    for (qint32 n = 1; n <= PluCount; ++n) {
        ItemRec.PluNumber = n;
        if (!succeeded(FetchPluSales()) || (ItemRec.SoldQuantity == 0 && ItemRec.SoldAmount == 0))
            continue;
        // Taken out before the look-up, so that they stay the register's figures whatever the
        // look-up puts into the shared ItemRec.
        const double quantity = ItemRec.SoldQuantity;
        const double amount = ItemRec.SoldAmount;
        // The host's code may be the number with leading zeros, up to four digits.
        const QString code = QString::number(n);
        // A PLU the host does not know is not subtracted, so its sales stay in the department's
        // row and are reported with the second receipt.
        if (code.size() >= pluCodeWidth || !LookupPluCode(*this, code))
            continue;
        if (OnSaleLine)
            OnSaleLine(0, quantity, ItemRec.Price, amount);
        // With 10.00 sold in a department and 4.00 of it through this PLU, 6.00 is left for the
        // department line.
        SubtractItemFromDepartment(*this, *DEPMDS, amount, quantity);
        pluFound = true;
    }
    if (pluFound && OnCloseReceipt)
        OnCloseReceipt(QString(), QDateTime::currentDateTime(), 0, 0);

    bool departmentLine = false;
    for (DEPMDS->First(); !DEPMDS->Eof(); DEPMDS->Next()) {
        const double quantity = DEPMDS->FieldByName(QStringLiteral("DEP_QUANT")).AsFloat();
        const double value = DEPMDS->FieldByName(QStringLiteral("DEP_VALUE")).AsFloat();
        if (quantity == 0 && value == 0)
            continue;
        // Cleared so that nothing of the last PLU carries over into the department's line.
        ItemRec = TOnlineItemRec();
        if (OnLookupDepartment)
            OnLookupDepartment(DEPMDS->FieldByName(QStringLiteral("DEP_ID")).AsInteger());
        // The unit price is derived from the totals: 12.00 for a quantity of 4 gives 3.00. A
        // quantity of 0 falls back to ItemRec.Price to avoid dividing by zero.
        if (OnSaleLine)
            OnSaleLine(0, quantity, quantity != 0 ? value / quantity : ItemRec.Price, value);
        departmentLine = true;
    }
    if (departmentLine && OnCloseReceipt)
        OnCloseReceipt(QString(), QDateTime::currentDateTime(), 0, 0);
    DEPMDS->Close();
    return 1;
}
