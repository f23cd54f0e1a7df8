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

The database's own code writes rows too: the check reads the schema's SQL files
(core/schema/base/*.sql and any other .sql file) and the upgrade script
(UPGRADE_SCRIPTS) whole, comments left out, string literals kept (a procedure
may run a statement from a text with EXECUTE STATEMENT), and fails on the same
writes in a procedure, a trigger, an EXECUTE BLOCK or a plain statement. A
statement text that joins its table in with "||" is refused as well. No
procedure, trigger or upgrade step writes document rows today; one that must
would be listed in GENERIC_WRITERS with its reason.

The record windows take their insert statements from SetTableStatements
(framework/recordforms/TableStatements.h), which builds them for the table it is
given; TSideTableForm hands it the table its members name. A call of one of
TABLE_TAKERS whose table argument is RECEIPT, ITEMSALE or PAYMENT is refused, and
so is one whose table argument is not a literal (a variable, a function's
result), unless its file is one of GENERIC_WRITERS.

Test code may insert fixture rows: files under a tests/ folder, testsupport/,
bench/ and fuzz/ are not read, nor build folders (those holding CMakeCache.txt).
"""
import os
import re
import sys

from checktree import run_check, test_code, tree_files

TABLES = ("RECEIPT", "ITEMSALE", "PAYMENT")
OWNER = "documents/model/"
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cxx", ".cc")
SQL_SUFFIXES = (".sql",)
# The upgrade script, whose steps the upgrade runner carries as a resource.
UPGRADE_SCRIPTS = ("core/schema/convdata.txt",)

# The functions and constructors that build a dataset's insert statement for the
# table they are given, with the place of the table among their arguments (from 0).
TABLE_TAKERS = {
    "SetTableStatements": 1,
    "TSideTableForm": 3,
}

# The files that build a write whose table is a placeholder or a variable, and what they write.
GENERIC_WRITERS = {
    "exchange/replication/ImpRec.cpp":
        "the transfer engine: the rows of every replicated table, RECEIPT, ITEMSALE and PAYMENT included, "
        "copied between site databases; the one writer of document rows outside documents/model/",
    "framework/recordforms/TableStatements.cpp":
        "the record windows' own tables; document windows take their statements from the row writer",
    "framework/recordforms/SideTableForm.cpp":
        "the code tables' windows: the table each member names where it calls the constructor, checked there",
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
# In SQL: a statement text whose table is joined on with "||" (EXECUTE STATEMENT 'INSERT INTO ' || :T).
SQL_GENERIC_WRITE = re.compile(r"\b(INSERT|UPDATE\s+OR\s+INSERT|MERGE)\s+INTO\s*'\s*\|\|", re.IGNORECASE)
# An SQL comment, or a string literal or quoted name that may hold what looks like one.
SQL_TOKEN = re.compile(r"(?P<comment>--[^\n]*|/\*.*?\*/)|'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"", re.DOTALL)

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


# A call of a function of TABLE_TAKERS (the name, then its opening parenthesis).
TAKER_CALL = re.compile(r"\b(" + "|".join(TABLE_TAKERS) + r")\s*\(")
# A parameter where a function is declared or defined ("const QString &table"), not an argument.
DECLARED_PARAMETER = re.compile(
    r"(?:const\s+)?[A-Za-z_][\w:]*(?:<[^()]*>)?(?:\s*[&*]+\s*|\s+)[A-Za-z_]\w*(?:\s*=.*)?", re.DOTALL)


def line_of(text, position):
    return text.count("\n", 0, position) + 1


def cpp_tokens(text):
    """The file's comments and character literals (value None) and string literals, in order, as
    (start, end, value)."""
    found = []
    for token in TOKEN.finditer(text):
        if token.group("skip") is not None:
            found.append((token.start(), token.end(), None))
        else:
            found.append((token.start(), token.end(),
                          token.group("raw") if token.group("raw") is not None else token.group("plain")))
    return found


def statement_texts(text, tokens):
    """The texts the file's string literals make, adjacent and "+"-joined literals as one."""
    texts = []
    current = None
    end = 0
    for start, stop, value in tokens:
        if value is None:
            continue
        if current is not None and JOINER.match(text[end:start]):
            current[1] += value
        else:
            current = [line_of(text, start), value]
            texts.append(current)
        end = stop
    return texts


def masked_code(text, tokens):
    """The file with its comments blanked and its literals' texts hidden, of the same length and
    lines: string literals become blanks, character literals "?"."""
    pieces = []
    end = 0
    for start, stop, value in tokens:
        pieces.append(text[end:start])
        token = text[start:stop]
        if value is None and not token.startswith("'"):
            pieces.append(re.sub(r"[^\n]", " ", token))
        else:
            pieces.append(re.sub(r"[^\n]", " " if value is not None else "?", token))
        end = stop
    pieces.append(text[end:])
    return "".join(pieces)


def call_arguments(code, opening):
    """The (start, end) of each argument of the call whose "(" stands at opening in the masked
    code, or None when the call does not close."""
    arguments = []
    depth = 0
    start = opening + 1
    for position in range(opening + 1, len(code)):
        character = code[position]
        if character in "([{":
            depth += 1
        elif character in ")]}":
            if depth == 0:
                if arguments or code[start:position].strip():
                    arguments.append((start, position))
                return arguments
            depth -= 1
        elif character == "," and depth == 0:
            arguments.append((start, position))
            start = position + 1
    return None


def handed_tables(text, tokens):
    """Each call of TABLE_TAKERS as (line, name, table): the table argument's literal text, or None
    when it is not a literal. Declarations and definitions of those functions are left out."""
    code = masked_code(text, tokens)
    found = []
    for call in TAKER_CALL.finditer(code):
        arguments = call_arguments(code, call.end() - 1)
        place = TABLE_TAKERS[call.group(1)]
        if arguments is None or len(arguments) <= place:
            continue
        start, end = arguments[place]
        argument = code[start:end]
        literals = [value for first, stop, value in tokens if first >= start and stop <= end and value is not None]
        if not literals and DECLARED_PARAMETER.fullmatch(argument.strip()):
            continue
        line = line_of(text, start + len(argument) - len(argument.lstrip()))
        table = "".join(literals) if literals and JOINER.match(argument) else None
        found.append((line, call.group(1), table))
    return found


def cpp_breaches(relative, text):
    found = []
    tokens = cpp_tokens(text)
    for line, statement in statement_texts(text, tokens):
        for write in WRITE.finditer(statement):
            found.append("%s:%d: %s INTO %s outside %s" % (
                relative, line, " ".join(write.group(1).upper().split()), write.group(2).upper(), OWNER))
        if relative in GENERIC_WRITERS:
            continue
        for write in GENERIC_WRITE.finditer(statement):
            found.append("%s:%d: %s INTO a table named at run time, outside %s and GENERIC_WRITERS" % (
                relative, line, " ".join(write.group(1).upper().split()), OWNER))
    for line, taker, table in handed_tables(text, tokens):
        if table is None:
            if relative not in GENERIC_WRITERS:
                found.append("%s:%d: INSERT INTO a table named at run time through %s, outside %s and "
                             "GENERIC_WRITERS" % (relative, line, taker, OWNER))
        elif table.strip().strip('"').upper() in TABLES:
            found.append("%s:%d: INSERT INTO %s through %s outside %s" % (
                relative, line, table.strip().strip('"').upper(), taker, OWNER))
    return found


def sql_breaches(relative, text):
    # Comments become blanks, lines kept; string literals stay, as EXECUTE STATEMENT runs them.
    code = SQL_TOKEN.sub(
        lambda token: re.sub(r"[^\n]", " ", token.group(0)) if token.group("comment") is not None else token.group(0),
        text)
    found = []
    for write in WRITE.finditer(code):
        found.append("%s:%d: %s INTO %s outside %s" % (
            relative, line_of(code, write.start()), " ".join(write.group(1).upper().split()),
            write.group(2).upper(), OWNER))
    if relative not in GENERIC_WRITERS:
        for write in SQL_GENERIC_WRITE.finditer(code):
            found.append("%s:%d: %s INTO a table named at run time, outside %s and GENERIC_WRITERS" % (
                relative, line_of(code, write.start()), " ".join(write.group(1).upper().split()), OWNER))
    return found


def excluded(relative):
    return test_code(relative) or relative.startswith(OWNER)


def breaches(root):
    found = []
    for relative in tree_files(root):
        if relative.endswith(SOURCE_SUFFIXES):
            read = cpp_breaches
        elif relative.endswith(SQL_SUFFIXES) or relative in UPGRADE_SCRIPTS:
            read = sql_breaches
        else:
            continue
        if excluded(relative):
            continue
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            found.extend(read(relative, source.read()))
    return found


if __name__ == "__main__":
    sys.exit(run_check("CheckDocumentRows.py", breaches,
                       "Document row check: %d statement(s) write RECEIPT, ITEMSALE or PAYMENT rows, or a table "
                       "named at run time, outside TDocumentRowWriter (documents/model/DocumentRowWriter.h)"))
