#pragma once
// The grammars of the languages code cells are highlighted in.
#include <utility>
#include <vector>

#include "vxedit/code/syntax_highlighter.h"

/// Every code language under its registered name, in registration order (the order breaks
/// detection ties).
std::vector<std::pair<QString, HlGrammar>> codeGrammars();
