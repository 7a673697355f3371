#pragma once
// The publish settings page of one note (route "setting/publish"): publish the note as a web
// page or withdraw it, choose how the page behaves, copy its address and open it. The server
// keeps the publication; the note keeps the page's address in its attribute "pub".
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "vxnote/note_item.h"

class ConCheckTile;
class CuTextButton;
class QLabel;
class QLineEdit;
class QProgressBar;

class PublishSettingDlg : public QWidget {
  Q_OBJECT
 public:
  /// The page of the note `strId`; it loads the note and the publication's status at once.
  explicit PublishSettingDlg(QString strId, QWidget *parent = nullptr);

  bool loaded() const { return loaded_; }
  bool published() const { return published_; }
  /// Whether a change of the publication is on its way to the server.
  bool sending() const { return sending_; }
  /// The address field's text: the page address, or the bare base while unpublished.
  QString address() const;

 signals:
  /// "Open web page": the published page's address, for the system's web browser.
  void openUrl(const QUrl &url);

 private:
  QCoro::Task<> load();
  /// Asks for the publication state `enable` with the settings as shown; the request goes out
  /// once the one on its way has been answered.
  void request(bool enable);
  /// Sends the settings as shown with the wanted publication state until no request waits; on
  /// each success shows the new address and writes it into the note (stored and synchronised).
  /// One request at a time, each built when it goes out: an option changed while "Publish" is
  /// on its way is sent with the publication that request makes, not the state before it.
  QCoro::Task<> sendRequests();
  void optionChanged(bool &option, bool value);
  void refresh();
  void copyAddress();
  void openPage();
  void close();
  void report(const std::exception &error);

  QString strId_;
  NoteItem::Ptr note_;
  bool loaded_ = false;
  bool published_ = false;  // as the server last said
  bool wanted_ = false;     // as the user last asked
  bool sending_ = false;    // a request is on its way
  bool requested_ = false;  // a request waits for it
  bool demo_ = false;
  bool webPage_ = false;
  bool edit_ = false;

  QProgressBar *progress_;
  QWidget *body_;
  ConCheckTile *publishTile_;
  ConCheckTile *webPageTile_;
  ConCheckTile *editTile_;
  ConCheckTile *demoTile_;
  QWidget *passwordRow_;
  QLineEdit *password_;
  QLineEdit *address_;
  CuTextButton *openWeb_;
  CuTextButton *close_;
};
