#include "app/insertdlg/doc_link_dlg.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/guarded.h"
#include "app/insertdlg/line_item_index.h"
#include "app/note/note_doc.h"
#include "app/note/sub_note.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu_dialog.h"
#include "render/focus_node.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/editor/editor.h"
#include "vxedit/items/inline_items.h"
#include "vxnote/note.h"
#include "vxnote/note_rows.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

constexpr int kLineRole = Qt::UserRole;  // the matched line, or null for the note's own row
constexpr int kResultRole = Qt::UserRole + 1;

InterfaceMode settingInterfaceMode() {
  Setting *s = Setting::g();
  return s ? s->interfaceMode : InterfaceMode::mouse;
}

}  // namespace

class InsertDocLink::PreviewController : public VxeController {
 public:
  PreviewController(InsertDocLink *dialog, MyNoteDoc *doc)
      : VxeController(doc, settingInterfaceMode()), dialog_(dialog) {}
  void notiLineView() override {
    if (!dialog_ || !dialog_->covered_) return;
    dialog_->covered_ = false;
    dialog_->cover_->hide();
  }

 private:
  QPointer<InsertDocLink> dialog_;
};

InsertDocLink::InsertDocLink(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
  setFixedSize(1000, 900);
  searchField = new QLineEdit(this);
  searchButton = new QPushButton(ml("Search"), this);
  list = new QListWidget(this);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  noteField = new QLineEdit(this);
  noteField->setReadOnly(true);
  nameField = new QLineEdit(this);
  highlightField = new QLineEdit(this);
  auto *fromTitle = new QPushButton(QStringLiteral("T"), this);
  fromTitle->setToolTip(ml("Set a note title to the link name."));
  fromSearch = new QPushButton(QStringLiteral("S"), this);
  fromSearch->setToolTip(ml("Set a search text to the link name."));
  fromSearch->setEnabled(false);
  auto *clear = new QPushButton(ml("Clear"), this);

  auto *searchRow = new QHBoxLayout;
  searchRow->addWidget(searchField, 1);
  searchRow->addWidget(searchButton);
  auto *left = new QVBoxLayout;
  left->addLayout(searchRow);
  left->addWidget(list, 1);
  previewBox_ = new QGridLayout;
  nothing_ = new QLabel(ml("Nothing to display"), this);
  previewBox_->addWidget(nothing_, 0, 0);
  cover_ = new QWidget(this);  // in the dialog's own colour
  cover_->setObjectName(QStringLiteral("insertDocLink/cover"));
  cover_->setAutoFillBackground(true);
  cover_->hide();
  previewBox_->addWidget(cover_, 0, 0);
  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(nameField, 1);
  nameRow->addWidget(fromTitle);
  nameRow->addWidget(fromSearch);
  auto *highlightRow = new QHBoxLayout;
  highlightRow->addWidget(highlightField, 1);
  highlightRow->addWidget(clear);
  auto *form = new QFormLayout;
  form->addRow(ml("Note to link"), noteField);
  form->addRow(ml("Link name to add to the document"), nameRow);
  form->addRow(ml("Highlight text when opening link note"), highlightRow);
  auto *right = new QVBoxLayout;
  right->addLayout(previewBox_, 1);
  right->addLayout(form);
  auto *columns = new QHBoxLayout(this);
  columns->addLayout(left, 2);
  columns->addLayout(right, 3);

  if (!args_.add) {
    const QString gsId = QString::fromStdString(args_.node.value("gsId", std::string()));
    NoteItem *linked = Note::g() ? Note::g()->getByGsId(gsId) : nullptr;
    if (linked) {
      modifiedNote_ = linked->self();
      noteField->setText(linked->getName());
    }
    const QString name = QString::fromStdString(args_.node.value("name", std::string()));
    settingFields_ = true;
    nameField->setText(name.isEmpty() && linked ? linked->getName() : name);
    highlightField->setText(QString::fromStdString(args_.node.value("highlight", std::string())));
    settingFields_ = false;
  }
  connect(nameField, &QLineEdit::textChanged, this, [this] { changedSet(); });
  connect(highlightField, &QLineEdit::textChanged, this, [this] { changedSet(); });
  connect(searchField, &QLineEdit::textChanged, this,
          [this](const QString &t) { fromSearch->setEnabled(!t.isEmpty()); });
  connect(fromTitle, &QPushButton::clicked, this, [this] { nameField->setText(noteField->text()); });
  connect(fromSearch, &QPushButton::clicked, this, [this] { nameField->setText(searchField->text()); });
  connect(clear, &QPushButton::clicked, highlightField, &QLineEdit::clear);
  auto search = [this] { appSpawn(doSearch()); };
  connect(searchButton, &QPushButton::clicked, this, search);
  connect(searchField, &QLineEdit::returnPressed, this, search);
  connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *row) {
    if (!(row->flags() & Qt::ItemIsSelectable)) return;
    select(row->data(kResultRole).toULongLong(),
           static_cast<VxeLine *>(row->data(kLineRole).value<void *>()));
  });

  previewFocus_ = std::make_unique<FocusNode>();
  setFocusProxy(searchField);
}

InsertDocLink::~InsertDocLink() {
  // The preview reads its controller and document: it goes first.
  delete preview_;
}

void InsertDocLink::changedSet() {
  if (settingFields_) return;
  changed_ = true;
  if (okButton) okButton->setEnabled(true);
}

QCoro::Task<> InsertDocLink::doSearch() {
  const QString text = searchField->text();
  const QString upper = text.toUpper();
  NoteItem::Ptr editing = args_.editing;
  std::vector<Result> found;
  auto work = [&](Txn t) -> QCoro::Task<> {
    NoteItem::List candidates;
    if (!text.isEmpty()) {
      const QList<qint64> ids = noteRowSearchIds(t, text);
      for (qint64 id : ids) {
        const qint64 personal = 0, itemId = id;
        std::shared_ptr<DataItem> row = co_await Note::g()->loadSafe(t, personal, itemId);
        if (auto loaded = std::dynamic_pointer_cast<NoteItem>(row)) candidates.push_back(loaded);
      }
      // Those whose name holds the text first.
      std::stable_partition(candidates.begin(), candidates.end(),
                            [&](const NoteItem::Ptr &n) { return n->getName().toUpper().contains(upper); });
    } else if (editing && editing->children) {
      for (size_t i = 0; i < editing->children->size(); ++i)
        candidates.push_back(editing->childAt(i)->self());
    }
    for (const NoteItem::Ptr &note : candidates) {
      if (note->rec.ktype == NoteType::fl) continue;
      const bool memo = co_await note->isMemo(t);
      if (note->isLocked()) continue;
      Result r{note, memo, std::make_unique<MyNoteDoc>(), {}};
      r.doc->initMyNoteDoc(*note);
      if (!text.isEmpty())
        r.doc->root()->lineVisit([&](VxeLine *l) {
          if (l->text().toUpper().contains(upper)) r.lines.push_back(l);
          return true;
        });
      if (r.lines.empty() && !note->getName().toUpper().contains(upper)) continue;
      found.push_back(std::move(r));
    }
  };
  QCoro::Task<> searched = Db::g()->trans(work);
  co_await whileAlive(this, std::move(searched));
  // The preview may run over a document of the results being replaced.
  delete preview_;
  preview_ = nullptr;
  previewController_.reset();
  selected_.reset();
  selectedLine_ = nullptr;
  results_ = std::move(found);
  listRebuild();
  previewShow();
}

void InsertDocLink::listRebuild() {
  list->clear();
  for (size_t i = 0; i < results_.size(); ++i) {
    const Result &r = results_[i];
    auto *head = new QListWidgetItem(QIcon::fromTheme(r.memo ? "note" : "text-x-generic"), r.note->getName());
    head->setData(kResultRole, qulonglong(i));
    head->setData(kLineRole, QVariant::fromValue<void *>(nullptr));
    if (!r.lines.empty()) head->setFlags(Qt::ItemIsEnabled);
    if (selected_ == i) head->setForeground(AppTheme::g().markColor());
    list->addItem(head);
    for (VxeLine *l : r.lines) {
      auto *row = new QListWidgetItem(QStringLiteral("    ") + l->text());
      row->setData(kResultRole, qulonglong(i));
      row->setData(kLineRole, QVariant::fromValue<void *>(l));
      if (selected_ == i && selectedLine_ == l) row->setForeground(AppTheme::g().markColor());
      list->addItem(row);
    }
  }
}

void InsertDocLink::select(size_t index, VxeLine *line) {
  if (index >= results_.size()) return;
  if (selected_ != index) covered_ = true;
  selected_ = index;
  selectedLine_ = line;
  const QString name = results_[index].note->getName();
  settingFields_ = true;
  noteField->setText(name);
  nameField->setText(name);
  settingFields_ = false;
  changed_ = true;
  if (okButton) okButton->setEnabled(true);
  listRebuild();
  previewShow();
}

void InsertDocLink::previewShow() {
  nothing_->setVisible(!selected_);
  if (!selected_) {
    if (preview_) preview_->hide();
    cover_->hide();
    return;
  }
  MyNoteDoc *doc = results_[*selected_].doc.get();
  if (!previewController_ || previewController_->doc != doc) {
    delete preview_;
    preview_ = nullptr;
    previewController_ = std::make_unique<PreviewController>(this, doc);
    VxeEditor::Config config;
    config.controller = previewController_.get();
    config.focusNode = previewFocus_.get();
    config.editMode = VxeEditMode::readOnly();
    preview_ = new VxeEditor(config, this);
    previewBox_->addWidget(preview_, 0, 0);
  }
  preview_->show();
  cover_->setVisible(covered_);
  cover_->raise();
  const int at = selectedLine_ ? selectedLine_->docOffset() : 0;
  UpdateSelOpt opt;
  opt.refresh = false;
  previewController_->updateSelection(TextSelection::collapsed(at), opt);
}

void InsertDocLink::handleLink() {
  if (args_.add && !selected_) return;  // a link needs a note
  VxeLine *line = args_.line.line();
  const int index = line && !args_.add ? lineItemIndex(*line, args_.node, args_.itemIndex) : -1;
  if (!line || (!args_.add && index < 0)) {
    if (CuDialog *dialog = CuDialog::of(this)) dialog->closeWith(false);
    return;
  }
  const QString name = nameField->text(), highlight = highlightField->text();
  if (args_.add) {
    const Result &r = results_[*selected_];
    const QString stored = name == r.note->getName() ? QString() : name;
    std::optional<qint64> lineUid;
    if (selectedLine_) lineUid = selectedLine_->uid;
    // A line read anew meanwhile may be shorter than the place the link was meant for.
    const int offset = std::min(args_.offset, line->length());
    line->contentInsertDoc(args_.caret, offset, stored, r.note->gsId().toStdString(), lineUid, highlight);
  } else {
    Json map = args_.node;
    map["name"] = name.toStdString();
    map["highlight"] = highlight.toStdString();
    if (selected_) {
      map["gsId"] = results_[*selected_].note->gsId().toStdString();
      if (selectedLine_)
        map["lineUid"] = selectedLine_->uid;
      else
        map.erase("lineUid");
    }
    itemMapSet(line, index, std::move(map));
  }
  line->subDoc->changeMark();
  if (CuDialog *dialog = CuDialog::of(this)) dialog->closeWith(true);
}

QCoro::Task<bool> popupInsertDoc(QWidget *context, InsertDocLink::Args args) {
  const bool add = args.add;
  NoteItem::Ptr editing = args.editing;
  const QString title = add ? ml("Create note link") : ml("Modify note link");
  auto *form = new InsertDocLink(std::move(args));
  QList<QWidget *> actions;
  Setting *s = Setting::g();
  if (add && s && s->isDev() && editing) {
    actions << new CuTextButton(QStringLiteral("btnSubNote"), ml("Create sub note"), [form, editing] {
      appSpawn([](InsertDocLink *form, NoteItem::Ptr parent) -> QCoro::Task<> {
        QWidget *context = form;
        NoteItem *under = parent.get();
        QCoro::Task<NoteItem::Ptr> made = popupInsertChildDoc(context, under);
        NoteItem::Ptr child = co_await whileAlive(form, std::move(made));
        if (!child) co_return;
        co_await form->doSearch();  // ends here when the dialog went meanwhile
        for (size_t i = 0; i < form->results().size(); ++i)
          if (form->results()[i].note == child) form->select(i);
      }(form, editing));
    });
  }
  auto *ok = new CuTextButton(QStringLiteral("btnInput"), add ? ml("Insert") : ml("Modify"),
                              [form] { form->handleLink(); });
  ok->setEnabled(false);
  form->okButton = ok;
  auto *cancel = new CuTextButton(QStringLiteral("btnCancel"), ml("Cancel"), [form] {
    if (CuDialog *dialog = CuDialog::of(form)) dialog->closeWith(false);
  });
  actions << ok << cancel;
  appSpawn(form->doSearch());
  CuDialogOptions options;
  options.enterAction = CuDialogAction::none;
  const CuView titleView = title, content = form;
  QVariant result = co_await cuDialog(context, titleView, content, actions, options);
  co_return result.toBool();
}
