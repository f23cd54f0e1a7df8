"""What the tree checks under cmake/ share: the files they read and how they report."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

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


def run_check(usage, breaches, summary, with_build=False):
    """Runs a check over the source root its command line names (and the build folder after it, with_build):
    each breach on a line, then the summary with their count; the exit code 1 when there is one."""
    if len(sys.argv) != (3 if with_build else 2):
        sys.exit("usage: %s <source root>%s" % (usage, " <build folder>" if with_build else ""))
    found = breaches(*sys.argv[1:])
    for breach in found:
        print(breach)
    if found:
        print(summary % len(found))
        return 1
    return 0


# The preprocessor the checks run where a project macro reaches a file: the compiler's own, without
# the system's headers (they hold no declaration the checks read).
PREPROCESSOR = os.environ.get("HESTOVA_CHECK_CPP") or shutil.which("c++") or shutil.which("g++") or "cpp"
DEFINE = re.compile(r"^[ \t]*#[ \t]*define\b", re.MULTILINE)
LINE_MARKER = re.compile(r'^# (\d+) "([^"\n]*)"')


class Sources:
    """The project's files as the compiler reads them: each file's text with its project macros expanded
    (a #define in the file or in a project header it includes, directly or through others), its
    comments and literals blanked, of the same lines as the file."""

    def __init__(self, root):
        self.root = root
        self.texts = {}
        self.direct = {}
        self.codes = {}

    def text(self, relative):
        if relative not in self.texts:
            with open(os.path.join(self.root, relative), encoding="utf-8", errors="replace") as source:
                self.texts[relative] = source.read()
        return self.texts[relative]

    def includes(self, relative):
        """The project files the file includes itself."""
        if relative not in self.direct:
            text = self.text(relative)
            # An include inside a block comment is none (a line comment cannot start one).
            text = masked_keeping_includes(text) if "/*" in text else text
            targets = (resolve_include(self.root, relative, include.group(1)) for include in INCLUDE.finditer(text))
            self.direct[relative] = [target for target in targets if target]
        return self.direct[relative]

    def closure(self, relative):
        """The file and the project headers it includes, directly or through others."""
        seen, queue = [relative], [relative]
        while queue:
            for target in self.includes(queue.pop()):
                if target not in seen:
                    seen.append(target)
                    queue.append(target)
        return seen

    def code(self, relative):
        if relative not in self.codes:
            files = self.closure(relative)
            if any(DEFINE.search(self.text(each)) for each in files):
                self.codes[relative] = masked(self.preprocessed(relative, files))
            else:
                self.codes[relative] = masked(self.text(relative))
        return self.codes[relative]

    def preprocessed(self, relative, files):
        """The file's own lines after the preprocessor, over a copy of the project files it reaches whose
        includes of anything else are left out; a line the preprocessor leaves out is empty."""
        with tempfile.TemporaryDirectory() as mirror:
            for each in files:
                target = os.path.join(mirror, each)
                os.makedirs(os.path.dirname(target), exist_ok=True)

                def include(found, each=each):
                    name = resolve_include(self.root, each, found.group(1))
                    return '#include "%s"' % name if name else ""

                with open(target, "w", encoding="utf-8") as copy:
                    copy.write(INCLUDE.sub(include, self.text(each)))
            result = subprocess.run([PREPROCESSOR, "-E", "-x", "c++", "-std=c++20", "-nostdinc", "-I", mirror,
                                     os.path.join(mirror, relative)], capture_output=True, text=True)
        lines = [""] * (self.text(relative).count("\n") + 1)
        own, number = False, 0
        for line in result.stdout.splitlines():
            marker = LINE_MARKER.match(line)
            if marker:
                number = int(marker.group(1))
                own = os.path.normpath(marker.group(2)) == os.path.normpath(os.path.join(mirror, relative))
                continue
            if own and 0 < number <= len(lines):
                lines[number - 1] = line
            number += 1
        return "\n".join(lines)


def masked_keeping_includes(text):
    """The file with its comments and literals blanked but the names its includes give."""
    return TOKEN.sub(lambda token: re.sub(r"[^\n]", " ", token.group(0))
                     if token.group(0).startswith(("//", "/*")) else token.group(0), text)


MEMBER_TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\d[\w.']*|\S")
CAPITALS = re.compile(r"[A-Z][A-Z0-9_]*$")
IDENTIFIER_WORD = re.compile(r"[A-Za-z_]\w*$")


def class_definitions(code, name):
    """The definitions of the class or struct of that name in the code: (offset of its name, its base
    list, offset just inside its body, offset of its closing brace)."""
    found = []
    for definition in re.finditer(r"\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?" + name
                                  + r"\b(?:\s+final\b)?\s*(:(?!:)[^;{]*)?\{", code):
        opening = definition.end() - 1
        depth, position = 0, opening
        while position < len(code):
            depth += {"{": 1, "}": -1}.get(code[position], 0)
            if depth == 0:
                break
            position += 1
        found.append((definition.start(), definition.group(1) or "", opening + 1, position))
    return found


def class_members(code, name):
    """The members a class declares, as the compiler reads its body: [(access, kind, name, offset)], kind
    "data" (a data member, each declarator of a declaration, an array, a function pointer), "constant"
    (static constexpr or const) or "friend" (its name is the friend's); functions, types, aliases and
    static assertions are left out. Macro invocations in capitals with no semicolon (Q_OBJECT) are
    skipped."""
    definitions = class_definitions(code, name)
    if not definitions:
        return []
    start, bases, body, end = definitions[0]
    access = "public" if re.search(r"\bstruct\s+" + name + r"\b", code[start - 7:body]) else "private"
    tokens = []   # (token, offset), the bodies inside the class's own braces reduced to "{}"
    depth = 0
    for token in MEMBER_TOKEN.finditer(code, body, end):
        text = token.group(0)
        if text == "{":
            depth += 1
            if depth == 1:
                tokens.append(("{}", token.start()))
        elif text == "}":
            depth -= 1
        elif depth == 0:
            tokens.append((text, token.start()))
    members, statement = [], []
    index = 0
    while index < len(tokens):
        text, offset = tokens[index]
        following = tokens[index + 1][0] if index + 1 < len(tokens) else ""
        label = text in ("public", "protected", "private") and following in (":", "Q_SLOTS", "Q_SIGNALS") \
            or text == "Q_SIGNALS" and following == ":"
        if label:
            # What stands before a label is a macro's invocation without a semicolon (Q_OBJECT).
            members.extend(declared(statement, access))
            statement = []
            access = "public" if text == "Q_SIGNALS" else text
            index += 2 if following == ":" else 3
            continue
        statement.append((text, offset))
        index += 1
        if text == ";" or (text == "{}" and following not in (";", ",", "")):
            members.extend(declared(statement[:-1] if text == ";" else statement, access))
            statement = []
    return members


def declared(statement, access):
    """What one member declaration declares: [(access, kind, name, offset)]."""
    words = [text for text, _ in statement]
    offsets = [offset for _, offset in statement]
    # Leading macro invocations (Q_OBJECT, Q_PROPERTY(...)) and attributes.
    while words:
        skip = 0
        if CAPITALS.match(words[0]):
            skip = matching_bracket(words, 1) + 1 if len(words) > 1 and words[1] == "(" else 1
        elif words[:2] == ["[", "["]:
            skip = matching_bracket(words, 0) + 1
        if not skip:
            break
        words, offsets = words[skip:], offsets[skip:]
    if not words or words[0] in ("using", "typedef", "static_assert", "template"):
        return []
    if words[0] == "friend":
        head = words[:words.index("(")] if "(" in words else words
        names = [position for position, text in enumerate(head)
                 if IDENTIFIER_WORD.match(text) and text not in ("friend", "class", "struct", "const", "inline")]
        return [(access, "friend", words[names[-1]], offsets[names[-1]])] if names else []
    if words[0] in ("class", "struct", "union", "enum"):
        if "{}" not in words:
            words, offsets = words[1:], offsets[1:]     # an elaborated type: struct X *x;
        else:
            after = words.index("{}") + 1              # a nested type, and the members it declares
            if after >= len(words):
                return []
            words, offsets = ["T"] + words[after:], [offsets[after]] + offsets[after:]
    if "operator" in words:
        return []
    # The top-level positions: outside brackets and template arguments.
    top, angles, brackets = [], 0, 0
    for position, text in enumerate(words):
        if text == "<" and position and IDENTIFIER_WORD.match(words[position - 1]) and not brackets:
            angles += 1
        elif text == ">" and angles and not brackets:
            angles -= 1
        elif text in ("(", "["):
            if not angles and not brackets:
                top.append(position)
            brackets += 1
        elif text in (")", "]"):
            brackets -= 1
        elif not angles and not brackets:
            top.append(position)
    # A function: a parameter list at the top level before any initializer; "(*name)" is a pointer's.
    for position in top:
        if words[position] in ("=", "{}", ":"):
            break
        if words[position] == "(":
            inner = words[position + 1:position + 4]
            if inner[:1] in (["*"], ["&"], ["&&"], ["^"]) or len(inner) == 3 and inner[1:] == ["::", "*"]:
                break
            return []
    kind = "constant" if "static" in words and ("constexpr" in words or "const" in words) else "data"
    found, piece = [], []
    for position in top + [len(words)]:
        text = words[position] if position < len(words) else ","
        if text != ",":
            piece.append(position)
            continue
        ended = next((index for index, each in enumerate(piece) if words[each] in ("=", "{}", "[", ":")),
                     len(piece))
        declarator = piece[:ended]
        pointer = next((each for each in declarator if words[each] == "("), None)
        if pointer is not None:
            # A pointer to a function or a member: the name inside the first parenthesis.
            group = range(pointer, matching_bracket(words, pointer))
            names = [each for each in group if IDENTIFIER_WORD.match(words[each])]
        else:
            names = [each for each in declarator
                     if IDENTIFIER_WORD.match(words[each]) and words[each] not in ("const", "volatile", "mutable")]
        if names:
            found.append((access, kind, words[names[-1]], offsets[names[-1]]))
        piece = []
    return found


def matching_bracket(words, index):
    """The index of the bracket that closes the one at index."""
    pair = {"(": ")", "[": "]", "<": ">"}[words[index]]
    depth = 0
    for position in range(index, len(words)):
        depth += (words[position] == words[index]) - (words[position] == pair)
        if depth == 0:
            return position
    return len(words) - 1
