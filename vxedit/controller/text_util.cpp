#include "vxedit/controller/text_util.h"

CharType charType(QChar c) {
  const char16_t u = c.unicode();
  if (u == ' ' || u == '\t' || u == '\n') return CharType::space;
  if (u > 0x20 && u < 0x7f && !c.isLetterOrNumber()) return CharType::sp;
  return CharType::eng;
}

int textWordNextPos(const QString &t, int i) {
  const int n = int(t.size());
  if (i >= n - 1) return n;
  if (i < 0) i = 0;
  const CharType b = charType(t[i + 1]);
  if (charType(t[i]) != b) ++i;
  while (i < n && charType(t[i]) == b) ++i;
  return i;
}

int textWordPrevPos(const QString &t, int i) {
  const int n = int(t.size());
  if (i <= 0) return 0;
  if (i > n) i = n;
  CharType b;
  int j;
  if (i == n) {
    b = charType(t[n - 1]);
    j = n - 1;
  } else {
    b = charType(t[i]);
    if (i < 2) return 0;
    if (charType(t[i - 1]) == b) {
      j = i;
    } else {
      j = i - 2;
      b = charType(t[i - 2]);
    }
  }
  while (j >= 0 && charType(t[j]) == b) --j;
  return j + 1;
}

int hangleCount(const QString &text) {
  int n = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x3131 && u <= 0x314E) || (u >= 0x314F && u <= 0x3163) || (u >= 0xAC00 && u <= 0xD7A3) ||
        u == '|')
      ++n;
  }
  return n;
}
