#!/usr/bin/env python3
"""Lists the English texts the sources pass to ml() and checks the Korean table against them.

A key is a literal argument of ml(): "text", QStringLiteral("text"), QString::fromLatin1("text"),
adjacent literals joined, or either side of `cond ? "a" : "b"`. Where ml() is given a value built
elsewhere (a table of literals, a helper's argument, a variable), RULES below name where its texts
come from; a call of ml() with a built argument that no rule covers is reported, so that a new one
gets its rule.

Usage: translation_keys.py [--root DIR] [--table FILE] [--list | --missing | --check]
  --list     every key with the first place it is used
  --missing  the keys without a table entry, as table lines to fill in (the default)
  --check    exit 1 when the table is not a JSON list of {"ss", "trans"} objects, holds an "ss"
             twice or lacks a key, or a built ml() argument has no rule
"""

import argparse
import fnmatch
import json
import os
import re
import sys
from dataclasses import dataclass, field
from typing import Optional

# Folders whose code is not shown to the user, or which hold the lookup itself.
SKIP_DIRS = {"build", "tests", "testing", "bench", "fuzz", ".git", "node_modules"}
SKIP_FILES = {"cobase/ml.cpp", "cobase/ml.h"}
SOURCE_EXT = (".cpp", ".h")


@dataclass
class Rule:
    """The texts a built ml() argument can hold.

    `site` is (file, argument as written) of the ml() call the rule covers. The texts are found by
    `kind` in the files matching `files`:
      table: the initializer of the variable `name`; each row's element `index`, or every literal
             of the initializer when `index` is None
      arg:   argument `index` of every call of the function `name`
      var:   the initializers of every variable called `name`
      keys:  the texts listed in `keys` (for a list written inline at the call)
    """

    site: tuple
    kind: str
    files: str
    name: str = ""
    index: Optional[int] = None
    keys: list = field(default_factory=list)


RULES = [
    Rule(("vxnet/res_error.cpp", "QString::fromLatin1(text)"), "table", "vxnet/res_error.cpp", "texts", 1),
    Rule(("vxnet/user.cpp", "QString::fromLatin1(text)"), "var", "vxnet/user.cpp", "text"),
    Rule(("app/insertdlg/alarm_dlg.cpp", "names[d]"), "table", "app/insertdlg/alarm_dlg.cpp", "names"),
    Rule(("vxedit/items/alarm_text.cpp", "QString::fromLatin1(names[size_t(d)])"), "table",
         "vxedit/items/alarm_text.cpp", "kShort"),
    Rule(("vxedit/items/alarm_text.cpp", "QString::fromLatin1(names[size_t(d)])"), "table",
         "vxedit/items/alarm_text.cpp", "kLong"),
    Rule(("app/notetoc/note_toc.cpp", "text"), "table", "app/notetoc/note_toc.cpp", "actions", 0),
    Rule(("vxedit/editor/toolbar_icons.cpp", "text"), "table", "vxedit/editor/toolbar_icons.cpp", "rows", 2),
    Rule(("vxedit/views/trailing_controls.cpp", "r.tip"), "table", "vxedit/views/trailing_controls.cpp",
         "rows", 2),
    Rule(("vxedit/settings/cell_setting_rows.cpp", "QString::fromLatin1(text)"), "table",
         "vxedit/settings/cell_setting_rows.cpp", "borderFields", 0),
    Rule(("vxedit/settings/grid2_setting.cpp", "QString::fromLatin1(text)"), "keys",
         "vxedit/settings/grid2_setting.cpp", keys=["V", "H", "Bottom Line"]),
    Rule(("app/main/my_main.cpp", "QLatin1String(names[tab])"), "table", "app/main/my_main.cpp", "names"),
    Rule(("vxedit/settings/widget_setting.cpp", "QString(c.toUpper())"), "keys",
         "vxedit/settings/widget_setting.cpp", keys=["L", "R", "T", "B"]),
    Rule(("app/notetab/row_menu.cpp", "QString::fromLatin1(text)"), "arg", "app/notetab/row_menu.cpp", "entry", 1),
    Rule(("app/notescreen/note_actions.cpp", "text"), "arg", "app/notescreen/note_actions.cpp", "act", 1),
    Rule(("app/insertdlg/line_tag_dlg.cpp", "confirm"), "arg", "app/insertdlg/line_tag_dlg.*", "lineTagInput", 4),
    # The failure titles handed to itemAction() are kept in variables first.
    Rule(("app/notetab/item_action.cpp", "*title"), "var", "app/*", "failTitle"),
    Rule(("app/notetab/item_action.cpp", "*title"), "var", "app/notetab/*.cpp", "title"),
]

TOKEN = re.compile(
    r"""(?P<comment>//[^\n]*|/\*.*?\*/)
      | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<rawbody>.*?)\)(?P=delim)")
      | (?P<string>(?:u8|u|U|L)?"(?P<body>(?:[^"\\\n]|\\.)*)"(?:_s|_L1)?)
      | (?P<char>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
      | (?P<ident>[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)
      | (?P<number>\d[\w.']*)
      | (?P<space>\s+)
      | (?P<punct>->|::|.)""",
    re.S | re.X,
)

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "'": "'", "\\": "\\", "?": "?", "0": "\0"}


def unescape(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = body[i + 1]
        if n in "uU":
            width = 4 if n == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif n == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        else:
            out.append(ESCAPES.get(n, n))
            i += 2
    return "".join(out)


@dataclass
class Tok:
    kind: str  # "str", "ident" or "punct"
    text: str
    line: int
    value: str = ""  # a string literal's text


def tokenize(source):
    toks, line = [], 1
    for m in TOKEN.finditer(source):
        kind = m.lastgroup
        text = m.group(0)
        if kind == "raw":
            toks.append(Tok("str", text, line, m.group("rawbody")))
        elif kind == "string":
            toks.append(Tok("str", text, line, unescape(m.group("body"))))
        elif kind in ("ident", "punct", "number", "char"):
            toks.append(Tok("ident" if kind == "ident" else "punct", text, line))
        line += text.count("\n")
    return toks


OPEN, CLOSE = "([{", ")]}"


def closing(toks, i):
    """The index of the bracket closing the one at toks[i]."""
    depth = 0
    for j in range(i, len(toks)):
        if toks[j].text in OPEN:
            depth += 1
        elif toks[j].text in CLOSE:
            depth -= 1
            if depth == 0:
                return j
    raise ValueError(f"unbalanced bracket at line {toks[i].line}")


def split_top(toks):
    """Splits tokens at the commas outside brackets."""
    parts, cur, depth = [], [], 0
    for t in toks:
        if t.text in OPEN:
            depth += 1
        elif t.text in CLOSE:
            depth -= 1
        if t.text == "," and depth == 0:
            parts.append(cur)
            cur = []
        else:
            cur.append(t)
    if cur:
        parts.append(cur)
    return parts


WRAPPERS = {"QStringLiteral", "QString::fromLatin1", "QString::fromUtf8", "QLatin1String", "QString",
            "QLatin1StringView", "QStringView", "u8"}


def literals(expr):
    """The texts a literal expression can have, or None when it is built from something else."""
    if not expr:
        return None
    if len(expr) == 1 and expr[0].text == "nullptr":
        return []
    if all(t.kind == "str" for t in expr):
        return ["".join(t.value for t in expr)]
    if expr[0].text in WRAPPERS and len(expr) > 2 and expr[1].text == "(" and closing(expr, 1) == len(expr) - 1:
        return literals(expr[2:-1])
    if expr[0].text == "(" and closing(expr, 0) == len(expr) - 1:
        return literals(expr[1:-1])
    # cond ? a : b, with literal branches
    depth, question = 0, None
    for i, t in enumerate(expr):
        if t.text in OPEN:
            depth += 1
        elif t.text in CLOSE:
            depth -= 1
        elif depth == 0 and t.text == "?" and question is None:
            question = i
        elif depth == 0 and t.text == ":" and question is not None:
            a, b = literals(expr[question + 1:i]), literals(expr[i + 1:])
            return a + b if a is not None and b is not None else None
    return None


def all_literals(expr):
    return ["".join(t.value for t in run) for run in literal_runs(expr)]


def literal_runs(expr):
    runs, cur = [], []
    for t in expr:
        if t.kind == "str":
            cur.append(t)
        elif cur:
            runs.append(cur)
            cur = []
    if cur:
        runs.append(cur)
    return runs


@dataclass
class Source:
    path: str
    toks: list


# Tokenizing is nearly all of a scan's time; only a file that names ml() or that a rule reads can
# give a key, and most files do neither.
ML_WORD = re.compile(r"\bml\b")


def read_sources(root):
    out = []
    rule_files = [r.files for r in RULES]
    for base, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for f in sorted(files):
            if not f.endswith(SOURCE_EXT):
                continue
            path = os.path.relpath(os.path.join(base, f), root).replace(os.sep, "/")
            if path in SKIP_FILES:
                continue
            with open(os.path.join(base, f), encoding="utf-8") as fh:
                text = fh.read()
            if ML_WORD.search(text) or any(fnmatch.fnmatch(path, g) for g in rule_files):
                out.append(Source(path, tokenize(text)))
    return out


EXPRESSION_WORDS = {"return", "co_return", "co_await", "co_yield", "throw", "else", "case", "new"}


def calls(toks, name):
    """(argument token lists, line) of every call of `name`, declarations left out."""
    for i, t in enumerate(toks):
        if t.text != name or i + 1 >= len(toks) or toks[i + 1].text != "(":
            continue
        prev = toks[i - 1] if i else None
        if prev and (prev.kind == "ident" and prev.text not in EXPRESSION_WORDS or prev.text in (".", "->")):
            continue  # a declaration, or a member of something else
        end = closing(toks, i + 1)
        yield split_top(toks[i + 2:end]), t.line


def initializer(toks, name):
    """The token lists after `name =` or `name[] =` / `name{` in a declaration."""
    for i, t in enumerate(toks):
        if t.text != name:
            continue
        j = i + 1
        if j < len(toks) and toks[j].text == "[":
            j = closing(toks, j) + 1
        if j < len(toks) and toks[j].text == "=":
            j += 1
        elif not (j < len(toks) and toks[j].text == "{"):
            continue
        k, depth = j, 0
        while k < len(toks) and not (depth == 0 and toks[k].text in (";", ")")):
            if toks[k].text in OPEN:
                depth += 1
            elif toks[k].text in CLOSE:
                depth -= 1
            k += 1
        yield toks[j:k]


def rule_keys(rule, sources):
    """(key, file, line) of every text a rule names."""
    for src in sources:
        if not fnmatch.fnmatch(src.path, rule.files):
            continue
        if rule.kind == "keys":
            for k in rule.keys:
                yield k, src.path, 0
        elif rule.kind == "arg":
            for args, line in calls(src.toks, rule.name):
                if rule.index < len(args):
                    for k in literals(args[rule.index]) or []:
                        yield k, src.path, line
        elif rule.kind == "var":
            for init in initializer(src.toks, rule.name):
                for k in literals(init) or []:
                    yield k, src.path, init[0].line
        elif rule.kind == "table":
            for init in initializer(src.toks, rule.name):
                if rule.index is None:
                    for run in literal_runs(init):
                        yield "".join(t.value for t in run), src.path, run[0].line
                    continue
                if init[0].text != "{":
                    continue
                for row in split_top(init[1:closing(init, 0)]):
                    if row and row[0].text == "{":
                        cells = split_top(row[1:closing(row, 0)])
                        if rule.index < len(cells):
                            for k in literals(cells[rule.index]) or []:
                                yield k, src.path, row[0].line


def scan(root):
    """Returns ({key: "file:line"}, [unresolved "file:line: ml(arg)"])."""
    sources = read_sources(root)
    keys, unresolved = {}, []
    covered = {r.site for r in RULES}
    for src in sources:
        for args, line in calls(src.toks, "ml"):
            if len(args) != 1:
                continue
            found = literals(args[0])
            if found is None:
                arg = "".join(t.text for t in args[0])
                if (src.path, arg) not in covered:
                    unresolved.append(f"{src.path}:{line}: ml({arg})")
                continue
            for k in found:
                keys.setdefault(k, f"{src.path}:{line}")
    for rule in RULES:
        for k, path, line in rule_keys(rule, sources):
            if k:  # an empty text is shown as it is
                keys.setdefault(k, f"{path}:{line}")
    return keys, unresolved


def table_problems(table_path):
    """(entries {ss: trans}, [problems]) of the translation table."""
    try:
        with open(table_path, encoding="utf-8") as fh:
            table = json.load(fh)
    except (OSError, ValueError) as e:
        return {}, [f"{table_path}: cannot be read as JSON: {e}"]
    if not isinstance(table, list):
        return {}, [f"{table_path}: is not a JSON list"]
    entries, problems = {}, []
    for n, e in enumerate(table):
        if not isinstance(e, dict) or not isinstance(e.get("ss"), str) or not isinstance(e.get("trans"), str):
            problems.append(f"{table_path}: entry {n} is not an object with the texts \"ss\" and \"trans\"")
            continue
        if e["ss"] in entries:
            problems.append(f"{table_path}: \"ss\" {json.dumps(e['ss'], ensure_ascii=False)} appears twice")
            continue
        entries[e["ss"]] = e["trans"]
    return entries, problems


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", default=os.path.dirname(here))
    p.add_argument("--table")
    mode = p.add_mutually_exclusive_group()
    mode.add_argument("--list", action="store_true")
    mode.add_argument("--missing", action="store_true")
    mode.add_argument("--check", action="store_true")
    a = p.parse_args(argv)
    table_path = a.table or os.path.join(a.root, "app", "data", "ko.json")

    keys, unresolved = scan(a.root)
    if a.list:
        for k in sorted(keys):
            print(f"{json.dumps(k, ensure_ascii=False)}\t{keys[k]}")
        return 0
    entries, problems = table_problems(table_path)
    missing = sorted(k for k in keys if k not in entries)
    if not a.check:
        for k in missing:
            print(json.dumps({"ss": k, "trans": ""}, ensure_ascii=False) + f"  // {keys[k]}")
        for u in unresolved:
            print(f"no rule for the built argument of {u}", file=sys.stderr)
        return 0
    for k in missing:
        problems.append(f"{keys[k]}: {json.dumps(k, ensure_ascii=False)} has no entry in {table_path}")
    for u in unresolved:
        problems.append(f"{u}: a built ml() argument without a rule in {os.path.basename(__file__)}")
    for line in problems:
        print(line, file=sys.stderr)
    print(f"{len(keys)} texts, {len(entries)} table entries, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
