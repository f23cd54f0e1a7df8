"""What the tree checks under cmake/ share: the files they read and how they report."""
import os
import sys

# Test code may reach past the rules to plant a state or a fixture row.
TEST_FOLDERS = ("testsupport", "bench", "fuzz")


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
