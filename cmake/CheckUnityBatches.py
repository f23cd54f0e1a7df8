#!/usr/bin/env python3
"""Functions of one name in one unity batch that the files would not see of each other alone.

    python3 cmake/CheckUnityBatches.py <source root> <build folder>

Every library and test binary compiles in unity batches (cmake/README.md): CMake
writes one file per batch, <target>.dir/Unity/unity_<n>_<lang>.cxx, that includes
the batch's sources one after the other, so the batch is one translation unit.
Every function a source or a header it includes defines at namespace scope is
then in the scope of every source after it in the batch, whatever its linkage:
two of one name and one signature stop the compile ("redefinition"); of one name
and different parameters they are overloads, and a call in the later file may
silently take its neighbour's (an int argument finds the neighbour's int
overload before its own double one), with a result that differs from the file
compiled alone. The check reads each batch as the compiler reads it: the batch
file after the preprocessor, over the project's files (checkunits.py: the
project's macros expanded, a header read where the batch first includes it,
each line with the file it came from), and refuses a function defined at
namespace scope in the part of one source of the batch (the source itself or a
header it brought in) whose name a later source defines too, unless that later
source sees the earlier definition, or a declaration of it, when compiled alone
(a header it includes itself, directly or through others, declares it).

A definition is read as the compiler scopes it: at namespace scope (not inside a
class, a function or an initializer), with a body, its name with the named
namespaces around it (an unnamed namespace's names are its enclosing
namespace's); a qualified name (a member or a function of a named namespace
defined out of line) is not read, nor an operator, nor the overloads a library
calls by their argument's type (CUSTOMIZATION_POINTS: GoogleTest's PrintTo), each
for a type of its file's own. A name in capitals is a function like any other
where a type stands before it (static int HALF(int)); standing first in its
declaration it is the invocation of a macro of the system's headers, which the
preprocessor leaves as it is (TEST_F(Suite, Name) { ... }).
"""
import os
import re
import sys

from checktree import run_check
from checkunits import Units, tokens_of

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
    """The name under which a declaration at namespace scope declares a function, with its index in the
    statement and whether it is qualified; None when the declaration is no function (a variable, an
    initializer, a macro's invocation standing first)."""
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
            macro = MACRO.fullmatch(previous) and index == 1
            if IDENTIFIER.fullmatch(previous) and previous not in NOT_A_NAME | KEYWORDS and not macro:
                qualified = index >= 2 and statement[index - 2][0] == "::"
                return previous, index - 1, qualified
            index = matching(statement, index) + 1      # decltype(...), a macro's arguments, (*pointer)
            continue
        index += 1
    return None


def top_level(statement):
    """The words of a declaration outside its brackets."""
    head, depth = [], 0
    for token in statement:
        if token[0] in ("(", "["):
            depth += 1
        elif token[0] in (")", "]"):
            depth -= 1
        elif depth == 0:
            head.append(token[0])
    return head


def signature(statement, name_index):
    """The parameter types of a function declarator: its parameter list with the parameters' names and
    default arguments left out, as one text."""
    opening = name_index + 1
    closing = matching(statement, opening)
    parameters, piece, depth = [], [], 0
    for token in statement[opening + 1:closing] + [(",",)]:
        text = token[0]
        if text in ("(", "[", "<"):
            depth += 1
        elif text in (")", "]", ">"):
            depth -= 1
        if text == "," and depth == 0:
            if "=" in piece:
                piece = piece[:piece.index("=")]
            words = [word for word in piece if IDENTIFIER.fullmatch(word)]
            if len(words) > 1 and words[-1] == piece[-1] and words[-1] not in KEYWORDS:
                piece = piece[:-1]                      # the parameter's name
            parameters.append(" ".join(piece))
            piece = []
        else:
            piece.append(text)
    return ",".join(each for each in parameters if each and each != "void")


def namespace_functions(tokens):
    """The functions a unit declares at namespace scope: [(name, file, line, source, signature,
    definition, file-local)]; name with the named namespaces around it."""
    found = []
    # The namespaces around the declaration being read, each the list of its names (a::b is two; extern
    # "C" { } none) or UNNAMED; a class, a function body or an initializer is skipped whole.
    scopes = []
    statement = []
    # Brackets open inside the declaration being read: a default argument's braces do not end it.
    brackets = 0
    skipped = 0

    def record(definition):
        head = top_level(statement)
        if CLASS_KEYS & set(head) and "(" not in [each[0] for each in statement]:
            return
        named = function_name(statement)
        if not named or named[2] or named[0] in CUSTOMIZATION_POINTS:
            return
        if not definition and ("typedef" in head or "using" in head or "friend" in head):
            return
        # An unnamed namespace's names are the enclosing namespace's: they meet there.
        path = [part for scope in scopes if scope is not UNNAMED for part in scope]
        _, file, line, owner = statement[named[1]]
        local = "static" in head or UNNAMED in scopes
        found.append(("::".join(path + [named[0]]), file, line, owner, signature(statement, named[1]),
                      definition, local))

    for token in tokens:
        text = token[0]
        if skipped:
            skipped += {"{": 1, "}": -1}.get(text, 0)
            continue
        if brackets:
            brackets += {"(": 1, ")": -1}.get(text, 0)
            statement.append(token)
            continue
        if text == "(":
            brackets = 1
            statement.append(token)
        elif text == ";":
            if statement:
                record(False)
            statement = []
        elif text == "}":
            if scopes:
                scopes.pop()
            statement = []
        elif text != "{":
            statement.append(token)
        else:
            words = [each[0] for each in statement]
            if words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"]:
                name = "".join(words[words.index("namespace") + 1:])
                scopes.append(name.split("::") if name else UNNAMED)
            elif words == ["extern"]:
                scopes.append([])
            else:
                record(True)
                skipped = 1
            statement = []
    return found


def batch_breaches(units, unit, lines, batch_name):
    """The breaches of one batch: a later source's definition of a name an earlier source's part
    defines, where the later source alone sees no declaration of that definition."""
    functions = namespace_functions(tokens_of(lines))
    order = {source: index for index, source in enumerate(unit.sources)}
    found, reported = [], set()
    by_name = {}
    for each in functions:
        by_name.setdefault(each[0], []).append(each)
    for name, declared in sorted(by_name.items()):
        definitions = [each for each in declared if each[5] and each[3] in order]
        for later in definitions:
            sees = units.closure(later[3])
            for earlier in definitions:
                if order[earlier[3]] >= order[later[3]] or earlier[1] in sees:
                    continue
                if any(each[4] == earlier[4] and each[1] in sees and each[1] not in order for each in declared):
                    continue                            # a header of the later source declares it too
                key = (later[1], later[2], name)
                if key in reported:
                    continue
                reported.add(key)
                where = "" if earlier[1] == earlier[3] else ", which %s includes" % earlier[3]
                kind = "file-local function" if later[6] and earlier[6] else "function"
                found.append("%s:%d: the %s %s is defined in %s:%d too%s, in one unity batch (%s): "
                             "rename one or share it" % (later[1], later[2], kind, name, earlier[1], earlier[2],
                                                          where, batch_name))
    return found


def breaches(root, build):
    units = Units(root, build)
    found = []
    batches = [unit for unit in units.units() if "/Unity/" in unit.path.replace(os.sep, "/") and len(unit.sources) > 1]
    for unit, lines in zip(batches, units.all_lines(batches)):
        found.extend(batch_breaches(units, unit, lines, os.path.relpath(unit.path, units.build).replace(os.sep, "/")))
    return found


if __name__ == "__main__":
    sys.exit(run_check("CheckUnityBatches.py", breaches,
                       "Unity batch check: %d breach(es): a function a source defines is the source's own in its "
                       "unity batch (cmake/README.md)", with_build=True))
