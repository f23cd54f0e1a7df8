"""What the tree checks under cmake/ share: the files they read and how they report."""
import os
import re
import sys

# Test code may reach past the rules to plant a state or a fixture row.
TEST_FOLDERS = ("testsupport", "bench", "fuzz")


# A comment, a character literal or a string literal (raw or ordinary), whichever comes first.
TOKEN = re.compile(
    r"//[^\n]*|/\*.*?\*/|'(?:[^'\\\n]|\\.){1,8}'"
    r'|(?:u8|u|U|L)?R"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)"'
    r'|(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"',
    re.DOTALL)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^>"\n]+)[>"]', re.MULTILINE)


def masked(text):
    """The file with its comments and literals blanked, of the same length and lines."""
    return TOKEN.sub(lambda token: re.sub(r"[^\n]", " ", token.group(0)), text)


def line_of(text, position):
    return text.count("\n", 0, position) + 1


def resolve_include(root, including, name):
    """The project file an include names, looked up beside the file that includes it and then from the
    source root; None for a header outside the tree (Qt, the standard library)."""
    for base in (os.path.dirname(including), ""):
        candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def test_code(relative):
    """A file under a tests/ folder, testsupport/, bench/ or fuzz/."""
    parts = relative.split("/")
    return parts[0] in TEST_FOLDERS or "tests" in parts[:-1]


def tree_files(root):
    """Every file of the tree as its path from the root, in order; hidden folders and build folders
    (those holding CMakeCache.txt) left out."""
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            name for name in subfolders
            if not name.startswith(".") and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt")))
        for name in sorted(files):
            yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def run_check(usage, breaches, summary):
    """Runs a check over the source root its command line names: each breach on a line, then the
    summary with their count; the exit code 1 when there is one."""
    if len(sys.argv) != 2:
        sys.exit("usage: %s <source root>" % usage)
    found = breaches(sys.argv[1])
    for breach in found:
        print(breach)
    if found:
        print(summary % len(found))
        return 1
    return 0
