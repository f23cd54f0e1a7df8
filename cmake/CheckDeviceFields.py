#!/usr/bin/env python3
"""The fiscal driver's fields: written by the driver, not by its callers.

    python3 cmake/CheckDeviceFields.py <source root>

T_PointOfSalesDM (devices/fiscal/T_PointOfSalesDM.h) keeps the state every
driver shares; callers change it through its operations and faces
(devices/fiscal/PosCapabilities.h): the holder's tables, events and receipt
texts (SetVatRates, SetEvents, SetHeaderLines, ...), the transfer records
(SetItemRecord, ...), the clerk, the receipt-open flag, the window's
data-request handler; they read it through its getters (GetState,
GetLastError, GetScale, ...). The driver's own files (DRIVER_FOLDERS) write
its fields freely. The class keeps every data member protected or private: a
public one is a breach at its declaration. Anywhere else, a write of one of its
data members through a driver (an assignment, a compound assignment, an
increment or decrement of the field or of a part of it) is a breach too: the
compiler refuses it as well, the check names the rule. The driver's settings
(TPosDriverSettings) are read through Settings() and handed over once by the
device holder (Configure, CONFIGURERS); a call of Configure anywhere else is a
breach. An operation changes a setting at run time (SetPrintMode).

A driver is a name the file itself declares as a T_PointOfSalesDM pointer,
reference or owner, or a member or accessor of that type declared in the
project headers it includes, directly or through others.

Test code may plant a state: files under a tests/ folder, testsupport/, bench/
and fuzz/ are not read, nor build folders (those holding CMakeCache.txt).
"""
import os
import re
import sys

from checktree import INCLUDE, line_of, masked, resolve_include, run_check, test_code, tree_files

DRIVER = "T_PointOfSalesDM"
DRIVER_HEADER = "devices/fiscal/T_PointOfSalesDM.h"
DRIVER_FOLDERS = ("devices/fiscal/", "devices/drivers/fiscal/", "devices/serial/")
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cxx", ".cc")

# The files that hand a driver its settings (Configure), once, before it is connected.
CONFIGURERS = ("devices/holders/T_FiscalDeviceDM.cpp",)

# Any name the file declares of the driver's type: a parameter, a local, a member.
DECLARED_HERE = re.compile(r"\b" + DRIVER + r"\s*(?:\*\s*(?:const\s+)?|&\s*)(\w+)\b(?!\s*\()"
                           r"|(?:unique_ptr|QPointer|shared_ptr)\s*<\s*" + DRIVER + r"\s*>\s*(\w+)\s*[;={]")
# What a header declares for its includers: a member (not a parameter) or an accessor.
MEMBER = re.compile(r"\b" + DRIVER + r"\s*(?:\*|&)\s*(\w+)\s*(?:=\s*nullptr\s*|\{\s*\}\s*)?;"
                    r"|(?:unique_ptr|QPointer|shared_ptr)\s*<\s*" + DRIVER + r"\s*>\s*(\w+)\s*(?:\{\s*\}\s*)?;")
ACCESSOR = re.compile(r"\b" + DRIVER + r"\s*[*&]\s*(\w+)\s*\(\s*\)")
ASSIGNMENT = r"(?:\[[^\]\n]*\])*(?:\s*\.\s*\w+(?:\[[^\]\n]*\])*)*\s*(?:(?:[-+*/%|&^]|<<|>>)?=(?!=)|\+\+|--)"


def driver_fields(code):
    """The data members of the driver class: (name, offset of the name in the code, whether public)."""
    start = re.search(r"\bclass\s+" + DRIVER + r"\b[^;{]*\{", code)
    if not start:
        return []
    body, depth, position = [], 1, start.end()
    while depth and position < len(code):
        char = code[position]
        depth += char == "{"
        depth -= char == "}"
        body.append(char if depth == 1 or char in "{}\n" else " ")
        position += 1
    fields, public, offset = [], False, start.end()
    # A statement ends at a semicolon, at an access label, and at the end of a
    # function body (an inline body is followed by its line's end).
    for statement in re.split(r"(?<=;)|(?<=\})(?=[ \t]*\n)|(?<=:)(?=\s*\n)", "".join(body)):
        at, offset = offset, offset + len(statement)
        access = re.search(r"\b(public|protected|private)\s*:\s*$", statement)
        if access:
            public = access.group(1) == "public"
            continue
        flat = " ".join(statement.split())
        while re.search(r"<[^<>]*>", flat):
            flat = re.sub(r"<[^<>]*>", "", flat)
        member = re.fullmatch(r"(?:[\w:]+\s+)+[&*]?\s*(\w+)\s*(?:=[^;]*|\{[^;]*\})?;", flat)
        # A constant of the class (static constexpr) is no state.
        if member and "(" not in flat.split("=")[0] and not flat.startswith(("using ", "friend ", "static constexpr ")):
            name = re.search(r"\b" + member.group(1) + r"\b\s*(?:=|\{|;)", statement)
            fields.append((member.group(1), at + (name.start() if name else 0), public))
    return fields


class Tree:
    def __init__(self, root):
        self.root = root
        self.texts = {}
        self.includes = {}
        self.handles = {}

    def code(self, relative):
        if relative not in self.texts:
            with open(os.path.join(self.root, relative), encoding="utf-8", errors="replace") as source:
                self.texts[relative] = masked(source.read())
        return self.texts[relative]

    def direct_includes(self, relative):
        if relative not in self.includes:
            with open(os.path.join(self.root, relative), encoding="utf-8", errors="replace") as source:
                text = source.read()
            targets = (resolve_include(self.root, relative, include.group(1)) for include in INCLUDE.finditer(text))
            self.includes[relative] = [target for target in targets if target]
        return self.includes[relative]

    def included(self, relative):
        """The project headers the file includes, directly or through others."""
        seen, queue = set(), [relative]
        while queue:
            for target in self.direct_includes(queue.pop()):
                if target not in seen and target != relative:
                    seen.add(target)
                    queue.append(target)
        return seen

    def header_handles(self, header):
        if header not in self.handles:
            code = self.code(header)
            names = {a or b for a, b in MEMBER.findall(code)}
            names |= {name + "()" for name in ACCESSOR.findall(code)}
            self.handles[header] = names
        return self.handles[header]

    def driver_handles(self, relative):
        code = self.code(relative)
        names = {a or b for a, b in DECLARED_HERE.findall(code)}
        names |= {name + "()" for name in ACCESSOR.findall(code)}
        for header in self.included(relative):
            names |= self.header_handles(header)
        return names


def breaches(root):
    tree = Tree(root)
    if not os.path.isfile(os.path.join(root, DRIVER_HEADER)):
        return []
    header = tree.code(DRIVER_HEADER)
    declared = driver_fields(header)
    found = ["%s:%d: declares the fiscal driver's field %s public: its state is protected, read through a getter" % (
        DRIVER_HEADER, line_of(header, offset), field) for field, offset, public in declared if public]
    fields = [field for field, _, _ in declared]
    for relative in tree_files(root):
        if (not relative.endswith(SOURCE_SUFFIXES) or test_code(relative)
                or relative.startswith(DRIVER_FOLDERS)):
            continue
        code = tree.code(relative)
        if not re.search(r"\b" + DRIVER + r"\b|->|\.", code) or not fields:
            continue
        handles = tree.driver_handles(relative)
        if not handles:
            continue
        handle = "|".join(re.escape(name) if name.endswith("()") else r"\b" + re.escape(name) + r"\b"
                          for name in sorted(handles))
        write = re.compile(r"(?:\+\+|--)?\s*(?:\(\s*)?(?:\*\s*)?(?:" + handle + r")\s*\)?\s*(?:->|\.)\s*(" + "|".join(fields)
                           + r")\b(" + ASSIGNMENT + r")?")
        if relative not in CONFIGURERS:
            configure = re.compile(r"(?:\(\s*)?(?:\*\s*)?(?:" + handle + r")\s*\)?\s*(?:->|\.)\s*(Configure)\s*\(")
            for use in configure.finditer(code):
                found.append("%s:%d: hands the fiscal driver its settings outside its holder" % (
                    relative, line_of(code, use.start(1))))
        for use in write.finditer(code):
            prefix = code[max(0, use.start() - 2):use.start()]
            if not use.group(2) and not use.group(0).startswith(("++", "--")) and prefix not in ("++", "--"):
                continue
            found.append("%s:%d: writes the fiscal driver's field %s from outside the driver" % (
                relative, line_of(code, use.start(1)), use.group(1)))
    return found


if __name__ == "__main__":
    sys.exit(run_check("CheckDeviceFields.py", breaches,
                       "Device field check: %d breach(es): outside the driver its state changes only through its "
                       "operations and faces (devices/README.md)"))
