#pragma once
// The editor's document, sub-document and line: the model's classes with the display state the
// views keep on them (the keys through which views find each other, cached measurements, change
// callbacks, the hover line, the markings) and the document's reactions to line events and to
// applied records. A VxeDocUi makes its lines as VxeLineUi and its sub-documents as VxeSubDocUi.
#include <QObject>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>

#include "cobase/cl.h"
#include "cobase/gen_ticket.h"
#include "coui/notifier.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/records/doc_change.h"
#include "vxedit/controller/view_api.h"
#include "vxedit/floating/vxv_object.h"

struct InlineFileStates;
class LayerLink;
class RenderBox;
class VxeScope;
class VxeLineUi;
class VxeGridTableState;

/// A view of a line that a line key finds: its laid-out box and its rebuild.
class VxeLineViewState {
 public:
  virtual ~VxeLineViewState() = default;
  /// The view's render box; null while it has none.
  virtual RenderBox *renderBox() const = 0;
  /// Rebuilds the view (its children) from the line as it is now.
  virtual void uiRefresh() = 0;
  /// False for the placeholder that lazy display puts in place of a group far outside the view.
  virtual bool isShown() const { return true; }
  /// A legacy grid's view: when its merged rows have heights to correct, it measures and fixes
  /// them after the frame (text typed into a merged cell can change them).
  virtual void complexCorrectRowH() {}
};
using VxeLineKey = VxeViewKey<VxeLineViewState>;

/// What the markings of a line say; its `marking` field.
enum class LineMarking { scriptLine, scriptErr, modified };
/// The kinds of document markings the scroll bar paints.
enum class MarkingType { modified, find, inprogress };
QString toString(LineMarking v);
QString toString(MarkingType v);

struct MarkingLine {
  VxeLineUi *line = nullptr;
  MarkingType type = MarkingType::modified;
  bool operator==(const MarkingLine &) const = default;
};

/// A text value that notifies only when it changes.
class TextValueNotifier : public QObject {
  Q_OBJECT
 public:
  const QString &value() const { return value_; }
  void setValue(const QString &v);

 signals:
  void changed();

 private:
  QString value_;
};

/// What the user's step changed (its records' summary) and what the editor adds to it; the
/// document applies it to the views once, when the step ends.
struct VxeStepChange {
  DocChange change;
  /// Lines whose group views are rebuilt with those the change names: a look the records do not
  /// change, as the marker of a typed group that its first character shows.
  DocLineSet groups;
  /// Lines whose modified marking is brought up to date when the step ends (their lineChanged).
  DocLineSet marked;
  /// Lines whose attributes an undo, a redo or a peer changed: their views are rebuilt too. An
  /// edit made here rebuilds what its attributes change itself (a drag keeps its handles).
  DocLineSet attrViews;
  /// The editor's listeners hear the step as a change of the whole (a range deleted): what
  /// shows the selection follows it. The views of the lines it changed are rebuilt as for any
  /// step: nothing rebuilds the whole editor's views.
  bool whole = false;
  void clear();
};

class VxeDocUi : public VxeDoc {
 public:
  VxeDocUi();
  ~VxeDocUi() override;

  /// "changed" once the document has changes not yet saved; the application sets it back to ""
  /// after a save.
  TextValueNotifier eventNoti;
  /// The line under the mouse; none outside the document view, cleared when it is deleted.
  VxeLine *hoverLine = nullptr;
  ClLogger logger{"knowLines"};
  /// The editor scope showing the document; set and cleared by the scope.
  VxeScope *scope = nullptr;
  /// Changed through the marking operations below, which count every change (markingChanges).
  std::vector<MarkingLine> markings;
  /// The kinds the scroll bar paints; none for all.
  std::optional<std::set<MarkingType>> markingShowSet;
  /// Changes of the markings or of the kinds shown so far: what was read off them keeps until
  /// this moves.
  quint64 markingChanges() const { return markingChanges_; }
  /// What lazy display measured of lines without children, each once: their summed heights and
  /// their number; the height it gives lines never laid out.
  qreal measuredLinesH = 0;
  int measuredLines = 0;

  VxeLine *lineAlloc(VxeSubDoc *subDoc) override;
  std::unique_ptr<VxeSubDoc> subDocGen(qint64 id) override;
  /// The base, which adds what the record changed to the step's summary and sends lineChanged
  /// to the lines it changed (local and peer records alike; doc_step.cpp); after a peer's
  /// record, once its views are rebuilt, the controller's caret leaves a line the record took
  /// away (caretAfterPeerRecord).
  CharOpResult charOpDo(OpFrom from, CharOp &op, OptInt caret, OptInt undoUid,
                        bool leaveRedo = false) override;
  /// lineChanged marks the line modified once per step, when the step ends.
  void notiLineEvent(VxeLine *line, LineEvent event) override;

  // ---- the change summary of the user's step (doc_step.cpp)
  /// The step being collected while one is open; else the one that ended last.
  const VxeStepChange &step() { return stepOpen() ? stepCollecting() : step_; }
  /// Adds the line's group view to those the step rebuilds (at once outside a step).
  void stepGroupRefresh(VxeLine *line);
  /// The editor's listeners hear the step as a change of the whole when it ends.
  void stepWhole();
  /// Where the editor put the selection after the step.
  void stepSelection(DocSelection selection);
  /// Steps whose views were rebuilt (for tests).
  int stepsApplied = 0;
  /// The base, then the modified and in-progress markings rebuilt.
  VxeSubDoc *subDocReplace(VxeSubDoc *old, const Json &rootMap) override;
  /// The highlighter's detection (codeDetect).
  std::optional<QString> ovrCodeDetect(const QString &text) override;

  // ---- markings
  /// Appends the pair unless it is listed; no repaint.
  void markingAdd(VxeLineUi *line, MarkingType type);
  /// Removes every entry of the line; no repaint.
  void markingRemove(VxeLine *line);
  /// Removes every entry of that kind, then repaints.
  void markingClear(MarkingType type);
  void markingShow(std::optional<std::set<MarkingType>> kinds);
  /// Asks the editor view's scroll bar to repaint (not in unit tests nor one-line fields).
  void markingRepaint();
  /// Rebuilds the modified (changed within 24 hours) and in-progress markings of the main
  /// sub-document, folded lines' children skipped.
  void markingLastUpdate();
  /// How often markingRepaint reached a view (for tests).
  int markingRepaints = 0;

 private:
  /// The entries of `markings`, so that the check every edit makes costs no walk of the list.
  static quintptr markingKey(const VxeLine *line, MarkingType type) {
    return quintptr(line) << 2 | quintptr(type);
  }
  std::unordered_set<quintptr> markingIndex_;
  quint64 markingChanges_ = 0;
  /// A peer's record is being applied: its deletions leave the caret to caretAfterPeerRecord,
  /// which runs once the whole record is in.
  bool peerRecord_ = false;
  /// Rebuilds the comment area after the frame, when the document has a view that shows one.
  void commentRefresh();

  friend class VxeStepObserver;
  /// Starts the summary anew when the last step has ended.
  VxeStepChange &stepCollecting();
  /// One record's change: into the summary, lineChanged for the lines it changed.
  void stepRecordChanged(const DocChange &change, bool attrViews);
  /// The step ended: the markings of its changed lines, then each affected view rebuilt once.
  void stepEnd();
  /// Rebuilds the views of the lines the step changed, each once, none inside another.
  void stepViewsRebuild();
  VxeStepChange step_;
  bool stepEnded_ = true;
};

class VxeSubDocUi : public VxeSubDoc {
 public:
  using VxeSubDoc::VxeSubDoc;
  /// Sets the document's eventNoti to "changed", then the base's stamp.
  using VxeSubDoc::changeMark;
  bool changeMark(qint64 nowMs) override;
};

class VxeLineUi : public VxeLine {
 public:
  explicit VxeLineUi(VxeSubDoc *subDoc);
  ~VxeLineUi() override;

  // Labels of static text: a note's load makes these for every line.
  VxeLineKey paraKey{QStringLiteral("line/para")};
  VxeLineKey lineKey{QStringLiteral("line/line")};
  VxeLineKey groupKey{QStringLiteral("line/group")};
  VxeLineKey blockRowKey{QStringLiteral("line/blockRow")};
  /// Made anew each time the line is read, so a line read again gets its block view built anew.
  std::unique_ptr<VxeLineKey> blockKey;
  VxeLineKey richKey{QStringLiteral("line/rich")};
  /// The link of the line's view (render/layer_link.h), made by its first view and kept while the
  /// line lives, so what follows the line (toolbars, handles) survives rebuilds of its views.
  std::shared_ptr<LayerLink> layerLink;
  /// What the views of the line's inline files loaded (vxedit/items/inline_file.h); made by the first.
  std::shared_ptr<InlineFileStates> inlineFiles;
  qreal gapTop = 0;
  qreal paraH = -1;
  qreal groupH = -1;
  /// Lazy display (dynamic mode): the line's group is built; otherwise it stands as an empty box
  /// of `groupH` (estimated until first measured).
  bool groupShown = false;
  qreal cellY = 0;
  std::unique_ptr<CustomNotifier> changeNotifier;
  std::unique_ptr<CustomNotifier> treeRepaintNotifier;
  std::optional<std::vector<VxeLineUi *>> refs;
  std::optional<std::vector<VxeLineUi *>> refBy;
  std::optional<LineMarking> marking;
  bool dividerHover = false;
  /// What the views around the line's text (its group and paragraph views: gap, prefix, check
  /// box, number) read of its content. A content change that keeps it only rebuilds the line view.
  struct OuterLook {
    bool empty = false;
    bool ascii = false;   // moves a number prefix
    std::string fs;       // the font-size style at the start: the line's height and prefix size
    bool struck = false;  // the check box's border
    bool operator==(const OuterLook &) const = default;
  };
  OuterLook outerLook() const;
  /// The outer look when the line's group view was last built.
  std::optional<OuterLook> groupLook;
  std::optional<QString> codeLang;
  bool codeLangInit = false;
  /// Renewed at each working out of `codeLang`: a detection answer for an older text, or for a
  /// line gone meanwhile, no longer counts.
  GenTicket codeLangTicket;
  qreal rowMinH = 0;
  /// The parsed shapes of a "vxv" floating-object line; the floating-object view fills it from
  /// the attribute "widgetSvg".
  std::optional<VxeVxvObject> widgetSvg;
  /// The "widgetSvg" map `widgetSvg` was read from or last written as: another one in the
  /// attributes (an undo, a peer) makes the view read the shapes again.
  Json widgetSvgRead;
  /// A floating-object line's view in the document is hidden while the edit overlay shows its
  /// copy (kept here, as the block rebuilds its views meanwhile).
  bool widgetHidden = false;

  VxeDocUi *docUi() const;
  void readDone() override;
  /// Tells the change listeners (the line's views) that the text, attributes or styles changed.
  void changeNoti();
  QMetaObject::Connection addChangeCb(QObject *context, std::function<void()> cb);
  /// Tells the tree lines of the run of children this line starts to paint again. Made for the
  /// first listener: most lines start no run, and a note's load would make one for each.
  CustomNotifier &treeRepaint();
  void treeRepaintNotify();
  /// The base (attribute "m" now, sub-document marked changed), then changeNoti.
  void updateMts() override;
  /// The lines the line's script read; keeps every refBy in step.
  void refUpdate(const std::vector<VxeLineUi *> &lines);
  /// A new "vxv" floating object under this line (recorded for undo with `caret`): at 50, 50,
  /// holding one 100 x 100 rectangle. Its attributes are written directly.
  VxeLine *widgetAdd(OptInt caret, OptInt undoUid);
  /// Rebuilds the line's group view (which must exist).
  void groupRefresh();
  /// Rebuilds the line's block view (which must exist).
  void blockRefresh();

  // ---- geometry (line_geometry.cpp)
  RenderBox *blockBox() const;
  RenderBox *groupBox() const;
  /// For a line without block kind, the block key's box; for a block line the box of its
  /// version-2 grid's root node, which its block view provides as its render box.
  RenderBox *cellBox() const;
  /// The box of the line's paragraph: the first child's for a "box" block, the paragraph key's
  /// while the group is shown, the first cell's rich text for a legacy table, else the group's.
  RenderBox *paraBox() const;
  /// The line's y from the top of its document, estimated from the cached measurements.
  qreal getY() const;
  /// The default height of the line by its font-size step.
  qreal lineHeight() const;
  /// The font size of the line.
  qreal fontHeight() const;
  /// The minimum size a version-2 grid node needs.
  QSizeF gridCellMinSize() const;
  Qt::Alignment horizontalAlign() const;
  /// The view state of the version-2 table that holds this row, or the table cell this line is
  /// in (through the grid block's root state when the table is the block's root node).
  VxeGridTableState *grid2TableState() const;
  /// For a version-2 table line: every flex column of the first row ("cellW" below 1) gets its
  /// laid-out width as its weight, through attribute records under `undoUid`.
  void tableUpdateFlexSize(OptInt undoUid);
  int blockCellRealWidth();
  /// Splits this paper cell in two, one above the other (H) or side by side (V), giving the
  /// first part half the laid-out height or width of the cell's block box (which must exist).
  VxeLine *paperDivH(OptInt caret);
  VxeLine *paperDivV(OptInt caret);
  /// The top-left corner of the line's block view in the coordinates of its paper's block box
  /// (both laid out).
  QPointF cellPtInBlock() const;

  // ---- markings (markings.cpp)
  /// Marks the line modified when it changed less than 2 whole minutes ago.
  void markingModifiedSet();
  void markingRemove();
};
