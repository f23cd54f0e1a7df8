#!/usr/bin/env python3
"""The till engine's walls: what the compiler lets through and the engine's design
does not.

    python3 cmake/CheckEngineWalls.py <source root>

The sales engine (pos/engine/) is a conductor, T_Retail, and parts it holds and
conducts (the receipt, its totals, the journal, the session, the fiscal requests,
the payments, the loyalty, the line entry, the closing). A part reaches the conductor only
through a face of its own, which T_Retail implements privately, so that nothing
else of the conductor is in its reach. One rule holds that, and a second keeps
each of the conductor's operations under one name (the receipt's mutable
hand-outs the compiler keeps to the conductor and the parts: they take a key
only those make, cmake/tests/compile_walls_test.py):

1. No file of a part includes the conductor's header, T_Retail.h, directly or
   through the project headers it includes. A part's files are the headers that
   define one of PARTS (or the faces' common base) and the sources that define
   their members; a new file of a part is one of them at once.

2. Each operation of the conductor has one name: a face call that T_Retail
   implements (a member declared "override" in its class) holds the operation's
   body; it is not a second name for another of T_Retail's member functions,
   a body that is only a call to that member with the face call's own
   parameters passed on unchanged. A call that adds an argument of its own (a
   named case of the other operation) or that goes to a part, the host or a free
   function is a body of its own. The body is read inline in the class or from
   the conductor's out-of-line definition of that name and parameter count.
   The conductor's files are the sources that define members of T_Retail and
   its header.

Only the engine's own sources are read: not its test code (a tests/ folder),
nor build folders (those holding CMakeCache.txt).
"""
import re
import sys

from checktree import (INCLUDE, Sources, line_of, masked, masked_keeping_includes, resolve_include, run_check,
                       test_code, tree_files)

ENGINE = "pos/engine/"
CONDUCTOR = "T_Retail"
CONDUCTOR_HEADER = ENGINE + "T_Retail.h"
# The engine's parts, and the common base of the faces they reach the conductor through.
PARTS = ("TRetailReceipt", "TRetailTotals", "TRetailJournalState", "TRetailJournal", "TRetailSession",
         "TRetailFiscal", "TGiftCursors", "TRetailPayments", "TRetailLoyalty", "TRetailLineEntry",
         "TRetailClosing", "TRetailConductorServices")
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cxx", ".cc")


def class_definition(name):
    """A class or struct of that name defined (a forward declaration is not)."""
    return re.compile(r"\b(?:class|struct)\s+" + name + r"\b(?:\s+final\b)?\s*(?::(?!:)|\{)")


def member_definition(name):
    """A member of that class defined out of line: its qualified name at the start of a line (a
    return type before it), not a call, which stands indented inside a body."""
    return re.compile(r"^(?![ \t#])[^\n;{}]*?\b" + name + r"::~?[A-Za-z_]\w*\s*\(", re.MULTILINE)


PART_DEFINITIONS = [(part, class_definition(part), member_definition(part)) for part in PARTS]
CONDUCTOR_MEMBER = member_definition(CONDUCTOR)


def owners(relative, code):
    """The parts whose files this is (a header defining the part, a source defining its members),
    and whether it is one of the conductor's files."""
    parts = [part for part, defined, member in PART_DEFINITIONS if defined.search(code) or member.search(code)]
    conductor = relative == CONDUCTOR_HEADER or bool(CONDUCTOR_MEMBER.search(code))
    return parts, conductor


class Tree(Sources):
    def include_lines(self, relative):
        """The project files the file includes, each with the line of its include."""
        code = masked_keeping_includes(self.text(relative))
        found = []
        for include in INCLUDE.finditer(code):
            target = resolve_include(self.root, relative, include.group(1))
            if target:
                found.append((line_of(code, include.start()), target))
        return found

    def conductor_route(self, relative, header=CONDUCTOR_HEADER):
        """The line of the include through which the file reaches the conductor's header (or another
        header), and the chain of headers to it; None when it does not."""
        seen = {relative}
        queue = [(relative, None, [])]
        while queue:
            current, first_line, chain = queue.pop(0)
            for line, target in self.include_lines(current):
                if target in seen:
                    continue
                seen.add(target)
                route = chain + [target]
                if target == header:
                    return (first_line or line), route
                queue.append((target, first_line or line, route))
        return None


IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
# A body that is one call of an unqualified name: "[return] [this->]Name(arguments);".
FORWARD = re.compile(r"\s*(?:return\s+)?(?:this\s*->\s*)?([A-Za-z_]\w*)\s*\((.*)\)\s*;\s*", re.DOTALL)


def closing(text, opening):
    """The position of the bracket that closes the one at opening."""
    pair = {"(": ")", "{": "}"}[text[opening]]
    depth = 0
    for position in range(opening, len(text)):
        if text[position] == text[opening]:
            depth += 1
        elif text[position] == pair:
            depth -= 1
            if depth == 0:
                return position
    return len(text) - 1


def top_level_split(text):
    """text split at the commas outside brackets."""
    pieces, depth, start = [], 0, 0
    for position, char in enumerate(text):
        if char in "([{<":
            depth += 1
        elif char in ")]}>":
            depth -= 1
        elif char == "," and depth == 0:
            pieces.append(text[start:position])
            start = position + 1
    pieces.append(text[start:])
    return [piece.strip() for piece in pieces if piece.strip()]


def parameter_names(parameters):
    """The names of a parameter list's parameters (defaults left out)."""
    names = []
    for parameter in top_level_split(parameters):
        words = IDENTIFIER.findall(parameter.split("=")[0])
        names.append(words[-1] if words else "")
    return names


class Function:
    """A member function of the conductor as its class or an out-of-line definition writes it."""

    def __init__(self, name, parameters, tail, body, line):
        self.name, self.parameters, self.body, self.line = name, parameter_names(parameters), body, line
        self.override = re.search(r"\b(?:override|final)\b", tail) is not None


def function_at(code, name, opening):
    """The function named name whose parameter list opens at opening: its parameters, what follows them
    up to its body or its semicolon, and its body (None when it has none here)."""
    closed = closing(code, opening)
    end = closed + 1
    while end < len(code) and code[end] not in "{;":
        end += 1
    body = None
    if end < len(code) and code[end] == "{":
        body = code[end + 1:closing(code, end)]
    return Function(name, code[opening + 1:closed], code[closed + 1:end], body, line_of(code, opening))


def class_functions(code):
    """The member functions the conductor's class declares, in order."""
    definition = class_definition(CONDUCTOR).search(code)
    if not definition:
        return []
    opening = code.index("{", definition.start())
    end = closing(code, opening)
    functions, position = [], opening + 1
    while position < end:
        # One member: up to its semicolon at the class's level, or the end of its inline body.
        cursor = position
        while cursor < end and code[cursor] not in ";{(":
            cursor += 1
        if cursor < end and code[cursor] == "(":
            head = code[position:cursor]
            name = re.search(r"(~?[A-Za-z_]\w*)\s*$", head)
            declaration = re.sub(r"\b(?:public|private|protected)\s*:", " ", head)
            if name and not re.match(r"\s*(?:friend|using|typedef|static_assert)\b", declaration):
                functions.append(function_at(code, name.group(1), cursor))
            cursor = closing(code, cursor)
        while cursor < end and code[cursor] not in ";{":
            cursor += 1
        if cursor < end and code[cursor] == "{":
            cursor = closing(code, cursor) + 1
            while cursor < end and code[cursor] in " \t\n":
                cursor += 1
            if cursor < end and code[cursor] == ";":
                cursor += 1
        else:
            cursor += 1
        position = cursor
    return functions


def forwarders(tree, files):
    """The face calls the conductor implements whose body is only a call of another of its member
    functions with their own parameters: (file, line, face call, member)."""
    if CONDUCTOR_HEADER not in files:
        return []
    declared = class_functions(masked(tree.text(CONDUCTOR_HEADER)))
    members = {function.name for function in declared}
    definitions = {}
    for relative in files:
        code = masked(tree.text(relative))
        for found in re.finditer(r"^(?![ \t#])[^\n;{}]*?\b" + CONDUCTOR + r"::(~?[A-Za-z_]\w*)\s*\(", code,
                                 re.MULTILINE):
            function = function_at(code, found.group(1), found.end() - 1)
            definitions.setdefault((function.name, len(function.parameters)), []).append((relative, function))
    found = []
    for face in (function for function in declared if function.override):
        bodies = [(CONDUCTOR_HEADER, face)] if face.body is not None else definitions.get(
            (face.name, len(face.parameters)), [])
        for relative, function in bodies:
            call = FORWARD.fullmatch(function.body or "")
            if not call or call.group(1) == face.name or call.group(1) not in members:
                continue
            # "Host().Call(parameters)" reads as arguments ").Call(parameters": not the parameters.
            if top_level_split(call.group(2)) == function.parameters:
                found.append((relative, function.line, face.name, call.group(1)))
    return found


def breaches(root):
    tree = Tree(root)
    found = []
    conductor_files = []
    for relative in tree_files(root):
        if not relative.startswith(ENGINE) or not relative.endswith(SOURCE_SUFFIXES) or test_code(relative):
            continue
        parts, conductor = owners(relative, masked(tree.text(relative)))
        if conductor:
            conductor_files.append(relative)
        if parts:
            route = tree.conductor_route(relative)
            if route:
                line, chain = route
                through = "" if len(chain) == 1 else " through " + " -> ".join(chain[:-1])
                found.append("%s:%d: a file of %s includes the till conductor's header %s%s" % (
                    relative, line, ", ".join(parts), CONDUCTOR_HEADER, through))
    for relative, line, face, member in forwarders(tree, conductor_files):
        found.append("%s:%d: the face call %s only forwards to %s: one operation, one name (%s holds the "
                     "body under the face's name, or the face takes the member's)" % (
                         relative, line, face, member, CONDUCTOR))
    return found


if __name__ == "__main__":
    sys.exit(run_check("CheckEngineWalls.py", breaches,
                       "Engine wall check: %d breach(es): a part reaches the conductor only through its face, and "
                       "each of the conductor's operations has one name (pos/engine/README.md)"))
