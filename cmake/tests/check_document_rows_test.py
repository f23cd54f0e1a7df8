#!/usr/bin/env python3
"""The document row check's own test (CTest document_rows_check_test):

    python3 cmake/tests/check_document_rows_test.py <source root>

Each case writes one file into a small throwaway tree and runs
cmake/CheckDocumentRows.py over it: a breach must stop the check with its file,
line and statement, a case that is allowed must pass it (checkcases.py).
"""
from checkcases import run_cases

CASES = [
    # name, file, content, expected report line (None: the check passes)
    ("insert in one literal", "partners/eshop/Orders.cpp",
     'void f() { q.setSql(QStringLiteral("INSERT INTO RECEIPT (RC_ID) VALUES (:RC_ID)")); }\n',
     "partners/eshop/Orders.cpp:1: INSERT INTO RECEIPT outside documents/model/"),
    ("insert over adjacent literals on several lines", "connectors/waiter/Server.cpp",
     'void f()\n{\n    run(u"insert into "\n        u"ItemSale (IS_ID, RC_ID) "\n        "VALUES (1, 2)"_s);\n}\n',
     "connectors/waiter/Server.cpp:3: INSERT INTO ITEMSALE outside documents/model/"),
    ("literals joined by +", "devices/terminals/Terminal.cpp",
     'const QString sql = QStringLiteral("UPDATE OR INSERT INTO ") + QStringLiteral("PAYMENT (PT_ID) "\n'
     '    "VALUES (:ID) MATCHING (PT_ID)");\n',
     "devices/terminals/Terminal.cpp:1: UPDATE OR INSERT INTO PAYMENT outside documents/model/"),
    ("merge in a raw string, table quoted", "partners/zuv/Sales.h",
     'inline const char *Sql = R"sql(\n  MERGE INTO "RECEIPT" R USING X ON R.RC_ID = X.ID\n)sql";\n',
     "partners/zuv/Sales.h:1: MERGE INTO RECEIPT outside documents/model/"),
    ("the one writer", "documents/model/DocumentRowWriter.cpp",
     'auto s = u"INSERT INTO RECEIPT (RC_ID) VALUES (:RC_ID)"_s;\n', None),
    ("fixture rows in a test folder", "partners/eshop/tests/orders_test.cpp",
     'exec(u"INSERT INTO ITEMSALE (IS_ID) VALUES (1)"_s);\n', None),
    ("fixture rows in test support", "testsupport/rows.cpp",
     'exec("INSERT INTO PAYMENT (PT_ID) VALUES (1)");\n', None),
    ("benchmarks", "bench/sales.cpp", 'exec("INSERT INTO RECEIPT (RC_ID) VALUES (1)");\n', None),
    ("fuzz targets", "fuzz/receipt.cpp", 'exec("INSERT INTO RECEIPT (RC_ID) VALUES (1)");\n', None),
    ("a comment naming the statement", "pos/engine/Sale.cpp",
     '// The writer runs INSERT INTO RECEIPT for us.\n/* and "INSERT INTO PAYMENT" */ int x;\n', None),
    ("an update of stored rows", "connectors/imports/Finalise.cpp",
     'run(u"UPDATE RECEIPT SET RC_ID = :NEW WHERE RC_ID = :OLD"_s);\n', None),
    ("tables whose names only begin alike", "pos/engine/Log.cpp",
     'run(u"INSERT INTO RECEIPTLOG (ID) VALUES (1)"_s); run(u"INSERT INTO PAYMENT_MODE (ID) VALUES (1)"_s);\n',
     None),
    ("literals apart are not one statement: the first names no table of its own", "pos/engine/Texts.cpp",
     'const char *a = "INSERT INTO"; const char *b = "RECEIPT";\n',
     "pos/engine/Texts.cpp:1: INSERT INTO a table named at run time, outside documents/model/ and GENERIC_WRITERS"),
    ("a build folder", "build/generated/rows.cpp", 'run("INSERT INTO RECEIPT (RC_ID) VALUES (1)");\n', None),
    ("a placeholder table", "exchange/replication/Copy.cpp",
     'auto sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, values);\n',
     "exchange/replication/Copy.cpp:1: INSERT INTO a table named at run time, outside documents/model/ "
     "and GENERIC_WRITERS"),
    ("a table joined in from a variable", "items/forms/Rows.cpp",
     'QString sql = QStringLiteral("MERGE INTO ") + table + QStringLiteral(" USING X ON 1 = 1");\n',
     "items/forms/Rows.cpp:1: MERGE INTO a table named at run time, outside documents/model/ and GENERIC_WRITERS"),
    ("update or insert with a placeholder over joined literals", "partners/zuv/Rows.cpp",
     'run(u"UPDATE OR INSERT "\n    u"INTO %1 (ID) VALUES (1)"_s.arg(table));\n',
     "partners/zuv/Rows.cpp:1: UPDATE OR INSERT INTO a table named at run time, outside documents/model/ and "
     "GENERIC_WRITERS"),
    ("the transfer engine, the one generic writer of document rows", "exchange/replication/ImpRec.cpp",
     'InsertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)").arg(name, fields, values);\n', None),
    ("a listed generic writer still names no document table", "framework/recordforms/TableStatements.cpp",
     'set(QStringLiteral("INSERT INTO PAYMENT (PT_ID) VALUES (:PT_ID)"));\n',
     "framework/recordforms/TableStatements.cpp:1: INSERT INTO PAYMENT outside documents/model/"),
    ("a placeholder for a column, not the table", "items/forms/Prices.cpp",
     'run(QStringLiteral("INSERT INTO ITEMPRICE (%1) VALUES (:V)").arg(column));\n', None),

    # The database's own code: the base schema's procedures and triggers, and the upgrade script.
    ("a trigger of the base schema", "core/schema/base/05-pos.sql",
     "SET TERM ^ ;\nCREATE TRIGGER RECEIPT_AI FOR RECEIPT AFTER INSERT AS\nBEGIN\n"
     "  INSERT INTO\n    ITEMSALE (IS_ID, RC_ID) VALUES (GEN_ID(ITEMSALE_SEQ, 1), NEW.RC_ID);\nEND^\nSET TERM ; ^\n",
     "core/schema/base/05-pos.sql:4: INSERT INTO ITEMSALE outside documents/model/"),
    ("a procedure running a statement from its text", "core/schema/base/04-documents.sql",
     "CREATE PROCEDURE PAY_REST (RC INTEGER) AS\nBEGIN\n"
     "  EXECUTE STATEMENT ('UPDATE OR INSERT INTO \"PAYMENT\" (PT_ID) VALUES (?) MATCHING (PT_ID)')\n"
     "    (:RC);\nEND\n",
     "core/schema/base/04-documents.sql:3: UPDATE OR INSERT INTO PAYMENT outside documents/model/"),
    ("an upgrade step", "core/schema/convdata.txt",
     "#1.300\nALTER TABLE RECEIPT ADD RC_NOTE VARCHAR(40)\n#1.301\nEXECUTE BLOCK AS\nBEGIN\n"
     "MERGE INTO RECEIPT R USING ARCHIVE A ON R.RC_ID = A.RC_ID\n"
     "  WHEN NOT MATCHED THEN INSERT (RC_ID) VALUES (A.RC_ID);\nEND\n",
     "core/schema/convdata.txt:6: MERGE INTO RECEIPT outside documents/model/"),
    ("an upgrade step joining its table in", "core/schema/convdata.txt",
     "#1.302\nEXECUTE BLOCK AS\nDECLARE T VARCHAR(31) = 'RECEIPT';\nBEGIN\n"
     "EXECUTE STATEMENT 'INSERT INTO ' || :T || ' (RC_ID) VALUES (1)';\nEND\n",
     "core/schema/convdata.txt:5: INSERT INTO a table named at run time, outside documents/model/ and "
     "GENERIC_WRITERS"),
    ("SQL comments and the tables of other rows", "core/schema/base/05-pos.sql",
     "-- Receipts are written by the program: INSERT INTO RECEIPT never runs here.\n"
     "/* nor INSERT INTO PAYMENT */\nINSERT INTO ITEMSALEKIND (IK_ID, IK_DESC) VALUES (1, '-- INSERT INTO');\n"
     "UPDATE RECEIPT SET RC_UPLOADED = 'F' WHERE RC_UPLOADED IS NULL;\n", None),

    # The record windows' insert statements, built for the table they are handed.
    ("a record window handed a document table", "pos/setup/ReceiptsForm.cpp",
     'void TReceiptsForm::FormCreate()\n{\n    SetTableStatements(*ReceiptFDS, QStringLiteral("RECEIPT"),\n'
     '                       QStringLiteral("RC_ID"), {QStringLiteral("RC_CODE")});\n}\n',
     "pos/setup/ReceiptsForm.cpp:3: INSERT INTO RECEIPT through SetTableStatements outside documents/model/"),
    ("a code-table window naming a document table, after arguments that hold commas", "documents/forms/Pays.cpp",
     'TPaysForm::TPaysForm()\n    : TSideTableForm(QStringLiteral("PaysForm"), Tr("Πληρωμές, ανά είδος"),\n'
     '                     Sql("SELECT PT_ID, PT_VALUE FROM PAYMENT ORDER BY /*ORD1*/ PT_ID"),\n'
     '                     u"Payment"_s, QStringLiteral("PT_ID"), {QStringLiteral("PT_VALUE")},\n'
     '                     QStringLiteral("PT_SEQ"))\n'
     '{\n}\n',
     "documents/forms/Pays.cpp:4: INSERT INTO PAYMENT through TSideTableForm outside documents/model/"),
    ("a record window handed its table in a variable", "items/forms/Rows.cpp",
     'void Bind(TFIBDataSet &rows, const QString &table)\n'
     '{\n    SetTableStatements(rows, table, u"ID"_s, {u"A"_s});\n}\n',
     "items/forms/Rows.cpp:3: INSERT INTO a table named at run time through SetTableStatements, outside "
     "documents/model/ and GENERIC_WRITERS"),
    ("a record window over a table of its own, declarations and comments", "items/forms/Features.h",
     '// Never SetTableStatements(ds, "RECEIPT", ...): documents take the row writer.\n'
     'void SetTableStatements(TFIBDataSet &dataSet, const QString &table, const QString &key,\n'
     '    const QStringList &columns, const QString &generator = QString(), bool withDelete = true);\n'
     'TSideTableForm(const QString &objectName, const QString &caption, const QString &select,\n'
     '               const QString &table, const QString &key, const QStringList &columns);\n'
     'inline void Bind(TFIBDataSet &ds)\n'
     '{ SetTableStatements(ds, QLatin1String("ITEMFEATURE"), QStringLiteral("IF_ID"), {}); }\n',
     None),
    ("the code-table window handing on its members' tables", "framework/recordforms/SideTableForm.cpp",
     'TSideTableForm::TSideTableForm(const QString &objectName, const QString &caption, const QString &select,\n'
     '                               const QString &table, const QString &key, const QStringList &columns)\n'
     '{\n    SetTableStatements(*DataTable, table, key, columns);\n}\n', None),
]


if __name__ == "__main__":
    run_cases("CheckDocumentRows.py", [(name, {path: content}, expected) for name, path, content, expected in CASES],
              "document row check")
