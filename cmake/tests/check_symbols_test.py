#!/usr/bin/env python3
"""The symbol check's own test (CTest symbol_check_test):

    python3 cmake/tests/check_symbols_test.py <source root> <C++ compiler> [<archiver>]

Builds three tiny libraries, low <- mid <- high, as static archives and as
shared objects, and a program over them, adds one breach per case and runs
cmake/CheckSymbols.py over them: a breach must stop the check with its message,
a clean case must pass.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

LIBRARIES = [("low", "low"), ("mid", "mid"), ("high", "high")]
# Folders a library's listing names besides its own: mid stands for the library of the date control.
LISTED_FOLDERS = {"mid": ";core/datacontrols"}
# A plain date box's constructors, defined low as the toolkit's would be.
PLAIN_BOXES = {
    "low/qt.h": "#pragma once\nclass QWidget;\nclass QDateEdit\n{\npublic:\n    explicit QDateEdit(QWidget *parent);\n};\n"
                "class QDateTimeEdit\n{\npublic:\n    explicit QDateTimeEdit(QWidget *parent);\n};\n",
    "low/qt.cpp": "#include \"qt.h\"\nQDateEdit::QDateEdit(QWidget *) {}\nQDateTimeEdit::QDateTimeEdit(QWidget *) {}\n",
    "mid/dateedit.cpp": "#include \"../low/qt.h\"\nvoid *MidDateEdit() { return new QDateEdit(nullptr); }\n",
}

CLEAN = {
    "low/low.h": """#pragma once
// A text that owns its bytes, without the standard headers' compile time.
struct TText
{
    const char *data = nullptr;
    ~TText() { delete[] data; }
};
// One line, with an implicit destructor that every user emits inline.
struct TLine
{
    TText code;
    int count = 0;
};
int LowValue(const TLine &line);
""",
    "low/low.cpp": """#include "low.h"
int LowValue(const TLine &line) { TLine copy = line; return copy.count; }
""",
    "mid/mid.cpp": """#include "../low/low.h"
int MidValue() { TLine line{{}, 2}; return LowValue(line); }
""",
    "high/high.cpp": """#include "../low/low.h"
int MidValue();
int HighValue() { TLine line{{}, 3}; return MidValue() + LowValue(line); }
""",
    "program/main.cpp": """int HighValue();
int main() { return HighValue(); }
""",
}

CASES = [
    # name, files written over the clean ones, expected messages (empty: the check passes)
    ("clean libraries", {}, []),
    ("a low library needing a function only a library above defines", {
        "low/hook.cpp": "int HighHook();\nint LowHook() { return HighHook(); }\n",
        "high/hook.cpp": "int HighHook() { return 7; }\n",
    }, [r"^low needs HighHook\(\), defined only by high above it$"]),
    ("a function defined below and above passes", {
        "low/twice.h": "#pragma once\ninline int Twice(int x) { return x * 2; }\n",
        "low/twice.cpp": "#include \"twice.h\"\nint (*LowTwice)(int) = &Twice;\n",
        "high/twice.cpp": "#include \"../low/twice.h\"\nint (*HighTwice)(int) = &Twice;\n",
        "mid/twice.cpp": "int Twice(int x);\nint MidTwice() { return Twice(2); }\n",
    }, []),
    ("two different classes of one name", {
        "mid/mid.h": "#pragma once\nstruct TBarcode\n{\n    char *data = nullptr;\n    ~TBarcode() { delete[] data; }\n};\n"
                     "struct TLine\n{\n    double quantity = 0;\n    TBarcode barcode;\n};\n",
        "mid/mid.cpp": "#include \"mid.h\"\nint MidValue() { TLine line{1.5, {}}; return int(line.quantity); }\n",
    }, [r"^class TLine is defined in low \(low/low\.h:9\), mid \(mid/mid\.h:7\)$"]),
    ("a class of that name in a namespace or an anonymous namespace passes", {
        "mid/mid.h": "#pragma once\n#include \"../low/low.h\"\nnamespace orders {\nstruct TLine\n{\n"
                     "    TText barcode;\n    virtual ~TLine() = default;\n};\n}\n",
        "mid/mid.cpp": "#include \"mid.h\"\nint MidValue() { orders::TLine line; ::TLine low{{}, 1}; "
                       "return LowValue(low); }\n",
        "mid/local.cpp": "namespace {\nstruct TLine\n{\n    int note = 0;\n    virtual ~TLine() = default;\n};\n}\n"
                         "void *MidLocal() { return new TLine; }\n",
    }, []),
    ("a member of a low class defined in a library above", {
        "low/low.h": CLEAN["low/low.h"] + "struct TCounter\n{\n    int Next();\n    int value = 0;\n};\n",
        "high/counter.cpp": "#include \"../low/low.h\"\nint TCounter::Next() { return ++value; }\n",
    }, [r"^class TCounter is defined in high \(a definition in high\), low \(low/low\.h:\d+\)$"]),
    ("a low library needing a function only the program defines", {
        "low/hook.cpp": "int ComposeHook();\nint LowHook() { return ComposeHook(); }\n",
        "program/compose.cpp": "int ComposeHook() { return 7; }\n",
    }, [r"^low needs ComposeHook\(\), defined only by the program above it$"]),
    ("two different classes of one name in one namespace", {
        "low/slip.h": "#pragma once\n#include \"low.h\"\nnamespace orders {\nstruct TSlip\n{\n    TText code;\n"
                      "    int count = 0;\n};\n}\nint LowSlip(const orders::TSlip &slip);\n",
        "low/slip.cpp": "#include \"slip.h\"\n"
                        "int LowSlip(const orders::TSlip &slip) { orders::TSlip copy = slip; return copy.count; }\n",
        "mid/mid.h": "#pragma once\nnamespace orders::paper {\nstruct TBarcode\n{\n    char *data = nullptr;\n"
                     "    ~TBarcode() { delete[] data; }\n};\n}\nnamespace orders {\nstruct TSlip\n{\n"
                     "    double quantity = 0;\n    paper::TBarcode barcode;\n};\n}\n",
        "mid/mid.cpp": "#include \"mid.h\"\nint MidValue() { orders::TSlip slip{1.5, {}}; return int(slip.quantity); }\n",
    }, [r"^class orders::TSlip is defined in low \(low/slip\.h:4\), mid \(mid/mid\.h:10\)$"]),
    ("two different class templates of one name", {
        "low/box.h": "#pragma once\ntemplate <typename T>\nstruct TBox\n{\n    T *data = nullptr;\n"
                     "    ~TBox() { delete data; }\n};\n",
        "low/box.cpp": "#include \"box.h\"\nint LowBox() { TBox<int> box; return 0; }\n",
        "mid/box.h": "#pragma once\ntemplate <class T> struct TBox\n{\n    T first{};\n    T second{};\n"
                     "    int Sum() const { return first + second; }\n};\n",
        "mid/box.cpp": "#include \"box.h\"\nint MidBox() { TBox<int> box; return box.Sum(); }\n",
    }, [r"^class TBox is defined in low \(low/box\.h:3\), mid \(mid/box\.h:2\)$"]),
    ("two different unnamed structs a typedef gives one name", {
        "low/rec.h": "#pragma once\n#include \"low.h\"\ntypedef struct\n{\n    TText code;\n    int count;\n} TRec;\n"
                     "int LowRec(const TRec &rec);\n",
        "low/rec.cpp": "#include \"rec.h\"\nint LowRec(const TRec &rec) { TRec copy = rec; return copy.count; }\n",
        "mid/rec.h": "#pragma once\n#include \"../low/low.h\"\ntypedef struct\n{\n    double quantity;\n"
                     "    TText barcode;\n} TRec;\n",
        "mid/rec.cpp": "#include \"rec.h\"\nint MidRec() { TRec rec{1.5, {}}; return int(rec.quantity); }\n",
    }, [r"^class TRec is defined in low \(low/rec\.h:3\), mid \(mid/rec\.h:3\)$"]),
    ("a date box made by the date control's library passes", PLAIN_BOXES, []),
    ("a plain date box made outside the date control's library", {
        **PLAIN_BOXES,
        "high/dates.cpp": "#include \"../low/qt.h\"\nvoid *HighDate() { return new QDateEdit(nullptr); }\n"
                          "void *HighStamp() { return new QDateTimeEdit(nullptr); }\n",
    }, [r"^high makes a plain date box \(QDateEdit::QDateEdit\(QWidget\*\); QDateTimeEdit::QDateTimeEdit\(QWidget\*\)\); "
        r"date boxes are the date control of core/datacontrols/$"]),
    ("one class template and one namespace class used in many libraries pass", {
        "low/box.h": "#pragma once\nnamespace orders {\ntemplate <typename T>\nstruct TBox\n{\n    T *data = nullptr;\n"
                     "    ~TBox() { delete data; }\n};\n}\n",
        "low/box.cpp": "#include \"box.h\"\nint LowBox() { orders::TBox<int> box; return 0; }\n",
        "mid/box.cpp": "#include \"../low/box.h\"\nint MidBox() { orders::TBox<int> a; orders::TBox<double> b; "
                       "return 0; }\n",
    }, []),
]


def digest(paths, kind):
    """A key for what a compiler or linker makes of these files' contents, in this order."""
    key = hashlib.sha256(kind.encode())
    for path in paths:
        with open(path, "rb") as file:
            key.update(os.path.basename(path).encode() + b"\0" + hashlib.sha256(file.read()).digest())
    return key.hexdigest()


def make_once(cache, key, output, make):
    """Makes the output, or copies the file an earlier case made from the same inputs: most cases
    change one library, and the others, their objects and often the program come out the same."""
    cached = os.path.join(cache, key)
    if not os.path.exists(cached):
        make(cached)
    shutil.copyfile(cached, output)
    if os.access(cached, os.X_OK):
        shutil.copymode(cached, output)


def compile_once(compiler, source, output, shared, cache):
    make_once(cache, digest([source], "shared" if shared else "static") + ".o", output,
              lambda made: subprocess.run([compiler, "-std=c++20", "-O0", "-c", "-o", made, source]
                                          + (["-fPIC"] if shared else []), check=True))


def build(root, compiler, shared, cache, archiver="ar"):
    listing = ["source\t%s" % root, "build\t%s" % os.path.join(root, "build")]
    archives = []
    for index, (name, folder) in enumerate(LIBRARIES):
        objects = []
        folder_path = os.path.join(root, folder)
        for source in sorted(os.listdir(folder_path)):
            if not source.endswith(".cpp"):
                continue
            output = os.path.join(root, "build", folder, source + ".o")
            os.makedirs(os.path.dirname(output), exist_ok=True)
            compile_once(compiler, os.path.join(folder_path, source), output, shared, cache)
            objects.append(output)
        library = os.path.join(root, "build", folder, "lib%s.%s" % (name, "so" if shared else "a"))
        if shared:
            make = lambda made, objects=objects: subprocess.run([compiler, "-shared", "-o", made] + objects, check=True)
        else:
            make = lambda made, objects=objects: subprocess.run([archiver, "rcs", made] + objects, check=True)
        make_once(cache, digest(objects, os.path.basename(library)), library, make)
        listing.append("library\t%d\t%s\t%s\t%s%s" % (index, name, library, folder, LISTED_FOLDERS.get(name, "")))
        archives.insert(0, library)
    # The program links every library, highest first.
    objects = []
    for source in sorted(os.listdir(os.path.join(root, "program"))):
        output = os.path.join(root, "build", "program", source + ".o")
        os.makedirs(os.path.dirname(output), exist_ok=True)
        compile_once(compiler, os.path.join(root, "program", source), output, shared, cache)
        objects.append(output)
    program = os.path.join(root, "build", "program", "program")
    # A program over shared objects names them by path: it is made again in each case's folder.
    link = lambda made: subprocess.run([compiler, "-o", made] + objects + archives, check=True)
    if shared:
        link(program)
    else:
        make_once(cache, digest(objects + archives, "program"), program, link)
    listing.insert(2, "program\t%s" % program)
    path = os.path.join(root, "build", "HestovaLibraries.txt")
    with open(path, "w") as out:
        out.write("\n".join(listing) + "\n")
    return path


def run_case(source_root, compiler, archiver, name, files, expected, shared, cache):
    with tempfile.TemporaryDirectory() as root:
        for path, content in list(CLEAN.items()) + list(files.items()):
            target = os.path.join(root, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "w") as out:
                out.write(content)
        listing = build(root, compiler, shared, cache, archiver)
        result = subprocess.run([sys.executable, os.path.join(source_root, "cmake", "CheckSymbols.py"), listing],
                                capture_output=True, text=True)
    lines = result.stdout.splitlines()
    if expected:
        reported = [line for line in lines if not line.startswith("Symbol check:")]
        passed = (result.returncode == 1 and len(reported) == len(expected)
                  and all(re.search(pattern, line) for pattern, line in zip(expected, reported)))
    else:
        passed = result.returncode == 0 and not lines
    label = "%s (%s)" % (name, "shared" if shared else "static")
    print("%s  %s" % ("ok     " if passed else "FAILED ", label))
    if not passed:
        print("  expected: %s\n  exit %d, output:\n%s%s" % (
            "; ".join(expected) or "the check to pass", result.returncode, result.stdout, result.stderr))
    return passed


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: check_symbols_test.py <source root> <C++ compiler> [<archiver>]")
    source_root, compiler = sys.argv[1], sys.argv[2]
    # The compiler's own archiver (gcc-ar) starts faster than plain ar, which loads every linker
    # plugin of the system.
    archiver = sys.argv[3] if len(sys.argv) == 4 and sys.argv[3] else "ar"
    failures = 0
    with tempfile.TemporaryDirectory() as cache:
        for shared in (False, True):
            for name, files, expected in CASES:
                if not run_case(source_root, compiler, archiver, name, files, expected, shared, cache):
                    failures += 1
    if failures:
        sys.exit("%d symbol check case(s) failed" % failures)


if __name__ == "__main__":
    main()
