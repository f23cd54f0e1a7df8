#!/usr/bin/env python3
"""The device field check's own test (CTest device_fields_check_test):

    python3 cmake/tests/check_device_fields_test.py <source root>

Each case writes its files into a small throwaway tree beside a driver header,
with the unity batches a configuration would write for its sources, and runs
cmake/CheckDeviceFields.py over it: a breach must stop the check with its file,
line and what it reached, a case that is allowed must pass it (checkcases.py).
The writes the compiler refuses are planted in compile_walls_test.py.
"""
from checkcases import run_cases, unity_batch


def batch(*sources, target="devices_station", number=0):
    """A unity batch of a library of devices/."""
    return unity_batch("devices", target, number, sources)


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
        **batch("devices/station/Cash2FormDevice.cpp"),
        "devices/station/Cash2FormDevice.cpp":
            '#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"\n\n'
            "class TResettingMicrelec final : public TMicrelecDM\n{\n    void Reset() { LastZNumber = 0; }\n};\n"},
     "devices/station/Cash2FormDevice.cpp:3: the class TResettingMicrelec derives from the fiscal driver TMicrelecDM "
     "outside the driver's folders: a derived class reaches its protected fields"),
    ("a holder derives from the driver class itself, its template base beside it", {
        **batch("devices/holders/RetailClientDM.cpp", target="devices_holders"),
        "devices/holders/RetailClientDM.cpp":
            '#include "devices/fiscal/T_PointOfSalesDM.h"\n#include "RetailClientDM.h"\n',
        "devices/holders/RetailClientDM.h":
            "#pragma once\nclass TRetailClientDriver : public QList<int>, public T_PointOfSalesDM\n{\n};\n"},
     "devices/holders/RetailClientDM.h:2: the class TRetailClientDriver derives from the fiscal driver "
     "T_PointOfSalesDM outside the driver's folders: a derived class reaches its protected fields"),
    # What passed the check when it read each file's own spelling, each writing the driver's state.
    ("a driver derived outside through an alias", {
        **batch("pos/window/TRetailZPanel.cpp", target="pos_window"),
        "pos/window/TRetailZPanel.cpp":
            '#include "devices/fiscal/T_PointOfSalesDM.h"\n\nnamespace {\nusing Base = T_PointOfSalesDM;\n'
            "class TZResetter : public Base\n{\npublic:\n    void Reset() { LastZNumber = 0; }\n};\n}\n"
            "void ResetZ(T_PointOfSalesDM &driver)\n{\n    static_cast<TZResetter &>(driver).Reset();\n}\n"},
     "pos/window/TRetailZPanel.cpp:5: the class TZResetter derives from the fiscal driver T_PointOfSalesDM outside "
     "the driver's folders: a derived class reaches its protected fields"),
    ("a driver derived outside through a template's parameter", {
        **batch("pos/window/TRetailZPanel.cpp", target="pos_window"),
        "pos/window/ZResetting.h":
            "#pragma once\ntemplate <typename Driver>\nclass TZResetting : public Driver\n{\npublic:\n"
            "    void Reset() { this->LastZNumber = 0; }\n};\n",
        "pos/window/TRetailZPanel.cpp":
            '#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"\n#include "ZResetting.h"\n\n'
            "void ResetZ(TMicrelecDM &driver)\n{\n    static_cast<TZResetting<TMicrelecDM> &>(driver).Reset();\n}\n"},
     "pos/window/ZResetting.h:3: the class TZResetting derives from the fiscal driver TMicrelecDM outside the "
     "driver's folders, given it at pos/window/TRetailZPanel.cpp:6: a derived class reaches its protected fields"),
    ("a friend by a template's specialization", {
        "devices/drivers/fiscal/micrelec/TMicrelecDM.h":
            '#pragma once\n#include "devices/fiscal/T_PointOfSalesDM.h"\n'
            "template <typename Reader> struct TZPeek;\n"
            "class TMicrelecDM : public T_PointOfSalesDM\n{\n    template <typename Reader> friend struct TZPeek;\n};\n",
        "pos/window/TRetailZPanel.cpp":
            '#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"\n\n'
            "template <> struct TZPeek<int>\n{\n    static void Reset(TMicrelecDM &driver) { driver.LastZNumber = 0; }\n};\n"},
     "devices/drivers/fiscal/micrelec/TMicrelecDM.h:6: befriends the template TZPeek: any file may specialize it, "
     "and a friend of a driver reaches its protected fields"),
    ("a friend naming one specialization, defined outside", {
        "devices/drivers/fiscal/micrelec/TMicrelecDM.h":
            '#pragma once\n#include "devices/fiscal/T_PointOfSalesDM.h"\n'
            "template <typename Reader> struct TZPeek {};\n"
            "class TMicrelecDM : public T_PointOfSalesDM\n{\n    friend struct TZPeek<TMicrelecDM>;\n};\n",
        "pos/window/TRetailZPanel.cpp":
            '#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"\n\n'
            "template <> struct TZPeek<TMicrelecDM>\n{\n    static void Reset(TMicrelecDM &d) { d.LastZNumber = 0; }\n};\n"},
     "devices/drivers/fiscal/micrelec/TMicrelecDM.h:6: befriends the template TZPeek: any file may specialize it, "
     "and a friend of a driver reaches its protected fields"),
    ("a driver reached through an alias template, a system template and a neighbour's alias in the batch", {
        **batch("pos/window/RetailAliases.cpp", "pos/window/TRetailZPanel.cpp", target="pos_window"),
        "pos/window/RetailAliases.cpp":
            '#include "devices/drivers/fiscal/micrelec/TMicrelecDM.h"\n\n'
            "using TNeighbourDriver = TMicrelecDM;\ntemplate <typename T> using Same = T;\n",
        "pos/window/TRetailZPanel.cpp":
            "class TByNeighbour : public TNeighbourDriver\n{\n};\n"
            "class TBySame : public Same<T_PointOfSalesDM>\n{\n};\n"
            "class TByChoice : public std::conditional_t<true, TMicrelecDM, int>\n{\n};\n"
            "class TByExpression : public decltype(MakeDriver())\n{\n};\n"},
     ["pos/window/TRetailZPanel.cpp:7: the class TByChoice derives from the fiscal driver TMicrelecDM outside the "
      "driver's folders: a derived class reaches its protected fields",
      "pos/window/TRetailZPanel.cpp:10: the class TByExpression derives from a base the check cannot resolve, in a "
      "unit that reads the fiscal driver: name its base",
      "pos/window/TRetailZPanel.cpp:1: the class TByNeighbour derives from the fiscal driver TMicrelecDM outside the "
      "driver's folders: a derived class reaches its protected fields",
      "pos/window/TRetailZPanel.cpp:4: the class TBySame derives from the fiscal driver T_PointOfSalesDM outside the "
      "driver's folders: a derived class reaches its protected fields"]),

    ("constants, functions, aliases, protected fields and the key's friends", {}, None),
    ("friends and drivers in the driver's folders, derived drivers in tests, templates given no driver", {
        **batch("pos/window/TRetailZPanel.cpp", "pos/window/T_RetailForm.cpp", target="pos_window"),
        **batch("pos/tests/retail_payments_test.cpp", target="pos_tests"),
        "pos/window/TRetailZPanel.cpp":
            '#include "devices/fiscal/T_PointOfSalesDM.h"\n'
            "template <typename Base> class TWithCaption : public Base\n{\n};\n"
            "using TCaptionedWidget = TWithCaption<QWidget>;\n"
            "class TDriverPanel : public QWidget\n{\n    T_PointOfSalesDM *m_driver = nullptr;\n};\n",
        "pos/window/T_RetailForm.cpp": '#include "T_RetailForm.h"\n',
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
        **batch("pos/window/TRetailDevicePanel.cpp", target="pos_window"),
        "pos/window/TRetailDevicePanel.cpp":
            '#include "devices/fiscal/T_PointOfSalesDM.h"\n/* class TPanelDriver : public T_PointOfSalesDM { }; */\n'
            '#if 0\nclass TOff : public T_PointOfSalesDM\n{\n};\n#endif\n',
        "pos/window/RetailTexts.h":
            '#pragma once\nconst char *Caption = "class TQuoted : public T_PointOfSalesDM { };";\n',
        "build/generated/moc_Window.cpp": "class TMocked : public T_PointOfSalesDM\n{\n};\n"},
     None),
]


if __name__ == "__main__":
    run_cases("CheckDeviceFields.py", [(name, {**DRIVER, **files}, expected) for name, files, expected in CASES],
              "device field check", with_build=True)
