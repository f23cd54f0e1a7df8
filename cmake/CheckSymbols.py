#!/usr/bin/env python3
"""The symbol half of the layer check, over the built libraries:

    python3 cmake/CheckSymbols.py <build>/HestovaLibraries.txt

The list is written at configure time by hestova_check_layers(): the source and
build roots, then each library with its layer index, file and folders. The
libraries may be static archives or shared objects; `nm` reads both. Two rules:

- No library needs a symbol that only libraries above it define, or only the
  program itself (the composition root and main, listed as "program"). Such a
  symbol is a function declared low and defined high (a hook filled by a
  definition instead of at start-up) or code compiled into the wrong library; a
  static link hides it as long as the program links both.
- No class or struct is defined in two libraries under one qualified name. The
  linker keeps one copy of each inline member (an implicit destructor, say), so
  two different classes of one name share it: an ODR violation nothing reports.
  The names come from the demangled vtables, typeinfo and members the libraries
  define, with their namespaces and without template arguments (every instance
  of a class template belongs to the template; anonymous namespaces left out).
  A name is defined in a library when a header or source in the library's
  folders defines a class, struct or class template of that name at namespace
  scope, or gives an unnamed struct that name through a typedef, or when the
  library holds a strong (not inline) definition of one of its members. Inline
  members of one class emitted in many libraries all come from its one
  definition, so they pass.
- Only the library of the data-aware controls (the one holding
  core/datacontrols) makes a QDateEdit or QDateTimeEdit: every other library
  makes its date boxes as that folder's date control, so that every box takes
  a typed date and refuses one that does not exist. A library needing either
  constructor makes a plain box (or a date box of its own on top of one).
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

DEFINED = set("TDBRCGSVWui")
# "u" is a unique global: an inline static member or a static inside an inline function, emitted
# in every library that uses it, as an inline function is.
WEAK = set("VWu")
TYPE_PREFIXES = ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ")
THUNK_PREFIXES = ("non-virtual thunk to ", "virtual thunk to ", "covariant return thunk to ",
                  "transaction clone for ")
SHOWN_PER_PAIR = 3
# The folder of the one date control, and the mangled constructors of the plain boxes it stands on.
DATE_CONTROL_FOLDER = "core/datacontrols"
PLAIN_DATE_BOXES = ("_ZN9QDateEditC", "_ZN13QDateTimeEditC")


class Library:
    def __init__(self, index, name, path, folders):
        self.index = index
        self.name = name
        self.path = path
        self.folders = folders
        self.defined = {}      # mangled name -> nm's type letter
        self.undefined = set()


def read_list(path):
    roots = {}
    libraries = []
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            fields = line.rstrip("\n").split("\t")
            if fields[0] in ("source", "build", "program"):
                roots[fields[0]] = fields[1]
            elif fields[0] == "library":
                folders = [folder for folder in fields[4].split(";") if folder] if len(fields) > 4 else []
                libraries.append(Library(int(fields[1]), fields[2], fields[3], folders))
    return roots.get("source", ""), roots.get("build", ""), roots.get("program", ""), libraries


def run_nm(arguments, paths):
    """nm's output for the files, every line led by its file's path (and member). One nm for them
    all: each start of nm loads the linker plugins of the system, which costs more than the
    reading of a small library."""
    result = subprocess.run(["nm", "-P", "-A", "--no-sort"] + arguments + ["--"] + paths, capture_output=True,
                            text=True, errors="replace")
    return result


def symbol_lines(paths):
    """path -> the "name type ..." lines nm gives for the file; a shared object stripped of its
    symbol table is read through its dynamic symbols."""
    result = run_nm([], paths)
    empty = [path for path in paths if re.search(r"\.so(\.[0-9]+)*$", path)
             and "%s: no symbols" % path in result.stderr]
    failed = result.returncode != 0 and any(
        line.strip() and not line.endswith(": no symbols") for line in result.stderr.splitlines())
    if failed:
        sys.exit("Symbol check: nm failed on %s: %s" % (", ".join(paths), result.stderr.strip()))
    output = result.stdout
    if empty:
        dynamic = run_nm(["-D"], empty)
        if dynamic.returncode != 0:
            sys.exit("Symbol check: nm failed on %s: %s" % (", ".join(empty), dynamic.stderr.strip()))
        output += dynamic.stdout
    # Each line is "<path>: name type value size" or "<path>[<member>]: ...".
    lines = defaultdict(list)
    longest_first = sorted(set(paths), key=len, reverse=True)
    current = None
    for line in output.splitlines():
        if current is None or not line.startswith(current) or line[len(current):len(current) + 1] not in ("[", ":"):
            current = next((path for path in longest_first
                            if line.startswith(path) and line[len(path):len(path) + 1] in ("[", ":")), None)
            if current is None:
                continue
        rest = line[len(current):]
        if rest.startswith("["):
            rest = rest[rest.find("]: ") + 1:]
        lines[current].append(rest[1:].strip())
    return lines


def read_symbols(libraries):
    found = symbol_lines([library.path for library in libraries])
    for library in libraries:
        read_listed_symbols(library, found.get(library.path, []))


def read_listed_symbols(library, lines):
    for line in lines:
        fields = line.split()
        if len(fields) < 2 or len(fields[1]) != 1:
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            library.undefined.add(name)
        elif kind in DEFINED:
            # A strong definition wins over a weak one of the same name.
            if library.defined.get(name, "W") in WEAK:
                library.defined[name] = kind
    library.undefined -= set(library.defined)


def demangle(names):
    names = sorted(names)
    if not names:
        return {}
    result = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True,
                            check=True)
    return dict(zip(names, result.stdout.splitlines()))


def without_template_arguments(name):
    """The name with every <...> taken out: an instance names its template."""
    out = []
    depth = 0
    for char in name:
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
        elif depth == 0:
            out.append(char)
    return "".join(out)


def scope_parts(name):
    """The parts of a qualified name split at its "::" outside template arguments."""
    parts = []
    depth = 0
    start = 0
    position = 0
    while position < len(name):
        char = name[position]
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
        elif depth == 0 and name.startswith("::", position):
            parts.append(name[start:position])
            start = position + 2
            position += 1
        position += 1
    parts.append(name[start:])
    return parts


IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def class_of(demangled):
    """The scopes a definition lies in, innermost last, as qualified names without template
    arguments ([] for a definition at global scope, or in an anonymous namespace or a function)."""
    for prefix in THUNK_PREFIXES:
        if demangled.startswith(prefix):
            demangled = demangled[len(prefix):]
    for prefix in TYPE_PREFIXES:
        if demangled.startswith(prefix):
            parts = scope_parts(demangled[len(prefix):])
            break
    else:
        if " for " in demangled.split("(")[0] or demangled.startswith("operator"):
            return []
        # The name of a function ends at its parameter list; a variable has none.
        depth = 0
        end = len(demangled)
        for position, char in enumerate(demangled):
            if char == "<":
                depth += 1
            elif char == ">":
                depth -= 1
            elif depth == 0 and char == "(":
                end = position
                break
        parts = scope_parts(demangled[:end])[:-1]
    parts = [without_template_arguments(part).strip() for part in parts]
    scopes = []
    for part in parts:
        if not IDENTIFIER.fullmatch(part):
            break
        scopes.append("::".join(scopes[-1:] + [part]) if scopes else part)
    if len(scopes) < len(parts):
        return []
    return scopes


ATTRIBUTES = r"(?:(?:alignas\([^)]*\)|\[\[[^\]]*\]\]|[A-Z_]+_EXPORT)\s+)*"
# What the scan of a file stops at: a namespace opening, a class or struct definition (its
# name, then anything but ";", "{" or parentheses up to its body), an unnamed struct given a
# name by a typedef, and any other brace.
SCOPE_TOKEN = re.compile(
    r"(?P<namespace>\bnamespace\s+(?P<namespace_name>(?:inline\s+)?[A-Za-z_][A-Za-z0-9_]*"
    r"(?:\s*::\s*(?:inline\s+)?[A-Za-z_][A-Za-z0-9_]*)*)?\s*\{)"
    r"|(?P<typedef>\btypedef\s+(?:struct|class)\s+" + ATTRIBUTES + r"\{)"
    r"|(?P<class>(?<!enum )\b(?:class|struct)\s+" + ATTRIBUTES + r"(?P<class_name>[A-Za-z_][A-Za-z0-9_]*)"
    r"\s*(?:final\s*)?(?::[^;{()]*)?\{)"
    r"|(?P<open>\{)|(?P<close>\})")
TYPEDEF_NAME = re.compile(r"\s*(?:" + ATTRIBUTES + r")?([A-Za-z_][A-Za-z0-9_]*)\s*[;,]")
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.){1,8}\'', re.DOTALL)


def namespace_classes(text):
    """(qualified name, line) of each class, struct or class template the text defines at namespace
    scope, and of each unnamed struct a typedef names there; anonymous namespaces left out."""
    blank = NOISE.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)
    found = []
    # Each open brace: ("namespace", name), ("anonymous", None), ("class", None),
    # ("typedef", line of its struct) or ("other", None).
    scopes = []

    def at_namespace_scope():
        return all(kind == "namespace" for kind, _ in scopes)

    def qualified(name):
        return "::".join([value for _, value in scopes] + [name])

    for token in SCOPE_TOKEN.finditer(blank):
        line = blank.count("\n", 0, token.start()) + 1
        if token.group("namespace") is not None:
            name = token.group("namespace_name")
            if name is None:
                scopes.append(("anonymous", None))
            else:
                name = re.sub(r"\s+|inline\s+", "", name.replace("inline ", ""))
                scopes.append(("namespace", name))
        elif token.group("typedef") is not None:
            scopes.append(("typedef", line))
        elif token.group("class") is not None:
            if at_namespace_scope():
                found.append((qualified(token.group("class_name")), line))
            scopes.append(("class", None))
        elif token.group("open") is not None:
            scopes.append(("other", None))
        elif scopes:
            kind, value = scopes.pop()
            if kind == "typedef" and at_namespace_scope():
                name = TYPEDEF_NAME.match(blank, token.end())
                if name:
                    found.append((qualified(name.group(1)), value))
    return found


def source_definitions(source, libraries):
    """class name -> {library: "file:line"} over the headers and sources in each library's folders."""
    definitions = defaultdict(dict)
    for library in libraries:
        for folder in library.folders:
            path = os.path.join(source, folder)
            if not os.path.isdir(path):
                continue
            for name in sorted(os.listdir(path)):
                if not name.endswith((".h", ".hpp", ".cpp")):
                    continue
                relative = folder + "/" + name if folder else name
                with open(os.path.join(source, relative), encoding="utf-8", errors="replace") as file:
                    for found, line in namespace_classes(file.read()):
                        definitions[found].setdefault(library.name, "%s:%d" % (relative, line))
    return definitions


def upward_needs(libraries):
    definers = defaultdict(list)
    for library in libraries:
        for name in library.defined:
            definers[name].append(library)
    found = defaultdict(list)
    for library in libraries:
        for name in library.undefined:
            holders = definers.get(name)
            if holders and min(holder.index for holder in holders) > library.index:
                lowest = min(holders, key=lambda holder: holder.index)
                found[(library.name, lowest.name)].append(name)
    return found


def duplicate_classes(libraries, source):
    mangled = set()
    for library in libraries:
        mangled.update(name for name in library.defined if name.startswith("_Z"))
    names = demangle(mangled)
    definitions = source_definitions(source, libraries)

    emitted = set()
    strong = defaultdict(set)
    for library in libraries:
        for name, kind in library.defined.items():
            if name not in names:
                continue
            scopes = class_of(names[name])
            # The innermost scope a source defines as a class: a nested class's members
            # count for the class it is nested in.
            known = [scope for scope in scopes if scope in definitions]
            if not known:
                continue
            owner = known[-1]
            emitted.add(owner)
            if kind not in WEAK:
                strong[owner].add(library.name)

    found = {}
    for owner in sorted(emitted):
        places = dict(definitions[owner])
        for library in strong[owner]:
            places.setdefault(library, "a definition in " + library)
        if len(places) > 1:
            found[owner] = places
    return found


def plain_date_boxes(libraries):
    """library name -> the plain date box constructors it needs, for each library but the date control's."""
    found = {}
    for library in libraries:
        if DATE_CONTROL_FOLDER in library.folders:
            continue
        needed = sorted(name for name in library.undefined if name.startswith(PLAIN_DATE_BOXES))
        if needed:
            found[library.name] = needed
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: CheckSymbols.py <build>/HestovaLibraries.txt")
    source, build, program, libraries = read_list(sys.argv[1])
    missing = [library.path for library in libraries if not os.path.exists(library.path)]
    if missing:
        sys.exit("Symbol check: build the libraries first; missing: %s" % ", ".join(missing))
    if program and not os.path.exists(program):
        sys.exit("Symbol check: build the program first; missing: %s" % program)
    top = Library(max((library.index for library in libraries), default=0) + 1, "the program", program, [])
    read_symbols(libraries + ([top] if program else []))
    if program:
        # Its copies of the libraries' code are the libraries'; what only it defines is its own.
        for library in libraries:
            for name in library.defined:
                top.defined.pop(name, None)
        top.undefined = set()
        libraries = libraries + [top]

    breaches = 0
    needs = upward_needs(libraries)
    if needs:
        names = demangle({name for found in needs.values() for name in found})
        for (lower, upper), found in sorted(needs.items()):
            shown = sorted(names.get(name, name) for name in found)
            more = len(shown) - SHOWN_PER_PAIR
            print("%s needs %s, defined only by %s above it%s" % (
                lower, "; ".join(shown[:SHOWN_PER_PAIR]), upper, " (and %d more)" % more if more > 0 else ""))
            breaches += 1

    for name, places in sorted(duplicate_classes(libraries, source).items()):
        print("class %s is defined in %s" % (
            name, ", ".join("%s (%s)" % item for item in sorted(places.items()))))
        breaches += 1

    boxes = plain_date_boxes(libraries)
    if boxes:
        names = demangle({name for found in boxes.values() for name in found})
        for library, found in sorted(boxes.items()):
            print("%s makes a plain date box (%s); date boxes are the date control of %s/" % (
                library, "; ".join(sorted(names.get(name, name) for name in found)), DATE_CONTROL_FOLDER))
            breaches += 1

    if breaches:
        print("Symbol check: %d breach(es) of the layers (cmake/Layers.cmake) or of the one date control" % breaches)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
