#!/usr/bin/env python3
"""One writer of document rows: no SQL outside documents/model/ inserts into
RECEIPT, ITEMSALE or PAYMENT.

    python3 cmake/CheckDocumentRows.py <source root>

Every stored receipt, sale line and payment goes through TDocumentRowWriter
(documents/model/DocumentRowWriter.h), which owns their column lists, so that a
new column is added in one place and every document posts the same way. This
check reads the string literals of the program's C++ files (adjacent literals
joined, as the compiler joins them, and literals joined by "+") and fails on an
INSERT INTO, UPDATE OR INSERT INTO or MERGE INTO one of those tables. Updates of
stored rows are not writes of new rows and pass.

A statement whose table the check cannot read (a placeholder such as "%1", or a
name joined in from a variable) may write any table, document rows included: it
is refused too, unless its file is one of GENERIC_WRITERS, each listed with the
tables it writes. Of those, only the transfer engine writes document rows: it
copies the rows of every replicated table from one site's database to another's,
as they were stored there by the row writer, and is the one exception by design.

Test code may insert fixture rows: files under a tests/ folder, testsupport/,
bench/ and fuzz/ are not read, nor build folders (those holding CMakeCache.txt).
"""
import os
import re
import sys

TABLES = ("RECEIPT", "ITEMSALE", "PAYMENT")
OWNER = "documents/model/"
TEST_FOLDERS = ("testsupport", "bench", "fuzz")
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cxx", ".cc")

# The files that build a write whose table is a placeholder or a variable, and what they write.
GENERIC_WRITERS = {
    "exchange/replication/ImpRec.cpp":
        "the transfer engine: the rows of every replicated table, RECEIPT, ITEMSALE and PAYMENT included, "
        "copied between site databases; the one writer of document rows outside documents/model/",
    "framework/recordforms/TableStatements.cpp":
        "the record windows' own tables; document windows take their statements from the row writer",
    "items/forms/ItemFormData.cpp": "the item window's side tables",
    "connectors/erp/StagingTable.cpp": "the connectors' work tables (TMP_IMPORT and its kind)",
    "connectors/files/ItemFileRefresh.cpp": "ITEM and ITEMPRICE, from the staged item files",
    "connectors/files/AtlDM.cpp": "the ERP's own import tables, over ODBC in the ERP's database",
}

WRITE = re.compile(
    r"\b(INSERT|UPDATE\s+OR\s+INSERT|MERGE)\s+INTO\s+\\?\"?(" + "|".join(TABLES) + r")\\?\"?(?![A-Za-z0-9_$])",
    re.IGNORECASE)
# A write whose table is a placeholder, or whose literal ends where a variable's name is joined on.
GENERIC_WRITE = re.compile(r"\b(INSERT|UPDATE\s+OR\s+INSERT|MERGE)\s+INTO(?:\s+%[0-9]+|\s*$)", re.IGNORECASE)

# A comment, a character literal or a string literal (raw or ordinary, with an
# optional prefix), whichever comes first.
TOKEN = re.compile(
    r"(?P<skip>//[^\n]*|/\*.*?\*/|'(?:[^'\\\n]|\\.){1,8}')"
    r'|(?:u8|u|U|L)?R"(?P<delimiter>[^()\\\s]{0,16})\((?P<raw>.*?)\)(?P=delimiter)"'
    r'|(?:u8|u|U|L)?"(?P<plain>(?:[^"\\\n]|\\.)*)"',
    re.DOTALL)
# What may stand between two literals that make one statement text.
JOINER = re.compile(
    r"^(?:\s|\+|\(|\)|_s\b|_L1\b|QStringLiteral|QLatin1String(?:View)?|QByteArrayLiteral|QString::fromLatin1"
    r"|QString::fromUtf8)*$")


def statement_texts(text):
    """The texts the file's string literals make, adjacent and "+"-joined literals as one."""
    texts = []
    current = None
    end = 0
    for token in TOKEN.finditer(text):
        if token.group("skip") is not None:
            continue
        value = token.group("raw") if token.group("raw") is not None else token.group("plain")
        if current is not None and JOINER.match(text[end:token.start()]):
            current[1] += value
        else:
            current = [text.count("\n", 0, token.start()) + 1, value]
            texts.append(current)
        end = token.end()
    return texts


def excluded(relative):
    parts = relative.split("/")
    return parts[0] in TEST_FOLDERS or "tests" in parts[:-1] or relative.startswith(OWNER)


def breaches(root):
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            name for name in subfolders
            if not name.startswith(".") and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt")))
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            if excluded(relative):
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for line, statement in statement_texts(text):
                for write in WRITE.finditer(statement):
                    found.append("%s:%d: %s INTO %s outside %s" % (
                        relative, line, " ".join(write.group(1).upper().split()), write.group(2).upper(), OWNER))
                if relative in GENERIC_WRITERS:
                    continue
                for write in GENERIC_WRITE.finditer(statement):
                    found.append("%s:%d: %s INTO a table named at run time, outside %s and GENERIC_WRITERS" % (
                        relative, line, " ".join(write.group(1).upper().split()), OWNER))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: CheckDocumentRows.py <source root>")
    found = breaches(sys.argv[1])
    for breach in found:
        print(breach)
    if found:
        print("Document row check: %d statement(s) write RECEIPT, ITEMSALE or PAYMENT rows, or a table named "
              "at run time, outside TDocumentRowWriter (documents/model/DocumentRowWriter.h)" % len(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
