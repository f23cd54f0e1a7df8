#!/usr/bin/env python3
"""The device field check's own test (CTest device_fields_check_test):

    python3 cmake/tests/check_device_fields_test.py <source root>

Each case writes its files into a small throwaway tree beside a driver header
and runs cmake/CheckDeviceFields.py over it: a breach must stop the check with
its file, line and what it reached, a case that is allowed must pass it
(checkcases.py). The writes the compiler refuses are planted in
compile_walls_test.py.
"""
from checkcases import run_cases

DRIVER_HEADER = ("#pragma once\n\n#include \"PosRecords.h\"\n\n"
                 "class T_PointOfSalesDM : public QObject,\n                         public TPosReceiptPrinter,\n"
                 "                         protected TPosDriverStatus\n"
                 "{\n    Q_OBJECT\npublic:\n    explicit T_PointOfSalesDM(QObject *parent = nullptr);\n"
                 "    void SetPrintMode(quint8 mode) override;\n"
                 "    void SetClerkNumber(qint32 clerk) { Clerk = clerk; }\n%s"
                 "    const TPosDriverStatus &Status() const { return *this; }\n"
                 "    static constexpr int DisplayPlaces = 5;\n"
                 "    using Attacher = std::function<void(T_PointOfSalesDM &driver)>;\n"
                 "    std::function<void()> ReplaceErrorShown(std::function<void()> handler)\n    {\n"
                 "        return std::exchange(OnErrorShown, std::move(handler));\n    }\n\n"
                 "protected:\n    std::array<std::unique_ptr<T_CustomerDisplayDM>, DisplayPlaces> Displays;\n"
                 "    TPosText HeaderLines{this};\n    qint32 Clerk = 1, Counters[7]{};\n"
                 "    std::function<void(qint32 kind, TRequestData &data)>\n        OnRequestData;\n\n"
                 "private:\n    friend class TPosDriverSettingsKey;\n"
                 "    bool displaysFollowState() const { return Mode == 1; }\n    qint32 Hidden = 0;\n};\n")
RECORDS = ("#pragma once\n\nstruct TPosDriverStatus\n{\n    qint32 LastZNumber = 0;\n    quint8 DocumentOpen = 0;\n};\n\n"
           "class TPosDriverSettingsKey final\n{\n    friend class T_FiscalDeviceDM;\n"
           "    friend class TPosDriverTestAccess;\n    TPosDriverSettingsKey() = default;\n};\n")
DRIVER = {"devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % "",
          "devices/fiscal/PosRecords.h": RECORDS,
          "devices/holders/T_FiscalDeviceDM.h": "#pragma once\nclass T_FiscalDeviceDM : public T_TerminalDeviceDM\n{\n};\n",
          "testsupport/devices/possettings.h": "#pragma once\nclass TPosDriverTestAccess final\n{\n};\n",
          "devices/drivers/fiscal/micrelec/TMicrelecDM.h":
              '#pragma once\n#include "devices/fiscal/T_PointOfSalesDM.h"\n'
              "class TMicrelecDM : public T_PointOfSalesDM\n{\n    friend class TMicrelecLink;\n};\n"
              "class TMicrelecLink\n{\n};\n"}

CASES = [
    # name, files, expected report line (None: the check passes)
    ("two public fields on one line", {
        "devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % "    qint32 Fresh = 0, LastZ{0};\n"},
     ["devices/fiscal/T_PointOfSalesDM.h:14: declares the fiscal driver's field Fresh public: its state is protected, "
      "read through its records",
      "devices/fiscal/T_PointOfSalesDM.h:14: declares the fiscal driver's field LastZ public: its state is protected, "
      "read through its records"]),
    ("a public array field", {
        "devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % "    void Open();\n    qint32 Counters2[7];\n"},
     "devices/fiscal/T_PointOfSalesDM.h:15: declares the fiscal driver's field Counters2 public: its state is "
     "protected, read through its records"),
    ("a public field declared by a macro of a header it includes", {
        "devices/fiscal/T_PointOfSalesDM.h": DRIVER_HEADER % "    POS_FIELD(quint8, TillOpen)\n",
        "devices/fiscal/PosRecords.h": RECORDS + "#define POS_FIELD(type, name) type name = 0;\n"},
     "devices/fiscal/T_PointOfSalesDM.h:14: declares the fiscal driver's field TillOpen public: its state is "
     "protected, read through its records"),
    ("a public pointer to a function, after an inline body on two lines", {
        "devices/fiscal/T_PointOfSalesDM.h":
            DRIVER_HEADER % "    bool IsOpen() const\n    {\n        return true;\n    }\n    void (*OnFresh)(qint32 kind);\n"},
     "devices/fiscal/T_PointOfSalesDM.h:18: declares the fiscal driver's field OnFresh public: its state is protected, "
     "read through its records"),
    ("the status record inherited publicly", {
        "devices/fiscal/T_PointOfSalesDM.h":
            (DRIVER_HEADER % "").replace("protected TPosDriverStatus", "public TPosDriverStatus")},
     "devices/fiscal/T_PointOfSalesDM.h:7: inherits the record TPosDriverStatus publicly: its fields (LastZNumber, "
     "...) are the fiscal driver's state, protected"),
    ("a driver befriends a class of the sales window", {
        "devices/drivers/fiscal/star/TStarSP300DM.h":
            "#pragma once\nclass TStarSP300DM final : public TMicrelecDM\n{\n    friend class TRetailDevicePanel;\n};\n",
        "pos/window/TRetailDevicePanel.cpp":
            "class TRetailDevicePanel\n{\n    void Reset(TStarSP300DM &driver) { driver.LastZNumber = 0; }\n};\n"},
     "devices/drivers/fiscal/star/TStarSP300DM.h:4: befriends TRetailDevicePanel, defined in "
     "pos/window/TRetailDevicePanel.cpp: a friend of a driver reaches its protected fields"),
    ("a friend function through a macro of the driver's file", {
        "devices/drivers/fiscal/camel/TCamelFiscalDM.h":
            "#pragma once\n#define LET_IN(name) friend void name(TCamelFiscalDM &);\n"
            "class TCamelFiscalDM : public T_PointOfSalesDM\n{\n    LET_IN(ResetCamel)\n};\n",
        "devices/jobs/FiscalJobCommands.cpp": "void ResetCamel(TCamelFiscalDM &driver)\n{\n    driver.Clerk = 0;\n}\n"},
     "devices/drivers/fiscal/camel/TCamelFiscalDM.h:5: befriends ResetCamel, defined in devices/jobs/FiscalJobCommands.cpp: "
     "a friend of a driver reaches its protected fields"),
    ("a friend that no file defines", {
        "devices/serial/T_AsynchPointOfSalesDM.h":
            "#pragma once\nclass T_AsynchPointOfSalesDM : public T_PointOfSalesDM\n{\n    friend struct TLater;\n};\n"},
     "devices/serial/T_AsynchPointOfSalesDM.h:4: befriends TLater, defined in no file of the driver's folders: a "
     "friend of a driver reaches its protected fields"),
    ("a class of the station derives from a driver", {
        "devices/station/Cash2FormDevice.cpp":
            '#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"\n\n'
            "class TResettingMicrelec final : public TMicrelecDM\n{\n    void Reset() { LastZNumber = 0; }\n};\n"},
     "devices/station/Cash2FormDevice.cpp:3: the class TResettingMicrelec derives from the fiscal driver TMicrelecDM "
     "outside the driver's folders: a derived class reaches its protected fields"),
    ("a holder derives from the driver class itself, its template base beside it", {
        "devices/holders/RetailClientDM.h":
            "#pragma once\nclass TRetailClientDriver : public QList<int>, public T_PointOfSalesDM\n{\n};\n"},
     "devices/holders/RetailClientDM.h:2: the class TRetailClientDriver derives from the fiscal driver "
     "T_PointOfSalesDM outside the driver's folders: a derived class reaches its protected fields"),

    ("constants, functions, aliases, protected fields and the key's friends", {}, None),
    ("friends and drivers in the driver's folders, derived drivers in tests", {
        "devices/fiscal/TNonePosDM.h": "#pragma once\nclass TNonePosDM final : public T_PointOfSalesDM\n{\n};\n",
        "devices/drivers/fiscal/letter/EutronDM.h":
            "#pragma once\nclass TEutronDM : public TMicrelecDM\n{\n    friend class TEutronLink;\n"
            "    friend void EutronFrame(TEutronDM &);\n};\n",
        "devices/drivers/fiscal/letter/EutronLink.cpp":
            "class TEutronLink\n{\n};\nvoid EutronFrame(TEutronDM &driver)\n{\n}\n",
        "testsupport/devices/recordingposdm.h":
            "#pragma once\nclass TRecordingPosDM : public T_PointOfSalesDM\n{\n    friend class TFixture;\n};\n",
        "pos/tests/retail_payments_test.cpp": "class TPlanted : public TMicrelecDM\n{\n};\n",
        "pos/window/T_RetailForm.h": "#pragma once\nclass T_RetailForm : public TRetailDBForm\n{\n"
                                     "    friend class TRetailDevicePanel;\n    T_PointOfSalesDM *m_driver = nullptr;\n};\n"},
     None),
    ("comments, literals and a build folder", {
        "devices/drivers/fiscal/star/TStarSP300DM.h":
            "#pragma once\n// friend class TRetailDevicePanel;\n"
            'const char *text = "friend class TRetailDevicePanel;";\n',
        "pos/window/TRetailDevicePanel.cpp": "/* class TPanelDriver : public T_PointOfSalesDM { }; */\n",
        "build/generated/moc_Window.cpp": "class TMocked : public T_PointOfSalesDM\n{\n};\n"},
     None),
]


if __name__ == "__main__":
    run_cases("CheckDeviceFields.py", [(name, {**DRIVER, **files}, expected) for name, files, expected in CASES],
              "device field check")
