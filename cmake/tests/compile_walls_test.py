#!/usr/bin/env python3
"""The walls the compiler holds (CTest compile_walls_test):

    python3 cmake/tests/compile_walls_test.py <source root> <compiler> <flag>...

Each wall is a caller over the real headers: what a caller may do, which must
compile, and the breaches planted beside it, each in a function of its own,
each of which must stop the compiler with the error expected, naming what was
reached. One compile reads them all (the compiler goes on past an error); each
error is told to the function whose lines hold it. The flags are the include
paths and definitions of the sales window's library, which reaches every header
planted here (the document entry form's too: its folders are the source root's).
"""
import os
import re
import subprocess
import sys
import tempfile

FIELD_REFUSED = r"'qint32 [\w:]*LastZNumber' is (protected|inaccessible) within this context"
# The receipt's hand-outs take the engine's key; a caller without one finds no call of its arguments, and one
# made on the spot is refused.
HAND_OUT_REFUSED = r"no matching function for call to 'TRetailReceipt::%s\("
KEY_REFUSED = r"'(constexpr )?TRetailReceiptKey::TRetailReceiptKey\(\)' is private within this context"
ENGINE_FIELD_REFUSED = r"'[\w: ]*T_Retail::%s' is private within this context"
KEY_COPY_REFUSED = r"use of deleted function 'TRetailReceiptKey::TRetailReceiptKey\(const TRetailReceiptKey&\)'"

# Each wall: its headers and macros, the parameters of its functions, what a caller may do, and the
# breaches with what the compiler must say of each.
WALLS = [
    ("a caller of the fiscal driver",
     "#include <devices/fiscal/T_PointOfSalesDM.h>\n#define LAST_Z LastZNumber\n",
     "T_PointOfSalesDM &driver, const TPosDriverSettings &settings",
     "    (void)settings;\n"
     "    const qint32 z = driver.Status().LastZNumber + driver.Settings().PrintMode;\n"
     "    driver.SetPrintMode(quint8(z));\n",
     [("a field written", "    driver.LastZNumber = 1;", FIELD_REFUSED),
      ("a field written through a #define alias", "    driver.LAST_Z += 1;", FIELD_REFUSED),
      ("a pointer to a field", "    auto field = &T_PointOfSalesDM::LastZNumber;\n    driver.*field = 1;",
       FIELD_REFUSED),
      ("the status record taken as what it is", "    TPosDriverStatus &status = driver;\n    status.LastZNumber = 1;",
       r"'TPosDriverStatus' is an inaccessible base of 'T_PointOfSalesDM'"),
      ("the settings handed over without the holder's key", "    driver.Configure(settings, {});",
       r"'(constexpr )?TPosDriverSettingsKey::TPosDriverSettingsKey\(\)' is private within this context")]),
    ("a caller of the document entry form and its parts",
     "#include <documents/forms/DocumentForm.h>\n",
     "TDocumentForm &form",
     "    const double due = form.Lines().Totals().Gross - form.Payments().Paid();\n"
     "    form.Payments().SetPaymentsAnalysed(due == 0);\n"
     "    TDocumentForm::TDialogs dialogs = form.Dialogs();\n"
     "    dialogs.RunPaymentDialog = nullptr;\n"
     "    form.SetDialogs(dialogs);\n"
     "    form.SetImportingLines(!form.ImportingLines());\n"
     "    (void)form.LinesDataSet();\n",
     [("the form's lines replaced", "    form.StrnFDS = nullptr;",
       r"'TFIBDataSet\* TDocumentForm::StrnFDS' is protected within this context"),
      ("the form's import mark written", "    form.m_importingLines = true;",
       r"'bool TDocumentForm::m_importingLines' is private within this context"),
      ("a dialog of the form replaced in place", "    form.m_dialogs.RunPaymentDialog = nullptr;",
       r"'TDocumentForm::TDialogs TDocumentForm::m_dialogs' is private within this context"),
      ("the payments' sum written", "    form.Payments().m_paid = due;",
       r"'double TDocumentPayments::m_paid' is private within this context"),
      ("the lines' totals written", "    form.Lines().m_totals.Gross = 0;",
       r"'TDocTotals TDocumentLines::m_totals' is private within this context"),
      ("a step's guard of the lines set", "    form.Lines().m_guards.Totals = true;",
       r"'TDocumentLines::TGuards TDocumentLines::m_guards' is private within this context")]),
    # A part of the entry form holds only the face it asks of the form; the form alone hands itself out
    # as that face.
    ("a part of the document entry form over its face",
     "#include <documents/forms/DocumentForm.h>\n",
     "TDocumentLinesFace &lines, TDocumentPaymentsFace &payments, TDocumentForm &form",
     "    const bool follow = lines.LinesFollowPrices() && !lines.RecalculationSuspended();\n"
     "    lines.RecalcTotals(follow ? 1 : 0, lines.Series().CascadeDiscount);\n"
     "    lines.ForgetPaymentAnalysis();\n"
     "    TDataSet &header = lines.Header();\n"
     "    (void)header;\n"
     "    if (payments.Totals().Gross > payments.AccountBalance() && !payments.PaymentDialogSkipped())\n"
     "        payments.OpenPaymentDialog();\n"
     "    payments.QueueStep([&payments] { payments.OpenCardDialog(); });\n"
     "    (void)form.Lines().Totals();\n",
     [("the lines reach the form's payments", "    lines.Payments().SetPaymentsAnalysed(false);",
       r"'class TDocumentLinesFace' has no member named 'Payments'"),
      ("the lines reach the form's header dataset by its field", "    (void)lines.DocumentFDS;",
       r"'class TDocumentLinesFace' has no member named 'DocumentFDS'"),
      ("the lines write the form's suspended mark", "    lines.SetRecalculationSuspended(true);",
       r"'class TDocumentLinesFace' has no member named 'SetRecalculationSuspended'"),
      ("the payments reach the form's lines", "    (void)payments.LinesDataSet();",
       r"'class TDocumentPaymentsFace' has no member named 'LinesDataSet'"),
      ("the payments replace the form's dialogs", "    (void)payments.Dialogs();",
       r"'class TDocumentPaymentsFace' has no member named 'Dialogs'"),
      ("the payments run the form's recalculation", "    payments.RecalcTotals(1, true);",
       r"'class TDocumentPaymentsFace' has no member named 'RecalcTotals'"),
      ("a face taken back as the whole form", "    (void)static_cast<TDocumentForm &>(payments).Lines();",
       r"'TDocumentPaymentsFace' is an inaccessible base of 'TDocumentForm'"),
      ("the whole form handed to a part from outside", "    TDocumentLines other(form, [] {});",
       r"'TDocumentLinesFace' is an inaccessible base of 'TDocumentForm'"),
      ("a face's call made on the form from outside", "    form.OpenCardDialog();",
       r"'virtual void TDocumentForm::OpenCardDialog\(\)' is private within this context"),
      ("a face copied to outlive the form", "    TDocumentLinesFace copy = lines;",
       r"cannot (allocate an object of|declare variable 'copy' to be of) abstract type 'TDocumentLinesFace'"),
      ("a face deleted through its own pointer", "    delete &payments;",
       r"'(constexpr )?TDocumentPaymentsFace::~TDocumentPaymentsFace\(\)' is protected within this context")]),
    # The entry form's jobs and dialogs hold only the face each asks of the form; the form hands itself to
    # its jobs alone, and to whoever runs a dialog only as the dialogs' face.
    ("a job or dialog of the document entry form over its face",
     "#include <documents/forms/DocumentForm.h>\n#include <documents/forms/DocumentConversion.h>\n"
     "#include <documents/forms/DocumentDialogs.h>\n#include <documents/forms/DocumentFiles.h>\n"
     "#include <documents/forms/DocumentLineImport.h>\n",
     "TDocumentLineImportFace &imports, TDocumentConversionFace &conversion, TDocumentFilesFace &files, "
     "TDocumentDialogFace &dialogs, TDocumentForm &form",
     "    imports.SetImportingLines(true);\n"
     "    imports.SilenceLookup(true);\n"
     "    imports.SetRecalculationSuspended(false);\n"
     "    imports.RecalcTotals(1, true);\n"
     "    (void)imports.HeaderField(QStringLiteral(\"ACC_ID\"));\n"
     "    if (conversion.RecordState() == 0)\n"
     "        conversion.StartNewDocument();\n"
     "    conversion.SetPending(conversion.SourcesAdded().isEmpty());\n"
     "    files.SetMassDeleting(!files.MassDeleting());\n"
     "    if (files.Payments().AnalysePayments(true))\n"
     "        (void)files.SaveDocument();\n"
     "    (void)dialogs.Series().StrictPayment;\n"
     "    (void)RunVatAnalysis(form, {});\n"
     "    (void)RunCascadeDiscount(dialogs, {});\n",
     [("the line imports reach the form's payments", "    (void)imports.Payments();",
       r"'class TDocumentLineImportFace' has no member named 'Payments'"),
      ("the line imports save the document", "    (void)imports.SaveDocument();",
       r"'class TDocumentLineImportFace' has no member named 'SaveDocument'"),
      ("the line imports write the pending mark", "    imports.SetPending(true);",
       r"'class TDocumentLineImportFace' has no member named 'SetPending'"),
      ("the transformations reach the header dataset by its field", "    (void)conversion.DocumentFDS;",
       r"'class TDocumentConversionFace' has no member named 'DocumentFDS'"),
      ("the transformations write the pending field", "    conversion.PendingMode = true;",
       r"'class TDocumentConversionFace' has no member named 'PendingMode'"),
      ("the transformations save the document", "    (void)conversion.SaveDocument();",
       r"'class TDocumentConversionFace' has no member named 'SaveDocument'"),
      ("the document-file jobs add a source", "    files.AddSource({});",
       r"'class TDocumentFilesFace' has no member named 'AddSource'"),
      ("the document-file jobs replace the form's dialogs", "    (void)files.Dialogs();",
       r"'class TDocumentFilesFace' has no member named 'Dialogs'"),
      ("the document-file jobs suspend the recalculation", "    files.SetRecalculationSuspended(true);",
       r"'class TDocumentFilesFace' has no member named 'SetRecalculationSuspended'"),
      ("a dialog reaches the form's payments", "    (void)dialogs.Payments();",
       r"'class TDocumentDialogFace' has no member named 'Payments'"),
      ("a dialog starts a new document", "    dialogs.StartNewDocument();",
       r"'class TDocumentDialogFace' has no member named 'StartNewDocument'"),
      ("a job's face taken back as the whole form", "    (void)static_cast<TDocumentForm &>(files).Lines();",
       r"'TDocumentFilesFace' is an inaccessible base of 'TDocumentForm'"),
      ("the whole form handed to the line imports from outside", "    (void)AttachLineImport(form);",
       r"'TDocumentLineImportFace' is an inaccessible base of 'TDocumentForm'"),
      ("the whole form handed to the transformations from outside", "    TDocumentConversion other(form);",
       r"'TDocumentConversionFace' is an inaccessible base of 'TDocumentForm'"),
      ("the whole form handed to the document-file jobs from outside", "    TDocumentFiles other(form);",
       r"'TDocumentFilesFace' is an inaccessible base of 'TDocumentForm'"),
      ("a job's call made on the form from outside", "    form.SetPending(true);",
       r"'virtual void TDocumentForm::SetPending\(bool\)' is private within this context"),
      ("a dialog's call made on the form from outside", "    (void)form.Window();",
       r"'virtual QWidget& TDocumentForm::Window\(\)' is private within this context"),
      ("a job's face deleted through its own pointer", "    delete &conversion;",
       r"'(constexpr )?TDocumentConversionFace::~TDocumentConversionFace\(\)' is protected within this context")]),
    ("a per-model window of the station set-up form",
     "#include <devices/station/Cash2Form.h>\n#include <devices/station/StationPages.h>\n#include <QComboBox>\n",
     "T_Cash2Form &form, TStationPage *page",
     "    form.DevicePortPage().HidePort();\n"
     "    form.KeyboardPage().AddSetting(page);\n"
     "    form.AddDataSection(page);\n"
     "    form.ReplacePage(page);\n"
     "    (void)form.DevicePortPage().Port().Baud->currentIndex();\n",
     [("the form's page taken from its field", "    form.m_devicePort->HidePort();",
       r"'TDevicePortPage\* T_Cash2Form::m_devicePort' is private within this context"),
      ("a page's controls written", "    form.DevicePortPage().m_port.Panel = nullptr;",
       r"'TPortControls TDevicePortPage::m_port' is private within this context"),
      ("the form's loading mark set", "    form.m_loading = true;",
       r"'bool T_Cash2Form::m_loading' is private within this context")]),
    # A key a caller was given cannot be kept: it is neither copied nor moved.
    ("a holder of the receipt's key",
     "#include <pos/engine/T_Retail.h>\n#include <utility>\n",
     "T_Retail &engine, const TRetailReceiptKey &key",
     "    (void)engine;\n    (void)key;\n",
     [("the key copied", "    const TRetailReceiptKey copy(key);\n    (void)copy;", KEY_COPY_REFUSED),
      ("the key moved", "    TRetailReceiptKey moved(std::move(const_cast<TRetailReceiptKey &>(key)));\n    (void)moved;",
       KEY_COPY_REFUSED),
      ("the key kept in a holder", "    struct Holder { TRetailReceiptKey kept; };\n    Holder holder{key};\n    (void)holder;",
       KEY_COPY_REFUSED)]),
    # Last: its aliases are defined after every header of the file.
    ("a window's caller of the till engine",
     "#include <pos/engine/T_Retail.h>\n#define H ChangePayment\n#define TRAINING TrainingMode\n",
     "T_Retail &engine",
     "    const double paid = engine.Receipt.Payments().empty() ? 0.0 : engine.Receipt.Payments()[0].Amount;\n"
     "    const bool typed = engine.InTraining() || engine.TypedKeys().isEmpty() || engine.PushedStates() > 0;\n"
     "    engine.Payments.Pay(typed && paid > 0 ? -1 : 0);\n"
     "    engine.Lines.FillEnteredLine(engine.Receipt.Lines()[0].rec);\n"
     "    engine.Session.SetCustomerDiscount(paid);\n",
     [("a payment written through a #define alias of the hand-out", "    engine.Receipt.H(0).Amount = 5.0;",
       HAND_OUT_REFUSED % "ChangePayment"),
      ("a sale line written through the hand-out", "    engine.Receipt.ChangeLine(0).rec.Quantity = 2;",
       HAND_OUT_REFUSED % "ChangeLine"),
      ("the line being entered filled in place", "    engine.Receipt.OpenLineForEntry()->rec.Quantity = 1;",
       HAND_OUT_REFUSED % "OpenLineForEntry"),
      ("the hand-out called with a key made on the spot", "    engine.Receipt.H(0, {}).Amount = 5.0;", KEY_REFUSED),
      ("the hand-out taken as a member pointer",
       "    auto hand = &TRetailReceipt::ChangeLine;\n    (engine.Receipt.*hand)(0, {}).rec.Quantity = 2;", KEY_REFUSED),
      ("a key of the caller's own", "    const TRetailReceiptKey key;\n    engine.Receipt.ChangePayment(0, key);",
       KEY_REFUSED),
      ("line 0 copied, changed and filled back", "    TSaleLine line = engine.Receipt.Lines()[0];\n"
       "    line.rec.Quantity = 2;\n    engine.Receipt.FillLine(0, line);", HAND_OUT_REFUSED % "FillLine"),
      ("the payments dropped", "    engine.Receipt.DropPayments();", HAND_OUT_REFUSED % "DropPayments"),
      ("a payment dropped", "    engine.Receipt.DropPayment(0);", HAND_OUT_REFUSED % "DropPayment"),
      ("a payment of 5,00 added", "    TPayLineRec cash{};\n    cash.Amount = 5.0;\n    engine.Receipt.AddPayment(cash);",
       HAND_OUT_REFUSED % "AddPayment"),
      ("a payment put back by its journal position",
       "    engine.Receipt.InsertPaymentByJournalPos(engine.Receipt.Payments()[0]);",
       HAND_OUT_REFUSED % "InsertPaymentByJournalPos"),
      ("the amount paid set", "    engine.Receipt.SetPaid(5.0);", HAND_OUT_REFUSED % "SetPaid"),
      ("the amount paid set with a key made on the spot", "    engine.Receipt.SetPaid(5.0, {});", KEY_REFUSED),
      ("the receipt marked stored", "    engine.Receipt.MarkStored();", HAND_OUT_REFUSED % "MarkStored"),
      ("the receipt's end written", "    engine.Receipt.EndAs(ReceiptEndKind::Finished);", HAND_OUT_REFUSED % "EndAs"),
      ("the till's state changed", "    engine.Receipt.ChangeState(RetailState::Change);", HAND_OUT_REFUSED % "ChangeState"),
      ("the receipt's number written", "    engine.Receipt.SetReceiptNo(QString());", HAND_OUT_REFUSED % "SetReceiptNo"),
      ("a till closing's drawer count written", "    engine.Receipt.TakeDrawerCount(5.0);",
       HAND_OUT_REFUSED % "TakeDrawerCount"),
      ("the training mode set by the window", "    engine.TrainingMode = true;", ENGINE_FIELD_REFUSED % "TrainingMode"),
      ("a field written through a #define alias", "    engine.TRAINING = true;", ENGINE_FIELD_REFUSED % "TrainingMode"),
      ("the typed keys written", "    engine.InputText = QString();", ENGINE_FIELD_REFUSED % "InputText"),
      ("a test-only reading of the engine's state", "    (void)engine.InRecovery();",
       r"'class T_Retail' has no member named 'InRecovery'")]),
]

DIAGNOSTIC = re.compile(r"^([^:\n]+):(\d+):(?:\d+:)? (error|note): (.*)$")


def compiler_errors(output, planted):
    """The errors in the planted file: (line, message); an error in a macro's body stands at the line
    that expanded it."""
    errors = []
    for line in output.splitlines():
        diagnostic = DIAGNOSTIC.match(line)
        if not diagnostic or diagnostic.group(1) != planted:
            continue
        if diagnostic.group(3) == "error":
            errors.append([int(diagnostic.group(2)), diagnostic.group(4)])
        elif errors and diagnostic.group(4).startswith("in expansion of macro"):
            errors[-1][0] = int(diagnostic.group(2))
    return errors


def planted_file():
    """The caller's file: every wall's allowed function and breaches; with each function's lines and
    what the compiler must say there (None for an allowed one)."""
    text, functions = "", []
    for wall, (name, prelude, parameters, allowed, breaches) in enumerate(WALLS):
        text += prelude
        for planted, (what, body, expected) in enumerate([("what a caller may do", allowed, None)] + [
                (what, allowed + breach, expected) for what, breach, expected in breaches]):
            first = text.count("\n") + 1
            text += "void Planted%d_%d(%s)\n{\n%s\n}\n" % (wall, planted, parameters, body)
            functions.append((name, what, first, text.count("\n"), expected))
    return text, functions


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: compile_walls_test.py <source root> <compiler> <flag>...")
    root, compiler = sys.argv[1], sys.argv[2]
    # The system folder stays the compiler's own: named again with -I, it breaks its #include_next.
    flags = ["-I" + root] + [flag for flag in sys.argv[3:] if flag not in ("-I", "-D", "-I/usr/include")]
    text, functions = planted_file()
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False, encoding="utf-8") as source:
        source.write(text)
    try:
        result = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-w", "-fmax-errors=0"] + flags
                                + [source.name], capture_output=True, text=True, env={**os.environ, "LC_ALL": "C"})
    finally:
        os.unlink(source.name)
    errors = compiler_errors(result.stderr, source.name)
    failures = 0
    for name, what, first, last, expected in functions:
        said = [message for line, message in errors if first <= line <= last]
        if expected is None:
            passed = not said
        else:
            passed = any(re.search(expected, message) for message in said)
        print("%s  %s: %s%s" % ("ok     " if passed else "FAILED ", name, "" if expected is None else "refuses ", what))
        if not passed:
            print("  expected %s\n  the compiler said:\n    %s" % (
                "no error" if expected is None else "an error matching " + expected, "\n    ".join(said) or "nothing"))
            failures += 1
    stray = [message for line, message in errors if not any(first <= line <= last for _, _, first, last, _ in functions)]
    if stray or (result.returncode != 0 and not errors):
        print("FAILED   the walls' headers and macros compile:\n%s" % (result.stderr[:4000]))
        failures += 1
    if failures:
        sys.exit("%d wall case(s) failed" % failures)


if __name__ == "__main__":
    main()
