// The station set-up form's settings: which control edits which stored value,
// and how they are loaded from the holder and stored back.
#include "Cash2Form.h"

#include "AdvertiserPanel.h"
#include "StationSettings.h"

#include <devices/holders/T_FiscalDeviceDM.h>
#include <devices/holders/T_RetailClientDM.h>

#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/security/SLib.h>
#include <core/ui/ColorNumber.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

using namespace StationSettings;

namespace {

// ChoiceOfByte receives the number of entries along with the byte, because the lists differ in
// length and a stored byte may not fit the list at hand.
void SelectByte(QComboBox *list, quint8 byte)
{
    list->setCurrentIndex(ChoiceOfByte(byte, list->count()));
}

} // namespace

// terminal counts from 1, while Eft counts from 0: terminal 2 uses Eft[1]. Values outside the
// array must not be passed. LoadParams and StoreParams both take their fields from here, so the
// order of the list is the order of the stored text, and changing it would shift existing
// settings.
std::vector<TSettingsField> T_Cash2Form::eftFields(int terminal)
{
    const TEftControls &eft = Eft[size_t(terminal - 1)];
    return {TextField(eft.IP), TextField(eft.Port), ListField(eft.Type), TextField(eft.Serial), SpinField(eft.Time)};
}

// The order here fixes the order in the stored text. It differs from the order of the rows on the
// page, where the type comes first.
std::vector<TSettingsField> T_Cash2Form::cashTerminalFields()
{
    return {TextField(CashTerminalIP),       TextField(CashTerminalPort),     ListField(CashTerminalType),
            TextField(CashTerminalUser),     TextField(CashTerminalUserName), TextField(CashTerminalPassword)};
}

// The colours have no control that holds a number, so they go through a getter and a setter. The
// getter reads the member when the text is built, not when this list is made; the setter goes
// through setPanelColour so the panel takes part in the change.
std::vector<TSettingsField> T_Cash2Form::displayFields()
{
    return {ListField(Display3Type),
            NumberField([this] { return m_labelColour; },
                        [this](qint64 value) { setPanelColour(LabelColorPnl, int(value), true); }),
            NumberField([this] { return m_backColour; },
                        [this](qint64 value) { setPanelColour(BackColorPnl, int(value), true); }),
            SpinField(SpinEdit1),
            SpinField(SpinEdit2),
            SpinField(SpinEdit3),
            SpinField(SpinEdit4),
            TextField(LogoEdit)};
}

// The panel supplies its own fields, and the type is added behind them. It therefore comes last in
// the stored text, after whatever number of fields the panel has.
std::vector<TSettingsField> T_Cash2Form::advertiserFields()
{
    std::vector<TSettingsField> fields = Advertiser->Fields();
    fields.push_back(ListField(AdvertiserType));
    return fields;
}

void T_Cash2Form::loadText(const QString &text, const std::vector<TSettingsField> &fields)
{
    LoadSettingsText(text, fields);
}

QString T_Cash2Form::buildText(const std::vector<TSettingsField> &fields)
{
    return BuildSettingsText(fields);
}

// -- Configuration string ----------------------------------------------------

namespace {

// The list controls of the configuration string by position.
struct TByteList
{
    // Index into the configuration bytes, counted from 0.
    int Position;
    QComboBox *List;
};

} // namespace

// Reads a byte string in which each setting has a fixed position. A string that ends early is
// accepted: controls beyond its end keep their present state. With 60 bytes, the keyboard block at
// 50 to 55 is read and the scanner block, from 60 on, is left alone.
void T_Cash2Form::loadConfiguration(const QByteArray &params)
{
    const auto byteAt = [&params](int position) -> std::optional<quint8> {
        if (params.size() > position)
            return quint8(params.at(position));
        return std::nullopt;
    };
    // A port takes consecutive bytes from its first position, one per list. The keyboard port
    // starts at 50, so its third list reads byte 52, and the model list follows at 55.
    const auto loadPort = [&](const TPortControls &port, int first) {
        const QList<QComboBox *> lists = port.Lists();
        for (int i = 0; i < lists.size(); ++i) {
            if (const auto byte = byteAt(first + i))
                SelectByte(lists.at(i), *byte);
        }
    };
    loadPort(DevicePort, 0);
    // Two flags share this byte: bit 0 is the first box and bit 1 the second. A value of 3 checks
    // both; a value of 2 checks the second alone, which then stays disabled because its enabling
    // follows the first.
    if (const auto byte = byteAt(7)) {
        Scaner2Prefix->setChecked(*byte & 1);
        Scaner2PrefixB->setChecked(*byte & 2);
    }
    Scaner2PrefixB->setEnabled(Scaner2Prefix->isChecked());
    loadPort(Display1Port, 20);
    loadPort(Display2Port, 30);
    loadPort(ScalePort, 40);
    loadPort(KeyboardPort, 50);
    loadPort(ScanerPort, 60);
    loadPort(DrawerPort, 70);
    loadPort(ModemPort, 90);
    loadPort(MonitorPort, 100);
    // These positions must match the table in storeConfiguration; a list with different positions
    // in the two would be saved in one place and read from another.
    const TByteList lists[] = {{25, DisplayType}, {26, Color1},     {35, Display2Type}, {36, Color2},
                               {45, ScaleType},   {55, KeyboardType}, {65, ScanerType}, {75, DrawerType},
                               {80, ExtraPrinter}, {81, ExtraVForm}, {95, ModemType},  {105, MonitorType}};
    for (const TByteList &entry : lists) {
        if (const auto byte = byteAt(entry.Position))
            SelectByte(entry.List, *byte);
    }
    // One byte carries both the termination and the time-out. The time-out is checked against the
    // list before it is selected, and a value outside it clears the selection.
    if (const auto byte = byteAt(66)) {
        int termination = -1;
        int timeout = -1;
        UnpackScannerTermination(*byte, termination, timeout);
        ScanerTerm->setCurrentIndex(termination);
        ScanerTicks->setCurrentIndex(timeout >= 0 && timeout < ScanerTicks->count() ? timeout : -1);
    }
    if (const auto byte = byteAt(67))
        ScanerPrefix->setChecked(*byte & 1);
    if (const auto byte = byteAt(76))
        RTSCBox->setChecked(*byte & 1);
    UpdateScanerTimeout();
}

// Writes the same positions that loadConfiguration reads and touches no others, so the remaining
// bytes of params pass through unchanged. The highest position is 105, so params must already hold
// at least 106 bytes; StoreParams sees to that by calling ExtendedParams first.
void T_Cash2Form::storeConfiguration(QByteArray &params) const
{
    const auto put = [&params](int position, quint8 value) { params[position] = char(value); };
    const auto storePort = [&](const TPortControls &port, int first) {
        const QList<QComboBox *> lists = port.Lists();
        for (int i = 0; i < lists.size(); ++i)
            put(first + i, ByteOfChoice(lists.at(i)->currentIndex()));
    };
    storePort(DevicePort, 0);
    // The reverse of the two flags read on loading: both boxes checked give 1 | 2 = 3. The state
    // of the second box is stored even while it is disabled.
    put(7, quint8((Scaner2Prefix->isChecked() ? 1 : 0) | (Scaner2PrefixB->isChecked() ? 2 : 0)));
    storePort(Display1Port, 20);
    storePort(Display2Port, 30);
    storePort(ScalePort, 40);
    storePort(KeyboardPort, 50);
    storePort(ScanerPort, 60);
    storePort(DrawerPort, 70);
    storePort(ModemPort, 90);
    storePort(MonitorPort, 100);
    const TByteList lists[] = {{25, DisplayType}, {26, Color1},     {35, Display2Type}, {36, Color2},
                               {45, ScaleType},   {55, KeyboardType}, {65, ScanerType}, {75, DrawerType},
                               {80, ExtraPrinter}, {81, ExtraVForm}, {95, ModemType},  {105, MonitorType}};
    for (const TByteList &entry : lists)
        put(entry.Position, ByteOfChoice(entry.List->currentIndex()));
    put(66, ScanerTerminationByte());
    put(67, ScanerPrefix->isChecked() ? 1 : 0);
    put(76, RTSCBox->isChecked() ? 1 : 0);
}

quint8 T_Cash2Form::ScanerTerminationByte() const
{
    // Counterpart of the unpacking in loadConfiguration; both list indexes are passed as they are,
    // including -1 for a list without a selection.
    return PackScannerTermination(ScanerTerm->currentIndex(), ScanerTicks->currentIndex());
}

// -- Loading and storing -------------------------------------------------------

void T_Cash2Form::LoadParams()
{
    // The inherited settings are loaded even without a device; the rest needs one and leaves the
    // controls as they are if there is none.
    T_CashForm::LoadParams();
    if (!Device)
        return;
    // Loading sets many lists in turn, and their change signals run as usual. The flag makes
    // ReattachKeyboard ignore them until everything is in place.
    m_loading = true;
    loadConfiguration(Device->Params);
    loadText(Device->EftParams, eftFields(1));
    loadText(Device->Eft2Params, eftFields(2));
    // Stored text may leave a type list without a selection; the first entry is then chosen.
    for (const TEftControls &eft : Eft) {
        if (eft.Type->currentIndex() < 0)
            eft.Type->setCurrentIndex(0);
    }
    loadText(Device->CashTerminalParams, cashTerminalFields());
    if (CashTerminalType->currentIndex() < 0)
        CashTerminalType->setCurrentIndex(0);
    loadText(Device->DisplayParams, displayFields());
    loadText(Device->AdvDisplayParams, advertiserFields());
    UpdateResolution();
    UpdatePictureSource();
    MemoHeader->setPlainText(Device->HeaderText);
    MemoFooter->setPlainText(Device->FooterText);
    // The device keeps milliseconds, the control shows seconds: 2500 becomes 2.5, and StoreParams
    // multiplies back to 2500.
    Timer->setValue(Device->TimerInterval / 1000.0);
    LoadKeyMap(Device->KeyMap);
    fillTables();
    UpdateDisplayColours();
    UpdateAppDisplay();
    UpdateModemPorts();
    m_loading = false;
}

void T_Cash2Form::fillTables()
{
    fillVatRows(Device->VatRates);
    fillDepartmentRows(Device->Departments);
    fillPaymentRows(Device->Payments);
    fillSaleTypeRows(Device->SaleTypes);
}

namespace {

// The fill callbacks just append, so the table is closed and reopened first to start without the
// old rows. The cursor ends on the first row, and the controls are enabled last, so the grid does
// not follow the intermediate steps.
void Refill(TdxMemData *rows, const std::function<void()> &fill)
{
    rows->DisableControls();
    rows->Close();
    rows->Open();
    fill();
    rows->First();
    rows->EnableControls();
}

} // namespace

// Entry 0 of the array is skipped, and the index serves as the code: an array of 6 gives rows 1 to
// 5, and an empty one gives no rows.
void T_Cash2Form::fillVatRows(const TArrVatData &rates)
{
    Refill(VatMDS, [&] {
        for (qsizetype i = 1; i < rates.size(); ++i) {
            VatMDS->Append();
            VatMDS->FieldByName(QStringLiteral("VatCode")).SetComputedValue(int(i));
            VatMDS->FieldByName(QStringLiteral("VatData")).SetValue(rates.at(i));
            VatMDS->Post();
        }
    });
}

// Row codes are array indexes from 1, as with the VAT rows. The default flag is kept as the letter
// T or F, and StoreParams reads it back by testing for a leading T.
void T_Cash2Form::fillDepartmentRows(const TArrDepData &departments)
{
    Refill(DepMDS, [&] {
        for (qsizetype i = 1; i < departments.size(); ++i) {
            const TDepData &department = departments.at(i);
            DepMDS->Append();
            DepMDS->FieldByName(QStringLiteral("DepCode")).SetValue(int(i));
            DepMDS->FieldByName(QStringLiteral("DepVat")).SetValue(department.VatIndex);
            DepMDS->FieldByName(QStringLiteral("DepDef"))
                .SetValue(department.DefaultForVat ? QStringLiteral("T") : QStringLiteral("F"));
            DepMDS->FieldByName(QStringLiteral("DepDesc")).SetValue(department.Name);
            DepMDS->Post();
        }
    });
}

// Element 0 is skipped here too, but the number shown is the payment's own Number and not its
// index, so the numbers may have gaps.
void T_Cash2Form::fillPaymentRows(const TArrPayData &payments)
{
    Refill(PayMDS, [&] {
        for (qsizetype i = 1; i < payments.size(); ++i) {
            PayMDS->Append();
            PayMDS->FieldByName(QStringLiteral("PayNo")).SetValue(payments.at(i).Number);
            PayMDS->FieldByName(QStringLiteral("PayDesc")).SetValue(payments.at(i).Name);
            PayMDS->Post();
        }
    });
}

// Unlike the other tables, this one starts at element 0. A type without a positive SaleTypeId gets
// no STREF value, so the field stays unset instead of showing a number that refers to nothing.
void T_Cash2Form::fillSaleTypeRows(const TArrSaleTypes &saleTypes)
{
    Refill(SaleTypesMDS, [&] {
        for (const TSaleTypeData &type : saleTypes) {
            SaleTypesMDS->Append();
            SaleTypesMDS->FieldByName(QStringLiteral("STNO")).SetComputedValue(type.DeviceCode);
            SaleTypesMDS->FieldByName(QStringLiteral("STDESC")).SetComputedValue(type.Name);
            if (type.SaleTypeId > 0)
                SaleTypesMDS->FieldByName(QStringLiteral("STREF")).SetValue(type.SaleTypeId);
            SaleTypesMDS->Post();
        }
    });
}

// Returns whether the controls differ from the device and, if store is true, also writes them to
// it. With false it serves as a pure comparison for the device, though pending row edits are
// posted in both cases. The new values are gathered first, then compared, then written, so the
// result still tells of a change after storing.
bool T_Cash2Form::StoreParams(bool store)
{
    if (!Device)
        return T_CashForm::StoreParams(store);
    QByteArray params = ExtendedParams(Device->Params);
    storeConfiguration(params);
    const QString eft1 = buildText(eftFields(1));
    const QString eft2 = buildText(eftFields(2));
    const QString cashTerminal = buildText(cashTerminalFields());
    const QString display = buildText(displayFields());
    const QString advertiser = buildText(advertiserFields());
    // Only the station's own device keeps a key map (its keyboard tab).
    const bool station = qobject_cast<T_RetailClientDM *>(Device) != nullptr;
    // For other devices the present map is taken over, so it neither counts as a change nor gets
    // replaced by the contents of the grid.
    const QString keyMap = station ? StoredKeyMap() : Device->KeyMap;

    // An open edit is posted so that the walks below read what the user has typed.
    for (TdxMemData *rows : {VatMDS, DepMDS, SaleTypesMDS}) {
        if (rows->State() == dsEdit || rows->State() == dsInsert)
            rows->Post();
    }
    QList<double> rates;
    QList<TDepartmentRow> departments;
    QList<TSaleTypeRow> saleTypes;
    // Visits the rows in table order and then returns to the row the user was on, provided its
    // bookmark still holds. Disabled controls keep the grid from following the walk.
    const auto walk = [](TdxMemData *rows, const std::function<void()> &take) {
        const TBookmark place = rows->Bookmark();
        rows->DisableControls();
        for (rows->First(); !rows->Eof(); rows->Next())
            take();
        if (rows->BookmarkValid(place))
            rows->GotoBookmark(place);
        rows->EnableControls();
    };
    // The rates are collected by row order and the VatCode is not read. After the second of three
    // rows is deleted, the list holds two rates and the former third one comes second.
    walk(VatMDS, [&] { rates << VatMDS->FieldByName(QStringLiteral("VatData")).AsFloat(); });
    walk(DepMDS, [&] {
        departments << TDepartmentRow{DepMDS->FieldByName(QStringLiteral("DepVat")).AsInteger(), QString(),
                                      DepMDS->FieldByName(QStringLiteral("DepDef")).AsString().startsWith(u'T')};
    });
    walk(SaleTypesMDS, [&] {
        saleTypes << TSaleTypeRow{SaleTypesMDS->FieldByName(QStringLiteral("STNO")).AsInteger(),
                                  SaleTypesMDS->FieldByName(QStringLiteral("STDESC")).AsString(),
                                  SaleTypesMDS->FieldByName(QStringLiteral("STREF")).AsInteger()};
    });
    const TArrVatData vatTable = VatTableOfRows(rates);
    const TArrDepData depTable = DepartmentTableOfRows(departments);
    const TArrSaleTypes saleTypeTable = SaleTypeTableOfRows(saleTypes);
    // Whole milliseconds of the one-decimal time-out.
    const qint32 timerInterval = qint32(qRound64(Timer->value() * 1000.0));

    // The inherited call comes first on purpose: the later comparisons are skipped once changed is
    // true, and behind a || the base class might not get to store its own settings.
    bool changed = T_CashForm::StoreParams(store);
    changed = changed || MemoHeader->toPlainText() != Device->HeaderText;
    changed = changed || MemoFooter->toPlainText() != Device->FooterText;
    changed = changed || params != Device->Params;
    changed = changed || timerInterval != Device->TimerInterval;
    changed = changed || !SameVatTable(vatTable, Device->VatRates);
    changed = changed || !SameDepartmentTable(depTable, Device->Departments);
    changed = changed || !SameSaleTypeTable(saleTypeTable, Device->SaleTypes);
    changed = changed || eft1 != Device->EftParams || eft2 != Device->Eft2Params;
    changed = changed || cashTerminal != Device->CashTerminalParams || display != Device->DisplayParams;
    changed = changed || advertiser != Device->AdvDisplayParams || keyMap != Device->KeyMap;
    if (store) {
        Device->HeaderText = MemoHeader->toPlainText();
        Device->FooterText = MemoFooter->toPlainText();
        Device->Params = params;
        Device->TimerInterval = timerInterval;
        Device->VatRates = vatTable;
        Device->Departments = depTable;
        Device->SaleTypes = saleTypeTable;
        Device->EftParams = eft1;
        Device->Eft2Params = eft2;
        Device->CashTerminalParams = cashTerminal;
        Device->DisplayParams = display;
        Device->AdvDisplayParams = advertiser;
        Device->KeyMap = keyMap;
    }
    return changed;
}

// The controls are reloaded after the base class has accepted the reset, so they show the device's
// values. If it returns false, they are left untouched.
bool T_Cash2Form::SetDefault()
{
    if (!T_CashForm::SetDefault())
        return false;
    LoadParams();
    return true;
}
