#pragma once
// The state of one editor over one document: the selection in document positions, the focus
// line, the modes that decide how input is taken, display flags the embedding screen sets,
// the notifiers views listen to, the timers, and the hooks the application's controllers
// override. The controller never owns its document.
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cobase/cl.h"
#include "cobase/clock.h"
#include "coui/notifier.h"
#include "vxdoc/core/line_pos.h"
#include "vxdoc/core/opt_int.h"
#include "vxdoc/ops/doc_replace.h"
#include "vxedit/controller/edit_mode.h"
#include "vxedit/controller/grid_lookup.h"
#include "vxedit/controller/scroll_controller.h"
#include "vxedit/controller/selection.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/controller/vx_action.h"
#include "vxedit/input/key_event.h"
#include "vxedit/input/key_match.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/theme/theme_data.h"

class VxeScope;
class VxeOverlayView;
struct CoScrollMetrics;
class VxeDocView;
class ParaText;
class RenderBox;
class VxeWidgetState;
class VxeClipReader;
class TxtStyle;
struct VxeActionCall;

/// Options of clipboardCopy.
struct ClipCopyOpt {
  bool cut = false;
  std::optional<int> start;  // none: the selection's
  std::optional<int> end;
  bool lineCopy = false;  // a collapsed caret copies its line, not its group
};

/// Options of updateSelection.
struct UpdateSelOpt {
  bool openKeyboard = true;
  bool refresh = true;
  bool refreshAll = false;
  bool shouldUpdateRemote = false;
  ChangeSource source = ChangeSource::local;
};

/// Options of the silent selection path.
struct SilentSelOpt {
  bool firstInit = false;
  bool openKeyboard = true;
  bool shouldUpdateRemote = false;
  ChangeSource source = ChangeSource::remote;
  bool updateRemote = true;
};

/// Options of replaceText.
struct ReplaceOpt {
  bool bs = false;                           // the edit came from Backspace
  bool composing = false;                    // an input-method composition is running
  std::optional<TextSelection> inSelection;  // the platform's new selection
  ChangeSource source = ChangeSource::local;
};

/// The text handed to the platform input with its selection.
struct EditingValue {
  QString text;
  TextSelection selection;
  std::optional<TextRange> composing;  // the full value has 0 .. 0
};

/// Options of the constructor.
struct ControllerOpt {
  int caretOffset = 0;
  std::optional<QString> gsId;
  int initScrollOffset = 0;  // where the document view starts its scrolling
  VxeOperMode operMode = VxeOperMode::group;
  std::optional<bool> useVx;
};

class VxeController : public QObject {
  Q_OBJECT
 public:
  VxeController(VxeDocUi *doc, InterfaceMode interfaceMode, const ControllerOpt &opt = {});
  ~VxeController() override;

  static constexpr int kSelectionScrollMs = 300;
  static constexpr int kBringMouseMs = 10;
  static constexpr int kBringTouchMs = 50;
  static constexpr int kBringMaxTicks = 21;
  static constexpr int kBringMargin = 60;
  static constexpr int kAutoScrollEdge = 50;
  static constexpr int kKeySeqMs = 700;

  // ---- state (the embedding screen and the views set the display flags)
  ClLogger logger{"controller"};
  std::optional<QString> gsId;
  VxeDocUi *doc;
  VxeScope *scope = nullptr;  // set by the scope that takes this controller
  InterfaceMode interfaceMode;
  VxeOperMode operMode;
  VxeKeyMode keyMode = VxeKeyMode::normal;
  bool mindmapEdit = false;
  bool obscureText = false;
  bool lineBandShow = true;
  bool lineBandUnfocused = true;
  bool isWebPage = false;
  bool editToolUse = true;
  bool silent = false;
  bool markingHide = false;
  bool searchMode = false;  // the document search bar is open
  /// Set by the editor for the read-only copy a note renders while it is captured to an image:
  /// no line is scrolled into view and the selection overlay is not refreshed then.
  bool captureView = false;
  /// Set by the application while it captures a note to an image: no touch toolbar shows.
  bool capturing = false;
  bool useVx = false;
  bool ignoreInputOnce = false;
  bool ignoreKeyOnce = false;
  std::optional<ChangeSource> lastSource;
  bool composing = false;
  QHash<quint64, bool> keysDown;
  bool tapped = false;
  int undoCountLast = -1;
  int redoCountLast = -1;
  std::optional<TextSelection> inputSelection;
  bool editToolAbove = true;
  bool bringIntoViewUse = true;
  bool commentShow = false;
  std::optional<QString> highlight;
  DocPadding docPadding = DocPadding::of("compact");
  DocWidth docWidth = DocWidth::of("infinite");
  DocEditMode docEditMode = DocEditMode::of("edit");
  bool centered = false;
  std::optional<SelCells> selCells;
  bool keyFirstDown = true;
  KeyStatus keyStatus;
  bool dynamicMode = false;
  /// Whether the editor view builds only the groups near what it shows: in dynamic mode, and for a
  /// document that has held more than kLongDocumentLines lines while this controller served it (a
  /// long note opens as fast as a short one), except in a capture copy. Never in a single-line
  /// field.
  bool lazyDisplay() const;
  /// Whether lazy display drops the groups that leave its reach again; without dynamic mode a
  /// group once built stays, so nothing the user has seen is ever hidden.
  bool lazyHides() const { return dynamicMode; }
  static constexpr int kLongDocumentLines = 500;
  bool docGestures = true;
  /// Off while a margin or padding handle is held down and while the pen layer draws with the
  /// mouse or a stylus is near: the document view ignores taps and drag selections then, and
  /// the fold button does nothing.
  bool pointerOn = true;
  double viewHeightMin = 9999999;
  bool noScroll = false;
  bool exporting = false;
  VxeLine *hoverBlock = nullptr;
  QString keySeq;
  /// The document view's vertical scrolling; onScroll follows it until cleanup.
  VxeScrollController scrollController;
  /// The document view's scrolling list: its box is the viewport the caret is brought into and
  /// that pinned grid headers stay in.
  VxeViewKey<RenderBox> listKey{"vxeCtrl/list"};
  /// The floating objects shown now; each lists itself while it exists (VxeWidgetState).
  std::vector<VxeWidgetState *> floatingStates;
  /// The editor theme, stored by the document view on every build; none before its first.
  std::optional<VxeThemeData> theme;
  /// The stored theme, or the host's until the document view's first build.
  VxeThemeData themeGet() const { return theme ? *theme : vxeHostTheme(); }
  /// The clipboard reader of the paste that is running; none between pastes.
  std::unique_ptr<VxeClipReader> clipReader;
  /// The held clipboard reader, or a new one that is held until clipReaderDrop.
  VxeClipReader &clipReaderGet();
  void clipReaderDrop();

  /// Notified after every text edit and by key handling.
  CustomNotifier docChangeNoti;
  /// Notified when the focus line changes.
  CustomNotifier focusLineNoti;
  /// Counts the changes of the scope's soft-keyboard flag.
  int keyboardCount = 0;
  CustomNotifier keyboardNoti;
  /// Editor events for the application ("save").
  ArgNotifier<QString> eventNoti;
  /// Asks the view to push the input value to the platform again.
  ArgNotifier<bool> remoteValueNoti;

  /// The block and grid questions of the selection model.
  std::unique_ptr<VxeGridLookup> grids = std::make_unique<VxeGridLookup>();

  // ---- selection (selection.cpp)
  const TextSelection &selection() const { return selection_; }
  /// Stores the selection with no other effect (a command widening a range over new text).
  void setSelectionRaw(const TextSelection &s) { selection_ = s; }
  void updateSelection(TextSelection sel, const UpdateSelOpt &opt = {});
  /// The line holding the extent; none beyond the document.
  std::optional<LinePos> lineSelected() const;
  /// lineSelected, or the last line at its end.
  LinePos getFocusLine() const;
  /// The cached focus line (computed when empty).
  const LinePos &focus();
  void updateFocusLine();
  /// After a peer's record `op` (its result `result`): when it took the caret's line out of the
  /// tree (the line or an ancestor deleted, the line joined into another), the caret goes to the
  /// nearest live place: where the deleted lines stood, the same character in the line that took
  /// the joined text, else the end of the nearest ancestor still in the tree.
  void caretAfterPeerRecord(const CharOp &op, const CharOpResult &result);
  EditingValue plainTextEditingValue();
  EditingValue plainTextEditingValueFull() const;
  static QString wrapText(const QString &text) { return "\n" + text + "\n"; }
  int currentInputTextLength() const;
  /// One edit of the platform value: `count` characters deleted at `index`, `text` inserted;
  /// one document edit under one undo id (a range typed over goes under the same id).
  void replaceText(int index, int count, const QString &text, const ReplaceOpt &opt = {});
  /// Deletes the range selection under `undoUid` (none: a fresh one); with `updateSel` the
  /// caret goes to where the range started and the whole editor is rebuilt.
  void doSelectionDelete(OptInt undoUid = {}, bool updateSel = true);
  /// The laid-out row of `line` that holds `offset` (line offsets, a tab one character),
  /// measured from the line's paragraph at the width its view gives it; the whole line while it
  /// has no view. Null affinity: the selection's.
  TextRange getInline(VxeLine *line, int offset, std::optional<TextAffinity> affinity = {});
  TextRange focusInline(std::optional<TextAffinity> affinity = {});
  /// The width the line's text is laid out at: its view's, else the previous line's; unbounded
  /// when neither is shown.
  qreal getWidth(VxeLine *line) const;
  /// The maximum width of the editable box below the line's view; none without a view.
  std::optional<qreal> getWidthFromLine(VxeLine *line) const;
  bool selectionScrollRunning() const { return selectionScrollTimer_ != nullptr; }
  /// Polls until the caret at `offset` in the focus line is in view (its view may be built
  /// on a later tick); gives up after 21 ticks.
  void focusBringIntoView(int offset);
  void bringTimerCancel();
  bool bringRunning() const { return bringTimer_ && bringTimer_->isActive(); }
  /// One auto-scroll step while a range is dragged near the view's top or bottom edge.
  void selectionScrollDo();

  // ---- key handling (key_handler.cpp)
  /// The raw key handler; true when the key was used. `context` is the text view's context.
  virtual bool handleKey(const VxeKeyEvent &event);
  bool keyBackspace();
  bool keyDelete();
  void inputIgnoreOnce(const QString &reason);
  void keyIgnoreOnce();
  bool keyShiftPressed() const { return keyStatus.shift; }
  bool keySeqPending() const { return keySeqTimer_ != nullptr; }

  // ---- the command dispatcher (commands.cpp) and the caret moves the navigation supplies
  /// Runs a command; true when handled (commands.cpp).
  virtual bool handleAction(VxeAction action, VxeViewContext context);
  /// Undoes (or redoes) one step; the caret goes where the step left it after the next frame.
  void actUndoRedo(bool undo);
  /// The focus line's group takes the kind, or the general kind when it has it already.
  void focusLineTypeSet(const GroupType &type);
  // ---- the commands' operations (vxedit/commands/)
  /// Toggles (`force`: applies) style = value over the selection, or over the lines of the
  /// selected cells; one undo step under `undoUid` (none: a fresh one).
  void formatSelection(const TxtStyle &style, const std::string &value, int caret, bool force = false,
                       OptInt undoUid = {});
  /// The font size of every line segment of the selection one step up or down.
  void actionFontAdjust(bool larger);
  bool actionCellUp();
  bool actionCellDown();
  bool actionCellLeft();
  bool actionCellRight();
  void actionAlignH(const QString &value);
  void actionAlignV(const QString &value);
  bool actionGroupUp();
  bool actionGroupDown();
  /// The line on b's chain of ancestors (b included) whose parent is a's parent; null if none.
  static VxeLine *groupMoveSameParent(VxeLine *a, VxeLine *b);
  /// Runs `step` over the lines of the selection (the lines inside selected cells, depth first,
  /// a false ending that cell); `siblingGroupOnly` walks paragraph siblings instead of lines.
  void focusLinesDo(const std::function<bool(VxeLine *)> &step, bool siblingGroupOnly = false);
  void actionFillLine(const QString &code);
  void actionSetting();
  void settingPanelShow(VxeLine *line);
  /// The version-2 cells the cell settings change: the selected ones, else the focus line's.
  std::vector<VxeLine *> grid2TargetCells();
  /// A caret at the same place of the position's line (after the line moved).
  void selectionCorrect(const LinePos &pos, bool update = true);
  bool deletePrevWord();
  /// Hides the line button now and rebuilds it after the next frame.
  void notiLineBtnRefresh();

  // ---- clipboard (vxedit/commands/clipboard*.cpp); failures throw (ErrorMsg for the user)
  void clipboardCopy(const ClipCopyOpt &opt = {});
  void clipboardGroupCopy(VxeLine *group, bool cut = false);
  void blockCopy(VxeLine *line);
  void clipboardPaste(OptInt undoUid = {});
  void exClipboardSet(const QString &text, const QString &html);
  std::optional<QString> exClipboardGetText();
  std::optional<QString> exClipboardGetHtml();

  // ---- caret navigation (caret_nav.cpp, caret_lines.cpp): each move sets the selection through
  // updateSelection; the arrows read keyStatus
  virtual void keyArrowLeft();
  virtual void keyArrowRight();
  virtual void keyArrowUp();
  virtual void keyArrowDown();
  virtual void keyPageUp(bool extend);
  virtual void keyPageDown(bool extend);
  /// Control with Home or End: the caret to the note's start, or to the end of its last line
  /// above the end line.
  void keyDocEdge(bool toEnd, bool extend);
  void keyLeftWord(bool extend);
  void keyRightWord(bool extend);
  /// Tab in a table cell: the caret to the start of the next cell in reading order (`back`: the
  /// one before), past the cells a merge covers; it stays at the table's ends. False outside a
  /// table, where Tab types its character.
  bool keyTabCell(bool back);
  /// Narrow or widen the caret's column of a legacy table by 20 px, written without an undo step.
  void keyLeftCellResize();
  void keyRightCellResize();
  /// The caret one visual row up or down (through wrapped lines, grids, tables, multi-stage
  /// blocks and hidden answers), keeping the column; not set. A line whose view is not built
  /// is one row.
  TextSelection _lineUp();
  TextSelection _lineDown();
  /// The line whose view holds content y `y`, walking from the focus line; lines without a
  /// view are placed where the document view estimates them. Only `line` is set.
  LinePos lineByY(int y);
  /// The content y of the top of the focus line's view (0 without one).
  int focusLineY();
  /// The vertical scroll position in whole pixels.
  int scrollPosV() const;
  /// Jumps (no animation) to `position`, kept inside the scroll range.
  void scrollSetPosV(double position);

  // ---- hooks and notifications (controller.cpp)
  virtual void notiParaRefresh(VxeLine *line);
  virtual void notiLineRefresh(VxeLine *line);
  void notiGroupRefresh(VxeLine *line);
  void notiBlockRefresh(VxeLine *block);
  /// Rebuilds `state` in place when it is the view of a paper block or of a grid of either
  /// version; any other view state (or none) is left alone, so a caller may hand the current
  /// state of any block key.
  void notiBlockStateRefreshSafe(VxeLineViewState *state);
  void notiToolbarRefresh();
  virtual void notiFocusLineChanged(VxeLine *previous, VxeLine *current);
  void notiUpdateSelection(bool openKeyboard);
  void notiUpdateRemoteValue();
  /// Notifies the controller's own listeners.
  void noti() { emit changed(); }
  /// After every text replacement, with the step it made (its views are rebuilt already).
  void postUpdate(const VxeStepChange &step);
  virtual void onTap() { tapped = true; }
  void hoverSet(VxeLine *line);
  void highlightSet(std::optional<QString> text);
  /// The scroll controller moved (a hook; the base does nothing).
  virtual void onScroll() {}
  /// Stops following the scroll and the timers; the controller may still be used.
  void cleanup();
  virtual void notiSingleNextFocus() {}
  virtual void notiLineView() {}
  virtual void onToolbarShowFromEditor(bool shown) { (void)shown; }
  virtual void notiPathUpdate() {}
  virtual void scriptRefresh() {}
  /// A style every run of the document takes over its own; none in the base.
  virtual std::optional<VxeTextStyle> overrideTextStyle() const { return std::nullopt; }
  /// A scroll of the document view, as its scroll bar saw it.
  virtual void onCoScrollEvent(const CoScrollMetrics &metrics) { (void)metrics; }

  VxeEditMode editMode() const;
  VxeOverlayView *selOverlay() const;
  VxeDocView *docView() const;
  /// The text view's context that commands are run with (none without a view).
  VxeViewContext textContext() const;

 signals:
  void changed();

 protected:
  /// The rows tool keys are matched against.
  virtual const std::vector<HotKeySet> &toolKeyTable() const { return g_shortcutKey(); }
  /// The selection state machine every change goes through.
  void updateSelectionSilent(TextSelection sel, const SilentSelOpt &opt = {});
  bool ensureSelectionBeforeLastBreak();

 private:
  friend struct VxeCommands;  // the command set (vxedit/commands/) uses the silent selection path
  /// Appends the lines `sel` covers that `lines` does not hold yet.
  void linesCovered(const TextSelection &sel, std::vector<VxeLine *> &lines) const;
  void selectionScrollSync();
  std::optional<bool> toolKeys(VxeLogicalKey key, VxeViewContext context);
  std::optional<bool> globalShortcuts(VxeLogicalKey key, VxeViewContext context);
  bool deleteKey(bool backspace);
  void mindmapKey(VxeLogicalKey key);

  static constexpr int kMaxRedirects = 4;
  TextSelection selection_;
  /// Refilled with a line's paragraph and laid out anew by each getInline.
  std::unique_ptr<ParaText> measurePainter_;
  std::optional<LinePos> focusCache_;
  /// A caret move that knows where its new caret's line stands hands it to the selection update
  /// that follows at once, which then takes it instead of looking the offset up (for `extent`).
  struct FocusHint {
    int extent;
    LinePos pos;
  };
  std::optional<FocusHint> focusHint_;
  /// The caret at `offset` in `t`; `adjacent`: `t` is the counted line right after (`down`) or
  /// before the focus line in visiting order, so its place follows from the focus line's.
  TextSelection caretOnLine(VxeLine *t, int offset, bool adjacent, bool down);
  std::vector<VxeLine *> coveredLines_;  // updateSelection's list of lines, kept for its capacity
  int redirectDepth_ = 0;                // nested redirects of the caret off structural lines
  void lineBtnRefreshSoon();
  void bringTick();
  void bringFinish(VxeLine *target);
  std::unique_ptr<CoTimer> bringTimer_;
  VxeLine *bringTarget_ = nullptr;
  int bringCount_ = 0;
  int bringOffset_ = 0;
  bool bringBusy_ = false;
  bool bringRestart_ = false;           // a move came while the timer ran: its next tick starts over
  bool lineBtnRefreshPending_ = false;  // the line button's rebuild waits for the next frame
  std::unique_ptr<CoTimer> selectionScrollTimer_;
  std::unique_ptr<CoTimer> keySeqTimer_;
  QMetaObject::Connection scrollConn_;
  mutable bool longDocument_ = false;  // latched: a view stays lazy when lines are deleted
};
