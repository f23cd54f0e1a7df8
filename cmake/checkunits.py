"""The translation units the build compiles, read as the compiler reads them: what the checks under
cmake/ share where a rule is about what one compile sees rather than what one file spells.

A unit is one entry of the build's compile commands (<build>/compile_commands.json) or, without them, one
unity batch the configuration wrote (<target>.dir/Unity/unity_<n>_cxx.cxx): a batch file is one
translation unit of the sources it includes, in their order. A unit is read after the compiler's own
preprocessor, run over a copy of the project's files whose includes of anything outside the tree are left
out (the system's headers hold no declaration the checks read; their macros stay unexpanded), with the
unit's own definitions (-D) of its compile command: the project's macros are expanded, a header is read
once where the unit first includes it, and each line keeps the file and line it came from (the
preprocessor's line markers). What a unit read is taken from the build's dependency log (ninja's), the
headers the compiler itself opened, when the build folder has one.
"""
import json
import os
import re
import shlex
import subprocess
import tempfile

from checktree import INCLUDE, PREPROCESSOR, Sources, masked, resolve_include, test_code

UNITY_FILE = re.compile(r"(^|/)Unity/unity_\d+_(?:cxx|c)\.(?:cxx|c)$")
UNITY_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"\n]+)"', re.MULTILINE)
LINE_MARKER = re.compile(r'^# (\d+) "((?:[^"\\\n]|\\.)*)"((?: \d)*)$')
TOKENS = re.compile(r"[A-Za-z_]\w*|::|->|==|!=|<=|>=|\.\.\.|[{}()\[\];:<>=,*&~]")
SOURCE_SUFFIXES = (".cpp", ".cxx", ".cc", ".c")


class Unit:
    """One translation unit: its file (absolute), the project sources it compiles (paths from the source
    root, in order; a generated file of the build folder is left out), its -D definitions, and the object
    it makes (as the build names it), or None."""

    def __init__(self, path, sources, defines, output):
        self.path = path
        self.sources = sources
        self.defines = defines
        self.output = output

    def test_only(self):
        """A unit of test code only (tests/, testsupport/, bench/, fuzz/), or of no project source."""
        return all(test_code(source) for source in self.sources)


class Units:
    """The units of a build folder and the project files, as the compiler reads them."""

    def __init__(self, root, build):
        self.root = os.path.realpath(root)
        self.build = os.path.realpath(build)
        self.sources = Sources(self.root)
        self.closures = {}
        self.mirror = None
        self.mirrored = set()
        self._deps = None

    # -- the units --------------------------------------------------------------------------------

    def relative(self, path, base):
        """A path from the source root, or None outside the tree or inside the build folder."""
        full = os.path.realpath(path if os.path.isabs(path) else os.path.join(base, path))
        if full == self.build or full.startswith(self.build + os.sep):
            return None
        relative = os.path.relpath(full, self.root).replace(os.sep, "/")
        return None if relative.startswith("../") else relative

    def batch_sources(self, batch):
        with open(batch, encoding="utf-8", errors="replace") as text:
            names = UNITY_INCLUDE.findall(text.read())
        found = (self.relative(name, os.path.dirname(batch)) for name in names)
        return [name for name in found if name]

    def units(self):
        commands = os.path.join(self.build, "compile_commands.json")
        if os.path.isfile(commands):
            with open(commands, encoding="utf-8") as entries:
                return [self.unit_of(entry) for entry in json.load(entries)]
        found = []
        for folder, subfolders, files in os.walk(self.build):
            subfolders.sort()
            for name in sorted(files):
                path = os.path.join(folder, name)
                if UNITY_FILE.search(path.replace(os.sep, "/")):
                    found.append(Unit(path, self.batch_sources(path), [], None))
        return found

    def unit_of(self, entry):
        directory = entry.get("directory", self.build)
        path = os.path.realpath(os.path.join(directory, entry["file"]))
        arguments = entry.get("arguments") or shlex.split(entry.get("command", ""))
        defines, output = [], entry.get("output")
        for index, argument in enumerate(arguments):
            if argument == "-D" and index + 1 < len(arguments):
                defines.append(arguments[index + 1])
            elif argument.startswith("-D"):
                defines.append(argument[2:])
            elif argument == "-o" and index + 1 < len(arguments) and not output:
                output = arguments[index + 1]
        if UNITY_FILE.search(path.replace(os.sep, "/")):
            sources = self.batch_sources(path)
        else:
            source = self.relative(path, directory)
            sources = [source] if source else []
        return Unit(path, sources, defines, output)

    def read_files(self, unit):
        """The project files the compile of the unit read (its sources and every project header), from the
        build's dependency log; without one, the sources and the project headers they include."""
        deps = self.deps()
        if deps is not None and unit.output and unit.output in deps:
            found = (self.relative(each, self.build) for each in deps[unit.output])
            return set(unit.sources) | {each for each in found if each}
        files = set()
        for source in unit.sources:
            files.update(self.closure(source))
        return files

    def deps(self):
        if self._deps is None:
            self._deps = {}
            if os.path.isfile(os.path.join(self.build, ".ninja_deps")):
                try:
                    listed = subprocess.run(["ninja", "-C", self.build, "-t", "deps"], capture_output=True,
                                            text=True).stdout
                except OSError:
                    listed = ""
                current = None
                for line in listed.splitlines():
                    if line and not line[0].isspace():
                        current = line.split(":", 1)[0]
                        self._deps[current] = []
                    elif current and line.strip():
                        self._deps[current].append(line.strip())
            if not self._deps:
                self._deps = None
                return None
        return self._deps

    # -- the project's files -----------------------------------------------------------------------

    def text(self, relative):
        return self.sources.text(relative)

    def includes(self, relative):
        return self.sources.includes(relative)

    def closure(self, relative):
        """The file and the project headers it includes, directly or through others: what the file sees
        when it is compiled alone."""
        if relative not in self.closures:
            self.closures[relative] = set(self.sources.closure(relative))
        return self.closures[relative]

    # -- the unit after the preprocessor -----------------------------------------------------------

    def mirror_file(self, relative):
        """A copy of a project file in the mirror, its includes of anything outside the tree left out."""
        if self.mirror is None:
            self.mirror = tempfile.TemporaryDirectory(prefix="hestova-units-")
        if relative in self.mirrored:
            return
        self.mirrored.add(relative)
        target = os.path.join(self.mirror.name, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)

        def include(found):
            name = resolve_include(self.root, relative, found.group(1))
            return '#include "%s"' % name if name else ""

        with open(target, "w", encoding="utf-8") as copy:
            copy.write(INCLUDE.sub(include, self.text(relative)))
        for each in self.includes(relative):
            self.mirror_file(each)

    def all_lines(self, units):
        """The lines of each unit (Units.lines), the preprocessor run for several units at once."""
        from concurrent.futures import ThreadPoolExecutor
        for unit in units:
            for source in unit.sources:
                self.mirror_file(source)
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            return list(pool.map(lambda unit: self.lines(unit.sources, unit.defines), units))

    def lines(self, sources, defines=()):
        """The unit of these sources after the preprocessor: [(file, line, text, source)] of the project's
        lines, each with the file (from the source root) and the line it came from, and the source of the
        unit whose part it stands in (a header counts for the source that first included it)."""
        for source in sources:
            self.mirror_file(source)
        with tempfile.NamedTemporaryFile("w", suffix=".cpp", dir=self.mirror.name, delete=False,
                                         encoding="utf-8") as unit:
            unit.write("".join('#include "%s"\n' % source for source in sources))
        try:
            result = subprocess.run([PREPROCESSOR, "-E", "-x", "c++", "-std=c++20", "-nostdinc", "-w",
                                     "-I", self.mirror.name] + ["-D" + each for each in defines] + [unit.name],
                                    capture_output=True, text=True)
        finally:
            os.unlink(unit.name)
        if result.returncode != 0:
            # A unit the preprocessor cannot read would be a unit the check never saw.
            raise RuntimeError("the preprocessor refused the unit of %s:\n%s" % (", ".join(sources), result.stderr[:2000]))
        found, current, number, owner = [], None, 0, None
        wanted = set(sources)
        prefix = os.path.realpath(self.mirror.name) + os.sep
        for line in result.stdout.splitlines():
            marker = LINE_MARKER.match(line)
            if marker:
                number = int(marker.group(1))
                name = os.path.realpath(marker.group(2).encode().decode("unicode_escape"))
                current = name[len(prefix):].replace(os.sep, "/") if name.startswith(prefix) else None
                if current is not None and current not in self.mirrored:
                    current = None
                if current in wanted:
                    owner = current
                continue
            if current is not None and line.strip():
                found.append((current, number, line, owner))
            number += 1
        return found


def tokens_of(lines):
    """The tokens of a unit's lines, string and character literals left out:
    [(token, file, line, source)]."""
    text = "\n".join(each[2] for each in lines)
    code = masked(text)
    found, index, counted = [], 0, 0
    for token in TOKENS.finditer(code):
        index += code.count("\n", counted, token.start())
        counted = token.start()
        file, line, _, owner = lines[index]
        found.append((token.group(0), file, line, owner))
    return found

