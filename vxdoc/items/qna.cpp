#include "vxdoc/items/qna.h"

#include <limits>
#include <stdexcept>

#include "cobase/clock.h"

const QnaStatus QnaStatus::notAnswered{"", true}, QnaStatus::knownIt{"o", true},
    QnaStatus::notKnown{"x", true}, QnaStatus::notStudied{"e", true};

QnaStatus QnaStatus::fromStr(const std::string &key) {
  for (const QnaStatus *s : {&notAnswered, &knownIt, &notKnown, &notStudied})
    if (s->key == key) return *s;
  return QnaStatus{key, false};
}

Json VxeQnaSt::toJson() const {
  Json j = extraKeys.is_object() ? extraKeys : Json::object();
  j["showQ"] = showQ;
  j["showA"] = showA;
  j["status"] = status.key;
  if (inputList) {
    Json list = Json::array();
    for (const QString &s : *inputList) list.push_back(s.toStdString());
    j["inputList"] = std::move(list);
  }
  j["mts"] = mtsMs >= 0 ? mtsMs / 1000 : -((-mtsMs + 999) / 1000);
  return j;
}

namespace {

[[noreturn]] void bad(const char *key) {
  throw std::runtime_error(std::string("qna: \"") + key + "\" has the wrong kind");
}

bool readBool(const Json &j, const char *key, bool def) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return def;
  if (!it->is_boolean()) bad(key);
  return it->get<bool>();
}

}  // namespace

VxeQnaSt VxeQnaSt::fromJson(const Json &j) {
  if (!j.is_object()) throw std::runtime_error("qna state is not an object");
  VxeQnaSt s;
  s.showQ = readBool(j, "showQ", true);
  s.showA = readBool(j, "showA", false);
  if (auto it = j.find("status"); it != j.end() && !it->is_null()) {
    if (!it->is_string()) bad("status");
    s.status = QnaStatus::fromStr(it->get<std::string>());
  }
  s.inputList = QStringList();
  if (auto it = j.find("inputList"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) bad("inputList");
    for (const Json &e : *it) {
      if (!e.is_string()) bad("inputList");
      s.inputList->append(QString::fromStdString(e.get<std::string>()));
    }
  }
  if (auto it = j.find("mts"); it != j.end() && !it->is_null()) {
    // Seconds; a value that does not fit in milliseconds is refused.
    constexpr qint64 kMaxSec = std::numeric_limits<qint64>::max() / 1000;
    if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<quint64>() > quint64(kMaxSec)))
      bad("mts");
    qint64 sec = it->get<qint64>();
    if (sec > kMaxSec || sec < -kMaxSec) bad("mts");
    s.mtsMs = sec * 1000;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string &k = it.key();
    if (k == "showQ" || k == "showA" || k == "status" || k == "inputList" || k == "mts") continue;
    if (s.extraKeys.is_null()) s.extraKeys = Json::object();
    s.extraKeys.get_ref<Json::object_t &>().emplace_back(k, *it);
  }
  return s;
}

void VxeQnaSt::updateMts() {
  mtsMs = CoClock::nowMs();
}

size_t qHash(const VxeQnaSt &s, size_t seed) {
  return qHashMulti(seed, s.showQ, s.showA, QByteArray::fromStdString(s.status.key),
                    s.inputList.value_or(QStringList()), s.mtsMs);
}
