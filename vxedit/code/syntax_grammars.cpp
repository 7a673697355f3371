#include "vxedit/code/syntax_grammars.h"

// Each grammar is one table: keywords by class, the text that rules the language out, then its
// modes in the order they are tried. Relevance goes to what marks a language apart from its
// neighbours (a shebang, "<?php", a closing tag, "fn ... ->"); words many languages or English
// share score nothing.

namespace {

using Modes = std::vector<HlMode>;

const HlMode kEscape{.begin = R"(\\[\s\S])"};
const HlMode kDoctag{.cls = "doctag", .begin = R"(\b(?:TODO|FIXME|NOTE|XXX)\b|@[a-zA-Z]+\b)"};
const HlMode kLineComment{.cls = "comment", .begin = "//", .end = "$", .contains = {kDoctag}};
const HlMode kBlockComment{.cls = "comment", .begin = R"(/\*)", .end = R"(\*/)", .contains = {kDoctag}};
const HlMode kHashComment{.cls = "comment", .begin = "#", .end = "$", .contains = {kDoctag}};
const HlMode kDqString{.cls = "string", .begin = "\"", .end = "\"", .contains = {kEscape}};
const HlMode kSqString{.cls = "string", .begin = "'", .end = "'", .contains = {kEscape}};
const HlMode kNumber{.cls = "number",
                     .begin = R"(\b(?:0[xX][0-9a-fA-F_]+|0[bB][01_]+|\d[\d_]*(?:\.\d[\d_]*)?(?:[eE][+-]?\d+)?)[A-Za-z0-9_]*)"};
const HlMode kMeta{.cls = "meta", .begin = R"(@[A-Za-z_][\w.]*)"};

/// "keyword name": the keyword and the name it introduces (a function, a class).
HlMode definition(const QString &keywords, int relevance = 1) {
  return {.begin = R"(\b()" + keywords + R"()\s+([A-Za-z_]\w*))", .groups = {"keyword", "title"}, .relevance = relevance};
}

/// A string region whose interpolation `open` ... `close` holds code again.
HlMode interpolated(const QString &quote, const QString &open, const QString &close, Modes more = {}) {
  // The interpolation first: an escape must not take the backslash of Swift's "\(".
  more.insert(more.begin(), {HlMode{.cls = "subst", .begin = open, .end = close, .top = true}, kEscape});
  return {.cls = "string", .begin = quote, .end = quote, .contains = std::move(more)};
}

HlGrammar dart() {
  return {.keywords = {{"keyword", "abstract as|0 assert async await break case catch class const continue covariant "
                                   "default deferred do|0 else|0 enum export extends extension external factory final "
                                   "finally for|0 get hide if|0 implements import in|0 interface is|0 late library mixin "
                                   "new|0 on|0 operator part required rethrow return|0 set|0 show|0 static super switch "
                                   "sync this|0 throw try typedef var void while|0 with|0 yield"},
                       {"type", "int double num bool dynamic Object List Map Set Future Stream Function Widget BuildContext"},
                       {"built_in", "print setState"},
                       {"literal", "true false null"}},
          .modes = {kLineComment, kBlockComment, kMeta,
                    {.cls = "string", .begin = R"(r'[^'\n]*'|r"[^"\n]*")"},
                    interpolated("'", R"(\$\{)", R"(\})", {{.cls = "subst", .begin = R"(\$[A-Za-z_]\w*)"}}),
                    interpolated("\"", R"(\$\{)", R"(\})", {{.cls = "subst", .begin = R"(\$[A-Za-z_]\w*)"}}),
                    definition("class|enum|mixin|extension"), kNumber}};
}

HlGrammar javascript() {
  return {.ident = R"([A-Za-z_$][\w$]*)",
          .keywords = {{"keyword", "as|0 async await break case catch class const continue debugger default delete do|0 "
                                   "else|0 export extends finally for|0 from|0 function if|0 import in|0 instanceof let "
                                   "new|0 of|0 return|0 super switch this|0 throw try typeof var void while|0 with|0 yield"},
                       {"literal", "true false null undefined NaN Infinity"},
                       {"built_in", "console window document Math JSON Promise Object Array String Number require "
                                    "module exports setTimeout"}},
          .modes = {kLineComment, kBlockComment, kSqString, kDqString, interpolated("`", R"(\$\{)", R"(\})"),
                    definition("function|class"), kNumber}};
}

HlGrammar python() {
  // A string's prefix (raw, bytes, formatted) belongs to it.
  const auto string = [](const QString &quote, int relevance) {
    return HlMode{.cls = "string", .begin = R"((?:\b[rRbBuUfF]{1,2})?)" + quote, .end = quote, .relevance = relevance,
                  .contains = {kEscape}};
  };
  return {.keywords = {{"keyword", "and|0 as|0 assert async await break class continue def del elif else|0 except "
                                   "finally for|0 from|0 global if|0 import in|0 is|0 lambda nonlocal not|0 or|0 pass "
                                   "raise return|0 try while|0 with|0 yield"},
                       {"literal", "True False None"},
                       {"built_in", "print len range self dict list str int float isinstance super open enumerate zip"}},
          .illegal = R"(</|=>|\?|\$\{|;\s*$)",
          .modes = {kHashComment, string(R"(""")", 1), string("'''", 1), string("\"", 0), string("'", 0),
                    {.cls = "meta", .begin = R"(^[ \t]*@[A-Za-z_][\w.]*)", .relevance = 1}, definition("def|class", 2), kNumber}};
}

HlGrammar java() {
  return {.keywords = {{"keyword", "abstract assert boolean break byte case catch char class continue default do|0 double "
                                   "else|0 enum extends final finally float for|0 if|0 implements import instanceof int "
                                   "interface long native new|0 package private protected public return|0 short static "
                                   "super switch synchronized this|0 throw throws transient try var void volatile while|0"},
                       {"literal", "true false null"},
                       {"type", "String Integer Object List Map ArrayList HashMap"},
                       {"built_in", "System"}},
          .illegal = R"(</|#|\$\{|:=|=>)",
          .modes = {kLineComment, kBlockComment, kMeta, kSqString, kDqString, definition("class|interface|enum"), kNumber}};
}

HlGrammar cpp() {
  const HlMode include{.cls = "string", .begin = R"(<[^>\n]*>)"};
  return {.keywords = {{"keyword", "alignas alignof auto bool break case catch char class const constexpr const_cast "
                                   "continue decltype default delete do|0 double dynamic_cast else|0 enum explicit extern "
                                   "float for|0 friend goto if|0 inline int long mutable namespace new|0 noexcept operator "
                                   "private protected public register reinterpret_cast return|0 short signed sizeof static "
                                   "static_assert static_cast struct switch template this|0 throw try typedef typeid "
                                   "typename union unsigned using virtual void volatile while|0 override final"},
                       {"literal", "true false nullptr NULL"},
                       {"built_in", "std string vector map cout cin cerr endl printf malloc free size_t unique_ptr "
                                    "shared_ptr make_unique"}},
          .illegal = R"(</|=>|\$)",
          .modes = {kLineComment, kBlockComment,
                    {.cls = "meta", .begin = R"(^[ \t]*#[ \t]*[a-z]+)", .end = "$", .relevance = 2,
                     .contains = {include, kDqString, kLineComment, kBlockComment}},
                    {.cls = "string", .begin = R"('(?:\\.|[^'\\\n])')"}, kDqString,
                    {.begin = R"(\b[A-Za-z_]\w*::)", .relevance = 1}, definition("class|struct|namespace"), kNumber}};
}

HlGrammar go() {
  return {.keywords = {{"keyword", "break case chan const continue default defer else|0 fallthrough for|0 func go goto "
                                   "if|0 import interface map package range return|0 select struct switch type var"},
                       {"literal", "true false iota nil"},
                       {"built_in", "append cap close complex copy imag len make new panic print println real recover "
                                    "delete fmt"},
                       {"type", "bool byte complex64 complex128 error float32 float64 int8 int16 int32 int64 string uint8 "
                                "uint16 uint32 uint64 int uint uintptr rune"}},
          .illegal = R"(</|=>|#|\$\{)",
          .modes = {kLineComment, kBlockComment, kDqString, {.cls = "string", .begin = "`", .end = "`"},
                    {.cls = "string", .begin = R"('(?:\\.|[^'\\\n])+')"}, {.begin = ":=", .relevance = 1},
                    definition("func|type"), kNumber}};
}

HlGrammar lua() {
  const HlMode longString{.cls = "string", .begin = R"(\[=*\[)", .end = R"(\]=*\])"};
  return {.keywords = {{"keyword", "and|0 break do|0 else|0 elseif end|0 for|0 function goto if|0 in|0 local not|0 or|0 "
                                   "repeat return|0 then|0 until while|0"},
                       {"literal", "true false nil"},
                       {"built_in", "print pairs ipairs require tostring tonumber type table string math setmetatable "
                                    "getmetatable pcall error select unpack"}},
          .illegal = R"(</|=>|\+\+|&&|\|\||!=)",
          .modes = {{.cls = "comment", .begin = R"(--\[=*\[)", .end = R"(\]=*\])", .relevance = 2},
                    {.cls = "comment", .begin = "--", .end = "$"}, longString, kSqString, kDqString,
                    {.begin = R"(~=|\.\.)", .relevance = 1}, definition("function"), kNumber}};
}

HlGrammar json() {
  return {.keywords = {{"literal", "true false null"}},
          .illegal = R"((?!(?:true|false|null)\b)\S)",
          .modes = {{.cls = "attr", .begin = R"("(?:[^"\\\n]|\\.)*"(?=\s*:))", .relevance = 1}, kDqString,
                    {.cls = "number", .begin = R"(-?\b\d+(?:\.\d+)?(?:[eE][+-]?\d+)?\b)"}, {.begin = R"([{}\[\],:])"}}};
}

HlGrammar swift() {
  return {.keywords = {{"keyword", "associatedtype class deinit enum extension fileprivate func import init inout "
                                   "internal let open operator private protocol public rethrows static struct subscript "
                                   "typealias var break case continue default defer do|0 else|0 fallthrough for|0 guard "
                                   "if|0 in|0 repeat return|0 switch where while|0 as|0 catch is|0 super self throw throws "
                                   "try override mutating weak lazy required convenience final"},
                       {"literal", "true false nil"},
                       {"type", "String Int Double Float Bool Array Dictionary Character Any AnyObject"},
                       {"built_in", "print"}},
          .illegal = R"(</|=>|\$\{|;\s*$)",
          .modes = {kLineComment, kBlockComment, {.cls = "keyword", .begin = R"([@#][A-Za-z_]\w*)", .relevance = 1},
                    interpolated("\"", R"(\\\()", R"(\))"), definition("func|class|struct|protocol|enum|extension"), kNumber}};
}

HlGrammar sql() {
  return {.caseInsensitive = true,
          .keywords = {{"keyword", "select from|0 where insert into values update set|0 delete create table drop alter add "
                                   "index primary key foreign references join inner left|0 right|0 outer on|0 group by|0 "
                                   "order having limit offset union all|0 distinct as|0 and|0 or|0 not|0 is|0 in|0 like "
                                   "between exists case when|0 then|0 else|0 end|0 begin commit rollback view default "
                                   "unique constraint check"},
                       {"type", "int integer varchar char text date datetime timestamp boolean float double decimal "
                                "numeric bigint"},
                       {"built_in", "count sum avg min max coalesce now"},
                       {"literal", "true false null"}},
          .illegal = R"([{}]|=>|:=|\$\{)",
          .modes = {{.cls = "comment", .begin = "--", .end = "$"}, kBlockComment,
                    {.cls = "string", .begin = "'", .end = "'", .contains = {{.begin = "''"}}},
                    {.cls = "string", .begin = "\"", .end = "\""}, kNumber}};
}

HlGrammar markdown() {
  return {.modes = {{.cls = "section", .begin = R"(^#{1,6}[ \t].*$)", .relevance = 1},
                    {.cls = "code", .begin = R"(^```.*$)", .end = R"(^```[ \t]*$)", .relevance = 2},
                    {.cls = "quote", .begin = R"(^>[ \t].*$)", .relevance = 1},
                    {.cls = "bullet", .begin = R"(^[ \t]*(?:[*+-]|\d+\.)(?=[ \t]))"},
                    {.begin = R"((\[)([^\]\n]+)(\]\()([^)\n]+)(\)))", .groups = {"", "string", "", "link", ""}, .relevance = 2},
                    {.cls = "code", .begin = R"(`[^`\n]+`)"},
                    {.cls = "strong", .begin = R"(\*\*[^*\n]+\*\*|__[^_\n]+__)", .relevance = 1},
                    {.cls = "emphasis", .begin = R"(\*[^*\s][^*\n]*\*|\b_[^_\n]+_\b)"}}};
}

HlGrammar bash() {
  const HlMode variable{.cls = "variable", .begin = R"(\$(?:[A-Za-z_]\w*|[#?@*!$0-9-])|\$\{[^}\n]*\})"};
  const HlMode subst{.cls = "subst", .begin = R"(\$\()", .end = R"(\))", .top = true};
  return {.ident = R"([A-Za-z_][\w-]*)",
          .keywords = {{"keyword", "if|0 then|0 fi else|0 elif for|0 in|0 do|0 done while|0 until case esac function "
                                   "select return|0 local export readonly declare"},
                       {"built_in", "echo cd pwd read printf exit source alias unset shift test eval exec set|0 trap wait "
                                    "kill grep sed awk cat ls mkdir rm cp mv chmod sudo"},
                       {"literal", "true false"}},
          .modes = {{.cls = "meta", .begin = R"(^#![^\n]*)", .relevance = 10}, kHashComment, variable, subst,
                    {.cls = "string", .begin = "\"", .end = "\"", .contains = {kEscape, variable, subst}},
                    {.cls = "string", .begin = "'", .end = "'"}, kNumber}};
}

HlGrammar rust() {
  return {.keywords = {{"keyword", "as|0 async await break const continue crate dyn else|0 enum extern fn for|0 if|0 impl "
                                   "in|0 let loop match mod move mut pub ref return|0 self Self static struct super trait "
                                   "type unsafe use where while|0"},
                       {"literal", "true false Some None Ok Err"},
                       {"type", "i8 i16 i32 i64 i128 isize u8 u16 u32 u64 u128 usize f32 f64 bool char str Vec String "
                                "Option Result Box"}},
          .illegal = R"(</|\$\{)",
          .modes = {kLineComment, kBlockComment, {.cls = "meta", .begin = R"(#!?\[)", .end = R"(\])", .relevance = 2},
                    {.cls = "built_in", .begin = R"(\b[a-z_]\w*!(?=\s*[(\[{]))", .relevance = 2},
                    {.cls = "string", .begin = R"(r#*")", .end = R"("#*)"},
                    {.cls = "string", .begin = R"('(?:\\.|[^'\\\n])')"},
                    {.cls = "symbol", .begin = R"('[a-z_]\w*\b)"}, kDqString,
                    definition("fn|struct|enum|trait|mod"), kNumber}};
}

HlGrammar xml() {
  const HlMode attr{.cls = "attr", .begin = R"([A-Za-z_:][\w:.-]*)"};
  const HlMode value{.cls = "string", .begin = R"("[^"]*"|'[^']*')"};
  return {.caseInsensitive = true,
          .modes = {{.cls = "comment", .begin = "<!--", .end = "-->", .relevance = 2},
                    {.cls = "meta", .begin = R"(<\?xml\b)", .end = R"(\?>)", .relevance = 10, .contains = {attr, value}},
                    {.cls = "meta", .begin = "<!DOCTYPE", .end = ">", .relevance = 10},
                    {.cls = "string", .begin = R"(<!\[CDATA\[)", .end = R"(\]\]>)", .relevance = 10},
                    {.cls = "tag", .begin = R"((</)([A-Za-z][\w:.-]*)\s*>)", .groups = {"", "name"}, .relevance = 2},
                    {.cls = "tag", .begin = R"((<)([A-Za-z][\w:.-]*))", .end = "/?>", .groups = {"", "name"},
                     .contains = {attr, value}},
                    {.cls = "symbol", .begin = R"(&(?:[a-z]+|#x?[0-9a-f]+);)"}}};
}

HlGrammar yaml() {
  return {.keywords = {{"literal", "true false null yes|0 no|0 on|0 off|0"}},
          .modes = {{.cls = "meta", .begin = R"(^---[ \t]*$|^\.\.\.[ \t]*$)", .relevance = 2}, kHashComment,
                    {.begin = R"(^[ \t]*(?:(-)[ \t]+)?([\w$./-]+)(?=[ \t]*:(?:[ \t]|$)))", .groups = {"bullet", "attr"},
                     .relevance = 1},
                    {.cls = "bullet", .begin = R"(^[ \t]*-(?=[ \t]|$))"},
                    {.cls = "type", .begin = R"(!![\w]+|[&*][A-Za-z_]\w*)"}, kSqString, kDqString, kNumber}};
}

HlGrammar php() {
  const HlMode variable{.cls = "variable", .begin = R"(\$+[A-Za-z_]\w*)", .relevance = 1};
  return {.keywords = {{"keyword", "abstract and|0 array as|0 break case catch class clone const continue declare "
                                   "default do|0 echo else|0 elseif empty endfor endforeach endif endswitch endwhile "
                                   "extends final finally for|0 foreach function global goto if|0 implements include "
                                   "include_once instanceof interface isset list namespace new|0 or|0 print private "
                                   "protected public require require_once return|0 static switch throw trait try unset "
                                   "use var while|0 xor yield"},
                       {"literal", "true false null TRUE FALSE NULL"}},
          .modes = {{.cls = "meta", .begin = R"(<\?(?:php\b|=))", .relevance = 10},
                    {.cls = "meta", .begin = R"(\?>)"}, kLineComment, kBlockComment,
                    {.cls = "comment", .begin = R"(#(?!\[))", .end = "$"}, variable,
                    {.cls = "string", .begin = "\"", .end = "\"", .contains = {kEscape, variable}}, kSqString,
                    {.begin = "->", .relevance = 1}, definition("function|class|trait|interface"), kNumber}};
}

}  // namespace

std::vector<std::pair<QString, HlGrammar>> codeGrammars() {
  return {{"dart", dart()},     {"javascript", javascript()}, {"python", python()}, {"java", java()},
          {"cpp", cpp()},       {"go", go()},                 {"lua", lua()},       {"json", json()},
          {"swift", swift()},   {"sql", sql()},               {"markdown", markdown()}, {"bash", bash()},
          {"rust", rust()},     {"xml", xml()},               {"yaml", yaml()},     {"php", php()}};
}
