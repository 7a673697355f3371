#include "app/notescreen/title_state.h"

#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnet/net.h"
#include "vxnote/note_item.h"
#include "vxstore/setting.h"

namespace {

QString &publishBaseSlot() {
  static QString base;
  return base;
}

}  // namespace

void setPublishBase(const QString &base) {
  publishBaseSlot() = base;
}

QString publishBase() {
  const QString &chosen = publishBaseSlot();
  return chosen.isEmpty() ? Net::bases().publish : chosen;
}

QString publishBaseInUse() {
  const Setting *setting = Setting::g();
  if (setting && setting->cfgDev().switches().devServer) return Net::bases().publishDev;
  return publishBase();
}

QString publishKeyOf(const QString &pub) {
  return QUrl::fromPercentEncoding(pub.mid(pub.lastIndexOf(u'/') + 1).toUtf8());
}

std::optional<QUrl> publishAddress(const QString &base, const QString &key) {
  const QUrl url(base, QUrl::StrictMode);
  if (key.isEmpty() || !url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || url.hasQuery() ||
      url.hasFragment())
    return std::nullopt;
  QString path = url.path(QUrl::FullyEncoded);
  while (path.endsWith(u'/')) path.chop(1);
  QUrl out = url;
  out.setPath(path + QStringLiteral("/publish/") + QString::fromLatin1(QUrl::toPercentEncoding(key)),
              QUrl::TolerantMode);
  return out;
}

TitleEdit titleEditMode(const NoteItem &note, bool locked) {
  if (locked) return TitleEdit::locked;
  if (note.attrGetBool(FieldDefBool::non) || note.isLocked() || (note.isPubItem() && !note.isDemo))
    return TitleEdit::selectOnly;
  return TitleEdit::editable;
}

bool titleIsMemo(const NoteItem &note) {
  if (note.isNew()) return !note.parentNoteGroupStrId;
  return note.isMemoSafe() || note.rec.ktype == NoteType::memoSub;
}

std::vector<TitleBadge> titleBadges(const NoteItem &note, bool webPage) {
  std::vector<TitleBadge> out;
  if (note.isPubItem()) {
    if (webPage) return out;
    out.push_back(TitleBadge{QStringLiteral("Web"), publishAddress(publishBase(), *note.pubKey)});
    if (note.isDemo)
      out.push_back(TitleBadge{QStringLiteral("Demo"), std::nullopt});
    else if (!note.isEdit)
      out.push_back(TitleBadge{QStringLiteral("ReadOnly"), std::nullopt});
    return out;
  }
  if (note.isNew()) return out;
  const QString mode = note.docEditMode();
  if (mode != DocEditMode::edit.code())
    out.push_back(TitleBadge{
        mode == DocEditMode::study.code() ? QStringLiteral("Study") : QStringLiteral("View"), std::nullopt});
  if (note.flagHas()) out.push_back(TitleBadge{QStringLiteral("Archive"), std::nullopt});
  const QString pub = note.attrGetStr(FieldDefStr::pub).value_or(QString());
  // "pub" is synchronised and another member can set it: only the key it names is used.
  if (!pub.isEmpty())
    out.push_back(TitleBadge{QStringLiteral("Web"), publishAddress(publishBaseInUse(), publishKeyOf(pub))});
  if (note.attrGetBool(FieldDefBool::qna)) out.push_back(TitleBadge{QStringLiteral("Q&A"), std::nullopt});
  return out;
}

TitleLayout titleLayout(double available, const DocWidth &width) {
  const int content = width == DocWidth::normal ? 700 : 1200;
  const bool centred = !(width == DocWidth::infinite) && available > content + 30 + 20 + 45;
  return TitleLayout{centred, content};
}

QStringList pathBarTexts(const VxeLine &focus) {
  QStringList out;
  const VxeLine *root = focus.subDoc ? focus.subDoc->root : nullptr;
  for (const VxeLine *p = focus.parent(); p && p != root && p->parent(); p = p->parent())
    out.prepend(p->text());
  return out;
}
