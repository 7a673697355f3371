#include "vxedit/input/input_connection.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "cobase/clock.h"
#include "vxedit/controller/scope.h"
#include "vxedit/input/editing_value.h"
#include "vxedit/input/vx_channel.h"

bool nativeInputActive = false;

// ---- the toolkit's connection

TextInputConnection *TextInputConnection::current_ = nullptr;

TextInputConnection::~TextInputConnection() {
  if (current_ == this) current_ = nullptr;
}

void TextInputConnection::setEditingState(const EditingValue &) {
  if (QInputMethod *im = QGuiApplication::inputMethod()) im->update(Qt::ImQueryInput);
}

void TextInputConnection::show() {
  if (QInputMethod *im = QGuiApplication::inputMethod()) im->show();
}

void TextInputConnection::resetComposition() {
  if (QInputMethod *im = QGuiApplication::inputMethod()) im->reset();
}

void TextInputConnection::close() {
  resetComposition();
  if (QInputMethod *im = QGuiApplication::inputMethod()) im->hide();
  if (current_ == this) current_ = nullptr;
}

TextInputConnection *TextInputConnection::current() {
  return current_;
}
void TextInputConnection::attach() {
  current_ = this;
}

// ---- values

bool sameEditingValue(const EditingValue &a, const EditingValue &b) {
  auto range = [](const EditingValue &v) {
    return v.composing && v.composing->start != v.composing->end ? *v.composing : TextRange{-1, -1};
  };
  return a.text == b.text && a.selection == b.selection && range(a) == range(b);
}

namespace {
QString shown(const QString &t) {
  // Lengths only: the value may be a masked field's password.
  return QString("%1 chars").arg(t.size());
}

/// Whether keys held with `mods` make a shortcut, never text: Control, Alt and Meta chords that
/// the shortcuts left are refused. AltGr types the characters of its layer; it comes as its own
/// modifier, or as Control with Alt on layouts that report it so.
bool isShortcutChord(Qt::KeyboardModifiers mods) {
  const Qt::KeyboardModifiers chord = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return chord && chord != (Qt::ControlModifier | Qt::AltModifier);
}
}  // namespace

InputConnectionController::InputConnectionController(UpdateCallback update, bool useVx,
                                                     VxeController *controller)
    : update_(std::move(update)),
      useVx_(useVx),
      controller_(controller),
      lastSentMs_(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()) {}

InputConnectionController::UpdateCallback InputConnectionController::toController(VxeController *controller) {
  return [controller](const DiffResult &d, const TextSelection &sel, bool composing) {
    controller->replaceText(
        d.start, int(d.removed.size()), d.inserted,
        ReplaceOpt{.composing = composing, .inSelection = sel, .source = ChangeSource::remote});
    controller->logger.d([controller] {
      return QString("replace - %1~%2").arg(controller->selection().base).arg(controller->selection().extent);
    });
  };
}

InputConnectionController::~InputConnectionController() {
  if (useVx_ && Vx::g()) Vx::g()->addEditingNoti(nullptr, this);
}

bool InputConnectionController::hasConnection() const {
  if (useVx_) return Vx::g() && Vx::g()->hasEditingCallback();
  return connection_ && TextInputConnection::current() == connection_.get();
}

void InputConnectionController::openOrCloseConnection(bool focused, const EditingValue &value,
                                                      std::optional<bool> darkKeyboard) {
  if (focused)
    openConnection(value, darkKeyboard);
  else
    closeConnection();
}

void InputConnectionController::openConnection(const EditingValue &value, std::optional<bool> darkKeyboard) {
  if (!controller_->editMode().canEdit) return;
  if (useVx_) {
    nativeInputActive = true;
    Vx *vx = Vx::g();
    if (!vx) {
      logger_.w("native input without a channel client");
      return;
    }
    if (vx->hasEditingCallback()) return;  // another editor's connection holds it
    remote_ = value;
    vx->setEditingState(value);
    vx->addEditingNoti([this](const EditingValue &v) { updateEditingValue(v); }, this);
    return;
  }
  if (hasConnection()) {
    connection_->show();
    return;
  }
  darkKeyboard_ = darkKeyboard;
  connection_ = std::make_unique<TextInputConnection>();
  connection_->attach();
  remote_ = value;
  connection_->setEditingState(value);
  connection_->show();
  sent_.push_back(value);
  lastSentMs_ = CoClock::nowMs();
}

void InputConnectionController::closeConnection() {
  cancelComposition();
  nativeInputActive = false;
  if (useVx_) {
    if (Vx::g()) Vx::g()->addEditingNoti(nullptr, this);
    return;
  }
  if (!hasConnection()) return;
  connection_->close();
  connection_.reset();
  remote_.reset();
  sent_.clear();
}

void InputConnectionController::connectionClosed() {
  if (useVx_ || !hasConnection()) return;
  setPreedit(QString(), 0);
  connection_.reset();
  remote_.reset();
  sent_.clear();
}

void InputConnectionController::updateRemoteValue(const EditingValue &value) {
  if (!hasConnection()) return;
  if (useVx_) {
    if (remote_ && sameEditingValue(value, *remote_)) return;
    remote_ = value;
    Vx::g()->setEditingState(value);
    return;
  }
  if (remote_ && sameEditingValue(value, *remote_)) return;
  const bool textDiffers = !remote_ || remote_->text != value.text;
  remote_ = value;
  lastSentMs_ = CoClock::nowMs();
  connection_->setEditingState(value);
  if (textDiffers) sent_.push_back(value);
}

void InputConnectionController::takeValue(EditingValue value, bool echoes) {
  try {
    // The composed text is held apart: the value goes on as if the composition were not there.
    const int len = int(value.text.size());
    if (value.composing && value.composing->start < value.composing->end && value.composing->start >= 0 &&
        value.composing->end <= len) {
      const TextRange c = *value.composing;
      setPreedit(value.text.mid(c.start, c.end - c.start), c.start);
      value.text.remove(c.start, c.end - c.start);
      value.selection = TextSelection::collapsed(c.start, value.selection.affinity);
    } else {
      setPreedit(QString(), 0);
    }
    value.composing.reset();
    const bool isComposing = composing();

    if (CoClock::nowMs() - lastSentMs_ > kEchoMs) sent_.clear();
    if (echoes)
      for (auto it = sent_.begin(); it != sent_.end(); ++it)
        if (sameEditingValue(*it, value)) {
          sent_.erase(it);
          return;  // the platform's echo of a value we sent
        }
    if (remote_ && sameEditingValue(value, *remote_)) return;
    const QString old = remote_ ? remote_->text : QString();
    remote_ = value;
    logger_.d([&] {
      return QString("old - [%1]\n new - [%2]\n pos:%3-%4, aff:%5")
          .arg(shown(old), shown(value.text))
          .arg(value.selection.base)
          .arg(value.selection.extent)
          .arg(value.selection.affinity == TextAffinity::upstream ? "upstream" : "downstream");
    });
    update_(fastDiff(old, value.text, value.selection.extent), value.selection, isComposing);
  } catch (const std::exception &e) {
    logger_.ex("while updating editing value (Vxedit)", e);
    throw;
  }
}

void InputConnectionController::performPrivateCommand(const QString &action, const QVariant &data) {
  logger_.w("\n\n\nperformaPrivateCmd - " + action + " - " + data.toString());
}

// ---- the composition

void InputConnectionController::setPreedit(const QString &text, int at) {
  if (text == preedit_ && (text.isEmpty() || at == preeditAt_)) return;
  preedit_ = text;
  preeditAt_ = text.isEmpty() ? 0 : at;
  controller_->composing = !text.isEmpty();
  if (onPreeditChanged) onPreeditChanged();
}

void InputConnectionController::cancelComposition() {
  if (!composing()) return;
  setPreedit(QString(), 0);
  if (useVx_) {
    // The mirror forgets the composition; what the input method sends next starts afresh.
    if (Vx::g() && remote_) Vx::g()->setEditingState(*remote_);
    return;
  }
  if (connection_) {
    // Some input methods answer a reset with the preedit as a commit: that is not taken.
    resetting_ = true;
    connection_->resetComposition();
    resetting_ = false;
  }
}

// ---- the toolkit path

void InputConnectionController::editValue(const QString &text, int before, int after) {
  if (!remote_) return;
  EditingValue v = *remote_;
  const int len = int(v.text.size());
  int s = std::clamp(v.selection.start(), 0, len);
  int e = std::clamp(v.selection.end(), 0, len);
  if (s == e) {
    s -= before;
    e += after;
  }
  v.text = v.text.left(s) + text + v.text.mid(e);
  v.selection = TextSelection::collapsed(s + int(text.size()));
  v.composing.reset();
  takeValue(v, false);
}

bool InputConnectionController::keyEvent(QKeyEvent *e) {
  if (e->type() != QEvent::KeyPress) return false;
  if (composing() && e->key() == Qt::Key_Escape) {
    cancelComposition();
    return true;
  }
  if (useVx_ || !hasConnection() || !remote_) return false;
  const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  const QString &t = remote_->text;
  const int caret = std::clamp(remote_->selection.extent, 0, int(t.size()));
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (mods) return false;
      editValue("\n");
      return true;
    case Qt::Key_Tab:
      if (mods || e->modifiers() & Qt::ShiftModifier) return false;
      editValue("\t");
      return true;
    case Qt::Key_Backspace:
      if (mods) return false;
      editValue(QString(), unitsBefore(t, caret));
      return true;
    case Qt::Key_Delete:
      if (mods) return false;
      editValue(QString(), 0, unitsAfter(t, caret));
      return true;
  }
  const QString text = e->text();
  if (text.isEmpty() || isShortcutChord(mods)) return false;
  for (QChar c : text)
    if (!c.isPrint() && !c.isSurrogate()) return false;
  editValue(text);
  return true;
}

void InputConnectionController::inputMethodEvent(QInputMethodEvent *e) {
  if (resetting_ || useVx_ || !hasConnection() || !remote_) return;
  const QString commit = e->commitString();
  if (!commit.isEmpty() || e->replacementLength() > 0) {
    setPreedit(QString(), 0);
    const QString &t = remote_->text;
    const int len = int(t.size());
    const TextSelection sel = remote_->selection;
    int from = std::clamp(sel.start(), 0, len);
    int to = std::clamp(sel.end(), 0, len);
    if (e->replacementLength() > 0 || e->replacementStart() != 0) {
      // The replacement is counted from the caret in the surrounding text, which is the value's.
      from = std::clamp(sel.extent + e->replacementStart(), 0, len);
      to = std::clamp(from + e->replacementLength(), from, len);
    }
    EditingValue v = *remote_;
    v.text = t.left(from) + commit + t.mid(to);
    v.selection = TextSelection::collapsed(from + int(commit.size()));
    v.composing.reset();
    takeValue(v, false);
  }
  setPreedit(e->preeditString(), remote_ ? remote_->selection.start() : 0);
}

QVariant InputConnectionController::inputMethodQuery(Qt::InputMethodQuery query,
                                                     const QRectF &caretRect) const {
  const bool on = !useVx_ && hasConnection() && remote_;
  // The surrounding text is the value without its two wrapping line feeds.
  auto line = [&] {
    const QString &t = remote_->text;
    return t.size() >= 2 ? t.mid(1, t.size() - 2) : QString();
  };
  auto inLine = [&](int valueOffset) { return std::clamp(valueOffset - 1, 0, int(line().size())); };
  switch (query) {
    case Qt::ImEnabled:
      return on && controller_->editMode().canEdit;
    case Qt::ImCursorRectangle:
      return caretRect.toRect();
    case Qt::ImHints:
      return int(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    case Qt::ImSurroundingText:
      return on ? line() : QString();
    case Qt::ImCursorPosition:
      return on ? inLine(remote_->selection.extent) : 0;
    case Qt::ImAnchorPosition:
      return on ? inLine(remote_->selection.base) : 0;
    case Qt::ImCurrentSelection:
      return QString();
    default:
      return {};
  }
}
