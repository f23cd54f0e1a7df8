#!/usr/bin/env python3
"""The access key check's own test (CTest access_keys_check_test):

    python3 cmake/tests/check_access_keys_test.py <source root>

Each case writes its files into a small throwaway tree beside the receipt's key and its owner, with the
unity batches a configuration would write for its sources, and runs cmake/CheckAccessKeys.py over it: a
breach must stop the check with its file, line and what it did, a case that is allowed must pass it
(checkcases.py). The calls the compiler refuses (a writer called without the key, a key made on the spot
by a window) are planted in compile_walls_test.py.
"""
from checkcases import run_cases, unity_batch


def batch(*sources, target="pos_window", number=0):
    """A unity batch of a library of pos/."""
    return unity_batch("pos", target, number, sources)


KEY_HEADER = ("#pragma once\n\nclass TRetailReceiptKey final\n{\n    friend class T_Retail;\n"
              "    friend class TRetailPayments;\n%s    friend class TRetailTestAccess;\n"
              "    TRetailReceiptKey() = default;\n\npublic:\n"
              "    TRetailReceiptKey(const TRetailReceiptKey &) = delete;\n"
              "    TRetailReceiptKey &operator=(const TRetailReceiptKey &) = delete;\n};\n\n"
              "class TRetailReceipt\n{\npublic:\n    double Paid() const { return m_paid; }\n"
              "    void SetPaid(double paid, const TRetailReceiptKey &);\n\nprivate:\n    double m_paid = 0;\n};\n")
OWNER = {"pos/engine/TRetailReceipt.h": KEY_HEADER % "",
         "pos/engine/TRetailReceipt.cpp":
             '#include "TRetailReceipt.h"\n\nvoid TRetailReceipt::SetPaid(double paid, const TRetailReceiptKey &)\n'
             "{\n    m_paid = paid;\n}\n",
         "pos/engine/T_Retail.h": '#pragma once\n#include "TRetailReceipt.h"\n\nclass T_Retail final\n{\npublic:\n'
                                  "    TRetailReceipt Receipt;\n};\n",
         "pos/engine/TRetailPayments.h": '#pragma once\n#include "TRetailReceipt.h"\n\nclass TRetailPayments final\n'
                                         "{\npublic:\n    void Pay(TRetailReceipt &receipt) { receipt.SetPaid(1.0, {}); }\n};\n",
         "testsupport/retailaccess.h": '#pragma once\n#include <pos/engine/T_Retail.h>\n\n'
                                       "class TRetailTestAccess final\n{\npublic:\n"
                                       "    static TRetailReceiptKey ReceiptKey() { return {}; }\n};\n"}


def window(body, name="pos/window/TRetailPaidView.cpp"):
    """A window's source over the engine, compiled in a batch of the window's library."""
    files = dict(OWNER)
    files[name] = '#include <pos/engine/T_Retail.h>\n\n' + body
    files.update(batch(name))
    return files


CASES = [
    # name, files, expected report line (None: the check passes)
    ("the engine's parts make the key where they pass it; tests keep theirs", dict(
        OWNER, **{"pos/tests/retail_paid_test.cpp":
                  '#include <testsupport/retailaccess.h>\n\nvoid Plant(T_Retail &engine)\n{\n'
                  "    engine.Receipt.SetPaid(5.0, TRetailTestAccess::ReceiptKey());\n}\n"},
        **batch("pos/engine/TRetailReceipt.cpp", target="pos_engine"),
        **batch("pos/tests/retail_paid_test.cpp", target="pos_tests")),
     None),
    ("a window that defines the tests' access class of its own", window(
        "class TRetailTestAccess final\n{\npublic:\n    static void Pay(T_Retail &engine) { engine.Receipt.SetPaid(5.0, {}); }\n"
        "};\n"),
     "pos/window/TRetailPaidView.cpp:3: defines the tests' access class TRetailTestAccess in production code: only "
     "test code defines one"),
    ("a window that brings in the tests' access header", window(
        '#include <testsupport/retailaccess.h>\n\nvoid Pay(T_Retail &engine)\n{\n    (void)engine;\n}\n'),
     ["testsupport/retailaccess.h:4: defines the tests' access class TRetailTestAccess in production code (read by "
      "pos/window/TRetailPaidView.cpp): only test code defines one",
      "testsupport/retailaccess.h:7: names the key TRetailReceiptKey outside its owner (pos/engine/TRetailReceipt.h, "
      "pos/engine/TRetailReceipt.cpp): a key is made where it is passed, `{}`, never kept, passed on, handed out or "
      "named again"]),
    ("an access class of another name, spelled through a macro", window(
        "#define ACCESS(name) struct name##TestAccess {}\nACCESS(TPaid);\n"),
     "pos/window/TRetailPaidView.cpp:4: defines the tests' access class TPaidTestAccess in production code: only "
     "test code defines one"),
    ("a part that hands the key out through a public static", dict(
        OWNER, **{"pos/engine/TRetailPayments.h":
                  '#pragma once\n#include "TRetailReceipt.h"\n\nclass TRetailPayments final\n{\npublic:\n'
                  "    static TRetailReceiptKey Lend() { return {}; }\n};\n"},
        **batch("pos/engine/TRetailReceipt.cpp", "pos/engine/RetailPayments.cpp", target="pos_engine"),
        **{"pos/engine/RetailPayments.cpp": '#include "TRetailPayments.h"\n'}),
     "pos/engine/TRetailPayments.h:7: names the key TRetailReceiptKey outside its owner (pos/engine/TRetailReceipt.h, "
     "pos/engine/TRetailReceipt.cpp): a key is made where it is passed, `{}`, never kept, passed on, handed out or "
     "named again"),
    ("a part that passes the key on to a window, through an alias", window(
        "namespace engine_keys {\n#define KEY TRetailReceiptKey\n}\nvoid Pay(TRetailReceipt &receipt, const KEY &key)\n"
        "{\n    receipt.SetPaid(5.0, key);\n}\n"),
     "pos/window/TRetailPaidView.cpp:6: names the key TRetailReceiptKey outside its owner (pos/engine/TRetailReceipt.h, "
     "pos/engine/TRetailReceipt.cpp): a key is made where it is passed, `{}`, never kept, passed on, handed out or "
     "named again"),
    ("a part that keeps a key it made", dict(
        OWNER, **{"pos/engine/RetailPayments.cpp":
                  '#include "TRetailPayments.h"\n\nnamespace {\nconst TRetailReceiptKey *kept = nullptr;\n}\n'},
        **batch("pos/engine/RetailPayments.cpp", target="pos_engine")),
     "pos/engine/RetailPayments.cpp:4: names the key TRetailReceiptKey outside its owner (pos/engine/TRetailReceipt.h, "
     "pos/engine/TRetailReceipt.cpp): a key is made where it is passed, `{}`, never kept, passed on, handed out or "
     "named again"),
    ("a window befriended by the key", dict(
        OWNER, **{"pos/engine/TRetailReceipt.h": KEY_HEADER % "    friend class TRetailDBRequests;\n",
                  "pos/window/TRetailDBRequests.h": "#pragma once\nclass TRetailDBRequests final\n{\n};\n"}),
     "pos/engine/TRetailReceipt.h:7: the key TRetailReceiptKey befriends TRetailDBRequests, defined in none of "
     "pos/engine/: only the parts that own the key make one"),
    ("a template or a function befriended by the key", dict(
        OWNER, **{"pos/engine/TRetailReceipt.h": KEY_HEADER % (
            "    template <typename T> friend class TKeyMaker;\n    friend void MakeKey();\n")}),
     ["pos/engine/TRetailReceipt.h:7: the key TRetailReceiptKey befriends template <typename T> class TKeyMaker: only "
      "a class of its owner's folders or a tests' access class makes one",
      "pos/engine/TRetailReceipt.h:8: the key TRetailReceiptKey befriends void MakeKey(): only a class of its owner's "
      "folders or a tests' access class makes one"]),
    ("a key that can be copied", dict(
        OWNER, **{"pos/engine/TRetailReceipt.h": (KEY_HEADER % "").replace(
            "    TRetailReceiptKey(const TRetailReceiptKey &) = delete;\n", "")}),
     "pos/engine/TRetailReceipt.h:4: the key TRetailReceiptKey can be copied: a friend could keep a copy of one it "
     "was given (delete its copy constructor)"),
]

if __name__ == "__main__":
    run_cases("CheckAccessKeys.py", CASES, "access key check", with_build=True)
