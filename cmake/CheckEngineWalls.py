#!/usr/bin/env python3
"""The till engine's walls: what the compiler lets through and the engine's design
does not.

    python3 cmake/CheckEngineWalls.py <source root>

The sales engine (pos/engine/) is a conductor, T_Retail, and parts it holds and
conducts (the receipt, its totals, the journal, the session, the fiscal requests,
the payments, the loyalty, the line entry). A part reaches the conductor only
through a face of its own, which T_Retail implements privately, so that nothing
else of the conductor is in its reach. Two rules hold that:

1. No file of a part includes the conductor's header, T_Retail.h, directly or
   through the project headers it includes. A part's files are the headers that
   define one of PARTS (or the faces' common base) and the sources that define
   their members; a new file of a part is one of them at once.

2. The receipt's mutable hand-outs (HAND_OUTS: a sale line, a payment, the line
   being entered, handed out for change in place) are used by the engine's
   conductor and parts only; everyone else changes the receipt through its named
   calls or through a part. A use is the name reached as a member (".", "->" or
   "::") in code, comments and literals left out. The conductor's files are the
   sources that define members of T_Retail and its header.

Test code may reach in to plant a state: files under a tests/ folder,
testsupport/, bench/ and fuzz/ are not read, nor build folders (those holding
CMakeCache.txt).
"""
import os
import re
import sys

from checktree import run_check, test_code, tree_files

ENGINE = "pos/engine/"
CONDUCTOR = "T_Retail"
CONDUCTOR_HEADER = ENGINE + "T_Retail.h"
# The engine's parts, and the common base of the faces they reach the conductor through.
PARTS = ("TRetailReceipt", "TRetailTotals", "TRetailJournalState", "TRetailJournal", "TRetailSession",
         "TRetailFiscal", "TGiftCursors", "TRetailPayments", "TRetailLoyalty", "TRetailLineEntry",
         "TRetailConductorServices")
HAND_OUTS = ("ChangeLine", "ChangePayment", "OpenLineForEntry")
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cxx", ".cc")

# A comment, a character literal or a string literal (raw or ordinary), whichever comes first.
TOKEN = re.compile(
    r"//[^\n]*|/\*.*?\*/|'(?:[^'\\\n]|\\.){1,8}'"
    r'|(?:u8|u|U|L)?R"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)"'
    r'|(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"',
    re.DOTALL)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"\n]+)[>"]', re.MULTILINE)
HAND_OUT_USE = re.compile(r"(?:\.|->|::)\s*(" + "|".join(HAND_OUTS) + r")\b")


def class_definition(name):
    """A class or struct of that name defined (a forward declaration is not)."""
    return re.compile(r"\b(?:class|struct)\s+" + name + r"\b(?:\s+final\b)?\s*(?::(?!:)|\{)")


def member_definition(name):
    """A member of that class defined out of line: its qualified name at the start of a line (a
    return type before it), not a call, which stands indented inside a body."""
    return re.compile(r"^(?![ \t#])[^\n;{}]*?\b" + name + r"::~?[A-Za-z_]\w*\s*\(", re.MULTILINE)


PART_DEFINITIONS = [(part, class_definition(part), member_definition(part)) for part in PARTS]
CONDUCTOR_MEMBER = member_definition(CONDUCTOR)


def line_of(text, position):
    return text.count("\n", 0, position) + 1


def masked(text):
    """The file with its comments and literals blanked, of the same length and lines."""
    return TOKEN.sub(lambda token: re.sub(r"[^\n]", " ", token.group(0)), text)


def code_without_comments(text):
    """The file with its comments blanked and its literals kept (include names are literals)."""
    return TOKEN.sub(lambda token: re.sub(r"[^\n]", " ", token.group(0))
                     if token.group(0).startswith(("//", "/*")) else token.group(0), text)


def owners(relative, code):
    """The parts whose files this is (a header defining the part, a source defining its members),
    and whether it is one of the conductor's files."""
    parts = [part for part, defined, member in PART_DEFINITIONS if defined.search(code) or member.search(code)]
    conductor = relative == CONDUCTOR_HEADER or bool(CONDUCTOR_MEMBER.search(code))
    return parts, conductor


class Tree:
    def __init__(self, root):
        self.root = root
        self.texts = {}

    def text(self, relative):
        if relative not in self.texts:
            with open(os.path.join(self.root, relative), encoding="utf-8", errors="replace") as source:
                self.texts[relative] = source.read()
        return self.texts[relative]

    def resolve(self, including, name):
        """The project file an include names, looked up beside the file that includes it and then
        from the source root; None for a header outside the tree (Qt, the standard library)."""
        for base in (os.path.dirname(including), ""):
            candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
            if not candidate.startswith("../") and os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None

    def includes(self, relative):
        code = code_without_comments(self.text(relative))
        found = []
        for include in INCLUDE.finditer(code):
            target = self.resolve(relative, include.group(1))
            if target:
                found.append((line_of(code, include.start()), target))
        return found

    def conductor_route(self, relative):
        """The line of the include through which the file reaches the conductor's header, and the
        chain of headers to it; None when it does not."""
        seen = {relative}
        queue = [(relative, None, [])]
        while queue:
            current, first_line, chain = queue.pop(0)
            for line, target in self.includes(current):
                if target in seen:
                    continue
                seen.add(target)
                route = chain + [target]
                if target == CONDUCTOR_HEADER:
                    return (first_line or line), route
                queue.append((target, first_line or line, route))
        return None


def breaches(root):
    tree = Tree(root)
    found = []
    for relative in tree_files(root):
        if not relative.endswith(SOURCE_SUFFIXES) or test_code(relative):
            continue
        text = tree.text(relative)
        code = masked(text)
        parts, conductor = owners(relative, code) if relative.startswith(ENGINE) else ([], False)
        if parts:
            route = tree.conductor_route(relative)
            if route:
                line, chain = route
                through = "" if len(chain) == 1 else " through " + " -> ".join(chain[:-1])
                found.append("%s:%d: a file of %s includes the till conductor's header %s%s" % (
                    relative, line, ", ".join(parts), CONDUCTOR_HEADER, through))
        if parts or conductor:
            continue
        for use in HAND_OUT_USE.finditer(code):
            found.append("%s:%d: the receipt's mutable hand-out %s outside the engine's conductor and parts" % (
                relative, line_of(code, use.start(1)), use.group(1)))
    return found


if __name__ == "__main__":
    sys.exit(run_check("CheckEngineWalls.py", breaches,
                       "Engine wall check: %d breach(es): a part reaches the conductor only through its face, and "
                       "the receipt changes outside the engine only through its named calls (pos/engine/README.md)"))
