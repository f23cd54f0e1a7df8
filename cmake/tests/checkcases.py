"""The breach tests of the tree checks under cmake/: each case writes its files into a small throwaway
tree, beside a build folder the check must not read, and runs the check over it. A breach must stop
the check with the one report line expected (then its summary); a case that is allowed must pass it."""
import os
import subprocess
import sys
import tempfile


def run_cases(check, cases, what):
    """cases: (name, {path: content}, expected report line or None); check: the script under cmake/."""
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
                    out.write(content)
            result = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
            lines = result.stdout.splitlines()
            if expected is None:
                passed = result.returncode == 0 and not lines
            else:
                passed = result.returncode == 1 and lines[:1] == [expected] and len(lines) == 2
            print("%s  %s" % ("ok     " if passed else "FAILED ", name))
            if not passed:
                print("  expected: %s\n  exit %d, output:\n%s%s" % (
                    expected or "the check to pass", result.returncode, result.stdout, result.stderr))
                failures += 1
    if failures:
        sys.exit("%d %s case(s) failed" % (failures, what))
