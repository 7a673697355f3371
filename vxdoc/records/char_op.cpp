// Edit records: kinds, factories and the exchange form.
#include "vxdoc/records/char_op.h"

#include <array>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/txt_style.h"
#include "vxdoc/stored/json_deep.h"

namespace {

// Table order: the kinds a record read from the exchange form can have.
constexpr std::array<std::pair<std::string_view, CharOpType>, 16> kReadable{{
    {"caret", CharOpType::caret},
    {"add", CharOpType::add},
    {"del", CharOpType::del},
    {"addLine", CharOpType::addLine},
    {"delLine", CharOpType::delLine},
    {"sepLine", CharOpType::sepLine},
    {"upLine", CharOpType::upLine},
    {"giveChildren", CharOpType::giveChildren},
    {"attrSet", CharOpType::attrSet},
    {"attrSetFull", CharOpType::attrSetFull},
    {"styleApply", CharOpType::styleApply},
    {"nodeRemove", CharOpType::nodeRemove},
    {"nodeInsert", CharOpType::nodeInsert},
    {"script", CharOpType::script},
    {"lineSet", CharOpType::lineSet},
    {"childrenSet", CharOpType::childrenSet},
}};

const CharOpExt kNoExt;

[[noreturn]] void badValue(std::string_view key, const char *what) {
  throw std::runtime_error("charOp \"" + std::string(key) + "\" is not " + what);
}

const Json *field(const Json &j, std::string_view key) {
  auto it = j.find(key);
  return it == j.end() || it->is_null() ? nullptr : &*it;
}

qint64 toInt(const Json &v, std::string_view key) {
  if (!v.is_number_integer()) badValue(key, "an integer");
  if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
    badValue(key, "a 64-bit integer");
  return v.get<qint64>();
}

OptInt readInt(const Json &j, std::string_view key) {
  const Json *v = field(j, key);
  return v ? OptInt(toInt(*v, key)) : OptInt();
}

std::optional<bool> readBool(const Json &j, std::string_view key) {
  const Json *v = field(j, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) badValue(key, "a boolean");
  return v->get<bool>();
}

std::optional<std::string> readStr(const Json &j, std::string_view key) {
  const Json *v = field(j, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) badValue(key, "text");
  return v->get<std::string>();
}

std::optional<std::vector<qint64>> readIntList(const Json &j, std::string_view key) {
  const Json *v = field(j, key);
  if (!v) return std::nullopt;
  if (!v->is_array()) badValue(key, "a list");
  std::vector<qint64> out;
  out.reserve(v->size());
  for (const Json &e : *v) out.push_back(toInt(e, key));
  return out;
}

}  // namespace

CharOpType charOpTypeFromStr(std::string_view key) {
  for (const auto &[k, t] : kReadable)
    if (k == key) return t;
  return CharOpType::unknown;
}

std::string_view charOpTypeKey(CharOpType type) {
  if (type == CharOpType::scriptRun) return "scriptRun";
  for (const auto &[k, t] : kReadable)
    if (t == type) return k;
  return {};
}

ScriptAction scriptActionFromStr(std::string_view key) {
  if (key == "add") return ScriptAction::add;
  if (key == "del") return ScriptAction::del;
  if (key == "modify") return ScriptAction::modify;
  throw std::runtime_error("Unknown ScriptAction[" + std::string(key) + "]");
}

std::string_view scriptActionKey(ScriptAction action) {
  switch (action) {
    case ScriptAction::add:
      return "add";
    case ScriptAction::del:
      return "del";
    case ScriptAction::modify:
      return "modify";
  }
  return {};
}

// ---- the record

CharOp::CharOp(const CharOp &o)
    : type(o.type),
      lineType(o.lineType),
      pre(o.pre),
      sid(o.sid),
      lid(o.lid),
      cid(o.cid),
      delCnt(o.delCnt),
      insert(o.insert),
      charIds(o.charIds),
      ext_(o.ext_ ? std::make_unique<CharOpExt>(*o.ext_) : nullptr) {}

CharOp &CharOp::operator=(const CharOp &o) {
  if (this != &o) *this = CharOp(o);
  return *this;
}

const CharOpExt &CharOp::ext() const {
  return ext_ ? *ext_ : kNoExt;
}

CharOpExt &CharOp::extMut() {
  if (!ext_) ext_ = std::make_unique<CharOpExt>();
  return *ext_;
}

size_t CharOp::heapBytes() const {
  size_t n = ext_ ? sizeof(CharOpExt) : 0;
  if (insert) n += insert->capacity() * sizeof(CNode);
  if (charIds) n += charIds->heapBytes();
  if (ext_ && ext_->restore) n += ext_->restore->capacity() * sizeof(CNode);
  if (ext_ && ext_->restoreNew) n += ext_->restoreNew->capacity() * sizeof(CNode);
  return n;
}

// ---- factories

namespace {

CharOp addressed(CharOpType type, qint64 sid, OptInt lid, OptInt cid) {
  CharOp op;
  op.type = type;
  op.sid = sid;
  op.lid = lid;
  op.cid = cid;
  return op;
}

}  // namespace

CharOp CharOp::caret(qint64 sid, OptInt lid, OptInt cid) {
  return addressed(CharOpType::caret, sid, lid, cid);
}

CharOp CharOp::add(qint64 sid, OptInt lid, OptInt cid, Content insert,
                   std::optional<std::vector<qint64>> charIds, bool pre) {
  CharOp op = addressed(CharOpType::add, sid, lid, cid);
  op.insert = std::move(insert);
  if (charIds) op.charIds.emplace(*charIds);
  op.pre = pre;
  return op;
}

CharOp CharOp::del(qint64 sid, OptInt lid, OptInt cid, qint64 delCnt) {
  CharOp op = addressed(CharOpType::del, sid, lid, cid);
  op.delCnt = delCnt;
  op.pre = true;
  return op;
}

CharOp CharOp::addLine(qint64 sid, OptInt lid, OptInt cid, qint64 targetLineId, qint64 addPos, bool addPara,
                       std::optional<Json> node, LineType lineType) {
  CharOp op = addressed(CharOpType::addLine, sid, lid, cid);
  op.lineType = lineType;
  CharOpExt &x = op.extMut();
  x.targetLineId = targetLineId;
  x.addPos = addPos;
  x.addPara = addPara;
  x.node = std::move(node);
  return op;
}

CharOp CharOp::delLine(qint64 sid, qint64 targetLineId, bool fullDel, LineType lineType) {
  CharOp op = addressed(CharOpType::delLine, sid, {}, -1);
  op.lineType = lineType;
  op.extMut().targetLineId = targetLineId;
  op.extMut().fullDel = fullDel;
  return op;
}

CharOp CharOp::sepLine(qint64 sid, OptInt lid, OptInt cid, qint64 targetLineId, std::optional<Json> attr,
                       OptInt parentId, OptInt pos) {
  CharOp op = addressed(CharOpType::sepLine, sid, lid, cid);
  CharOpExt &x = op.extMut();
  x.targetLineId = targetLineId;
  x.node = std::move(attr);
  x.sepParentId = parentId;
  x.sepPos = pos;
  return op;
}

CharOp CharOp::upLine(qint64 sid, OptInt lid, OptInt cid, OptInt targetLineId) {
  CharOp op = addressed(CharOpType::upLine, sid, lid, cid);
  op.extMut().targetLineId = targetLineId;
  return op;
}

CharOp CharOp::giveChildren(qint64 sid, OptInt lid, OptInt cid, qint64 parentLineId, OptInt childrenPos,
                            std::vector<qint64> childrenIds) {
  CharOp op = addressed(CharOpType::giveChildren, sid, lid, cid);
  CharOpExt &x = op.extMut();
  x.parentLineId = parentLineId;
  x.childrenPos = childrenPos;
  x.childrenIds = std::move(childrenIds);
  return op;
}

CharOp CharOp::attrSet(qint64 sid, OptInt lid, OptInt cid, const LineAttr &attr, Json value) {
  CharOp op = addressed(CharOpType::attrSet, sid, lid, cid);
  op.extMut().attrSet = std::string(attr.key);
  // A null value is no value: the record then unsets the attribute, and says so by leaving the
  // field out, as the exchange form writes only what is set.
  if (!value.is_null()) op.extMut().attrVal = std::move(value);
  return op;
}

CharOp CharOp::attrSetFull(qint64 sid, OptInt lid, OptInt cid, Json attrMap) {
  CharOp op = addressed(CharOpType::attrSetFull, sid, lid, cid);
  op.extMut().node = std::move(attrMap);
  return op;
}

CharOp CharOp::lineSet(qint64 sid, qint64 lid, Json lineMap) {
  CharOp op = addressed(CharOpType::lineSet, sid, lid, -1);
  op.extMut().node = std::move(lineMap);
  return op;
}

CharOp CharOp::childrenSet(qint64 sid, qint64 lid, Json childMaps) {
  CharOp op = addressed(CharOpType::childrenSet, sid, lid, -1);
  // Not Json{{"l", childMaps}}: a list of values is copied, subtrees and all.
  Json node = Json::object();
  jsonAppend(node.get_ref<Json::object_t &>(), "l", std::move(childMaps));
  op.extMut().node = std::move(node);
  return op;
}

CharOp CharOp::styleInsert(qint64 sid, OptInt lid, OptInt cid, const TxtStyle &style, std::string value,
                           bool replace) {
  CharOp op = addressed(CharOpType::styleApply, sid, lid, cid);
  CharOpExt &x = op.extMut();
  x.style = std::string(style.ty);
  x.styleVal = std::move(value);
  x.styleReplace = replace;
  return op;
}

CharOp CharOp::nodeInsert(qint64 sid, OptInt lid, OptInt cid, Json node) {
  CharOp op = addressed(CharOpType::nodeInsert, sid, lid, cid);
  op.extMut().node = std::move(node);
  return op;
}

CharOp CharOp::nodeRemove(qint64 sid, OptInt lid, OptInt cid, Json node) {
  CharOp op = addressed(CharOpType::nodeRemove, sid, lid, cid);
  op.extMut().node = std::move(node);
  return op;
}

CharOp CharOp::script(qint64 sid, ScriptAction action, Json scriptMap) {
  CharOp op = addressed(CharOpType::script, sid, {}, {});
  op.extMut().scriptAct = std::string(scriptActionKey(action));
  op.extMut().node = std::move(scriptMap);
  return op;
}

CharOp CharOp::scriptRun(qint64 sid, OptInt lid) {
  return addressed(CharOpType::scriptRun, sid, lid, {});
}

// ---- exchange form

namespace {

// Visits the set fields of a record in the order of the exchange form; the JSON writer and the
// log text share it.
template <class Sink>
void visitFields(const CharOp &op, Sink &out) {
  const CharOpExt &x = op.ext();
  out.str("type", op.type == CharOpType::unknown ? x.unknownKey : std::string(charOpTypeKey(op.type)));
  out.num("sid", op.sid);
  if (op.lid) {
    out.num("lid", *op.lid);
    out.num("cid", op.cid);  // null when none
  }
  if (op.insert) out.content("insert", *op.insert);
  if (op.charIds) out.ints("charIds", *op.charIds);
  if (op.pre) out.boolean("pre", *op.pre);
  if (op.delCnt) out.num("delCnt", op.delCnt);
  if (x.targetLineId) out.num("targetLineId", x.targetLineId);
  if (x.sepParentId) out.num("sepParentId", x.sepParentId);
  if (x.sepPos) out.num("sepPos", x.sepPos);
  if (x.style) out.str("style", *x.style);
  if (x.styleVal) out.text("styleVal", *x.styleVal);
  if (x.styleReplace) out.boolean("styleReplace", *x.styleReplace);
  if (x.fullDel) out.boolean("fullDel", *x.fullDel);
  if (x.parentLineId) out.num("parentLineId", x.parentLineId);
  if (x.childrenPos) out.num("childrenPos", x.childrenPos);
  if (x.childrenIds) out.ints("childrenIds", *x.childrenIds);
  if (x.delLineId) out.num("delLineId", x.delLineId);
  if (x.attrSet) out.str("attrSet", *x.attrSet);
  if (x.attrVal) out.json("attrVal", *x.attrVal);
  if (x.addPos) out.num("addPos", x.addPos);
  if (x.addPara) out.boolean("addPara", *x.addPara);
  if (op.lineType != LineType::normal) out.str("lineType", std::string(lineTypeKey(op.lineType)));
  if (x.scriptAct) out.str("scriptAct", *x.scriptAct);
  if (x.node) out.json("node", *x.node);
  if (x.restore) out.content("restore", *x.restore);
  if (x.restoreNew) out.content("restoreNew", *x.restoreNew);
  if (x.restoreLead) out.num("restoreLead", x.restoreLead);
  if (x.restoreJoin) out.num("restoreJoin", x.restoreJoin);
}

struct JsonSink {
  Json j = Json::object();
  void str(const char *k, const std::string &v) { j[k] = v; }
  void text(const char *k, const std::string &v) { j[k] = v; }
  void num(const char *k, OptInt v) { j[k] = v ? Json(*v) : Json(); }
  void boolean(const char *k, bool v) { j[k] = v; }
  void ints(const char *k, const std::vector<qint64> &v) { j[k] = v; }
  void content(const char *k, const Content &v) { j[k] = contentToJson(v); }
  void json(const char *k, const Json &v) { j[k] = jsonCopy(v); }
};

// The log text: the compact form `Json::dump` gives, written straight (records are logged as
// they are recorded, once per keystroke while typing), but for what the note holds: text
// inserted, style values and maps appear as their sizes, so that no note's text reaches a log.
// A deleted subtree's map is therefore never written out, however deep it nests.
struct TextSink {
  std::string t = "{";
  void key(const char *k) {
    if (t.size() > 1) t += ',';
    t += '"';
    t += k;
    t += "\":";
  }
  void quoted(const std::string &v) {
    t += '"';
    for (unsigned char ch : v) {
      switch (ch) {
        case '"':
          t += "\\\"";
          break;
        case '\\':
          t += "\\\\";
          break;
        case '\b':
          t += "\\b";
          break;
        case '\f':
          t += "\\f";
          break;
        case '\n':
          t += "\\n";
          break;
        case '\r':
          t += "\\r";
          break;
        case '\t':
          t += "\\t";
          break;
        default:
          if (ch < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            t += buf;
          } else {
            t += char(ch);
          }
      }
    }
    t += '"';
  }
  void str(const char *k, const std::string &v) {
    key(k);
    quoted(v);
  }
  void num(const char *k, OptInt v) {
    key(k);
    t += v ? std::to_string(*v) : "null";
  }
  void boolean(const char *k, bool v) {
    key(k);
    t += v ? "true" : "false";
  }
  void ints(const char *k, const std::vector<qint64> &v) {
    key(k);
    t += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) t += ',';
      t += std::to_string(v[i]);
    }
    t += ']';
  }
  void size(const char *k, const char *unit, size_t n) {
    key(k);
    t += "{\"";
    t += unit;
    t += "\":" + std::to_string(n) + '}';
  }
  void text(const char *k, const std::string &v) { size(k, "bytes", v.size()); }
  void content(const char *k, const Content &v) { size(k, "positions", size_t(cnodeLength(v))); }
  // A number, a boolean or null tells nothing of the note.
  void json(const char *k, const Json &v) {
    if (v.is_string()) {
      text(k, v.get_ref<const std::string &>());
    } else if (v.is_structured()) {
      size(k, "values", jsonValueCount(v));
    } else {
      key(k);
      t += v.dump();
    }
  }
};

}  // namespace

Json CharOp::toJson() const {
  JsonSink sink;
  visitFields(*this, sink);
  return std::move(sink.j);
}

CharOp CharOp::fromJson(const Json &j) {
  if (!j.is_object()) throw std::runtime_error("charOp is not a map");
  CharOp op;
  std::optional<std::string> type = readStr(j, "type");
  if (!type) throw std::runtime_error("charOp has no \"type\"");
  op.type = charOpTypeFromStr(*type);
  if (op.type == CharOpType::unknown) op.extMut().unknownKey = *type;
  OptInt sid = readInt(j, "sid");
  if (!sid) throw std::runtime_error("charOp has no \"sid\"");
  op.sid = *sid;
  op.lid = readInt(j, "lid");
  op.cid = readInt(j, "cid");
  op.delCnt = readInt(j, "delCnt");
  if (const Json *ins = field(j, "insert")) {
    if (!ins->is_array()) badValue("insert", "a list");
    op.insert = contentFromJson(*ins);
  }
  if (std::optional<std::vector<qint64>> ids = readIntList(j, "charIds")) op.charIds.emplace(*ids);
  op.pre = readBool(j, "pre");
  if (std::optional<std::string> lt = readStr(j, "lineType")) {
    if (*lt == lineTypeKey(LineType::desc))
      op.lineType = LineType::desc;
    else if (*lt == lineTypeKey(LineType::widget))
      op.lineType = LineType::widget;
    else if (!lt->empty())
      throw std::runtime_error("unknown LineType[" + *lt + "]");
  }

  CharOpExt x;
  x.targetLineId = readInt(j, "targetLineId");
  x.sepParentId = readInt(j, "sepParentId");
  x.sepPos = readInt(j, "sepPos");
  x.parentLineId = readInt(j, "parentLineId");
  x.childrenPos = readInt(j, "childrenPos");
  x.delLineId = readInt(j, "delLineId");
  x.addPos = readInt(j, "addPos");
  x.fullDel = readBool(j, "fullDel");
  x.addPara = readBool(j, "addPara");
  x.styleReplace = readBool(j, "styleReplace");
  x.childrenIds = readIntList(j, "childrenIds");
  x.attrSet = readStr(j, "attrSet");
  x.style = readStr(j, "style");
  x.styleVal = readStr(j, "styleVal");
  x.scriptAct = readStr(j, "scriptAct");
  if (const Json *v = field(j, "attrVal")) x.attrVal = jsonCopy(*v);
  if (const Json *n = field(j, "node")) {
    if (!n->is_object()) badValue("node", "a map");
    x.node = jsonCopy(*n);
  }
  if (const Json *r = field(j, "restore")) {
    if (!r->is_array()) badValue("restore", "a list");
    x.restore = contentFromJson(*r);
  }
  if (const Json *r = field(j, "restoreNew")) {
    if (!r->is_array()) badValue("restoreNew", "a list");
    x.restoreNew = contentFromJson(*r);
  }
  x.restoreLead = readInt(j, "restoreLead");
  x.restoreJoin = readInt(j, "restoreJoin");
  x.unknownKey = op.ext().unknownKey;
  bool anySet = x.targetLineId || x.sepParentId || x.sepPos || x.parentLineId || x.childrenPos ||
                x.delLineId || x.addPos || x.fullDel || x.addPara || x.styleReplace || x.childrenIds ||
                x.attrSet || x.style || x.styleVal || x.scriptAct || x.attrVal || x.node || x.restore ||
                x.restoreNew || x.restoreLead || x.restoreJoin || !x.unknownKey.empty();
  if (anySet) op.extMut() = std::move(x);
  return op;
}

QString CharOp::toString() const {
  TextSink sink;
  visitFields(*this, sink);
  sink.t += '}';
  return QString::fromStdString(sink.t);
}
