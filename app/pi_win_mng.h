#pragma once
// PiWinMng: the application's client of the host's window manager, channel "winMngPlugin".
//
// The main window ("main") keeps the list of its open note windows, opens, brings forward,
// updates and closes them, and stores what they send back; a note window ("popup-" and a
// number) asks for its note, sends its saves and window extras back and closes itself. Storing
// belongs to the application's note store, reached through the hooks below.
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

/// What a new note window needs to show its note; its text form is a JSON object with exactly
/// "knowJson" (text) and "isBinItem" (bool).
struct PopupKnowData {
  QString knowJson;
  bool isBinItem = false;

  QString toString() const;
  /// Throws std::runtime_error unless the text holds both keys with those types.
  static PopupKnowData fromString(const QString &text);
};

/// A note as the main window opens it in a note window.
struct PopupNote {
  QString id;        // the note item's string id: one window per note
  QString knowJson;  // the whole note item as JSON
  bool isBinItem = false;
  QVariantMap extra;  // the note's extra data: "stPtX", "stPtY", "stSzW", "stSzH" place the window
};

class PiWinMng : public QObject {
  Q_OBJECT
 public:
  struct Popup {
    QString name;
    QString noteId;
  };

  /// Installs itself as the engine's client (`g`) until it goes.
  PiWinMng(VxMessengerHandle messenger, QObject *parent = nullptr);
  ~PiWinMng() override;
  /// The engine's client, or null (tests without a host).
  static PiWinMng *g();

  const QString &winName() const { return winName_; }
  bool isPopup() const { return winName_ != QLatin1String("main"); }
  const std::vector<Popup> &popups() const { return popups_; }

  /// A note window's receiver of the host's "docUpdate" (as {"type": "docUpdate", "jsonStr": ...}).
  std::function<void(const QString &)> eventCallback;
  std::function<void()> onPopupsChanged;
  /// The main window stores a note window's save: the sender's name and the note record's JSON;
  /// the answer, given once the store is written, is a success or the error to report back.
  /// Unset: not implemented.
  std::function<QCoro::Task<MethodReply>(QString sender, QString record)> storeNote;
  /// The main window stores the extra data of the note shown in a note window.
  std::function<void(const QString &noteId, const QString &extra)> storeExtra;
  /// A note window shows a failed save ("Save" dialog) with this text.
  std::function<void(const QString &text)> showSaveError;
  /// Console lines ("piWinMng - methodCall ..."); by default Qt's debug output.
  std::function<void(const QString &)> log;

  void initWinMng();
  /// Asks the host which window this is; `winName` holds the answer.
  QCoro::Task<QString> doWinInit();
  QCoro::Task<> doWinInitPost(int colour);
  QCoro::Task<bool> doWinReady();
  QCoro::Task<> winRefresh();
  QCoro::Task<> winPinTop(bool on);
  QCoro::Task<> winSetTrans(int alpha);
  QCoro::Task<> winSetTopColor(int colour);
  QCoro::Task<> doWinClose();
  QCoro::Task<> popupBring(QString name);
  QCoro::Task<> popupUpdate(QString name, QString noteJson);
  QCoro::Task<> popupConfig(QString config);
  QCoro::Task<QString> getConfig();
  QCoro::Task<QString> mainKnowQuery();
  QCoro::Task<> mainKnowUpdate(QString record);
  QCoro::Task<> mainUpdateExtra(QString extra);

  /// Opens `note` in a note window named `name`, or brings forward the window that shows it.
  QCoro::Task<> popupNew(QString name, PopupNote note);
  /// Closes the note window and forgets it at once.
  QCoro::Task<> popupClose(QString name);
  /// A window name for a new note window: "popup-" and a number no open note window has.
  QString newPopupName() const;

  /// Answers one call of the host; "mainKnowUpdate" is answered once its store is done.
  void onMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result);

 private:
  /// Sends one call; throws std::runtime_error when the host answers with an error or not at all.
  /// A call without `arguments` carries none (null), which is not an empty list.
  QCoro::Task<QVariant> call(QString method, QVariant arguments = QVariant());
  QCoro::Task<> callVoid(QString method, QVariant arguments = QVariant());
  QCoro::Task<QString> callText(QString method, QVariant arguments = QVariant());
  void removePopups(const QString &name);

  BinaryMessenger messenger_;
  MethodChannel channel_;
  QString winName_ = QStringLiteral("main");
  std::vector<Popup> popups_;
};
