// libFuzzer target of the settings files' readers. The first byte's low bit picks the file: the
// content of pref.json (the "json" map read as CfgInit) or of setting.yml (loaded as YAML and read
// as CfgDev). Any text either fails with an error or reads into settings whose written form reads
// back the same.
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "cobase/fuzz/yaml_load_now.h"
#include "cobase/json_parse.h"
#include "vxstore/cfg.h"
#include "vxstore/secret_store.h"

namespace {

void readPref(const std::string &text) {
  static QTemporaryDir folder;  // the secret key made on the first protected cookie
  SecretStore secrets(folder.path());
  CfgInit cfg;
  try {
    const Json doc = jsonParseLinear(text);
    if (!doc.is_object() || !doc.contains("json")) return;
    cfg = CfgInit::fromJson(doc["json"], secrets);
  } catch (const std::exception &) {
    return;
  }
  // The cookies are protected with a fresh nonce on every write: the values are compared.
  const CfgInit again = CfgInit::fromJson(cfg.toJson(secrets), secrets);
  bool same = again.serverName == cfg.serverName && again.darkMode == cfg.darkMode &&
              again.fontName == cfg.fontName && again.servers.size() == cfg.servers.size();
  for (qsizetype i = 0; same && i < cfg.servers.size(); ++i) {
    const auto &[name, server] = cfg.servers[i];
    same = again.servers[i].first == name && again.servers[i].second.loginEmail == server.loginEmail &&
           again.servers[i].second.loginCookie == server.loginCookie;
  }
  if (!same) std::abort();
}

void readSettingYml(const std::string &text) {
  CfgDev dev;
  try {
    Json map = Json::object();
    yamlLoadIntoNow(map, QString::fromStdString(text));
    dev = CfgDev::fromJson(map);
  } catch (const std::exception &) {
    return;
  }
  Json again = Json::object();
  yamlLoadIntoNow(again, yaml2str(dev.toJson()));
  if (CfgDev::fromJson(again).toJson() != dev.toJson()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  if (data[0] & 1)
    readSettingYml(text);
  else
    readPref(text);
  return 0;
}
