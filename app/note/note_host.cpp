#include "app/note/note_host.h"

#include <QStandardPaths>
#include <QStringList>

#include "cobase/errormsg.h"

namespace {

std::unique_ptr<NoteHost> &slot() {
  static std::unique_ptr<NoteHost> host;
  return host;
}

}  // namespace

NoteHost &NoteHost::g() {
  if (!slot()) slot() = std::make_unique<NoteHost>();
  return *slot();
}

void NoteHost::install(std::unique_ptr<NoteHost> host) {
  slot() = std::move(host);
}

QCoro::Task<> NoteHost::mainKnowUpdate(QString record) {
  (void)record;
  told.push_back(QStringLiteral("mainKnowUpdate"));
  co_return;
}

QCoro::Task<> NoteHost::mainUpdateExtra(QString extra) {
  told.push_back(QStringLiteral("mainUpdateExtra|") + extra);
  co_return;
}

void NoteHost::warning(const QString &title, const QString &text) {
  told.push_back(title + QLatin1Char('|') + text);
}

void NoteHost::failure(const QString &title, const QString &message, const std::exception &error) {
  told.push_back(title + QLatin1Char('|') + message + QLatin1Char('|') + errorText(error));
}

QCoro::Task<bool> NoteHost::confirmForeignScripts(QString noteName) {
  told.push_back(QStringLiteral("confirmForeignScripts|") + noteName);
  co_return false;
}

QCoro::Task<> NoteHost::openNote(std::optional<QString> strId, std::optional<qint64> lineId,
                                 std::optional<QString> searchStr) {
  told.push_back(QStringLiteral("openNote|") + strId.value_or(QStringLiteral("-")) + QLatin1Char('|') +
                 (lineId ? QString::number(*lineId) : QStringLiteral("-")) + QLatin1Char('|') +
                 searchStr.value_or(QStringLiteral("-")));
  co_return;
}

QCoro::Task<> NoteHost::routePush(QString path) {
  told.push_back(QStringLiteral("routePush|") + path);
  co_return;
}

QString NoteHost::downloadsFolder() const {
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QCoro::Task<std::optional<QString>> NoteHost::popupMenu(QList<NoteMenuEntry> entries, QPointF pos) {
  (void)pos;
  QStringList texts;
  for (const NoteMenuEntry &e : entries) texts << e.text;
  told.push_back(QStringLiteral("popupMenu|") + texts.join(QLatin1Char(',')));
  co_return std::nullopt;
}
