// libFuzzer target of encrypted note items. The first byte's low bit picks what the rest is: the
// stored content of an encrypted note (opened with the password "pw"), or the plain content,
// enciphered here so that the reading of decrypted text is reached; its next bit picks a
// version-2 ("lines") or version-3 ("root") note. Any input either fails to open with an error
// that quotes none of the content, or opens into a note whose walks and save run.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vxproto/aes.h"
#include "vxproto/com_note_item.h"

namespace {

class FuzzItem : public ComNoteItem {
 public:
  using ComNoteItem::ComNoteItem;
  std::optional<QString> getMl() const override { return std::nullopt; }
  QCoro::Task<> onUpdate(Txn, bool, HistoryAct) override { co_return; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const bool plainGiven = data[0] & 1;
  const bool version3 = data[0] & 2;
  const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
  const QString password = QStringLiteral("pw");
  RecordNote record;
  record.id = 10001;
  record.setType("kn");
  record.cts = record.mts = timeFromEpochSec(1000);
  record.attr = QString::fromUtf8(version3 ? R"({"name":"n","ver":3,"enc":true})"
                                           : R"({"name":"n","ver":2,"enc":true})");
  if (plainGiven) {
    const QString plain = QString::fromUtf8(rest.data(), qsizetype(rest.size()));
    record.content = QString::fromStdString(Json{{"enc", aesEnc(plain, password).toStdString()}}.dump());
  } else {
    record.content = QString::fromUtf8(rest.data(), qsizetype(rest.size()));
  }
  FuzzItem item(std::move(record));
  try {
    item.recLoad();
  } catch (const std::exception &) {
    return 0;
  }
  item.password = password;
  try {
    item.encDecrypt();
  } catch (const std::exception &e) {
    // A note that does not open says why without a word of what it holds. The errors' own texts
    // are ASCII, so a byte beyond it can only have come from the decrypted content.
    if (plainGiven)
      for (const char c : std::string(e.what()))
        if (static_cast<unsigned char>(c) >= 0x80) std::abort();
    return 0;
  }
  item.contentString(3);
  item.contentLines(2);
  item.knowSearch(QStringLiteral("a"));
  item.recSave();
  return 0;
}
