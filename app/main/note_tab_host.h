#pragma once
// The notes tab of the main screen joined to the note editing core. `MainNoteTab` is the tab's
// body: the note tab (its state, tree, list) with an editor area (`NoteMulti`) in which the open
// note is shown inside its frame (`NoteEditWrap`). It is both what the tab needs of the editing
// core (`NoteOpener`) and what the frame needs of the open note (`NoteScreenHost`), over one
// `NoteData` and its `NoteEditState`; the note it opens is the one of the open-notes holder's
// main bulk (`Share`). `noteTabInstall` sets the main screen's hooks.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/note/note_host.h"
#include "app/notedlg/open_note_host.h"
#include "app/notetab/note_opener.h"

class NoteEditWrap;
class NoteMulti;
class NoteDataBulk;
class NoteTab;
class NoteToc;
class QTabBar;
class VxeScope;
class NoteTabState;
class NoteViewState;

class MainNoteTab : public QWidget, public NoteOpener, public OpenNoteHost {
  Q_OBJECT
 public:
  /// `noteFollows`: the start opens its saved note next (see NoteTabState::init).
  explicit MainNoteTab(QWidget *parent = nullptr, bool noteFollows = false);
  /// Drops the open note without saving (the main screen saves before it changes tabs).
  ~MainNoteTab() override;

  /// The notes tab of the main screen now, or null.
  static MainNoteTab *current();

  NoteTabState &state() const { return *state_; }
  NoteTab *tab() const { return tab_; }
  NoteEditWrap *wrap() const { return wrap_; }
  /// The side-panel switches the editor bridge sets.
  NotePanels &panels() { return panels_; }
  /// Draws the side panel the switches ask for over the tab: the settings of the floating
  /// object being edited, else the settings of the block around the caret, else the toolbar
  /// panel of the open note's editor.
  void panelsRebuild();
  /// Gives the keyboard focus to the open note's editor.
  void noteFocus();
  /// The editor area.
  NoteMulti *multi() const { return multi_; }
  /// With "edit.tab": the tab bar over the editor area, one tab per open note (the main window
  /// holds one); null otherwise.
  QTabBar *noteTabs() const;
  /// The open note's table of contents under the note list, or null.
  NoteToc *toc() const { return toc_; }

  // NoteOpener
  QCoro::Task<> releaseCurrent() override;
  QCoro::Task<NoteItem *> showNote(std::optional<QString> strId, std::optional<QString> groupStrId,
                                   std::optional<qint64> lineId) override;
  NoteItem *currentNote() const override;
  void findBarShow(const QString &text) override;
  void titleRefresh() override;
  QCoro::Task<> saveCurrent() override;
  QCoro::Task<> popupNote(NoteItem::Ptr item) override;

  using OpenNoteHost::findBarShow;
  bool sideBarOffered() const override;
  void sideBarShow() override;
  NoteTabState *noteTab() const override { return state_.get(); }

 protected:
  // OpenNoteHost
  std::unique_ptr<NoteData> makeData(NoteItem::Ptr item) override;
  void present(std::unique_ptr<NoteData> data) override;
  void drop() override;
  void editorEntered() override;

 private:
  /// The main bulk of the open-notes holder, which the core makes before any screen.
  static NoteDataBulk &bulk();
  QWidget *settingPanelMake(VxeScope *scope);
  QWidget *toolbarPanelMake(VxeScope *scope);

  std::unique_ptr<NoteTabState> state_;
  NoteMulti *multi_;
  NoteTab *tab_;
  NoteEditWrap *wrap_ = nullptr;
  NoteToc *toc_ = nullptr;
  NotePanels panels_;
  /// What the open note's keys (title row, path bar, frame) find: the core's refreshes reach
  /// the frame's present parts through them. Dropped before the frame.
  std::vector<std::unique_ptr<NoteViewState>> frameViews_;
};

/// Sets the main screen's notes tab factory and `MyMain::openNote`.
void noteTabInstall();
