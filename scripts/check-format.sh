#!/usr/bin/env bash
# Fails when a C++ file changed against a base commit is not laid out by the checked-in
# .clang-format (clang-format in dry-run mode; nothing is rewritten). The files are checked as
# they stand in the working tree, so uncommitted edits count too.
# The base is the first argument, else VX_FORMAT_BASE, else HEAD~1: in CI, a fresh clone of main,
# that is the commit before the one under test. Without such a commit (a first commit, a shallow
# clone) there is nothing to compare with and the check passes, saying so.
# Usage: scripts/check-format.sh [base]
set -euo pipefail
cd "$(dirname "$0")/.."

base=${1:-${VX_FORMAT_BASE:-HEAD~1}}
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: not a git work tree; skipped"
  exit 0
fi
if ! git rev-parse --verify --quiet "${base}^{commit}" >/dev/null; then
  echo "check-format: no base commit '${base}'; skipped"
  exit 0
fi

files=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && files+=("$f")
done < <(git diff -z --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.cc' '*.h' '*.hpp')
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ file changed since ${base}"
  exit 0
fi

unformatted=()
for f in "${files[@]}"; do
  if ! clang-format --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then unformatted+=("$f"); fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: ${#unformatted[@]} of ${#files[@]} changed C++ files are not formatted:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check-format: run clang-format -i on them (the tree's .clang-format applies)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} changed C++ files formatted"
