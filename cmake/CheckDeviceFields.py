#!/usr/bin/env python3
"""The fiscal driver's fields: written by the driver, not by its callers.

    python3 cmake/CheckDeviceFields.py <source root>

T_PointOfSalesDM (devices/fiscal/T_PointOfSalesDM.h) keeps the state every
driver shares, protected: callers change it through its operations and faces
(devices/fiscal/PosCapabilities.h) and read it through its const records
(Settings(), Status()). The compiler refuses a write from outside, a member
pointer to a field and a hand-over of the settings without the holder's key
(cmake/tests/compile_walls_test.py plants them). What the compiler lets through,
this check refuses:

1. A public data member of the class, or a record of fields it inherits
   publicly. The class body is read as the compiler reads it: with the
   project's macros expanded (checktree.Sources), each declarator of a
   declaration (two fields on one line), arrays, pointers to functions or
   members, nested records' declarators.

2. A friend, in the driver's own files (DRIVER_FOLDERS), that is defined
   outside them: a friend reaches every protected field. A friend may be
   defined in the driver's folders, in test code, or be one of FRIEND_HOMES
   (the holder, which alone may make the key that hands a driver its settings).

3. A class outside the driver's folders that derives from T_PointOfSalesDM or
   from a driver (a class of the driver's folders derived from it): a derived
   class reaches the protected fields too.

Test code may plant a state: files under a tests/ folder, testsupport/, bench/
and fuzz/ are not read, nor build folders (those holding CMakeCache.txt).
"""
import re
import sys

from checktree import Sources, class_definitions, class_members, line_of, run_check, test_code, tree_files

DRIVER = "T_PointOfSalesDM"
DRIVER_HEADER = "devices/fiscal/T_PointOfSalesDM.h"
DRIVER_FOLDERS = ("devices/fiscal/", "devices/drivers/fiscal/", "devices/serial/")
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cxx", ".cc")
# Friends of the driver's files defined elsewhere, by name, with the files that define them.
FRIEND_HOMES = {"T_FiscalDeviceDM": ("devices/holders/T_FiscalDeviceDM.h",)}

CLASS_DEFINITION = re.compile(r"\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\b(?:\s+final\b)?\s*"
                              r"(:(?!:)[^;{]*)?\{")
FRIEND = re.compile(r"\bfriend\s+(?:class\s+|struct\s+)?(?:::)?(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*(;|\()"
                    r"|\bfriend\b[^;{}()]*?\b([A-Za-z_]\w*)\s*\(")
BASE_NAME = re.compile(r"([A-Za-z_]\w*)\s*(?:<[^<>]*>)?\s*(?:,|$)")


def function_definition(name):
    """A function of that name defined at the start of a line (a return type before it), not a call."""
    return re.compile(r"^(?![ \t#])[^\n;{}=]*?\b" + name + r"\s*\([^;{}]*\)[^;{}]*\{", re.MULTILINE)


def public_fields(sources):
    """The public data of the driver class: its own public data members, and the fields of a record it
    inherits publicly."""
    code = sources.code(DRIVER_HEADER)
    found = ["%s:%d: declares the fiscal driver's field %s public: its state is protected, read through its "
             "records" % (DRIVER_HEADER, line_of(code, offset), name)
             for access, kind, name, offset in class_members(code, DRIVER) if access == "public" and kind == "data"]
    definitions = class_definitions(code, DRIVER)
    if definitions:
        start, bases, _, _ = definitions[0]
        records = {}
        for header in sources.closure(DRIVER_HEADER):
            header_code = sources.code(header)
            for record in re.finditer(r"\bstruct\s+([A-Za-z_]\w*)\b[^;{]*\{", header_code):
                fields = [m for m in class_members(header_code, record.group(1)) if m[0] == "public" and m[1] == "data"]
                if fields:
                    records[record.group(1)] = fields
        for base in re.split(r",(?![^<>]*>)", bases.lstrip(":")):
            words = base.split()
            if words and words[0] == "public" and words[-1] in records:
                found.append("%s:%d: inherits the record %s publicly: its fields (%s, ...) are the fiscal driver's "
                             "state, protected" % (DRIVER_HEADER, line_of(code, start + code[start:].index(words[-1])),
                                                   words[-1], records[words[-1]][0][2]))
    return found


def breaches(root):
    sources = Sources(root)
    try:
        sources.text(DRIVER_HEADER)
    except OSError:
        return []
    found = public_fields(sources)
    files = [relative for relative in tree_files(root) if relative.endswith(SOURCE_SUFFIXES)]
    # The classes and their bases, where defined (test code too: a friend may live there); the friends
    # the driver's own files declare.
    definitions, friends = {}, []
    for relative in files:
        code = sources.code(relative)
        for definition in CLASS_DEFINITION.finditer(code):
            bases = BASE_NAME.findall(re.sub(r"<[^<>]*>", "", (definition.group(2) or "").lstrip(":")).strip())
            definitions.setdefault(definition.group(1), []).append((relative, definition.start(1), bases))
        if relative.startswith(DRIVER_FOLDERS) and not test_code(relative):
            for friend in FRIEND.finditer(code):
                friends.append((relative, friend.start(), friend.group(1) or friend.group(3)))
    # Rule 2: friends defined outside the driver's folders.
    for relative, offset, name in friends:
        homes = [home for home, _, _ in definitions.get(name, [])]
        homes += [each for each in files if function_definition(name).search(sources.code(each))] \
            if name not in definitions else []
        allowed = FRIEND_HOMES.get(name, ())
        outside = [home for home in homes
                   if not home.startswith(DRIVER_FOLDERS) and not test_code(home) and home not in allowed]
        if outside or not homes:
            found.append("%s:%d: befriends %s, defined %s: a friend of a driver reaches its protected fields" % (
                relative, line_of(sources.code(relative), offset), name,
                "in " + ", ".join(sorted(set(outside))) if outside else "in no file of the driver's folders"))
    # Rule 3: the drivers, and the classes outside the driver's folders derived from one.
    drivers, grown = {DRIVER}, True
    while grown:
        grown = False
        for name, places in definitions.items():
            if name not in drivers and any(relative.startswith(DRIVER_FOLDERS) and not test_code(relative)
                                           and drivers & set(bases)
                                           for relative, _, bases in places):
                drivers.add(name)
                grown = True
    for name, places in sorted(definitions.items()):
        for relative, offset, bases in places:
            if not relative.startswith(DRIVER_FOLDERS) and not test_code(relative) and drivers & set(bases):
                found.append("%s:%d: the class %s derives from the fiscal driver %s outside the driver's folders: "
                             "a derived class reaches its protected fields" % (
                                 relative, line_of(sources.code(relative), offset), name,
                                 sorted(drivers & set(bases))[0]))
    return found


if __name__ == "__main__":
    sys.exit(run_check("CheckDeviceFields.py", breaches,
                       "Device field check: %d breach(es): outside the driver its state changes only through its "
                       "operations and faces (devices/README.md)"))
