#!/usr/bin/env python3
"""The engine wall check's own test (CTest engine_walls_check_test):

    python3 cmake/tests/check_engine_walls_test.py <source root>

Each case writes its files into a small throwaway tree beside a conductor's
header and runs cmake/CheckEngineWalls.py over it: a breach must stop the check
with its file, line and what it reached, a case that is allowed must pass it
(checkcases.py).
"""
from checkcases import run_cases

CONDUCTOR = {"pos/engine/T_Retail.h": "#pragma once\n\nclass T_Retail final\n{\npublic:\n    int InputMode = 0;\n};\n"
                                      "T_Retail *RetailEngine();\n"}

CASES = [
    # name, files, expected report line (None: the check passes)
    ("a part's source writes a conductor field", {
        "pos/engine/RetailTotals.cpp":
            '#include "T_Retail.h"\n#include "RetailTexts.h"\n\nvoid TRetailTotals::RecalcLine(int n)\n{\n'
            "    RetailEngine()->InputMode = 6;\n}\n"},
     "pos/engine/RetailTotals.cpp:1: a file of TRetailTotals includes the till conductor's header "
     "pos/engine/T_Retail.h"),
    ("a part's header, the conductor named from the root", {
        "pos/engine/TRetailSession.h":
            "#pragma once\n\n#include <QString>\n#include <pos/engine/T_Retail.h>\n\n"
            "class TRetailSession final : public TRetailSessionBase\n{\n};\n"},
     "pos/engine/TRetailSession.h:4: a file of TRetailSession includes the till conductor's header "
     "pos/engine/T_Retail.h"),
    ("a part's source through the headers it includes", {
        "pos/engine/RetailFiscal.cpp":
            '#include "TRetailFiscal.h"\n#include "RetailHelpers.h"\n\n'
            "bool TRetailFiscal::DeviceRequest(int code)\n{\n    return code > 0;\n}\n",
        "pos/engine/TRetailFiscal.h": "#pragma once\nclass TRetailFiscal final\n{\n};\n",
        "pos/engine/RetailHelpers.h": '#pragma once\n#include "core/Helpers.h"\n',
        "core/Helpers.h": '#pragma once\n#include "pos/engine/T_Retail.h"\n'},
     "pos/engine/RetailFiscal.cpp:2: a file of TRetailFiscal includes the till conductor's header "
     "pos/engine/T_Retail.h through pos/engine/RetailHelpers.h -> core/Helpers.h"),
    ("a new file of a part", {
        "pos/engine/RetailLoyaltyCards.cpp":
            '#include "T_Retail.h"\n\nQString\nTRetailLoyalty::CardText() const\n{\n    return {};\n}\n'},
     "pos/engine/RetailLoyaltyCards.cpp:1: a file of TRetailLoyalty includes the till conductor's header "
     "pos/engine/T_Retail.h"),
    ("the faces' common base", {
        "pos/engine/TRetailConductorServices.h":
            '#pragma once\n#include "T_Retail.h"\nclass TRetailConductorServices\n{\n};\n'},
     "pos/engine/TRetailConductorServices.h:2: a file of TRetailConductorServices includes the till conductor's "
     "header pos/engine/T_Retail.h"),
    ("the request layer, comments and the conductor forward-declared", {
        "pos/engine/TRetailBaseRequests.cpp":
            '#include "T_Retail.h"\n\nint TRetailBaseRequests::Mode(const T_Retail &engine)\n{\n'
            "    return engine.InputMode;\n}\n",
        "pos/engine/RetailPayments.cpp":
            '// Never #include "T_Retail.h" here: the face is enough.\n/*\n#include "T_Retail.h"\n*/\n'
            '#include "TRetailPayments.h"\nclass T_Retail;\n\nvoid TRetailPayments::Pay()\n{\n}\n'},
     None),
    ("a face call that only forwards to the conductor's member of another name", {
        "pos/engine/T_Retail.h":
            "#pragma once\n\nclass T_Retail final : private TRetailConductorServices\n{\npublic:\n"
            "    void PushState(RetailState state);\n\nprivate:\n"
            "    void EnterState(RetailState state) override { PushState(state); }\n};\n"},
     "pos/engine/T_Retail.h:9: the face call EnterState only forwards to PushState: one operation, one name "
     "(T_Retail holds the body under the face's name, or the face takes the member's)"),
    ("out of line, the member's answer returned through this", {
        "pos/engine/T_Retail.h":
            "#pragma once\nclass T_Retail final : private TRetailConductorServices\n{\npublic:\n"
            "    bool SetState(RetailState newState);\nprivate:\n"
            "    bool MoveToState(RetailState state) override;\n};\n",
        "pos/engine/RetailStates.cpp":
            '#include "T_Retail.h"\n\nbool T_Retail::MoveToState(RetailState state)\n{\n'
            "    return this->SetState(state);\n}\n"},
     "pos/engine/RetailStates.cpp:3: the face call MoveToState only forwards to SetState: one operation, one name "
     "(T_Retail holds the body under the face's name, or the face takes the member's)"),
    ("a const overload over several lines, beside one with a body of its own", {
        "pos/engine/T_Retail.h":
            "#pragma once\nclass T_Retail final : private TRetailConductorServices\n{\n"
            "    const TPosTableEntry *FindTableEntry(qint32 type, qint32 number, const QString &code = {}) const;\n"
            "    const TPosTableEntry *CodeTableEntry(qint32 id) const override;\n"
            "    const TPosTableEntry *CodeTableEntry(qint32 type, qint32 number, const QString &code) const override\n"
            "    {\n        return FindTableEntry(type, number, code);\n    }\n};\n",
        "pos/engine/T_Retail.cpp":
            '#include "T_Retail.h"\n\nconst TPosTableEntry *T_Retail::CodeTableEntry(qint32 id) const\n{\n'
            "    return FindTableEntry(id, 0);\n}\n"},
     "pos/engine/T_Retail.h:6: the face call CodeTableEntry only forwards to FindTableEntry: one operation, one "
     "name (T_Retail holds the body under the face's name, or the face takes the member's)"),
    ("named cases of another operation, and calls beyond the conductor", {
        "pos/engine/T_Retail.h":
            "#pragma once\nclass T_Retail final : private TRetailJournalServices, private TRetailSessionServices\n{\n"
            "public:\n    bool SetState(RetailState newState) override;\n"
            "    void SetInputText(const QString &text) override;\n    TRetailHost &Host() const override;\n"
            "    qint32 Request(RetailRequest code, const QString &text = {}) override;\n\nprivate:\n"
            "    qint32 SendRequest(RetailRequest code, const QString &text, const TRetailRequestLine *line)"
            " override;\n"
            "    void ForgetInput() override { SetInputText(QString()); }\n    void CloseTill() override;\n"
            "    qint32 TakeLoyaltyCard() override { return Loyalty.LoyaltyCardCommand(false); }\n"
            "    bool LoadUserSecrets(qint32 userId, QString &key, QString &salt) override\n    {\n"
            "        return Host().LoadUserSecrets(userId, key, salt);\n    }\n"
            "    QString AmountText(double value) const override { return FormatAmount(value); }\n"
            "    // void LeaveState() override { PopState(); }\n"
            "    struct StackEntry\n    {\n        RetailState state = RetailState::Unknown;\n    };\n"
            "    TRetailLoyalty Loyalty{*this};\n};\n",
        "pos/engine/T_Retail.cpp":
            '#include "T_Retail.h"\n\nqint32 T_Retail::Request(RetailRequest code, const QString &text)\n{\n'
            "    return SendRequest(code, text, nullptr);\n}\n\nvoid T_Retail::CloseTill()\n{\n"
            "    SetState(RetailState::Closed);\n}\n"},
     None),
]


if __name__ == "__main__":
    run_cases("CheckEngineWalls.py", [(name, {**CONDUCTOR, **files}, expected) for name, files, expected in CASES],
              "engine wall check")
