#!/usr/bin/env python3
"""Prints, after a CTest run that failed, what each failed test printed: its assertion failures
and the end of its output. CTest prints a failed test's output where the test ended, far up in a
long run; this puts it again at the end, where a shortened log still shows it.

Usage: scripts/failed-output.py BUILD_DIR [--all]
--all repeats the output of every failed test, not only of the first few.
"""
import pathlib
import re
import sys

FAILURE_LINES = 14  # lines kept from each assertion failure on
TAIL_LINES = 40  # lines kept from the end of each failed test's output
MAX_TESTS = 5  # the rest are named only


def outputs(log_text):
    """Yields (test name, its output lines) for every test of a CTest LastTest.log."""
    for block in re.finditer(r'^\d+/\d+ Test: (.+?)\n.*?^Output:\n-+\n(.*?)^<end of output>',
                             log_text, re.S | re.M):
        yield block.group(1).strip(), block.group(2).splitlines()


def excerpt(lines):
    """The assertion failures of `lines` and their end, each line once and in order."""
    keep = set(range(max(0, len(lines) - TAIL_LINES), len(lines)))
    for i, line in enumerate(lines):
        if ': Failure' in line or 'ERROR: AddressSanitizer' in line or 'runtime error:' in line:
            keep.update(range(i, min(len(lines), i + FAILURE_LINES)))
    shown, last = [], -1
    for i in sorted(keep):
        if i != last + 1:
            shown.append('    ...')
        shown.append('    ' + lines[i])
        last = i
    return shown


def main():
    temporary = pathlib.Path(sys.argv[1]) / 'Testing' / 'Temporary'
    failed_file = temporary / 'LastTestsFailed.log'
    if not failed_file.exists():
        return
    failed = [line.split(':', 1)[1].strip() for line in failed_file.read_text().splitlines() if ':' in line]
    log = (temporary / 'LastTest.log').read_text(errors='replace')
    repeated = len(failed) if '--all' in sys.argv[2:] else MAX_TESTS
    found = {name: lines for name, lines in outputs(log) if name in failed}
    print(f'=== what the {len(failed)} failed test(s) printed ===')
    for name in failed[:repeated]:
        print(f'--- {name}')
        print('\n'.join(excerpt(found.get(name, []))))
    for name in failed[repeated:]:
        print(f'--- {name} (output not repeated)')


if __name__ == '__main__':
    main()
