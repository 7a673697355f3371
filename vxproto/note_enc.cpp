// Encryption states of a note item: the stored form it writes and the reading of it.
#include "cobase/json_parse.h"
#include "vxproto/aes.h"
#include "vxproto/com_note_item.h"
#include "vxproto/wire.h"

#include <stdexcept>

const char *ComNoteItem::docKey() const {
  return attrGetInt(FieldDefInt::ver) > 2 ? "root" : "lines";
}

Json ComNoteItem::contentNodeEnc() const {
  if (!attrGetBool(FieldDefBool::enc)) return data ? *data : Json::object();
  if (!password) {
    // Locked: the stored form goes back exactly as it was read.
    if (!rec.content || rec.content->isEmpty()) return Json::object();
    return jsonParseLinear(rec.content->toStdString());
  }
  if (!data) throw std::logic_error("an unlocked note has no content");
  const QString title = getName();
  Json stored = Json::object();
  stored[docKey()] = attrGetInt(FieldDefInt::ver) > 2 ? genRootWith2(title, kEncPlaceholder)
                                                      : genLinesWith2(title, kEncPlaceholder);
  stored["enc"] = aesEnc(QString::fromStdString(data->dump()), *password).toStdString();
  return stored;
}

void ComNoteItem::encDoEncrypt(const QString &pw) {
  password = pw;
  attrSetBool(FieldDefBool::enc, true);
}

void ComNoteItem::encDoDecrypt() {
  password.reset();
  attrSetBool(FieldDefBool::enc, false);
}

void ComNoteItem::encChangeEncrypted() {
  recSave();
  password.reset();
  data.reset();
}

void ComNoteItem::encDecrypt() {
  if (!password) throw std::logic_error("no password to open the note with");
  try {
    Json stored = jsonParseLinear(rec.content.value_or(QString()).toStdString());
    if (!stored.is_object()) throw std::runtime_error("the stored content is not a JSON object");
    auto enc = stored.find("enc");
    if (enc == stored.end()) {
      // Encrypted, but the cipher text is gone: open it unencrypted with a pointer to the
      // item's old versions.
      attrSetBool(FieldDefBool::enc, false);
      const QString title = getName();
      stored[docKey()] = attrGetInt(FieldDefInt::ver) > 2 ? genRootWith2(title, kEncRecoverPlaceholder)
                                                          : genLinesWith2(title, kEncRecoverPlaceholder);
      data = std::move(stored);
      return;
    }
    if (!enc->is_string()) throw std::runtime_error("the cipher text is not a text");
    const QString decrypted = aesDec(QString::fromStdString(enc->get<std::string>()), *password);
    Json plain;
    try {
      plain = wireParse(decrypted.toStdString());
    } catch (const WireError &e) {
      // Its text names the byte, never the content: the note is still locked to whoever reads logs.
      throw std::runtime_error(std::string("the decrypted content cannot be read: ") + e.what());
    }
    if (!plain.is_object()) throw std::runtime_error("the decrypted content is not a JSON object");
    data = std::move(plain);
    docMigration();
  } catch (...) {
    password.reset();
    data.reset();
    throw;
  }
}
