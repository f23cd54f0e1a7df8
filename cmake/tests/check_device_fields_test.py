#!/usr/bin/env python3
"""The device field check's own test (CTest device_fields_check_test):

    python3 cmake/tests/check_device_fields_test.py <source root>

Each case writes its files into a small throwaway tree beside a driver header
and runs cmake/CheckDeviceFields.py over it: a breach must stop the check with
its file, line and field, a case that is allowed must pass it (checkcases.py).
"""
from checkcases import run_cases

DRIVER_HEADER = ("#pragma once\n\nclass T_PointOfSalesDM : public QObject,\n                         public TPosReceiptPrinter\n"
                 "{\n    Q_OBJECT\npublic:\n    explicit T_PointOfSalesDM(QObject *parent = nullptr);\n"
                 "    void SetPrintMode(quint8 mode) override;\n"
                 "    void SetClerkNumber(qint32 clerk) { Clerk = clerk; }\n%s"
                 "    PosDriverState GetState() const { return State; }\n\n"
                 "protected:\n    PosDriverState State = PosDriverState::Closed;\n    TPointOfSalesError LastError;\n"
                 "    std::array<qint32, 7> CommCounters{};\n    TPosText HeaderLines{this};\n"
                 "    quint8 Eft1Available = 0;\n    qint32 TotalNumber = 0;\n"
                 "    quint8 PrintMode = 0; // 0 fiscal receipt\n    qint32 Clerk = 1;\n"
                 "    TOnlineItemRec ItemRec;\n    quint8 Mode = 0;\n"
                 "    std::function<void(qint32 kind, TRequestData &data)>\n        OnRequestData;\n\n"
                 "private:\n    bool displaysFollowState() const { return Mode == 1; }\n    qint32 Hidden = 0;\n};\n")
DRIVER = {"devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % ""}

CASES = [
    # name, files, expected report line (None: the check passes)
    ("the window writes the link state through its member", {
        "pos/window/T_RetailForm.h": "#pragma once\nclass T_RetailForm\n{\n    T_PointOfSalesDM *m_driver = nullptr;\n};\n",
        "pos/window/T_RetailForm.cpp":
            '#include "T_RetailForm.h"\n\nvoid T_RetailForm::PrintLines()\n{\n    m_driver->State = PosDriverState::Open;\n}\n'},
     "pos/window/T_RetailForm.cpp:5: writes the fiscal driver's field State from outside the driver"),
    ("a request through a local reference", {
        "pos/engine/TRetailBaseRequests.cpp":
            "qint32 TRetailBaseRequests::OpenReceipt()\n{\n    T_PointOfSalesDM &driver = *m_device;\n"
            "    driver.TotalNumber = qint32(2);\n    return 1;\n}\n"},
     "pos/engine/TRetailBaseRequests.cpp:4: writes the fiscal driver's field TotalNumber from outside the driver"),
    ("a counter of the array, compound", {
        "devices/station/Cash2FormDevice.cpp":
            "void Count(T_PointOfSalesDM *driver)\n{\n    driver->CommCounters[2] += 1;\n}\n"},
     "devices/station/Cash2FormDevice.cpp:3: writes the fiscal driver's field CommCounters from outside the driver"),
    ("a member of a record, on the next line", {
        "pos/window/TRetailScale.cpp":
            "void Weigh(T_PointOfSalesDM &driver)\n{\n    driver\n        .LastError.Code = 12;\n}\n"},
     "pos/window/TRetailScale.cpp:4: writes the fiscal driver's field LastError from outside the driver"),
    ("an increment before the field", {
        "devices/jobs/FiscalJobRunner.cpp":
            '#include "FiscalJobRunner.h"\nvoid TFiscalJobRunner::Next()\n{\n    ++m_driver->TotalNumber;\n}\n',
        "devices/jobs/FiscalJobRunner.h":
            "#pragma once\nclass TFiscalJobRunner\n{\n    T_PointOfSalesDM *m_driver = nullptr;\n};\n"},
     "devices/jobs/FiscalJobRunner.cpp:4: writes the fiscal driver's field TotalNumber from outside the driver"),
    ("through an accessor a header two includes away declares", {
        "pos/window/TRetailDBForm.cpp":
            '#include "TRetailDBForm.h"\nvoid TRetailDBForm::Card()\n{\n    Driver()->Eft1Available = 1;\n}\n',
        "pos/window/TRetailDBForm.h": '#pragma once\n#include "pos/window/T_RetailForm.h"\n',
        "pos/window/T_RetailForm.h":
            "#pragma once\nclass T_RetailForm\n{\npublic:\n    T_PointOfSalesDM *Driver() const;\n};\n"},
     "pos/window/TRetailDBForm.cpp:4: writes the fiscal driver's field Eft1Available from outside the driver"),
    ("the holder writes a field beside its hand-overs", {
        "devices/holders/T_FiscalDeviceDM.cpp":
            "void T_FiscalDeviceDM::Wire(T_PointOfSalesDM &driver)\n{\n"
            "    driver.SetEvents(TPosDriverEvents{});\n    driver.SetVatRates(VatRates);\n"
            "    driver.CommCounters = {};\n}\n"},
     "devices/holders/T_FiscalDeviceDM.cpp:5: writes the fiscal driver's field CommCounters from outside the driver"),
    ("a new public data member", {"devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % "    qint32 Fresh = 0;\n"},
     "devices/fiscal/T_PointOfSalesDM.h:11: declares the fiscal driver's field Fresh public: its state is protected, "
     "read through a getter"),
    ("a field that was read from outside, public again", {
        "devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % "    qint32 LastZNumber = 0;\n"},
     "devices/fiscal/T_PointOfSalesDM.h:11: declares the fiscal driver's field LastZNumber public: its state is "
     "protected, read through a getter"),
    ("a peripheral owner public again, its type a template of two arguments", {
        "devices/fiscal/T_PointOfSalesDM.h":
            DRIVER_HEADER % "    std::array<std::unique_ptr<T_CustomerDisplayDM>, 5> Displays;\n"},
     "devices/fiscal/T_PointOfSalesDM.h:11: declares the fiscal driver's field Displays public: its state is "
     "protected, read through a getter"),
    ("a new public record after an inline body, on two lines", {
        "devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % "    std::function<void(qint32 kind)>\n        OnFresh;\n"},
     "devices/fiscal/T_PointOfSalesDM.h:12: declares the fiscal driver's field OnFresh public: its state is protected, "
     "read through a getter"),
    ("a public constant of the class", {
        "devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % "    static constexpr int DisplayPlaces = 5;\n"},
     None),
    ("settings handed over outside the holder", {
        "pos/window/T_RetailForm.cpp":
            "void T_RetailForm::Text(T_PointOfSalesDM *driver)\n{\n    TPosDriverSettings settings = driver->Settings();\n"
            "    settings.PrintMode = 1;\n    driver->Configure(settings);\n}\n"},
     "pos/window/T_RetailForm.cpp:5: hands the fiscal driver its settings outside its holder"),
    ("settings handed over through a dereferenced owner", {
        "devices/holders/RetailClientDM.cpp":
            '#include "RetailClientDM.h"\nvoid TRetailClientDM::Open()\n{\n    (*m_driver).Configure(m_settings);\n}\n',
        "devices/holders/RetailClientDM.h":
            "#pragma once\nclass TRetailClientDM\n{\n    std::unique_ptr<T_PointOfSalesDM> m_driver;\n};\n"},
     "devices/holders/RetailClientDM.cpp:4: hands the fiscal driver its settings outside its holder"),
    ("a field written through a dereferenced pointer", {
        "devices/station/Cash2FormDevice.cpp":
            "void Count(T_PointOfSalesDM *driver)\n{\n    (*driver).State = PosDriverState::Closed;\n}\n"},
     "devices/station/Cash2FormDevice.cpp:3: writes the fiscal driver's field State from outside the driver"),

    ("the driver's own files", {
        "devices/fiscal/PosLookups.cpp":
            "void T_PointOfSalesDM::SetPrintMode(quint8 mode)\n{\n    PrintMode = mode;\n}\n",
        "devices/drivers/fiscal/sarema/SaremaDM.cpp":
            "void Start(T_PointOfSalesDM &driver)\n{\n    driver.Mode = 2;\n    ++driver.CommCounters[4];\n}\n",
        "devices/serial/T_AsynchPointOfSalesDM.cpp":
            "void Nak(T_PointOfSalesDM *driver)\n{\n    driver->CommCounters[0]++;\n}\n"},
     None),
    ("reads, comparisons and operations", {
        "pos/window/T_RetailForm.cpp":
            "bool T_RetailForm::Print(T_PointOfSalesDM *driver)\n{\n    const qint32 total = driver->TotalNumber;\n"
            "    if (driver->CommCounters[0] == 1 || driver->TotalNumber != 2 || driver->TotalNumber <= 1\n"
            "        || driver->LastError.Code >= 3)\n"
            "        driver->SetPrintMode(1);\n    driver->HeaderLines.SetText(QString());\n"
            "    return total == 0;\n}\n"},
     None),
    ("fields alike of other records and holders", {
        "devices/holders/T_FiscalDeviceDM.cpp":
            "void T_FiscalDeviceDM::Prepare(T_FiscalDeviceDM *holder, TFiscCmdRec &line)\n{\n"
            "    holder->Mode = 2;\n    line.ItemRec.Price = 1;\n    PrintMode = 1;\n}\n"},
     None),
    ("the holder hands over the settings, and everyone reads them", {
        "devices/holders/T_FiscalDeviceDM.cpp":
            "void T_FiscalDeviceDM::Wire(T_PointOfSalesDM &driver)\n{\n"
            "    TPosDriverSettings settings = driver.Settings();\n    driver.Configure(settings);\n}\n",
        "devices/jobs/FiscalJobCommands.cpp":
            "void Flags(T_PointOfSalesDM *driver)\n{\n"
            "    driver->SetPrintModeFlags(driver->Settings().PrintModeFlags | 1);\n}\n"},
     None),
    ("the holder's and the window's hand-overs through operations", {
        "devices/holders/T_FiscalDeviceDM.cpp":
            "void T_FiscalDeviceDM::Wire(T_PointOfSalesDM &driver)\n{\n    TPosDriverEvents events;\n"
            "    events.OnPayment = [this] { AddPayment(); };\n    driver.SetEvents(std::move(events));\n"
            "    driver.SetDepartments(Departments);\n    driver.SetClerkNumber(2);\n}\n",
        "pos/window/T_RetailForm.cpp":
            "void T_RetailForm::Wire(T_PointOfSalesDM *driver)\n{\n    driver->SetRequestDataHandler(nullptr);\n}\n"},
     None),
    ("tests, test support and benchmarks plant states, comments and literals", {
        "pos/tests/retail_payments_test.cpp": "void Plant(T_PointOfSalesDM &driver) { driver.Eft1Available = 1; }\n",
        "testsupport/devices/recordingposdm.h": "void Plant(T_PointOfSalesDM *driver) { driver->Mode = 2; }\n",
        "bench/devices_jobs.cpp": "void Plant(T_PointOfSalesDM &driver) { driver.PrintMode = 1; }\n",
        "pos/window/TRetailNotes.cpp":
            "void Note(T_PointOfSalesDM *driver)\n{\n    // driver->PrintMode = 1; was the old way\n"
            '    Log("driver->Mode = 2");\n}\n'},
     None),
    ("a build folder", {"build/generated/moc_Window.cpp": "void F(T_PointOfSalesDM *d) { d->Mode = 2; }\n"}, None),
]


if __name__ == "__main__":
    run_cases("CheckDeviceFields.py", [(name, {**DRIVER, **files}, expected) for name, files, expected in CASES],
              "device field check")
