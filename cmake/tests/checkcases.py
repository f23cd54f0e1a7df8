"""The breach tests of the tree checks under cmake/: each case writes its files into a small throwaway
tree, beside a build folder the check must not read, and runs the check over it. A breach must stop
the check with the report lines expected (then its summary); a case that is allowed must pass it."""
import os
import subprocess
import sys
import tempfile


def run_cases(check, cases, what, with_build=False):
    """cases: (name, {path: content}, expected report line, or a list of them, or None); check: the script
    under cmake/.
    with_build: the check also takes the build folder (the tree's build/), and a content's @ROOT@ stands
    for the tree's absolute path, as the files the configuration writes name the sources."""
    if len(sys.argv) != 2:
        sys.exit("usage: %s <source root>" % os.path.basename(sys.argv[0]))
    script = os.path.join(sys.argv[1], "cmake", check)
    failures = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "build"))
            open(os.path.join(root, "build", "CMakeCache.txt"), "w").close()
            for path, content in files.items():
                target = os.path.join(root, path)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="utf-8") as out:
                    out.write(content.replace("@ROOT@", root))
            arguments = [root, os.path.join(root, "build")] if with_build else [root]
            result = subprocess.run([sys.executable, script] + arguments, capture_output=True, text=True)
            lines = result.stdout.splitlines()
            if expected is None:
                passed = result.returncode == 0 and not lines
            else:
                expected_lines = expected if isinstance(expected, list) else [expected]
                passed = result.returncode == 1 and lines[:-1] == expected_lines
            print("%s  %s" % ("ok     " if passed else "FAILED ", name))
            if not passed:
                shown = "\n            ".join(expected) if isinstance(expected, list) else expected
                print("  expected: %s\n  exit %d, output:\n%s%s" % (
                    shown or "the check to pass", result.returncode, result.stdout, result.stderr))
                failures += 1
    if failures:
        sys.exit("%d %s case(s) failed" % (failures, what))
