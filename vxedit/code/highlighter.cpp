#include "vxedit/code/highlighter.h"

#include <QCache>
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <mutex>
#include <stdexcept>

#include "cobase/cl.h"

namespace {

const ClLogger highlightLog(QStringLiteral("codeHighlight"));

constexpr int kCachedChars = 4 << 20;  // characters of text whose results are kept

/// The engine's compiler explains, as warnings, every use of a `let` before its line in
/// highlight.js; they say nothing about our code and would fill the log at every start.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void quietCompiler(QLoggingCategory *category) {
  if (previousFilter) previousFilter(category);
  if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0) category->setEnabled(QtWarningMsg, false);
}

/// `text` with every lone surrogate as U+FFFD (same length, so offsets stay): JSON has no form
/// for one, and the tree must hold the text whole.
QString validUtf16(const QString &text) {
  if (text.isValidUtf16()) return text;
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out[i];
    if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
      ++i;
    else if (c.isSurrogate())
      out[i] = QChar::ReplacementCharacter;
  }
  return out;
}

/// A node of the bundle's JSON form: a text, or a list of the class and the children. A classed
/// node holding a single text keeps it as its text; adjacent texts are one node.
HlNode nodeOf(const QJsonValue &v);

std::vector<HlNode> childrenOf(const QJsonArray &list, qsizetype from) {
  std::vector<HlNode> out;
  for (qsizetype i = from; i < list.size(); ++i) {
    HlNode n = nodeOf(list[i]);
    if (n.cls.isEmpty() && n.children.empty()) {
      if (n.text.isEmpty()) continue;
      if (!out.empty() && out.back().cls.isEmpty() && out.back().children.empty()) {
        out.back().text += n.text;
        continue;
      }
    }
    out.push_back(std::move(n));
  }
  return out;
}

HlNode nodeOf(const QJsonValue &v) {
  if (v.isString()) return {QString(), v.toString(), {}};
  const QJsonArray list = v.toArray();
  HlNode n{list.isEmpty() ? QString() : list[0].toString(), QString(), childrenOf(list, 1)};
  if (n.children.size() == 1 && n.children[0].cls.isEmpty() && n.children[0].children.empty()) {
    n.text = std::move(n.children[0].text);
    n.children.clear();
  }
  return n;
}

}  // namespace

struct Highlighter::Engine {
  QJSEngine engine;
  QJSValue highlightFn, detectFn;
  QStringList languages;
  int calls = 0;
  QCache<QString, HlResult> results{kCachedChars};  // cost: characters of the key
  QCache<QString, std::optional<QString>> detected{kCachedChars};

  QJSValue call(QJSValue &fn, const QJSValueList &args) {
    ++calls;
    QJSValue r = fn.call(args);
    if (r.isError()) throw std::runtime_error(("highlight.js: " + r.toString()).toStdString());
    return r;
  }
};

Highlighter::~Highlighter() = default;
const QStringList &Highlighter::languages() const {
  return e_->languages;
}
bool Highlighter::hasLanguage(const QString &name) const {
  return e_->languages.contains(name);
}
int Highlighter::engineCalls() const {
  return e_->calls;
}

Highlighter::Highlighter() : e_(std::make_unique<Engine>()) {
  QFile bundle(QStringLiteral(":/vxedit/code/highlight_bundle.js"));
  if (!bundle.open(QIODevice::ReadOnly)) throw std::runtime_error("the highlighter's bundle is missing");
  const QString script = QString::fromUtf8(bundle.readAll());
  // Highlighters are made on more than one thread.
  static std::once_flag quieted;
  std::call_once(quieted, [] { previousFilter = QLoggingCategory::installFilter(quietCompiler); });
  const QJSValue loaded = e_->engine.evaluate(script, bundle.fileName());
  if (loaded.isError())
    throw std::runtime_error(QStringLiteral("the highlighter's bundle fails: %1 (line %2)")
                                 .arg(loaded.toString())
                                 .arg(loaded.property(QStringLiteral("lineNumber")).toInt())
                                 .toStdString());
  e_->highlightFn = e_->engine.globalObject().property(QStringLiteral("vxHighlight"));
  e_->detectFn = e_->engine.globalObject().property(QStringLiteral("vxDetect"));
  QJSValue listFn = e_->engine.globalObject().property(QStringLiteral("vxLanguages"));
  for (const QJsonValue &name : QJsonDocument::fromJson(e_->call(listFn, {}).toString().toUtf8()).array())
    e_->languages << name.toString();
}

HlResult Highlighter::highlight(const QString &text, const QString &language, bool ignoreIllegals) {
  if (!hasLanguage(language))
    throw std::invalid_argument(("no highlighting for language " + language).toStdString());
  const QString key = language + (ignoreIllegals ? u'\1' : u'\2') + text;
  if (const HlResult *kept = e_->results.object(key)) return *kept;
  const QString valid = validUtf16(text);
  HlResult r;
  try {
    const QJsonObject o =
        QJsonDocument::fromJson(
            e_->call(e_->highlightFn, {valid, language, ignoreIllegals}).toString().toUtf8())
            .object();
    r.relevance = o.value(QStringLiteral("relevance")).toInt();
    r.illegal = o.value(QStringLiteral("illegal")).toBool();
    r.nodes = childrenOf(o.value(QStringLiteral("nodes")).toArray(), 0);
  } catch (const std::exception &e) {
    // The text stays readable, only without colours.
    highlightLog.ex(QStringLiteral("highlight ") + language, e);
    r = {};
    if (!valid.isEmpty()) r.nodes.push_back({QString(), valid, {}});
  }
  e_->results.insert(key, new HlResult(r), std::max<qsizetype>(1, key.size()));
  return r;
}

std::optional<QString> Highlighter::detect(const QString &text) {
  if (const std::optional<QString> *kept = e_->detected.object(text)) return *kept;
  std::optional<QString> found;
  try {
    const QString name = e_->call(e_->detectFn, {validUtf16(text)}).toString();
    if (!name.isEmpty()) found = name;
  } catch (const std::exception &e) {
    highlightLog.ex(QStringLiteral("detect"), e);
  }
  e_->detected.insert(text, new std::optional<QString>(found), std::max<qsizetype>(1, text.size()));
  return found;
}
