#include "app/notetoc/note_toc.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/note/note_controller.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "app/note/sub_note.h"
#include "app/notetab/item_action.h"
#include "app/notetab/panel_dialogs.h"
#include "app/settings/display_setting_dlg.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/floating/widget_insert.h"
#include "vxedit/items/icon_font.h"
#include "vxstore/setting.h"
#include "vxstore/setting_theme.h"

namespace {

constexpr int kIndent = 20;
constexpr qreal kToolbarIconSize = 20;
const QColor kToolbarOff = QColor(Qt::gray);  // a toggle that is off, and the display settings

QFrame *hDivider(QWidget *parent, int height = 1) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(height);
  return line;
}

// The qna lines of the note's main sub-document, in walk order.
std::vector<VxeLine *> qnaLines(NoteData &data) {
  std::vector<VxeLine *> out;
  data.noteDoc->rootSubDoc()->root->lineVisit(
      [&](VxeLine *line) {
        if (line->attrGetBool(LineAttr::qna)) out.push_back(line);
        return true;
      },
      VisitOpt{.includeRoot = false, .includeSelf = false});
  return out;
}

void groupRefresh(VxeLine *line) {
  auto *ui = dynamic_cast<VxeLineUi *>(line);
  if (ui && ui->groupKey.current()) ui->groupRefresh();
}

// One row of the tree: a left press is its tap, a double press its double tap; the secondary
// button passes to the tree area, whose menu opens for it.
class TocRow : public QWidget {
 public:
  TocRow(std::function<void()> tap, std::function<void(QPointF)> secondary, QWidget *parent)
      : QWidget(parent), tap_(std::move(tap)), secondary_(std::move(secondary)) {}
  void press() {
    if (tap_) tap_();
  }

 protected:
  // A row with a menu of its own takes the secondary button; the others leave it to the area.
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() == Qt::RightButton && secondary_) {
      pressPos_ = e->globalPosition();
      e->accept();
      return;
    }
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    e->accept();
    press();
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() != Qt::RightButton || !secondary_) return QWidget::mouseReleaseEvent(e);
    e->accept();
    secondary_(pressPos_);
  }

 private:
  std::function<void()> tap_;
  std::function<void(QPointF)> secondary_;
  QPointF pressPos_;
};

bool isImageName(const QString &name) {
  return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().startsWith(u"image/");
}

QLabel *elided(const QString &text, int fontSize, QWidget *parent) {
  auto *label = new QLabel(parent);
  QFont font = label->font();
  font.setPixelSize(fontSize);
  label->setFont(font);
  label->setText(text);
  label->setToolTip(text);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// A row's icon: the glyph `name` of the icon font at `size`, in `colour` (invalid: the text's).
QLabel *glyphLabel(const char *name, int size, const QColor &colour, QWidget *parent) {
  auto *label = new QLabel(materialGlyphText(QLatin1String(name)), parent);
  label->setObjectName(QStringLiteral("noteToc/icon/") + QLatin1String(name));
  label->setFont(materialIconFont(size));
  if (colour.isValid()) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
  }
  return label;
}

}  // namespace

int TocStudy::rightPercent() const {
  const int d = right + wrong == 0 ? 1 : right + wrong;
  return right * 100 / d;
}

int TocStudy::wrongPercent() const {
  const int d = right + wrong == 0 ? 1 : right + wrong;
  return wrong * 100 / d;
}

TocStudy TocStudy::of(NoteData &data) {
  TocStudy s;
  for (VxeLine *line : qnaLines(data)) {
    ++s.total;
    const std::string key = line->side().qna ? line->side().qna->status.key : std::string();
    if (key.empty()) ++s.remain;
    if (key == "o") ++s.right;
    if (key == "x") ++s.wrong;
  }
  return s;
}

NoteToc::NoteToc(NoteData *data, std::function<void()> onCursor, QWidget *parent)
    : QWidget(parent), data_(data), onCursor_(std::move(onCursor)) {
  setObjectName(QStringLiteral("noteToc"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *bar = new QWidget(this);
  auto *barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(4, 2, 4, 2);
  barRow->addWidget(toggle("btnMarkToc", "toc", ml("Mark on table of content lines"), &Setting::markToc,
                           &Setting::dbUpdateMarkToc));
  barRow->addWidget(toggle("btnIndentPara", "format_indent_increase", ml("Indent Paragraph"),
                           &Setting::indentPara, &Setting::dbUpdateIndentPara));
  barRow->addWidget(toggle("btnShowDesignBox", "dashboard", ml("Design Mode"), &Setting::designMode,
                           &Setting::dbUpdateDesignMode));
  auto *display = toolbarButton("btnDisplaySetting", "settings", ml("Display Setting"));
  display->setColor(kToolbarOff);
  display->setOnPressed([this] {
    if (!data_ || !data_->controller()) return;
    appSpawn([](NoteToc *self, NoteController *controller) -> QCoro::Task<> {
      QCoro::Task<> shown = popupDisplaySetting(self, controller);
      co_await whileAlive(self, std::move(shown));
      if (self->data_ && self->data_->edit) self->data_->edit->uiRefresh();
    }(this, data_->controller()));
  });
  barRow->addWidget(display);
  barRow->addStretch(1);
  column->addWidget(bar);

  study_ = new QWidget(this);
  study_->setObjectName(QStringLiteral("noteToc/study"));
  auto *studyColumn = new QVBoxLayout(study_);
  studyColumn->setContentsMargins(0, 0, 0, 0);
  studyColumn->addWidget(hDivider(study_));
  studyColumn->addWidget(new QLabel(QStringLiteral("Q&A"), study_));
  studyRemain_ = new QLabel(study_);
  studyKnown_ = new QLabel(study_);
  studyColumn->addWidget(studyRemain_);
  studyColumn->addWidget(studyKnown_);
  auto *buttons = new QHBoxLayout;
  const std::pair<const char *, std::function<void()>> actions[] = {
      {"Finish study", [this] { finishStudy(); }}, {"Hide all", [this] { hideAll(); }}, {"Swap", [this] {
                                                                                           swap();
                                                                                         }}};
  for (const auto &[text, act] : actions) {
    auto *button = new QPushButton(ml(text), study_);
    button->setObjectName(QStringLiteral("noteToc/") + QLatin1String(text));
    connect(button, &QPushButton::clicked, this, act);
    buttons->addWidget(button);
  }
  studyColumn->addLayout(buttons);
  column->addWidget(study_);

  column->addWidget(hDivider(this));
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("noteToc/tocScroll"));
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  body_ = new QWidget;
  bodyColumn_ = new QVBoxLayout(body_);
  bodyColumn_->setContentsMargins(0, 0, 0, 0);
  bodyColumn_->setSpacing(0);
  bodyColumn_->addStretch(1);
  scroll_->setWidget(body_);
  scroll_->viewport()->installEventFilter(this);
  body_->installEventFilter(this);
  column->addWidget(scroll_, 1);

  if (data_) data_->tocKey.attach(this);
  uiRefresh();
  if (data_) refreshAll();
}

NoteToc::~NoteToc() {
  if (data_) data_->tocKey.detach(this);
}

RawVxeButton *NoteToc::toolbarButton(const char *key, const char *glyph, const QString &tip) {
  // Drawn from the icon font as the editor's toolbars draw their commands.
  auto *button = new RawVxeButton(this);
  button->setObjectName(QLatin1String(key));
  button->setTooltipText(tip);
  button->setIcon(*materialGlyph(QLatin1String(glyph)), kToolbarIconSize);
  return button;
}

RawVxeButton *NoteToc::toggle(const char *key, const char *glyph, const QString &tip, bool Setting::*value,
                              QCoro::Task<> (Setting::*store)(bool)) {
  RawVxeButton *button = toolbarButton(key, glyph, tip);
  button->setOnPressed([this, value, store] {
    appSpawn([](NoteToc *self, bool Setting::*value, QCoro::Task<> (Setting::*store)(bool)) -> QCoro::Task<> {
      Setting *s = Setting::g();
      const bool flipped = !(s->*value);
      QCoro::Task<> stored = (s->*store)(flipped);
      co_await whileAlive(self, std::move(stored));
      self->uiRefresh();
      // The editor shows the new setting at once.
      if (self->data_ && self->data_->edit) self->data_->edit->uiRefresh();
    }(this, value, store));
  });
  toggles_.append(button);
  toggleValues_.append(value);
  return button;
}

void NoteToc::toolbarPaint() {
  const Setting *s = Setting::g();
  for (int i = 0; i < toggles_.size(); ++i) {
    const bool on = s && s->*toggleValues_[i];
    toggles_[i]->setColor(on ? AppTheme::g().markColor() : kToolbarOff);
    toggles_[i]->setProperty("on", on);
  }
}

QStringList NoteToc::studyTexts() const {
  return {studyRemain_->text(), studyKnown_->text()};
}

void NoteToc::refreshAll() {
  appSpawn(rebuild());
}

QCoro::Task<> NoteToc::rebuild() {
  if (!data_) co_return;
  NoteItem::Ptr item = data_->item;
  // The panel (and with it the note) may go while the rows are read.
  QCoro::Task<TocLoads> loading = tocLoad(item);
  const TocLoads loads = co_await whileAlive(this, std::move(loading));
  tocFill(root_, *data_, loads);
  if (isVisible()) uiRefresh();
}

void NoteToc::uiRefresh() {
  toolbarPaint();
  const bool qna =
      data_ && data_->item->attr.is_object() && data_->item->attr.value("qna", Json(false)) == Json(true);
  study_->setVisible(qna);
  if (qna) {
    const TocStudy s = TocStudy::of(*data_);
    studyRemain_->setText(ml("  remain: ") + QString::number(s.remain) + ml(", total: ") +
                          QString::number(s.total));
    studyKnown_->setText(ml("  known: ") + QString::number(s.right) + "(" +
                         QString::number(s.rightPercent()) + ml("%), unknown: ") + QString::number(s.wrong) +
                         "(" + QString::number(s.wrongPercent()) + "%)");
  }
  for (QWidget *row : rows_) delete row;
  rows_.clear();
  int at = 0;
  for (auto [node, depth] : root_.rows()) {
    if (QWidget *row = rowFor(*node, depth)) {
      bodyColumn_->insertWidget(at++, row);
      rows_.append(row);
    }
  }
}

QWidget *NoteToc::rowFor(TocNode &node, int depth) {
  std::function<void()> tap;
  std::function<void(QPointF)> secondary;
  VxeLine *line = node.line;
  NoteItem::Ptr child = node.child;
  const TocType type = node.type;
  if (child && !rowMenuEntries(type, *child).isEmpty())
    secondary = [this, type, child](QPointF pos) { appSpawn(rowMenu(type, child, pos)); };
  if (type == TocType::script)
    secondary = [this, uid = node.script->uid](QPointF pos) { appSpawn(scriptMenu(uid, pos)); };
  switch (node.type) {
    case TocType::toc:
    case TocType::lineTagItem:
      tap = [this, line] { caretTo(line); };
      break;
    case TocType::sub:
      tap = [child] {
        const QString gsId = child->gsId();
        appSpawn(VxeTunnel::g().openNote(gsId));
      };
      break;
    case TocType::file:
      tap = [this, child] { fileTap(*child); };
      break;
    default:
      break;
  }
  auto *row = new TocRow(tap, secondary, body_);
  row->setObjectName(toString(node.type));
  auto *h = new QHBoxLayout(row);
  h->setContentsMargins(depth * kIndent + 4, 0, 4, 0);
  h->setSpacing(5);
  switch (node.type) {
    case TocType::root:
      break;
    case TocType::sep:
      row->setFixedHeight(10);
      h->addWidget(hDivider(row, 2));
      break;
    case TocType::toc: {
      if (line->attrGetBool(LineAttr::alarmMark))
        h->addWidget(glyphLabel("alarm", 15, QColor(), row));
      else if (line->attrGetInt(LineAttr::lc) == 2)
        h->addWidget(glyphLabel("arrow_forward", 15, QColor(), row));
      QLabel *text = elided(line->text(), 15, row);
      h->setContentsMargins(depth * kIndent + 4, 5, 4, 5);
      if (data_ && data_->focusTocLine() == line) {
        text->setStyleSheet(QStringLiteral("color: #1976d2; font-weight: bold;"));
        row->setAutoFillBackground(true);
        QPalette p = row->palette();
        p.setColor(QPalette::Window, QColor(128, 128, 128, 100));
        row->setPalette(p);
        row->setProperty("current", true);
      }
      h->addWidget(text, 1);
      break;
    }
    case TocType::sub: {
      auto *label = new QLabel(QStringLiteral("Sub"), row);
      label->setFixedSize(40, 20);
      label->setAlignment(Qt::AlignCenter);
      label->setFrameShape(QFrame::Box);
      h->addWidget(label);
      h->addWidget(elided(child->getName(), 15, row), 1);
      break;
    }
    case TocType::file: {
      h->addWidget(glyphLabel("insert_drive_file", 13, Qt::gray, row));
      const bool used = data_ && data_->noteDoc->lineExistsByFileId(child->strId().toStdString());
      QLabel *name = elided(child->getName() + (used ? ml("(line)") : QString()), 15, row);
      name->setStyleSheet(used ? QStringLiteral("color: grey;") : QStringLiteral("color: #1976d2;"));
      h->addWidget(name, 1);
      break;
    }
    case TocType::lineTag: {
      h->addWidget(glyphLabel("local_offer", 13, Qt::gray, row));
      auto *text = new QLabel(child->getName() + "(" + QString::number(node.cnt) + ")", row);
      text->setStyleSheet(QStringLiteral("color: #64b5f6;"));
      h->addWidget(text);
      h->addSpacing(10);
      auto *fold =
          new QPushButton(tagFolded(child->strId()) ? QStringLiteral("+") : QStringLiteral("-"), row);
      fold->setObjectName(QStringLiteral("noteToc/tagFold"));
      fold->setFixedSize(40, 25);
      connect(fold, &QPushButton::clicked, this, [this, child] { tagFoldToggle(*child); });
      h->addWidget(fold);
      h->addStretch(1);
      break;
    }
    case TocType::lineTagItem:
      if (tagFolded(node.tagId)) {
        row->setFixedHeight(0);
        row->setProperty("folded", true);
        break;
      }
      row->setFixedHeight(25);
      h->addWidget(elided(line->text(), 13, row), 1);
      break;
    case TocType::script: {
      const ScriptItem &script = *node.script;
      int codeLines = 0;
      for (const QString &l : script.code.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) ++codeLines;
      row->setFixedHeight(30);
      h->addWidget(glyphLabel("terminal", 18, Qt::gray, row));
      h->addWidget(elided(script.name + "[" + QString::number(codeLines) + "] - " +
                              QString::number(script.targetLines.size()) + " lines",
                          13, row),
                   1);
      break;
    }
  }
  return row;
}

void NoteToc::caretTo(VxeLine *line) {
  NoteController *controller = data_ ? data_->controller() : nullptr;
  if (!controller || !line) return;
  controller->updateSelection(TextSelection::collapsed(line->docOffset()));
  if (onCursor_) onCursor_();
}

void NoteToc::fileTap(const NoteItem &file) {
  NoteController *controller = data_ ? data_->controller() : nullptr;
  if (!controller) return;
  const std::vector<VxeLine *> lines = data_->noteDoc->linesByFileId(file.strId().toStdString());
  if (lines.empty()) return;
  VxeLine *focus = controller->getFocusLine().line;
  auto at = std::find(lines.begin(), lines.end(), focus);
  VxeLine *next = at == lines.end() || std::next(at) == lines.end() ? lines.front() : *std::next(at);
  caretTo(next);
}

bool NoteToc::tagFolded(const QString &tagStrId) const {
  return data_ && data_->item->tagFold().contains(tagStrId);
}

void NoteToc::tagFoldToggle(const NoteItem &tag) {
  if (!data_) return;
  QStringList fold = data_->item->tagFold();
  const QString id = tag.strId();
  if (!fold.removeAll(id)) fold.append(id);
  data_->item->tagFoldSet(fold);
  uiRefresh();
}

void NoteToc::hideAll() {
  if (!data_) return;
  for (VxeLine *line : qnaLines(*data_)) {
    line->qnaSafe().showA = false;
    groupRefresh(line);
  }
  uiRefresh();
}

void NoteToc::swap() {
  if (!data_) return;
  const std::vector<VxeLine *> lines = qnaLines(*data_);
  if (lines.empty()) return;  // no undo entry for nothing
  const qint64 undo = data_->noteDoc->genUndoUid();
  NoteController *controller = data_->controller();
  const int caret = controller ? controller->selection().extent : 0;
  for (VxeLine *line : lines) {
    line->qnaSwap(caret, undo);
    groupRefresh(line);
  }
  uiRefresh();
}

void NoteToc::finishStudy() {
  if (!data_) return;
  if (TocStudy::of(*data_).remain > 0)
    NoteHost::g().warning(ml("Q&A"), ml("You can't finish it because there are still questions left."));
}

QList<NoteMenuEntry> NoteToc::rowMenuEntries(TocType type, const NoteItem &child, bool inFloatingBlock) {
  QList<NoteMenuEntry> out;
  if (type == TocType::sub && child.rec.ktype == NoteType::noteSub)
    out.push_back({QStringLiteral("insertNote"), ml("Insert note into body"), QStringLiteral("insert-link")});
  if (type == TocType::file && child.rec.ktype == NoteType::fl) {
    out.push_back({QStringLiteral("insertLine"),
                   isImageName(child.getName()) ? ml("Insert image into body") : ml("Insert file into body"),
                   QStringLiteral("insert-image")});
    if (inFloatingBlock && isImageName(child.getName()))
      out.push_back({QStringLiteral("insertWidget"), QStringLiteral("Insert widget into block"),
                     QStringLiteral("insert-image")});
    out.push_back(
        {QStringLiteral("download"), QStringLiteral("Download file"), QStringLiteral("document-save")});
  }
  if (type == TocType::file)
    out.push_back({QStringLiteral("del"), QStringLiteral("Delete file"), QStringLiteral("edit-delete")});
  return out;
}

QCoro::Task<> NoteToc::rowMenu(TocType type, NoteItem::Ptr child, QPointF pos) {
  NoteController *controller = data_ ? data_->controller() : nullptr;
  const bool inBlock = controller && vxeFloatingBlockOf(controller->getFocusLine().line);
  QList<NoteMenuEntry> entries = rowMenuEntries(type, *child, inBlock);
  QCoro::Task<std::optional<QString>> menu = NoteHost::g().popupMenu(entries, pos);
  const std::optional<QString> chosen = co_await whileAlive(this, std::move(menu));
  if (!chosen) co_return;
  QString value = *chosen;
  co_await rowMenuChosen(std::move(value), std::move(child));
}

QCoro::Task<> NoteToc::scriptMenu(QString uid, QPointF pos) {
  const QList<NoteMenuEntry> entries{{QStringLiteral("edit"), ml("Edit"), QStringLiteral("document-edit")}};
  QCoro::Task<std::optional<QString>> menu = NoteHost::g().popupMenu(entries, pos);
  const std::optional<QString> chosen = co_await whileAlive(this, std::move(menu));
  auto edit = NoteDialogs::g().scriptModify;
  if (!chosen || !data_ || !edit) co_return;
  QCoro::Task<> edited = edit(*data_, uid);
  co_await whileAlive(this, std::move(edited));
  refreshAll();
}

QCoro::Task<> NoteToc::rowMenuChosen(QString value, NoteItem::Ptr child) {
  NoteController *controller = data_ ? data_->controller() : nullptr;
  if (!controller) co_return;
  const QString strId = child->strId();
  if (value == u"download") {
    co_await VxeTunnel::g().downloadFileAndView(false, strId);
    co_return;
  }
  if (value == u"del") {
    co_await fileDelete(std::move(child));
    co_return;
  }
  IntSize size;
  if ((value == u"insertLine" || value == u"insertWidget") && isImageName(child->getName())) {
    QCoro::Task<IntSize> sizing = VxeTunnel::g().imageSizeFileId(strId);
    size = co_await whileAlive(this, std::move(sizing));
  }
  // The caret is read after the wait: the user may have moved it, or the note been rebuilt.
  controller = data_->controller();
  if (!controller) co_return;
  const LinePos at = controller->getFocusLine();
  if (!at.line) co_return;
  const int caret = controller->selection().extent;
  if (value == u"insertNote") {
    at.line->contentInsertDoc(caret, int(at.offset), QString(), child->gsId().toStdString(), std::nullopt,
                              QString());
  } else if (value == u"insertLine") {
    at.line->inlineInsertOnLine(int(at.offset), caret, strId.toStdString(), size.width, size.height);
  } else if (value == u"insertWidget") {
    auto *block = static_cast<VxeLineUi *>(vxeFloatingBlockOf(at.line));
    if (!block) co_return;  // the caret left the block while the size was read
    widgetInsertImg(block, caret, strId, size.width, size.height);
  } else {
    co_return;
  }
  groupRefresh(at.line);
}

void NoteToc::fileOutOfNote(const QString &strId) {
  const std::string id = strId.toStdString();
  auto textIs = [](const Json &m, const char *key, const std::string &want) {
    auto it = m.find(key);
    return it != m.end() && it->is_string() && it->get_ref<const std::string &>() == want;
  };
  auto names = [&](const Json *m) { return m && m->is_object() && textIs(*m, "id", id); };
  VxeDoc &doc = *data_->noteDoc;
  NoteController *controller = data_->controller();
  const int caret = controller ? controller->selection().extent : 0;
  const qint64 undo = doc.genUndoUid();
  for (VxeLine *line : doc.linesByFileId(id)) {
    if (line->side().widgets) {
      const std::vector<VxeLine *> widgets = *line->side().widgets;
      for (VxeLine *w : widgets)
        if (names(w->attrFind("img"))) line->widgetRemove(caret, w);
    }
    // Back to front, so that the positions found stay where they are.
    std::vector<int> at;
    int pos = 0;
    for (const CNode &n : line->content()) {
      if (n.isItem() && textIs(n.map(), "itype", "attach") && names(&n.map())) at.push_back(pos);
      pos += n.width();
    }
    const int start = line->docOffset();
    for (auto it = at.rbegin(); it != at.rend(); ++it) doc.doReplace(start + *it, 1, QString(), caret, undo);
    groupRefresh(line);
  }
}

QCoro::Task<> NoteToc::fileDelete(NoteItem::Ptr file) {
  const QString title = ml("Delete File");
  const QString text = ml(
      "All lines and widgets including this file of the document will be deleted.\ndo you want to continue?");
  QCoro::Task<bool> asked = PanelDialogs::g().question(title, text);
  const bool yes = co_await whileAlive(this, std::move(asked));
  if (!yes) co_return;
  fileOutOfNote(file->strId());
  // Named: the action keeps a reference to it while it waits.
  const std::function<QCoro::Task<>(Txn)> work = [&file](Txn txn) -> QCoro::Task<> {
    co_await file->doDelete(txn);
  };
  const std::optional<QString> failTitle = title;
  QCoro::Task<bool> deleting = itemActionOn(failTitle, *file, work);
  const bool done = co_await whileAlive(this, std::move(deleting));
  if (!done) co_return;
  co_await rebuild();
}

QCoro::Task<> NoteToc::areaMenu(QPointF pos) {
  if (!data_) co_return;
  QList<NoteMenuEntry> entries{
      {QStringLiteral("addSub"), ml("Add sub note"), QStringLiteral("document-edit")}};
  QCoro::Task<std::optional<QString>> menu = NoteHost::g().popupMenu(entries, pos);
  const std::optional<QString> chosen = co_await whileAlive(this, std::move(menu));
  if (chosen != QStringLiteral("addSub")) co_return;
  NoteItem::Ptr item = data_->item;
  QWidget *context = NoteHost::g().context();
  QCoro::Task<NoteItem::Ptr> made = popupInsertChildDoc(context ? context : this, item.get());
  const NoteItem::Ptr child = co_await whileAlive(this, std::move(made));
  (void)child;
  co_await rebuild();
}

bool NoteToc::eventFilter(QObject *watched, QEvent *e) {
  const bool press = e->type() == QEvent::MouseButtonPress, release = e->type() == QEvent::MouseButtonRelease;
  if ((watched == scroll_->viewport() || watched == body_) && (press || release)) {
    auto *mouse = static_cast<QMouseEvent *>(e);
    if (press && mouse->button() == Qt::RightButton) {
      pressPos_ = mouse->globalPosition();
      return true;
    }
    if (release && mouse->button() == Qt::RightButton) {
      logger_.d(QStringLiteral("second"));
      appSpawn(areaMenu(pressPos_));
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}
