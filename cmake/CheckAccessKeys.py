#!/usr/bin/env python3
"""The access keys and the tests' access classes (CTest access_keys_check):

    python3 cmake/CheckAccessKeys.py <source root> <build folder>

A key is a class whose object a call must be given to change what its owner guards (the till receipt's
writers take a TRetailReceiptKey, the fiscal driver's settings a TPosDriverSettingsKey). Its constructor is
private: the compiler lets only the key's friends make one, where they call (`receipt.SetPaid(paid, {})`).
The compiler cannot see what a friend does with the key after, nor who defines a class of a befriended
name. So:

1. A key is never named in production code outside its owner's files (the header that declares it and
   the writers that take it): a key named elsewhere is one kept (a member, a variable), passed on (a
   parameter), handed out (a return type, a public static) or given another name (an alias, a macro).
   Its makers pass `{}`, which names nothing.
2. No production code defines a class whose name ends in "TestAccess": the tests' access classes, which
   the keys and the classes they open befriend, live in testsupport/ and the tests' folders only.
3. A key's friends are classes of its owner's folders (the parts that own the key) or a tests' access
   class; no template, function or class defined elsewhere is its friend.
4. A key cannot be copied (its copy constructor deleted, so it has no move either): a friend cannot keep
   a copy of one it was given.

Rules 1 and 2 read the units the compiler compiles (cmake/checkunits.py): every entry of the build's
compile_commands.json that opened a key's header (the build's dependency log says which), a unity batch
whole, after the compiler's own preprocessor over the project's files, so a key named through a macro or
an access class a header brings in are seen where the compiler sees them. Units of test code only are
not read. Rules 3 and 4 read the key's header.
"""
import re
import sys

from checktree import Sources, line_of, run_check, tree_files, test_code
from checkunits import Units, tokens_of

# Each key: the files that own it (its header first), and the folders its friends are defined in.
KEYS = {
    "TRetailReceiptKey": (("pos/engine/TRetailReceipt.h", "pos/engine/TRetailReceipt.cpp"), ("pos/engine/",)),
    "TPosDriverSettingsKey": (("devices/fiscal/T_PointOfSalesDM.h",), ("devices/holders/",)),
}
ACCESS_SUFFIX = "TestAccess"
DEFINITION_FOLLOWS = {"{", ":", "final"}
FRIEND = re.compile(r"(\btemplate\s*<[^;{}]*>\s*)?\bfriend\b([^;{}]*);")
FRIEND_CLASS = re.compile(r"\s*(?:class|struct)\s+([A-Za-z_]\w*)\s*$")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cxx", ".cc")


def class_body(code, name):
    """The body of the class name's definition in code, and where it starts; (None, 0) without one."""
    found = re.search(r"\b(?:class|struct)\s+" + name + r"\b[^;{]*\{", code)
    if not found:
        return None, 0
    depth, index = 1, found.end()
    while index < len(code) and depth:
        depth += {"{": 1, "}": -1}.get(code[index], 0)
        index += 1
    return code[found.end():index - 1], found.end()


def defined_in(sources, files, name, folders):
    """Whether a file of folders (test code aside) defines the class name."""
    definition = re.compile(r"\b(?:class|struct)\s+" + name + r"\b(?:\s+final)?\s*[:{]")
    return any(relative.startswith(folders) and not test_code(relative)
               and definition.search(sources.code(relative)) for relative in files)


def header_breaches(root):
    """Rules 3 and 4, over each key's header."""
    sources = Sources(root)
    files = [relative for relative in tree_files(root) if relative.endswith(SOURCE_SUFFIXES)]
    found = []
    for key, (owners, folders) in KEYS.items():
        header = owners[0]
        try:
            code = sources.code(header)
        except OSError:
            continue
        body, start = class_body(code, key)
        if body is None:
            continue
        for friend in FRIEND.finditer(body):
            line = line_of(code, start + friend.start())
            named = None if friend.group(1) else FRIEND_CLASS.match(friend.group(2))
            if not named:
                found.append("%s:%d: the key %s befriends %s: only a class of its owner's folders or a tests' "
                             "access class makes one" % (header, line, key, " ".join(
                                 ((friend.group(1) or "") + friend.group(2)).split())))
            elif not named.group(1).endswith(ACCESS_SUFFIX) and not defined_in(sources, files, named.group(1),
                                                                                folders):
                found.append("%s:%d: the key %s befriends %s, defined in none of %s: only the parts that own the "
                             "key make one" % (header, line, key, named.group(1), ", ".join(folders)))
        if not re.search(r"\b" + key + r"\s*\(\s*const\s+" + key + r"\s*&\s*\)\s*=\s*delete\b", body):
            found.append("%s:%d: the key %s can be copied: a friend could keep a copy of one it was given "
                         "(delete its copy constructor)" % (header, line_of(code, start), key))
    return found


def unit_breaches(root, build):
    """Rules 1 and 2, over the production units that opened a key's header."""
    units = Units(root, build)
    headers = {owners[0] for owners, _ in KEYS.values()}
    chosen = [unit for unit in units.units()
              if unit.sources and not unit.test_only() and headers & units.read_files(unit)]
    found, seen = [], set()
    for unit, lines in zip(chosen, units.all_lines(chosen)):
        tokens = tokens_of(lines)
        for index, (token, file, line, source) in enumerate(tokens):
            breach = None
            if token in KEYS and file not in KEYS[token][0]:
                breach = ("%s:%d: names the key %s outside its owner (%s): a key is made where it is passed, "
                          "`{}`, never kept, passed on, handed out or named again" % (
                              file, line, token, ", ".join(KEYS[token][0])))
            elif (token.endswith(ACCESS_SUFFIX) and index > 0 and tokens[index - 1][0] in ("class", "struct")
                  and index + 1 < len(tokens) and tokens[index + 1][0] in DEFINITION_FOLLOWS):
                breach = ("%s:%d: defines the tests' access class %s in production code%s: only test code "
                          "defines one" % (file, line, token, "" if file == source else " (read by " + source + ")"))
            if breach and breach not in seen:
                seen.add(breach)
                found.append(breach)
    return found


def breaches(root, build):
    return header_breaches(root) + unit_breaches(root, build)


if __name__ == "__main__":
    sys.exit(run_check("CheckAccessKeys.py", breaches,
                       "Access key check: %d breach(es): a key is made by the parts that own it, where it is "
                       "passed, and the tests' access classes are test code's (pos/engine/README.md)",
                       with_build=True))
