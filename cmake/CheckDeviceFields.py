#!/usr/bin/env python3
"""The fiscal driver's fields: written by the driver, not by its callers.

    python3 cmake/CheckDeviceFields.py <source root> <build folder>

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
   A friend that is a template, or a specialization of one, is refused
   wherever its template lives: any file may specialize it.

3. A class outside the driver's folders that derives from T_PointOfSalesDM or
   from a driver (a class of the driver's folders derived from it): a derived
   class reaches the protected fields too. Read as the compiler reads each
   translation unit that opens the driver's header (the build's compile
   commands, unity batches whole, the headers from its dependency log; the
   unit after the preprocessor, checkunits.py): a base named through an alias
   (using, typedef, an alias template), a class template that derives from
   its parameter where the unit gives it a driver (directly, through another
   template or an alias), a driver among the arguments of a template of the
   system's headers (std::conditional_t), and a base the check cannot resolve
   (decltype) in a unit that reads the driver's header.

Test code may plant a state: files under a tests/ folder, testsupport/, bench/
and fuzz/ are not read, nor build folders (those holding CMakeCache.txt).
"""
import re
import sys

from checktree import Sources, class_definitions, class_members, line_of, run_check, test_code, tree_files
from checkunits import Units, tokens_of

DRIVER = "T_PointOfSalesDM"
DRIVER_HEADER = "devices/fiscal/T_PointOfSalesDM.h"
DRIVER_FOLDERS = ("devices/fiscal/", "devices/drivers/fiscal/", "devices/serial/")
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cxx", ".cc")
# Friends of the driver's files defined elsewhere, by name, with the files that define them.
FRIEND_HOMES = {"T_FiscalDeviceDM": ("devices/holders/T_FiscalDeviceDM.h",)}

# A class's definition, a specialization's too (template <> class TPeek<void> { ... }).
CLASS_DEFINITION = re.compile(r"\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\b\s*(?:<[^;{]*?>\s*)?"
                              r"(?:final\b)?\s*(:(?!:)[^;{]*)?\{")
# A friend: a class (name), a specialization of a template (its arguments: specialization), a function
# (function); a template's (template) when "template <...>" stands before it.
FRIEND = re.compile(r"(?P<template>\btemplate\s*<[^;{}]*>\s*)?\bfriend\s+(?:class\s+|struct\s+)?(?:::)?"
                    r"(?:[A-Za-z_]\w*::)*(?P<name>[A-Za-z_]\w*)\s*(?P<specialization><[^;{}]*>\s*)?(?:;|\()"
                    r"|\bfriend\b[^;{}()]*?\b(?P<function>[A-Za-z_]\w*)\s*\(")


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


UNRESOLVED = "(a base the check cannot resolve)"
ACCESS = {"public", "protected", "private", "virtual", "typename", "const", "volatile", "template", "struct",
          "class"}
IDENT = re.compile(r"[A-Za-z_]\w*$")


def closing_angle(tokens, index):
    """The index of the ">" that closes the "<" at index, brackets inside counted."""
    depth = 0
    for position in range(index, len(tokens)):
        text = tokens[position][0]
        if text in ("<", "(", "["):
            depth += 1
        elif text in (">", ")", "]"):
            depth -= 1
            if depth == 0:
                return position
        elif text in (";", "{", "}") and depth <= 1 and tokens[index][0] == "<":
            return None
    return None


def split_top(tokens):
    """Tokens split at the commas outside brackets."""
    parts, piece, depth = [], [], 0
    for token in tokens:
        text = token[0]
        if text in ("<", "(", "["):
            depth += 1
        elif text in (">", ")", "]"):
            depth -= 1
        if text == "," and depth == 0:
            parts.append(piece)
            piece = []
        else:
            piece.append(token)
    if piece:
        parts.append(piece)
    return parts


def parameter_names(tokens):
    """The names of a template's parameters, in order."""
    names = []
    for part in split_top(tokens):
        words = [each[0] for each in part]
        if "=" in words:
            words = words[:words.index("=")]
        idents = [word for word in words if IDENT.match(word) and word not in ("typename", "class", "...")]
        names.append(idents[-1] if idents else "")
    return names


class Declarations:
    """The classes, aliases and template arguments of one unit, as its tokens declare them."""

    def __init__(self, tokens):
        self.classes = {}    # name: [(parameters or None, [base tokens], file, line)]
        self.aliases = {}    # name: [(parameters or None, target tokens)]
        self.uses = []       # (template name, [argument tokens], file, line)
        index, template = 0, None
        while index < len(tokens):
            text = tokens[index][0]
            if text == "template" and index + 1 < len(tokens) and tokens[index + 1][0] == "<":
                end = closing_angle(tokens, index + 1)
                if end is None:
                    index += 1
                    continue
                template = parameter_names(tokens[index + 2:end])
                index = end + 1
                continue
            if text == "using" and index + 2 < len(tokens) and IDENT.match(tokens[index + 1][0]) \
                    and tokens[index + 2][0] == "=":
                end = index + 3
                while end < len(tokens) and tokens[end][0] != ";":
                    end += 1
                self.aliases.setdefault(tokens[index + 1][0], []).append((template, tokens[index + 3:end]))
                index, template = end, None
                continue
            if text == "typedef":
                end = index + 1
                while end < len(tokens) and tokens[end][0] not in (";", "{"):
                    end += 1
                if end < len(tokens) and tokens[end][0] == ";" and end - index > 2 and IDENT.match(tokens[end - 1][0]):
                    self.aliases.setdefault(tokens[end - 1][0], []).append((None, tokens[index + 1:end - 1]))
                index, template = end, None
                continue
            if text in ("class", "struct", "union") and (not index or tokens[index - 1][0] not in ("enum", "friend")):
                index, template = self.read_class(tokens, index, template), None
                continue
            if text in (";", "{", "}"):
                template = None
            index += 1
        names = set(self.classes) | set(self.aliases)
        for index, token in enumerate(tokens):
            if token[0] in names and index + 1 < len(tokens) and tokens[index + 1][0] == "<":
                end = closing_angle(tokens, index + 1)
                if end is not None:
                    self.uses.append((token[0], split_top(tokens[index + 2:end]), token[1], token[2]))

    def read_class(self, tokens, index, template):
        """A class head at index: its definition recorded when a body follows; the index after the head."""
        position, name, where = index + 1, None, None
        while position < len(tokens):
            text = tokens[position][0]
            if text == "[" or (text in ("alignas", "__attribute__", "__declspec") and position + 1 < len(tokens)):
                depth = 0
                while position < len(tokens):
                    depth += {"(": 1, "[": 1, ")": -1, "]": -1}.get(tokens[position][0], 0)
                    position += 1
                    if depth == 0 and tokens[position - 1][0] in (")", "]"):
                        break
                continue
            if IDENT.match(text) and text != "final":
                name, where = text, tokens[position]
                position += 1
                continue
            if text == "<" and name:
                end = closing_angle(tokens, position)
                if end is None:
                    return position
                position = end + 1          # a specialization's arguments
                continue
            if text == "::":
                position += 1
                continue
            if text == "final":
                position += 1
                continue
            break
        if not name or position >= len(tokens) or tokens[position][0] not in (":", "{"):
            return index + 1
        bases = []
        if tokens[position][0] == ":":
            end, depth = position + 1, 0
            while end < len(tokens):
                text = tokens[end][0]
                if text in ("<", "(", "["):
                    depth += 1
                elif text in (">", ")", "]"):
                    depth -= 1
                elif text in ("{", ";") and depth <= 0:
                    break
                end += 1
            if end >= len(tokens) or tokens[end][0] != "{":
                return index + 1
            bases = split_top(tokens[position + 1:end])
            position = end
        self.classes.setdefault(name, []).append((template, bases, where[1], where[2]))
        return position + 1

    # -- what a type names ---------------------------------------------------------------------

    def resolve(self, tokens, bound, depth=0):
        """The types that tokens may name: class names, (template, bound parameters) for a project class
        template's instance, or UNRESOLVED."""
        words = [each for each in tokens if each[0] not in ACCESS]
        while words and words[0][0] == "::":
            words = words[1:]
        if depth > 24 or not words:
            return {UNRESOLVED} if depth > 24 else set()
        if words[0][0] in ("decltype", "typeof", "__typeof__"):
            return {UNRESOLVED}
        # The last component of a qualified name, with its template arguments.
        name, arguments, position, found = None, None, 0, set()
        while position < len(words):
            text = words[position][0]
            if IDENT.match(text):
                name, arguments = text, None
                position += 1
                if position < len(words) and words[position][0] == "<":
                    end = closing_angle(words, position)
                    if end is None:
                        return {UNRESOLVED}
                    arguments = split_top(words[position + 1:end])
                    position = end + 1
                    if position < len(words) and words[position][0] == "::":
                        # A member of an instance (std::conditional<...>::type): whatever its arguments name.
                        for argument in arguments:
                            found |= self.resolve(argument, bound, depth + 1)
                continue
            if text == "::":
                position += 1
                continue
            break
        if name is None:
            return found
        if name in bound and arguments is None:
            return found | set(bound[name])
        argument_types = [self.resolve(argument, bound, depth + 1) for argument in arguments or []]
        if name in self.aliases:
            for parameters, target in self.aliases[name]:
                inner = dict(zip(parameters or [], argument_types))
                found |= self.resolve(target, inner, depth + 1)
            return found
        templates = [each for each in self.classes.get(name, []) if each[0]]
        if templates and arguments is not None:
            parameters = templates[0][0]
            pairs = tuple((parameter, frozenset(types)) for parameter, types in zip(parameters, argument_types))
            return found | {(name, pairs)}
        found.add(name)
        for types in argument_types:
            found |= types          # a template of the system's headers: whatever its arguments name
        return found

    def derives(self, drivers, kind, seen=None):
        """The driver a type derives from (UNRESOLVED for a base the check cannot resolve), or None."""
        seen = set() if seen is None else seen
        if kind in seen:
            return None
        seen.add(kind)
        if kind == UNRESOLVED:
            return UNRESOLVED
        if isinstance(kind, tuple):
            name, pairs = kind
            bound = {parameter: types for parameter, types in pairs}
            definitions = [each for each in self.classes.get(name, []) if each[0]]
        else:
            if kind in drivers:
                return kind
            bound = {}
            definitions = [each for each in self.classes.get(kind, []) if not each[0]]
        for _, bases, _, _ in definitions:
            for tokens in bases:
                for base in sorted(self.resolve(tokens, bound), key=str):
                    driver = self.derives(drivers, base, seen)
                    if driver:
                        return driver
        return None

    def base_driver(self, drivers, bases, bound):
        """The driver one of the bases derives from, or None."""
        for tokens in bases:
            for base in sorted(self.resolve(tokens, bound), key=str):
                driver = self.derives(drivers, base)
                if driver:
                    return driver
        return None


def unit_derivations(declarations):
    """The classes of a unit outside the driver's folders derived from a driver: [(file, line, class,
    driver, where the unit gives it as a template's argument or None)]."""
    drivers, grown = {DRIVER}, True
    while grown:
        grown = False
        for name, definitions in declarations.classes.items():
            if name in drivers:
                continue
            for parameters, bases, file, _ in definitions:
                if parameters is None and file.startswith(DRIVER_FOLDERS) and not test_code(file) \
                        and declarations.base_driver(drivers, bases, {}):
                    drivers.add(name)
                    grown = True
    outside = lambda file: not file.startswith(DRIVER_FOLDERS) and not test_code(file)
    found = []
    for name, definitions in sorted(declarations.classes.items()):
        for parameters, bases, file, line in definitions:
            driver = declarations.base_driver(drivers, bases, {}) if parameters is None and outside(file) else None
            if driver:
                found.append((file, line, name, driver, None))
    for name, arguments, use_file, use_line in declarations.uses:
        templates = [each for each in declarations.classes.get(name, []) if each[0] and outside(each[2])]
        if not templates or test_code(use_file):
            continue
        tokens = [(name,), ("<",)]
        for index, argument in enumerate(arguments):
            tokens += ([(",",)] if index else []) + argument
        for kind in sorted(declarations.resolve(tokens + [(">",)], {}), key=str):
            driver = declarations.derives(drivers, kind)
            if driver:
                found.append((templates[0][2], templates[0][3], name, driver, "%s:%d" % (use_file, use_line)))
                break
    return found


def derived_outside(root, build):
    """Rule 3 over the units of the build that read the driver's header."""
    units = Units(root, build)
    chosen = [unit for unit in units.units()
              if unit.sources and not unit.test_only() and DRIVER_HEADER in units.read_files(unit)]
    found, seen = [], set()
    for unit, lines in zip(chosen, units.all_lines(chosen)):
        for file, line, name, driver, given in unit_derivations(Declarations(tokens_of(lines))):
            if (file, line, name) in seen:
                continue
            seen.add((file, line, name))
            if driver == UNRESOLVED:
                found.append("%s:%d: the class %s derives from a base the check cannot resolve, in a unit that reads "
                             "the fiscal driver: name its base" % (file, line, name))
            else:
                found.append("%s:%d: the class %s derives from the fiscal driver %s outside the driver's folders%s: a "
                             "derived class reaches its protected fields" % (
                                 file, line, name, driver, ", given it at " + given if given else ""))
    return found


def breaches(root, build):
    sources = Sources(root)
    try:
        sources.text(DRIVER_HEADER)
    except OSError:
        return []
    found = public_fields(sources)
    files = [relative for relative in tree_files(root) if relative.endswith(SOURCE_SUFFIXES)]
    # The classes where defined (test code too: a friend may live there), specializations included; the
    # friends the driver's own files declare.
    definitions, friends = {}, []
    for relative in files:
        code = sources.code(relative)
        for definition in CLASS_DEFINITION.finditer(code):
            definitions.setdefault(definition.group(1), []).append((relative, definition.start(1)))
        if relative.startswith(DRIVER_FOLDERS) and not test_code(relative):
            for friend in FRIEND.finditer(code):
                friends.append((relative, friend.start("name") if friend.group("name") else friend.start(),
                                friend.group("name") or friend.group("function"), friend))
    # Rule 2: friends defined outside the driver's folders; friends that are templates.
    for relative, offset, name, friend in friends:
        line = line_of(sources.code(relative), offset)
        if friend.group("template") or friend.group("specialization"):
            found.append("%s:%d: befriends the template %s: any file may specialize it, and a friend of a driver "
                         "reaches its protected fields" % (relative, line, name))
            continue
        homes = [home for home, _ in definitions.get(name, [])]
        homes += [each for each in files if function_definition(name).search(sources.code(each))] \
            if name not in definitions else []
        allowed = FRIEND_HOMES.get(name, ())
        outside = [home for home in homes
                   if not home.startswith(DRIVER_FOLDERS) and not test_code(home) and home not in allowed]
        if outside or not homes:
            found.append("%s:%d: befriends %s, defined %s: a friend of a driver reaches its protected fields" % (
                relative, line, name,
                "in " + ", ".join(sorted(set(outside))) if outside else "in no file of the driver's folders"))
    # Rule 3: the classes outside the driver's folders derived from a driver, as each unit reads them.
    found.extend(derived_outside(root, build))
    return found


if __name__ == "__main__":
    sys.exit(run_check("CheckDeviceFields.py", breaches,
                       "Device field check: %d breach(es): outside the driver its state changes only through its "
                       "operations and faces (devices/README.md)", with_build=True))
