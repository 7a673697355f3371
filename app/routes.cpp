#include "app/routes.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <algorithm>

#include "cobase/while_alive.h"

namespace {
QStringList segmentsOf(const QString &path) {
  return path.split(u'/', Qt::SkipEmptyParts);
}

QString describe(const QString &path, const QMap<QString, QString> &params) {
  QStringList parts;
  for (auto it = params.begin(); it != params.end(); ++it) parts << it.key() + u'=' + it.value();
  return path + QStringLiteral(" {") + parts.join(QStringLiteral(", ")) + u'}';
}
}  // namespace

void RouteTable::define(const QString &pattern, RouteBuilder builder, QStringList required) {
  routes_.push_back({segmentsOf(pattern), pattern, std::move(builder), std::move(required)});
}

const RouteTable::Route *RouteTable::find(const QString &path, RouteArgs &args) const {
  const qsizetype q = path.indexOf(u'?');
  const QStringList segments = segmentsOf(q < 0 ? path : path.left(q));
  if (q >= 0) {
    // The first value of a repeated parameter counts.
    const QUrlQuery query(path.mid(q + 1));
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
      if (!args.params.contains(key)) args.params.insert(key, value);
  }
  for (const Route &route : routes_) {
    if (route.segments.size() != segments.size()) continue;
    QMap<QString, QString> own;
    bool same = true;
    for (qsizetype i = 0; same && i < segments.size(); ++i) {
      const QString &want = route.segments[i];
      if (want.startsWith(u':'))
        own.insert(want.mid(1), segments[i]);
      else
        same = want == segments[i];
    }
    if (!same) continue;
    // A parameter of the path wins over the query's of the same name.
    for (auto it = own.begin(); it != own.end(); ++it) args.params.insert(it.key(), it.value());
    if (std::any_of(route.required.begin(), route.required.end(),
                    [&](const QString &key) { return args.params.value(key).isEmpty(); }))
      return nullptr;
    args.name = route.pattern;
    return &route;
  }
  return nullptr;
}

std::optional<RouteArgs> RouteTable::match(const QString &path) const {
  RouteArgs args;
  if (!find(path, args)) return std::nullopt;
  return args;
}

QWidget *RouteTable::build(const QString &path) const {
  RouteArgs args;
  const Route *route = find(path, args);
  if (!route) {
    logger_.w(QStringLiteral("ROUTE WAS NOT FOUND !!! ") + describe(path, args.params));
    return nullptr;
  }
  return route->builder(args);
}

struct AppNavigator::Entry {
  QWidget *key;  // the screen's identity, still known while it is being destroyed
  QPointer<QWidget> screen;
  QString name;
  QPointer<RouteAnswer> answer;  // null for the bottom screen
};

namespace {
/// Answers later, through the event loop, so that the caller never resumes inside the
/// navigator's own call (or its destructor).
void answerLater(RouteAnswer *answer, const QVariant &result) {
  if (!answer) return;
  answer->result = result;
  QMetaObject::invokeMethod(answer, &RouteAnswer::answered, Qt::QueuedConnection);
}
}  // namespace

AppNavigator::AppNavigator(const RouteTable *table, QWidget *parent)
    : QStackedWidget(parent), table_(table) {}

AppNavigator::~AppNavigator() {
  // The screens are deleted with the widget after this body; none may call back into it.
  for (const auto &entry : entries_) {
    if (entry->screen) entry->screen->disconnect(this);
    answerLater(entry->answer, kRouteDismissed);
  }
}

QString AppNavigator::currentName() const {
  return entries_.empty() ? QString() : entries_.back()->name;
}

void AppNavigator::show(QWidget *screen, const QString &name, RouteAnswer *answer) {
  entries_.push_back(std::make_unique<Entry>(Entry{screen, screen, name, answer}));
  addWidget(screen);
  setCurrentWidget(screen);
  connect(screen, &QObject::destroyed, this, [this, screen] { finish(screen, kRouteDismissed); });
  emit didPush(name);
}

bool AppNavigator::setRoot(const QString &path) {
  const std::optional<RouteArgs> matched = table_->match(path);
  QWidget *screen = table_->build(path);
  if (!screen) return false;
  while (!entries_.empty()) finish(entries_.back()->key, kRouteDismissed);
  show(screen, matched->name, nullptr);
  return true;
}

QCoro::Task<QVariant> AppNavigator::push(QString path) {
  const std::optional<RouteArgs> matched = table_->match(path);
  QWidget *screen = table_->build(path);
  if (!screen) co_return kRouteDismissed;
  RouteAnswer answer;
  show(screen, matched->name, &answer);
  co_await whileAlive(&answer, &RouteAnswer::answered);
  co_return answer.result;
}

AppNavigator *AppNavigator::of(QWidget *w) {
  for (; w; w = w->parentWidget())
    if (auto *nav = qobject_cast<AppNavigator *>(w)) return nav;
  return nullptr;
}

bool AppNavigator::pop(const QVariant &result) {
  if (entries_.size() < 2) return false;
  finish(entries_.back()->key, result);
  return true;
}

void AppNavigator::finish(QWidget *screen, const QVariant &result) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto &e) { return e->key == screen; });
  if (it == entries_.end()) return;
  std::unique_ptr<Entry> entry = std::move(*it);
  const bool wasTop = std::next(it) == entries_.end();
  entries_.erase(it);
  if (entry->screen) {
    entry->screen->disconnect(this);
    removeWidget(entry->screen);
    entry->screen->deleteLater();
  }
  if (wasTop) {
    if (!entries_.empty()) setCurrentWidget(entries_.back()->screen);
    emit didPop(entry->name, currentName());
  }
  answerLater(entry->answer, result);
}

QHBoxLayout *pageBar(QWidget *page, QVBoxLayout *column, const QString &barName) {
  auto *bar = new QWidget(page);
  bar->setObjectName(barName);
  bar->setFixedHeight(36);
  auto *row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 0, 4, 0);
  auto *back = new QToolButton(bar);
  back->setObjectName(QStringLiteral("btnBack"));
  back->setArrowType(Qt::LeftArrow);
  back->setAutoRaise(true);
  QObject::connect(back, &QToolButton::clicked, page, [page] {
    if (AppNavigator *nav = AppNavigator::of(page)) nav->closeScreen(page);
  });
  row->addWidget(back);
  column->addWidget(bar);
  return row;
}
