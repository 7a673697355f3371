#pragma once
// Character classes and word positions inside one text, for word moves and word deletions.
#include <QString>

/// `eng`: letters, digits and every non-ASCII character; `sp`: ASCII punctuation and symbols;
/// `space`: blank, tab and line feed.
enum class CharType { eng, sp, space };

CharType charType(QChar c);
/// The next word position from `index`: inside a word its end; from a word's last character
/// the end of the run that follows.
int textWordNextPos(const QString &t, int index);
/// The previous word position from `index`: the start of the run before it.
int textWordPrevPos(const QString &t, int index);

/// The Hangul letters and syllables in `text` (compatibility jamo and syllables); a "|" counts
/// as one too, as the stored pattern "[ㄱ-ㅎ|ㅏ-ㅣ|가-힣]" has it.
int hangleCount(const QString &text);
