#include "printformfixture.h"

#include <documents/model/IssuerIdentity.h>

#include <core/data/AppInfo.h>

#include <core/settings/MainState.h>

void PrintFormTest::exec(const QString &sql)
{
    DataMod->ExecSQL(sql, true);
    // The other helpers use this transaction without starting it, so it has to be active again
    // whatever the statement did to it.
    if (!DataMod->IBTransaction.isActive())
        DataMod->IBTransaction.start();
}

QVariant PrintFormTest::value(const QString &sql)
{
    return fb::SelectValue(DataMod->IBTransaction, sql);
}

// Values are bound by name, so byte data and text with quotes need no escaping, and a name used
// twice in the SQL, as :ID in addForm, takes one entry.
void PrintFormTest::execWith(const QString &sql, const QVariantMap &params)
{
    fb::Query query(&DataMod->IBTransaction, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.setParam(it.key(), it.value());
    query.execute();
    // A retaining commit stores the row yet keeps the transaction open for the next helper.
    DataMod->IBTransaction.commitRetaining();
}

void PrintFormTest::addForm(int id, int family, const QStringList &templateLines, const QStringList &formulas,
                            bool graphic, int qrSize)
{
    // The form's number is its id, and each template line, the last included, ends in CR LF.
    execWith(QStringLiteral("INSERT INTO VFORM (VF_ID, VF_NO, VF_DESC, DK_ID, VF_MEMO, VF_GRAPH, VF_QRSIZE) "
                            "VALUES (:ID, :ID, 'Φόρμα', :FAMILY, :MEMO, :GRAPH, :QR)"),
             {{QStringLiteral("ID"), QVariant(id)},
              {QStringLiteral("FAMILY"), QVariant(family)},
              {QStringLiteral("MEMO"), QVariant(templateLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))},
              {QStringLiteral("GRAPH"), QVariant(QString(QChar(graphic ? u'T' : u'F')))},
              {QStringLiteral("QR"), QVariant(qrSize)}});
    for (int n = 0; n < formulas.size(); ++n) {
        // An empty formula stores no row but still uses up its number: {"&1", "", "&88"} gives
        // rows 1 and 3, so later formulas keep their places.
        if (formulas.at(n).isEmpty())
            continue;
        execWith(QStringLiteral("INSERT INTO VFORMDETAIL (VFD_ID, VF_ID, VFD_NO, VFD_DATA, VFD_LENGTH, VFD_ALIGN, "
                                "VFD_DECIMALS) VALUES (GEN_ID(VFORMDETAIL_SEQ, 1), :FORM, :NO, :DATA, 0, 0, 0)"),
                 {{QStringLiteral("FORM"), id}, {QStringLiteral("NO"), n + 1}, {QStringLiteral("DATA"), formulas.at(n)}});
    }
}

void PrintFormTest::addPrinter(int id, const QString &path, int codePage, bool graphic)
{
    // Starts from a new printer's settings and changes just the code page index and the graphics
    // switch.
    PrinterDataRecord data = PrinterDataRecord::NewPrinter();
    data.CodePageIndex = codePage;
    data.GraphicsPrinter = graphic ? 1 : 0;
    execWith(QStringLiteral("INSERT INTO PRINTER (PR_ID, PR_DESC, PR_PATH, PR_DATA) VALUES (:ID, 'Εκτυπωτής', :PATH, "
                            ":DATA)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("PATH"), path}, {QStringLiteral("DATA"), data.ToBytes()}});
}

// The header's totals are constants, not sums of the lines: 6.45 + 1.55 = 8.00 and 0.88 + 0.12 =
// 1.00, with RC_VALUE at -9. They agree with lines worth 8.00 at 24% and 1.00 at 13%; a document
// given other lines keeps the same totals.
void PrintFormTest::addDocument(int rcId, const std::vector<Line> &lines, int series)
{
    exec(QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, RC_DATE, RC_TIME, RC_KIND, DS_ID, RC_NO, ACC_ID, ACC2_ID, "
                        "RC_STATE, RC_VATFLAG, RC_PRINTED, PA_ID, RC_VALUE, RC_TOTNV1, RC_TOTFV1, RC_TOTNV2, RC_TOTFV2, "
                        "RC_BARCODE) VALUES (%1, 7, '2026-03-14', '10:20:30', 0, %2, '000042', 101, 102, 0, 1, 'F', 0, "
                        "-9, 6.45, 1.55, 0.88, 0.12, 'RB42')")
             .arg(rcId)
             .arg(series));
    int n = 0;
    for (const Line &line : lines) {
        ++n;
        // Line ids are rcId * 1000 + n, so document 1 gets 1001, 1002 and so on; ids stay distinct
        // between documents up to 999 lines. VAT code "1" stores rate 24, any other code 13.
        execWith(QStringLiteral("INSERT INTO ITEMSALE (IS_ID, RC_ID, IS_POS, IS_KIND, IP_ID, IS_QUANT, IS_PRICE, "
                                "IS_DISCP, VAT_CODE, VAT_DATA, IS_DATE, IS_TIME, ACC_ID) VALUES (:ID, :RC, 7, 0, :IP, "
                                ":QUANT, :PRICE, 0, :VAT, :RATE, '2026-03-14', '10:20:30', 101)"),
                 {{QStringLiteral("ID"), rcId * 1000 + n},
                  {QStringLiteral("RC"), rcId},
                  {QStringLiteral("IP"), line.PriceRow},
                  {QStringLiteral("QUANT"), line.Quantity},
                  {QStringLiteral("PRICE"), line.Price},
                  {QStringLiteral("VAT"), QString::fromUtf8(line.Vat)},
                  {QStringLiteral("RATE"), QString::fromUtf8(line.Vat) == u"1" ? 24 : 13}});
    }
}

void PrintFormTest::SetUp()
{
    DataModTest::SetUp();
    // Each message is kept in messages and answered OK, so a test can check the texts and no box
    // waits for a user.
    m_answerer = std::make_unique<MessageAnswerer>([this](const MessageRequest &request) {
        messages.append(request.text);
        return int(mrOk);
    });
    SetRawPrintSink(std::make_unique<CapturingRawSink>(rawJobs));
    // Only "TextQueue" counts as an existing printer; every other name is reported absent.
    m_printers = std::make_unique<TScopedHook<TPrintFormEngine::TPrinterExists>>(
        TPrintFormEngine::PrinterExists(), [](const QString &name) { return name == u"TextQueue"; });
    MainState().FiscalYearId = 0;

    exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (1, '1', 24, 24) "
                        "MATCHING (VAT_ID)"));
    exec(QStringLiteral("UPDATE OR INSERT INTO VAT (VAT_ID, VAT_CODE, VAT_DATA, VAT_DATA2) VALUES (2, '2', 13, 13) "
                        "MATCHING (VAT_ID)"));
    // The site has its tax number, so that printing a document warns about nothing
    // unless a test clears it; no document has been warned about yet.
    SetAppInfoValue(QStringLiteral("COMPANY_AFM"), QStringLiteral("099000000"));
    ResetIssuerTaxIdWarnings();
    // The two accounts carry four different zips, so a printed zip shows which account and which
    // field it came from.
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_AFM, ACC_ZIP, ACC_ZIP1) "
                        "VALUES (101, 'C1', 'Πελάτης', 1, '094000001', '11111', '22222')"));
    exec(QStringLiteral("INSERT INTO ACCOUNT (ACC_ID, ACC_CODE, ACC_NAME, ACC_TYPE, ACC_ZIP, ACC_ZIP1) "
                        "VALUES (102, 'C2', 'Παραλαβή', 1, '33333', '44444')"));
    exec(QStringLiteral("INSERT INTO DOCSERIES (DS_ID, DS_CODE, DS_DESC, DK_ID, DS_FLAG, DS_PRINTMODE, PR_ID, VF_ID, "
                        "DS_FISCALTYPE, DS_AFM) VALUES (101, 'ΤΔΑ', 'Τιμολόγιο', 42, 4194304, 3, 1, 1, 175, 'T')"));
    // The price row's id is the item's times ten: item 7 gets row 70 with VAT code 1, item 8 row
    // 80 with code 2. Document lines refer to these ids.
    for (const int item : {7, 8}) {
        exec(QStringLiteral("INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, REC_DATE) "
                            "VALUES (%1, 'A%1', 'Είδος %1', 'Είδος %1', 1, CURRENT_DATE)")
                 .arg(item));
        exec(QStringLiteral("INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IT_DESC, IP_PRICE, VAT_CODE, "
                            "IP_DATEVALID1) VALUES (%1, %2, '%1', 'Είδος %2', 1, '%3', CURRENT_DATE)")
                 .arg(item * 10)
                 .arg(item)
                 .arg(item == 7 ? 1 : 2));
    }
    // 1 x 2.00 + 3 x 2.00 + 1 x 1.00 = 9.00, which the payments of 5 and 4 below cover. Two lines
    // share price row 70 and differ only in quantity.
    addDocument(1, {{70, 1, 2.00, "1"}, {70, 3, 2.00, "1"}, {80, 1, 1.00, "2"}});
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (1, 1, 7, 41, 1, 5, '2026-03-14', '10:20:30', 101)"));
    exec(QStringLiteral("INSERT INTO PAYMENT (PT_ID, RC_ID, PT_POS, PK_ID, PM_ID, PT_VALUE, PT_DATE, PT_TIME, ACC_ID) "
                        "VALUES (2, 1, 7, 42, 1, 4, '2026-03-14', '10:20:30', 101)"));

    addPrinter(TextPrinter, QStringLiteral("TextQueue"), 1, false);
    addPrinter(PdfPrinter, QStringLiteral("Kestrano Print to PDF"), 0, true);
    addPrinter(FiscalPrinter, QStringLiteral("Fiscal One"), 0, false);
    addPrinter(MissingPrinter, QStringLiteral("Nowhere"), 0, false);
    exec(QStringLiteral("INSERT INTO FISCALPRINTER (FPR_ID, FPR_DESC, FPR_TYPE, FPR_ENABLE, PS_ID) "
                        "VALUES (1, 'Fiscal One', 254, 'T', 0)"));
    // The document form: header with the title and the delivery account's zip,
    // a line per document line, the totals.
    addForm(1, 1, {"#", "@1        @2", "#(0)", "@3      @4  @5", "#", "ΣΥΝΟΛΟ @6 @7", "#", "#"},
            {"&1", "&88", "&203:8", "&208:3,R,0", "&215:8,R,2", "&101:3,R,0", "&102:8,R,2"});
    DataMod->IBTransaction.commitRetaining();
}

void PrintFormTest::TearDown()
{
    // The engine's run ends first, while the database and the replaced hooks are still in place;
    // the base class is torn down last.
    engine().End();
    m_printers.reset();
    SetRawPrintSink(nullptr);
    m_answerer.reset();
    DataModTest::TearDown();
}

// Evaluates one numbered reference against a bound document without loading a form. The position 7
// must match the RC_POS that addDocument writes. The checks are EXPECT because ASSERT cannot be
// used in a function returning a value, so a failed step marks the test and the calls go on.
FormulaValue PrintFormTest::reference(int kind, int rcId, int number, int loopCounter)
{
    EXPECT_TRUE(engine().Begin(&DataMod->IBTransaction, kind, 0, 0, QString(), false));
    EXPECT_TRUE(engine().BindRecord(rcId, 7));
    FormulaValue result;
    int errorOffset = 0;
    int context = 0;
    engine().Reference(number, loopCounter, QString(), result, errorOffset, context);
    return result;
}

QString PrintFormTest::renderDocument(int kind, int rcId, int formId)
{
    // The form is chosen here, and LoadForm runs after the record is bound and before Render.
    EXPECT_TRUE(engine().Begin(&DataMod->IBTransaction, kind, 0, formId, QString(), false));
    EXPECT_TRUE(engine().BindRecord(rcId, 7));
    EXPECT_TRUE(engine().LoadForm());
    return engine().Render();
}
