#include "vxproto/com_note_item.h"

#include <simdjson.h>

#include <stdexcept>

#include "cobase/json_parse.h"
#include "vxproto/json_simd.h"

std::function<QCoro::Task<ComNoteItem::Children>(Txn, qint64, qint64, ComNoteItem *)>
    ComNoteItem::ifChildLoad;
std::function<QCoro::Task<std::shared_ptr<ComNoteItem>>(Txn, QString)> ComNoteItem::ifLoadSafeByStrId;

namespace {

// Content texts stay text until their map is asked for (ItemContent); those below this length
// are checked when they are loaded, those from it on when they are parsed.
constexpr size_t kCheckedChars = 64 * 1024;

// The one simdjson parser of the thread. Its buffers grow to the largest text it read and stay,
// so it reads only texts below kCheckedChars.
simdjson::dom::parser &textParser() {
  thread_local simdjson::dom::parser parser;
  return parser;
}

// Decodes a record text that must hold a JSON object. A folder's every row brings its
// attribute map: simdjson reads the usual one at a third of nlohmann's cost, and what it
// refuses (an integer beyond 64 bits, a deeper nesting, malformed text) or a long text
// nlohmann reads or refuses as before.
Json objectOf(const QString &text, const char *what) {
  const std::string bytes = text.toStdString();
  simdjson::dom::element root;
  if (bytes.size() < kCheckedChars &&
      textParser().parse(bytes.data(), bytes.size(), true).get(root) == simdjson::SUCCESS && root.is_object())
    return jsonOf(root);
  try {
    Json j = jsonParseLinear(bytes);
    if (j.is_object()) return j;
  } catch (const Json::exception &) {
    // Malformed text is refused as any other text that is not a map.
  }
  throw WireError(std::string("RecordNote: \"") + what + "\" is not a JSON object");
}

bool firstIsBrace(const QString &text) {
  for (QChar c : text)
    if (!c.isSpace()) return c == u'{';
  return false;
}

// Whether `text`, which opens with a brace, is a JSON text as nlohmann reads one, without
// building it. simdjson checks the usual text at a fraction of nlohmann's cost; what it refuses
// nlohmann may still read (an integer beyond 64 bits, a deeper nesting), so nlohmann decides then.
bool isJsonText(const std::string &text) {
  simdjson::dom::element root;
  if (textParser().parse(text.data(), text.size(), true).get(root) == simdjson::SUCCESS) return true;
  return Json::accept(text);
}

}  // namespace

// ---- identity and names ----

QString ComNoteItem::strId() const {
  return QString::number(rec.groupUid) + '.' + QString::number(rec.id);
}

QString ComNoteItem::gsId() const {
  return "u." + strId();
}

FileGroupType ComNoteItem::fType() const {
  return rec.groupUid != 0 ? FileGroupType::group : FileGroupType::user;
}

QString ComNoteItem::getName() const {
  return attrGetStr(FieldDefStr::name).value_or(QString());
}

bool ComNoteItem::memoIsPackage() const {
  return rec.ktype == NoteType::kg && getName() == u"memo";
}

bool ComNoteItem::dayDataIsPackage() const {
  return rec.ktype == NoteType::kg && getName() == u"dayData";
}

bool ComNoteItem::noteIsPackage() const {
  return rec.ktype == NoteType::kg && (getName() == u"know" || getName() == u"note");
}

bool ComNoteItem::noteIsGroup() const {
  return attrGetBool(FieldDefBool::grp);
}

// ---- flags and tags ----

bool ComNoteItem::flagHas() const {
  auto f = attr.find("flag");
  return f != attr.end() && f->is_object() && f->contains("ah");
}

void ComNoteItem::flagAdd() {
  if (!attr.contains("flag") || !attr["flag"].is_object()) attr["flag"] = Json::object();
  attr["flag"]["ah"] = true;
}

void ComNoteItem::flagRemove() {
  auto f = attr.find("flag");
  if (f != attr.end() && f->is_object()) f->erase("ah");
}

Json *ComNoteItem::flagTagGet(bool create) {
  auto f = attr.find("flag");
  if (f == attr.end() || !f->is_object()) {
    if (!create) return nullptr;
    attr["flag"] = Json::object();
    f = attr.find("flag");
  }
  auto c = f->find("class");
  if (c == f->end() || !c->is_array()) {
    if (!create) return nullptr;
    (*f)["class"] = Json::array();
    c = f->find("class");
  }
  return &*c;
}

bool ComNoteItem::flagTagHas(const QString &id) const {
  auto f = attr.find("flag");
  if (f == attr.end() || !f->is_object()) return false;
  auto c = f->find("class");
  if (c == f->end() || !c->is_array()) return false;
  const std::string key = id.toStdString();
  for (const Json &t : *c)
    if (t.is_string() && t.get_ref<const std::string &>() == key) return true;
  return false;
}

void ComNoteItem::flagTagAdd(const QString &id) {
  flagTagGet(true)->push_back(id.toStdString());
}

int ComNoteItem::flagTagRemove(const QString &id) {
  Json *tags = flagTagGet(false);
  if (!tags) return -1;
  const std::string key = id.toStdString();
  for (size_t i = 0; i < tags->size(); ++i) {
    const Json &t = (*tags)[i];
    if (t.is_string() && t.get_ref<const std::string &>() == key) {
      tags->erase(i);
      return int(i);
    }
  }
  return -1;
}

QCoro::Task<std::optional<QString>> ComNoteItem::flagTagGetString(Txn txn) {
  const Json *tags = flagTagGet(false);
  if (!tags) co_return QString();
  if (!ifLoadSafeByStrId) throw std::logic_error("no item loader installed");
  const Json ids = *tags;  // the list may change while the names load
  QString out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!ids[i].is_string()) co_return std::nullopt;
    QString strId = QString::fromStdString(ids[i].get<std::string>());
    std::shared_ptr<ComNoteItem> tag = co_await ifLoadSafeByStrId(txn, std::move(strId));
    if (!tag) co_return std::nullopt;
    if (i > 0) out += ", ";
    out += tag->getName();
  }
  co_return out;
}

// ---- extra map ----

qint64 ComNoteItem::extraGetIntSafe(const ExtraType &key, qint64 fallback) const {
  if (!extra) return fallback;
  auto it = extra->find(key.key);
  return it != extra->end() && it->is_number_integer() ? it->get<qint64>() : fallback;
}

bool ComNoteItem::extraGetBoolSafe(const ExtraType &key) const {
  if (!extra) return false;
  auto it = extra->find(key.key);
  return it != extra->end() && it->is_boolean() && it->get<bool>();
}

std::optional<QString> ComNoteItem::extraGetStrSafe(const ExtraType &key) const {
  if (!extra) return std::nullopt;
  auto it = extra->find(key.key);
  if (it == extra->end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

void ComNoteItem::extraSetInt(const ExtraType &key, qint64 value) {
  if (!extra) extra = Json::object();
  (*extra)[key.key] = value;
}

void ComNoteItem::extraSetStr(const ExtraType &key, const QString &value) {
  if (!extra) extra = Json::object();
  (*extra)[key.key] = value.toStdString();
}

bool ComNoteItem::extraRemove(const ExtraType &key) {
  return extra && extra->erase(key.key) > 0;
}

// ---- record and JSON ----

void ComNoteItem::recLoad() {
  attr = rec.attr && !rec.attr->isEmpty() ? objectOf(*rec.attr, "attr") : Json::object();
  if (rec.content && !rec.content->isEmpty()) {
    if (attrGetBool(FieldDefBool::enc)) {
      data.reset();
      if (password) encDecrypt();
    } else if (firstIsBrace(*rec.content)) {
      // Opening the note reads this text straight into its lines, and a list of notes reads
      // none of it: parsed here, every row of a folder would be built and mostly never read.
      // A short text is checked all the same (a check builds nothing), so a malformed one
      // still fails its load.
      std::string text = rec.content->toStdString();
      if (text.size() < kCheckedChars && !isJsonText(text))
        throw WireError("RecordNote: \"content\" is not a JSON object");
      data.setStored(std::move(text));
    } else {
      data = *rec.content == u"null" ? Json::object() : objectOf(*rec.content, "content");
    }
  } else {
    data = Json::object();
  }
  if (rec.extra && !rec.extra->isEmpty() && *rec.extra != u"null") extra = objectOf(*rec.extra, "extra");
}

void ComNoteItem::recSave(const std::string *plainText) {
  rec.attr = QString::fromStdString(attr.dump());
  const bool enc = attrGetBool(FieldDefBool::enc);
  // Content still held as its stored text goes back as it is; a plain map is written from
  // where it is, never through a copy of the note's tree.
  const std::string *stored = enc ? nullptr : plainText ? plainText : data.storedText();
  if (stored)
    rec.content = QString::fromStdString(*stored);
  else if (!enc && data)
    rec.content = QString::fromStdString(data->dump());
  else
    rec.content = QString::fromStdString(contentNodeEnc().dump());
  if (contentKeep && !enc) contentKept = *rec.content;
  rec.extra = extra ? std::optional(QString::fromStdString(extra->dump())) : std::nullopt;
}

void ComNoteItem::recSaveCleanup() {
  if (isLocked()) return;  // the content text is the only copy of a locked note's content
  rec.attr.reset();
  rec.content.reset();
  rec.extra.reset();
}

QString ComNoteItem::jsonGet() {
  struct Cleanup {
    ComNoteItem *item;
    ~Cleanup() { item->recSaveCleanup(); }
  } cleanup{this};
  recSave();
  return QString::fromStdString(rec.toJson().dump());
}

// ---- children ----

QCoro::Task<> ComNoteItem::childLoad(Txn txn, bool isForce) {
  if (children && !isForce) co_return;
  if (!ifChildLoad) throw std::logic_error("no child loader installed");
  children = co_await ifChildLoad(txn, rec.groupUid, rec.id, this);
}

bool ComNoteItem::childRemove(const ComNoteItem *item) {
  if (!children) return false;
  auto it = children->find(item);
  if (it == children->end()) return false;
  children->erase(it);
  return true;
}

ComNoteItem *ComNoteItem::childGetByNameSafe(const QString &name) const {
  if (!children) return nullptr;
  for (const auto &c : *children)
    if (c->getName() == name) return c.get();
  return nullptr;
}

ComNoteItem *ComNoteItem::childGetByTypeNameSafe(const NoteType &kind, const QString &name) const {
  if (!children) return nullptr;
  for (const auto &c : *children)
    if (c->rec.ktype == kind && c->getName() == name) return c.get();
  return nullptr;
}

std::optional<QString> ComNoteItem::uniqueueGet() const {
  const std::optional<QString> unique = attrGetStr(FieldDefStr::unique);
  if (!unique) return std::nullopt;
  return unique->isEmpty() ? getName() : *unique;
}

QCoro::Task<std::shared_ptr<ComNoteItem>> ComNoteItem::uniqueuChildGet(Txn txn, QString key) {
  co_await childLoad(txn, true);
  for (const auto &c : *children)
    if (c->uniqueueGet() == key) co_return c;
  co_return std::shared_ptr<ComNoteItem>();
}
