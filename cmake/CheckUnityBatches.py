#!/usr/bin/env python3
"""File-local functions of one name in one unity batch.

    python3 cmake/CheckUnityBatches.py <source root> <build folder>

Every library and test binary compiles in unity batches (cmake/README.md): CMake
writes one file per batch, <target>.dir/Unity/unity_<n>_<lang>.cxx, that includes
the batch's sources one after the other, so the batch is one translation unit. A
function a source keeps to itself (declared static, or defined in an unnamed
namespace) is then in the scope of every source after it in the batch. Two such
functions of one name and one signature stop the compile ("redefinition"); of one
name and different parameters they are overloads, and a call in the later file
may silently take its neighbour's (an int argument finds the neighbour's int
overload before its own double one), with a result that differs from the file
compiled alone. The check reads the batches the configuration wrote and refuses
a file-local function name defined in two sources of one batch: rename one, or
share the helper.

A definition is read as the compiler scopes it: at namespace scope (not inside a
class, a function or an initializer), with a body; file-local when it is declared
static there or when one of the namespaces around it is unnamed; a qualified name
(a member or a function of a named namespace defined out of line) is not
file-local. Preprocessor lines are not read, nor macro invocations (names in
capitals: TEST_F(...) { ... }), nor operators and the overloads a library calls by
their argument's type (CUSTOMIZATION_POINTS: GoogleTest's PrintTo), each for a
type of its file's own. A source's own text is read, not the headers it includes
(a header is read once per batch). Two functions of one name in one namespace
meet: an unnamed namespace's names are its enclosing namespace's.
"""
import os
import re
import sys

from checktree import masked

UNITY_FILE = re.compile(r"^unity_\d+_(?:cxx|c)\.(?:cxx|c)$")
UNITY_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"\n]+)"', re.MULTILINE)
PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.MULTILINE)
TOKENS = re.compile(r"[A-Za-z_]\w*|::|->|==|!=|<=|>=|[{}()\[\];<>=]")
CLASS_KEYS = {"class", "struct", "union", "enum"}
# Words after which a parenthesis is not a parameter list.
NOT_A_NAME = {"decltype", "noexcept", "alignas", "alignof", "sizeof", "requires", "__attribute__",
              "__declspec", "static_assert", "typeof", "__typeof__", "throw", "explicit"}
KEYWORDS = {"void", "bool", "char", "short", "int", "long", "float", "double", "signed", "unsigned", "auto",
            "const", "volatile", "static", "inline", "constexpr", "consteval", "constinit", "extern",
            "thread_local", "mutable", "virtual", "friend", "typename", "template", "if", "while", "for",
            "switch", "return"}
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
# A macro's invocation: TEST_F(Suite, Name) { ... }, Q_DECLARE_METATYPE(T).
MACRO = re.compile(r"[A-Z][A-Z0-9_]*")
UNNAMED = ["(unnamed)"]
# The overloads a library calls by the argument's own type (GoogleTest's printer, Qt's hash): each
# file's is for a type of its own, as they are meant to be.
CUSTOMIZATION_POINTS = {"PrintTo", "qHash", "swap"}


def batches(build):
    """The unity batches the configuration wrote: (batch file, [source paths as the batch names them])."""
    found = []
    for folder, subfolders, files in os.walk(build):
        subfolders.sort()
        if os.path.basename(folder) != "Unity":
            continue
        for name in sorted(files):
            if UNITY_FILE.match(name):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as batch:
                    found.append((path, UNITY_INCLUDE.findall(batch.read())))
    return found


def code_tokens(text):
    """The tokens of a source, comments, literals and preprocessor lines left out, with their lines."""
    code = PREPROCESSOR.sub(lambda line: re.sub(r"[^\n]", " ", line.group(0)), masked(text))
    tokens, line, counted = [], 1, 0
    for token in TOKENS.finditer(code):
        line += code.count("\n", counted, token.start())
        counted = token.start()
        tokens.append((token.group(0), line))
    return tokens


def matching(statement, index):
    """The index of the bracket that closes the one at index ("(", "[" or "<")."""
    opening = statement[index][0]
    pair = {"(": ")", "[": "]", "<": ">"}[opening]
    depth, position = 0, index
    while position < len(statement):
        token = statement[position][0]
        if token == opening:
            depth += 1
        elif token == pair:
            depth -= 1
            if depth == 0:
                return position
        elif opening == "<" and token in ("(", "["):
            # A template argument's own brackets may hold a ">" of their own (a comparison).
            position = matching(statement, position)
        position += 1
    return len(statement) - 1


def function_name(statement):
    """The name under which a declaration at namespace scope defines a function, with its line and
    whether it is qualified; None when the declaration is no function (a variable, an initializer)."""
    index = 0
    while index < len(statement):
        token = statement[index][0]
        previous = statement[index - 1][0] if index else ""
        if token in ("operator", "="):
            return None
        if token == "<" and IDENTIFIER.fullmatch(previous):
            index = matching(statement, index) + 1      # template parameters or arguments
            continue
        if token == "[":
            index = matching(statement, index) + 1      # an attribute
            continue
        if token == "(":
            if IDENTIFIER.fullmatch(previous) and previous not in NOT_A_NAME | KEYWORDS \
                    and not MACRO.fullmatch(previous):
                qualified = index >= 2 and statement[index - 2][0] == "::"
                return previous, statement[index - 1][1], qualified
            index = matching(statement, index) + 1      # decltype(...), a macro's arguments, (*pointer)
            continue
        index += 1
    return None


def top_level(statement):
    """The words of a declaration outside its brackets."""
    head, depth = [], 0
    for token, _ in statement:
        if token in ("(", "["):
            depth += 1
        elif token in (")", "]"):
            depth -= 1
        elif depth == 0:
            head.append(token)
    return head


def file_local_functions(text):
    """The file-local functions a source defines at namespace scope: [(name, line)]."""
    found = []
    # The namespaces around the declaration being read, each the list of its names (a::b is two; extern
    # "C" { } none) or UNNAMED; a class, a function body or an initializer is skipped whole.
    scopes = []
    statement = []
    # Brackets open inside the declaration being read: a default argument's braces do not end it.
    brackets = 0
    skipped = 0
    for token, line in code_tokens(text):
        if skipped:
            skipped += {"{": 1, "}": -1}.get(token, 0)
            continue
        if brackets:
            brackets += {"(": 1, ")": -1}.get(token, 0)
            statement.append((token, line))
            continue
        if token == "(":
            brackets = 1
            statement.append((token, line))
        elif token == ";":
            statement = []
        elif token == "}":
            if scopes:
                scopes.pop()
            statement = []
        elif token != "{":
            statement.append((token, line))
        else:
            words = [word for word, _ in statement]
            if words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"]:
                name = "".join(words[words.index("namespace") + 1:])
                scopes.append(name.split("::") if name else UNNAMED)
            elif words == ["extern"]:
                scopes.append([])
            else:
                head = top_level(statement)
                named = None if CLASS_KEYS & set(head) and "(" not in words else function_name(statement)
                if named and ("static" in head or UNNAMED in scopes) and not named[2] \
                        and named[0] not in CUSTOMIZATION_POINTS:
                    # An unnamed namespace's names are the enclosing namespace's: they meet there.
                    path = [part for scope in scopes if scope is not UNNAMED for part in scope]
                    found.append(("::".join(path + [named[0]]), named[1]))
                skipped = 1
            statement = []
    return found


def breaches(root, build):
    root = os.path.realpath(root)
    found = []
    for batch, sources in batches(build):
        first = {}
        for source in sources:
            path = source if os.path.isabs(source) else os.path.join(os.path.dirname(batch), source)
            path = os.path.realpath(path)
            if not os.path.isfile(path):
                continue
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as text:
                functions = file_local_functions(text.read())
            for name in sorted({name for name, _ in functions}):
                line = min(line for each, line in functions if each == name)
                if name in first:
                    other, other_line = first[name]
                    found.append("%s:%d: the file-local function %s is defined in %s:%d too, in one unity batch "
                                 "(%s): rename one or share it" % (
                                     relative, line, name, other, other_line,
                                     os.path.relpath(batch, build).replace(os.sep, "/")))
                else:
                    first[name] = (relative, line)
    return found


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: CheckUnityBatches.py <source root> <build folder>")
    reports = breaches(sys.argv[1], sys.argv[2])
    for report in reports:
        print(report)
    if reports:
        print("Unity batch check: %d breach(es): a file-local function's name is the file's own in its unity batch "
              "(cmake/README.md)" % len(reports))
    sys.exit(1 if reports else 0)
