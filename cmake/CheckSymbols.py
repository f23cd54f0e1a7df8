#!/usr/bin/env python3
"""The symbol half of the layer check, over the built libraries:

    python3 cmake/CheckSymbols.py <build>/HestovaLibraries.txt

The list is written at configure time by hestova_check_layers(): the source and
build roots, then each library with its layer index, file and folders. The
libraries may be static archives or shared objects; `nm` reads both. Two rules:

- No library needs a symbol that only libraries above it define. Such a symbol is
  a function declared low and defined high (a hook filled by a definition
  instead of at start-up) or code compiled into the wrong library; a static link
  hides it as long as the program links both.
- No class or struct name at global scope is defined in two libraries. The
  linker keeps one copy of each inline member (an implicit destructor, say), so
  two different classes of one name share it: an ODR violation nothing reports.
  The names come from the demangled vtables, typeinfo and members the libraries
  define (the first part of a qualified name; class templates' instances and
  anonymous namespaces left out); a name is defined in a library when a header
  or source in the library's folders defines a class or struct of that name
  outside every namespace, or when the library holds a strong (not inline)
  definition of one of its members. Inline members of one class emitted in many
  libraries all come from its one definition, so they pass.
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
            if fields[0] in ("source", "build"):
                roots[fields[0]] = fields[1]
            elif fields[0] == "library":
                folders = [folder for folder in fields[4].split(";") if folder] if len(fields) > 4 else []
                libraries.append(Library(int(fields[1]), fields[2], fields[3], folders))
    return roots.get("source", ""), roots.get("build", ""), libraries


def run_nm(path):
    shared = re.search(r"\.so(\.[0-9]+)*$", path) is not None
    arguments = ["nm", "-P", "--no-sort", path]
    result = subprocess.run(arguments, capture_output=True, text=True, errors="replace")
    if shared and "no symbols" in result.stderr:
        result = subprocess.run(["nm", "-P", "-D", "--no-sort", path], capture_output=True, text=True,
                                errors="replace")
    if result.returncode != 0:
        sys.exit("Symbol check: nm failed on %s: %s" % (path, result.stderr.strip()))
    return result.stdout


def read_symbols(library):
    for line in run_nm(library.path).splitlines():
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


def class_of(demangled):
    """(class, member or None) of a definition at global scope, or (None, None)."""
    for prefix in THUNK_PREFIXES:
        if demangled.startswith(prefix):
            demangled = demangled[len(prefix):]
    for prefix in TYPE_PREFIXES:
        if demangled.startswith(prefix):
            name = demangled[len(prefix):]
            if "::" in name or "<" in name or name.startswith("("):
                return None, None
            return name, None
    if " for " in demangled.split("(")[0] or demangled.startswith(("(anonymous namespace)", "operator")):
        return None, None
    depth = 0
    for position, char in enumerate(demangled):
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
        elif depth == 0 and char == "(":
            return None, None
        elif depth == 0 and demangled.startswith("::", position):
            name = demangled[:position]
            if "<" in name or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
                return None, None
            return name, demangled[position + 2:]
    return None, None


CLASS_DEFINITION = re.compile(
    r"(?<!enum )\b(?:class|struct)\s+(?:(?:alignas\([^)]*\)|\[\[[^\]]*\]\]|[A-Z_]+_EXPORT)\s+)*([A-Za-z_][A-Za-z0-9_]*)"
    r"\s*(?:final\s*)?(?::[^;{()]*)?\{")
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.){1,8}\'', re.DOTALL)


def global_classes(text):
    """(name, line) of each class or struct the text defines outside every brace."""
    blank = NOISE.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)
    found = []
    depth = 0
    position = 0
    for match in CLASS_DEFINITION.finditer(blank):
        if match.start() < position:
            continue
        for char in blank[position:match.start()]:
            if char == "{":
                depth += 1
            elif char == "}":
                depth -= 1
        if depth == 0:
            found.append((match.group(1), blank.count("\n", 0, match.start()) + 1))
        position = match.start()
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
                    for found, line in global_classes(file.read()):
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

    emitted = set()
    strong = defaultdict(set)
    for library in libraries:
        for name, kind in library.defined.items():
            if name not in names:
                continue
            owner, member = class_of(names[name])
            if owner is None:
                continue
            emitted.add(owner)
            if kind not in WEAK:
                strong[owner].add(library.name)

    definitions = source_definitions(source, libraries)
    found = {}
    for owner in sorted(emitted):
        places = dict(definitions.get(owner, {}))
        if not places:
            continue
        for library in strong[owner]:
            places.setdefault(library, "a definition in " + library)
        if len(places) > 1:
            found[owner] = places
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: CheckSymbols.py <build>/HestovaLibraries.txt")
    source, build, libraries = read_list(sys.argv[1])
    missing = [library.path for library in libraries if not os.path.exists(library.path)]
    if missing:
        sys.exit("Symbol check: build the libraries first; missing: %s" % ", ".join(missing))
    for library in libraries:
        read_symbols(library)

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
        print("class %s is defined at global scope in %s" % (
            name, ", ".join("%s (%s)" % item for item in sorted(places.items()))))
        breaches += 1

    if breaches:
        print("Symbol check: %d breach(es) of the layers (cmake/Layers.cmake)" % breaches)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
