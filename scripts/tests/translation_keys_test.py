"""The key scanner of translation_keys.py over small source trees, and its table check."""

import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import translation_keys as tk  # noqa: E402

DIRECT = r'''
QString ml(const QString &text);  // the declaration is no call
void f(bool c, Obj obj) {
  a(ml("Plain"));
  a(ml(QStringLiteral("Wrapped")));
  a(ml("Two "
       "parts"));
  a(ml("Line\nBreak \"q\" \u00e9"));
  a(ml(c ? "Yes" : QStringLiteral("No")));
  a(ml(QString::fromLatin1("Latin") + "x"));  // built: a sum
  // ml("Commented")
  /* ml("Block comment") */
  a(obj.ml("Member"));
  a(ml(name));
  a(ml(R"(Raw "text")"));
}
'''

TABLES = r'''
const char *names[] = {"Mon", "Tue"};
const Row rows[] = {{A::a, m(x), "First tip"}, {A::b, m(y), ""}, {A::c, m(z), "Second tip", {}, 20}};
MenuEntry entry(const char *value, const char *text) { return MenuEntry{value, ml(QString::fromLatin1(text))}; }
void g(bool on) {
  for (const Row &r : rows) show(ml(r.tip));
  for (int d = 0; d < 2; ++d) show(ml(names[d]));
  out.push_back(entry("pin", on ? "Unpin" : "Pin"));
  const std::optional<QString> failTitle = on ? QStringLiteral("Failed on") : QStringLiteral("Failed off");
  const char *text = on ? "Added.[" : nullptr;
  show(ml(QString::fromLatin1(text)));
}
'''

RULES = [
    tk.Rule(("t.cpp", "r.tip"), "table", "t.cpp", "rows", 2),
    tk.Rule(("t.cpp", "names[d]"), "table", "t.cpp", "names"),
    tk.Rule(("t.cpp", "QString::fromLatin1(text)"), "arg", "t.cpp", "entry", 1),
    tk.Rule(("t.cpp", "QString::fromLatin1(text)"), "var", "t.cpp", "text"),
    tk.Rule(("other.cpp", "*title"), "var", "*.cpp", "failTitle"),
]


class Tree:
    def __init__(self, files):
        self.dir = tempfile.TemporaryDirectory()
        for path, text in files.items():
            full = os.path.join(self.dir.name, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as fh:
                fh.write(text)

    def __enter__(self):
        return self.dir.name

    def __exit__(self, *exc):
        self.dir.cleanup()


def run(argv):
    out, err = io.StringIO(), io.StringIO()
    with redirect_stdout(out), redirect_stderr(err):
        code = tk.main(argv)
    return code, out.getvalue(), err.getvalue()


class ScanTest(unittest.TestCase):
    def test_literal_arguments_in_every_form_are_keys_and_built_ones_are_reported(self):
        with Tree({"a.cpp": DIRECT, "tests/b_test.cpp": 'ml("Only a test")'}) as root:
            keys, unresolved = tk.scan(root)
        self.assertEqual(
            sorted(keys),
            sorted(["Plain", "Wrapped", "Two parts", 'Line\nBreak "q" \u00e9', "Yes", "No", 'Raw "text"']))
        self.assertEqual(keys["Two parts"], "a.cpp:6")
        self.assertEqual(len(unresolved), 2)
        self.assertTrue(unresolved[0].startswith("a.cpp:10: ml(QString::fromLatin1(\"Latin\")"), unresolved)
        self.assertEqual(unresolved[1], "a.cpp:14: ml(name)")

    def test_rules_find_the_texts_of_tables_helper_arguments_and_variables(self):
        saved = tk.RULES
        tk.RULES = RULES
        try:
            with Tree({"t.cpp": TABLES}) as root:
                keys, unresolved = tk.scan(root)
        finally:
            tk.RULES = saved
        self.assertEqual(unresolved, [])
        self.assertEqual(sorted(keys), sorted(["Mon", "Tue", "First tip", "Second tip", "Unpin", "Pin",
                                               "Failed on", "Failed off", "Added.["]))


class CheckTest(unittest.TestCase):
    def check(self, table_text):
        with Tree({"a.cpp": 'a(ml("Open")); b(ml("Close"));', "ko.json": table_text}) as root:
            return run(["--root", root, "--table", os.path.join(root, "ko.json"), "--check"])

    def test_a_table_with_every_key_passes(self):
        table = [{"ss": "Close", "trans": "닫기"}, {"ss": "Open", "trans": ""}, {"ss": "Unused", "trans": "x"}]
        code, out, err = self.check(json.dumps(table))
        self.assertEqual(code, 0, err)
        self.assertIn("2 texts, 3 table entries, 0 problems", out)

    def test_missing_keys_twice_given_keys_and_broken_tables_fail(self):
        cases = [
            ('[{"ss": "Close", "trans": "닫기"}]', '"Open" has no entry'),
            ('[{"ss": "Close", "trans": "a"}, {"ss": "Open", "trans": "b"}, {"ss": "Close", "trans": "c"}]',
             '"Close" appears twice'),
            ('[{"ss": "Close", "trans": "a"}, {"ss": "Open"}]', 'entry 1 is not an object'),
            ('[{"ss": "Close", "trans": "a"}, ["Open", "b"]]', 'entry 1 is not an object'),
            ('{"Close": "a", "Open": "b"}', "is not a JSON list"),
            ('[{"ss": "Close", "trans": "a"},]', "cannot be read as JSON"),
        ]
        for table, message in cases:
            with self.subTest(table=table):
                code, _, err = self.check(table)
                self.assertEqual(code, 1)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()
