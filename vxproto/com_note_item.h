#pragma once
// The abstract base of a note-tree item: its record with the attribute, content and extra maps
// parsed, its parent and loaded children, and the password of an unlocked encrypted note.
//
// Life of the maps: recLoad fills them from the record's texts; edits change the maps; a write
// or transfer runs recSave (maps into texts), writes or sends the record, then recSaveCleanup
// (texts emptied, except for a locked note, whose content text is the only copy of its
// content).
//
// Encryption: attribute "enc" true and no password is locked (no `data`; `rec.content` keeps
// the stored form); "enc" with a password is unlocked (`data` holds the plain content).
#include "vxproto/data_mng.h"
#include "vxproto/field_defs.h"
#include "vxproto/item_children.h"
#include "vxproto/item_content.h"
#include "vxproto/records.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ComNoteItem : public DataItem {
 public:
  using Children = std::vector<std::shared_ptr<ComNoteItem>>;
  // Installed once by the note store before any item is used; both read on the transaction they
  // are handed.
  static std::function<QCoro::Task<Children>(Txn txn, qint64 groupUid, qint64 id, ComNoteItem *item)>
      ifChildLoad;
  static std::function<QCoro::Task<std::shared_ptr<ComNoteItem>>(Txn txn, QString strId)> ifLoadSafeByStrId;

  explicit ComNoteItem(RecordNote record) : rec(std::move(record)) {}

  RecordNote rec;
  Json attr = Json::object();
  ItemContent data;           // none while an encrypted note is locked
  std::optional<Json> extra;  // none until a value is set or loaded
  ComNoteItem *parent = nullptr;
  std::optional<ItemChildren> children;  // none: not loaded yet
  std::optional<QString> password;

  // The language whose translated text this item shows, or none.
  virtual std::optional<QString> getMl() const = 0;

  // ---- identity and names ----
  QString strId() const;  // "0.10234"
  QString gsId() const;   // "u.0.10234"
  FileGroupType fType() const;
  QString getName() const override;
  bool memoIsPackage() const;
  bool dayDataIsPackage() const;
  bool noteIsPackage() const;
  bool noteIsGroup() const;

  // ---- attributes ----
  std::optional<QString> attrGetStr(const FieldDefStr &def) const { return def.read(attr); }
  qint64 attrGetInt(const FieldDefInt &def) const { return def.read(attr); }
  bool attrGetBool(const FieldDefBool &def) const { return def.read(attr); }
  void attrSetStr(const FieldDefStr &def, const std::optional<QString> &v) { def.write(attr, v); }
  void attrSetInt(const FieldDefInt &def, qint64 v) { def.write(attr, v); }
  void attrSetBool(const FieldDefBool &def, bool v) { def.write(attr, v); }
  bool isLocked() const { return attrGetBool(FieldDefBool::enc) && !password; }

  // Archive flag: "flag" {"ah": true}.
  bool flagHas() const;
  void flagAdd();
  void flagRemove();
  // Tags: "flag" {"class": [tag item ids]}.
  Json *flagTagGet(bool create = false);
  bool flagTagHas(const QString &id) const;
  void flagTagAdd(const QString &id);
  int flagTagRemove(const QString &id);  // the former index, or -1
  // The tag items' names joined by ", "; none as soon as one tag item cannot be loaded.
  QCoro::Task<std::optional<QString>> flagTagGetString(Txn txn);

  // ---- extra map ----
  qint64 extraGetIntSafe(const ExtraType &key, qint64 fallback) const;
  bool extraGetBoolSafe(const ExtraType &key) const;
  std::optional<QString> extraGetStrSafe(const ExtraType &key) const;
  void extraSetInt(const ExtraType &key, qint64 value);
  void extraSetStr(const ExtraType &key, const QString &value);
  bool extraRemove(const ExtraType &key);

  // ---- record and JSON ----
  // Throws WireError when a text is not a JSON object; an encrypted note with a password is
  // decrypted (its failure is passed on, the note stays locked).
  virtual void recLoad();
  // With `plainText`, the text of the plain content written already (what an upload sent of
  // it), which goes into the record as it is instead of being written again.
  void recSave(const std::string *plainText = nullptr);
  // While `contentKeep` is set, recSave puts the plain content text it makes into `contentKept`
  // too (the record's text shared, not copied; an encrypted note's is not its plain content):
  // a saver that keeps the version it wrote (the open note's merge base) takes it from there.
  bool contentKeep = false;
  QString contentKept;
  void recSaveCleanup();
  // recSave, the record's JSON text, recSaveCleanup (also when writing fails).
  QString jsonGet();
  // The content to store: `data`, or for an encrypted note the stored form (placeholder and
  // cipher text; a locked note's stored content unchanged).
  Json contentNodeEnc() const;

  // ---- content ----
  const Json *nodeRoot() const;
  Json *nodeLines();
  // An old note ("ver" 2 or less, with "lines") of kind "kn", "memoSub" or "noteSub" gets its
  // lines as a line tree under "root", and "ver" 3.
  void docMigration();
  // Calls `visit` with line maps in walk order (a line before its children) until it returns
  // false.
  void nodeLineVisit(const std::function<bool(const Json &line)> &visit);
  static QString lineText(const Json &line, const std::optional<QString> &ml);
  QStringList contentListFromLines(const std::optional<QString> &ml, bool excludeEmpty = false,
                                   std::optional<int> lineCnt = std::nullopt);
  QStringList contentString(std::optional<int> lineCnt);
  QStringList contentLines(qint64 lineUid);
  bool knowSearch(const QString &filter);
  static Json genRootWith2(const QString &title, const QString &text);
  static Json genLinesWith2(const QString &title, const QString &text);

  // ---- encryption ----
  void encDoEncrypt(const QString &pw);
  void encDoDecrypt();
  void encChangeEncrypted();
  // Reads the stored content with the held password into `data`. Any failure forgets the
  // password, leaves `data` none and is passed on; the record's texts stay as they were.
  virtual void encDecrypt();

  // ---- children ----
  virtual QCoro::Task<> childLoad(Txn txn, bool isForce = false);
  bool childRemove(const ComNoteItem *item);
  ComNoteItem *childGetByNameSafe(const QString &name) const;
  ComNoteItem *childGetByTypeNameSafe(const NoteType &kind, const QString &name) const;
  std::optional<QString> uniqueueGet() const;
  QCoro::Task<std::shared_ptr<ComNoteItem>> uniqueuChildGet(Txn txn, QString key);

 private:
  // "root" for a line tree ("ver" above 2), "lines" for the flat form.
  const char *docKey() const;
};

inline constexpr const char *kEncPlaceholder =
    "< This is an encrypted note. Update your program to access it >";
inline constexpr const char *kEncRecoverPlaceholder =
    "< This is an encrypted note without an enc block. You can recover this note by the history recovery. >";
