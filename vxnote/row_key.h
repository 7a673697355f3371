#pragma once
// The identity of the row that shows a note item in a list. The lists find their row views by
// it, so a row keeps its state while the list is rebuilt around it; the key lives on the item
// (one object per row), made on demand by the first list that shows the item. What a key finds
// is the screens' business: the model only makes and keeps keys.
#include <QString>
#include <memory>

class RowKey {
 public:
  explicit RowKey(QString label) : label(std::move(label)) {}
  RowKey(const RowKey &) = delete;
  RowKey &operator=(const RowKey &) = delete;

  const QString label;

  // The labels of the lists that make keys.
  static constexpr const char *kNoteTabListItem = "noteTabListItem";  // a row of the note list
  static constexpr const char *kMemoItemCon = "memoItemCon";          // a row of the memo list
  static constexpr const char *kMemoItemMemoCon = "memoItemMemoCon";  // a memo row's content

  /// The key in `slot`, made with `label` when there is none yet.
  static RowKey &ensure(std::unique_ptr<RowKey> &slot, const char *label) {
    if (!slot) slot = std::make_unique<RowKey>(QString::fromLatin1(label));
    return *slot;
  }
};
