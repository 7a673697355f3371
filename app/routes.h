#pragma once
// Named routes: screens opened by path. A pattern's segments are literal or a parameter written
// with a leading colon ("publish/:sid"); the path's query string adds parameters, each read as
// its first value. `AppNavigator` shows the pushed screens one above the other and hands each
// caller the result its screen was closed with.
#include <qcoro/qcorotask.h>

#include <QMap>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "cobase/cl.h"

/// What a matched path gives its screen: the route's pattern and the parameters.
struct RouteArgs {
  QString name;  // the pattern that matched ("publish/:sid")
  QMap<QString, QString> params;
};

using RouteBuilder = std::function<QWidget *(const RouteArgs &)>;

class RouteTable {
 public:
  /// Adds a route; `required` names parameters without which the path matches nothing.
  void define(const QString &pattern, RouteBuilder builder, QStringList required = {});
  /// The route `path` (with its query string) names, with its parameters.
  std::optional<RouteArgs> match(const QString &path) const;
  /// A new screen for `path`, or null after the warning "ROUTE WAS NOT FOUND !!! " (tag "routes").
  QWidget *build(const QString &path) const;

 private:
  struct Route {
    QStringList segments;
    QString pattern;
    RouteBuilder builder;
    QStringList required;
  };
  const Route *find(const QString &path, RouteArgs &args) const;

  std::vector<Route> routes_;
  ClLogger logger_{"routes"};
};

/// The result a caller gets when its pushed screen went away without being closed by `pop`.
inline const QVariant kRouteDismissed = QStringLiteral("dismissed");

/// The answer a pushed screen owes its caller; it lives in the caller's waiting frame.
class RouteAnswer : public QObject {
  Q_OBJECT
 public:
  QVariant result = kRouteDismissed;
 signals:
  void answered();
};

class AppNavigator : public QStackedWidget {
  Q_OBJECT
 public:
  AppNavigator(const RouteTable *table, QWidget *parent = nullptr);
  /// Every caller still waiting is answered "dismissed".
  ~AppNavigator() override;

  /// Shows the screen of `path` above the current one and waits until it is closed: the value
  /// given to `pop`, or "dismissed". A path without a route answers "dismissed" at once.
  QCoro::Task<QVariant> push(QString path);
  /// Puts the screen of `path` at the bottom, replacing every screen; false when it has no route.
  bool setRoot(const QString &path);
  /// Closes the top screen with `result`; the bottom screen stays. False when there is none.
  bool pop(const QVariant &result = {});
  /// Closes `screen`, wherever it stands, with `result`.
  void closeScreen(QWidget *screen, const QVariant &result = {}) { finish(screen, result); }
  /// The navigator that shows `w`, or null.
  static AppNavigator *of(QWidget *w);
  /// The pattern of the route shown on top (empty when nothing is shown).
  QString currentName() const;
  int depth() const { return int(entries_.size()); }

 signals:
  void didPush(const QString &name);
  /// `name` went and `below` is shown again.
  void didPop(const QString &name, const QString &below);

 private:
  struct Entry;
  /// Shows `screen` on top as the route `name`; `answer` hears how it was closed (null: nobody).
  void show(QWidget *screen, const QString &name, RouteAnswer *answer);
  void finish(QWidget *screen, const QVariant &result);

  const RouteTable *table_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

class QHBoxLayout;
class QVBoxLayout;

/// Adds to `column` the 36-pixel bar a pushed page opens with, named `barName`: a back button
/// ("btnBack") that closes `page` on its navigator. The caller adds the rest to the returned row.
QHBoxLayout *pageBar(QWidget *page, QVBoxLayout *column, const QString &barName);
