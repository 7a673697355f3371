#include "vxstore/cfg.h"

#include <stdexcept>

#include "cobase/cl.h"
#include "vxproto/field_caps.h"
#include "vxstore/secret_store.h"

namespace {

const ClLogger kLog(QStringLiteral("setting"));

[[noreturn]] void wrongKind(const char *key, const char *kind) {
  throw std::runtime_error(std::string("\"") + key + "\" is not " + kind);
}

std::optional<QString> optText(const Json &map, const char *key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) wrongKind(key, "a text");
  return QString::fromStdString(it->get<std::string>());
}

// `value` when it fits `cap`; otherwise fails naming `key` (never quoting the value).
std::optional<QString> capped(std::optional<QString> value, const FieldCap &cap, const char *key) {
  if (value)
    if (const std::string fault = cap.fault(size_t(value->toUtf8().size())); !fault.empty())
      throw std::runtime_error(std::string("\"") + key + "\" " + fault);
  return value;
}

bool boolOr(const Json &map, const char *key, bool def) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return def;
  if (!it->is_boolean()) wrongKind(key, "a boolean");
  return it->get<bool>();
}

Json textOrNull(const std::optional<QString> &s) {
  return s ? Json(s->toStdString()) : Json(nullptr);
}

}  // namespace

Json CfgServer::toJson(SecretStore &secrets) const {
  Json j;
  j["loginEmail"] = textOrNull(capped(loginEmail, kNameCap, "loginEmail"));
  j["loginCookie"] = capped(loginCookie, kCredentialCap, "loginCookie")
                         ? Json(secrets.protect(*loginCookie).toStdString())
                         : Json(nullptr);
  return j;
}

CfgServer CfgServer::fromJson(const Json &map, SecretStore &secrets) {
  if (!map.is_object()) throw std::runtime_error("a server entry is not an object");
  CfgServer s;
  s.loginEmail = capped(optText(map, "loginEmail"), kNameCap, "loginEmail");
  if (const std::optional<QString> stored = optText(map, "loginCookie")) {
    try {
      s.loginCookie = capped(secrets.unprotect(*stored), kCredentialCap, "loginCookie");
    } catch (const std::exception &e) {
      kLog.w(QStringLiteral("the stored login cookie was dropped: %1").arg(QString::fromUtf8(e.what())));
    }
  }
  return s;
}

CfgServer &CfgInit::curServer() {
  for (auto &[name, entry] : servers)
    if (name == serverName) return entry;
  servers.append({serverName, CfgServer{}});
  return servers.last().second;
}

const CfgServer *CfgInit::server(const QString &name) const {
  for (const auto &[n, entry] : servers)
    if (n == name) return &entry;
  return nullptr;
}

Json CfgInit::toJson(SecretStore &secrets) const {
  Json j;
  j["serverName"] = serverName.toStdString();
  Json list = Json::object();
  for (const auto &[name, entry] : servers) list[name.toStdString()] = entry.toJson(secrets);
  j["servers"] = list;
  j["darkMode"] = darkMode;
  j["fontName"] = textOrNull(fontName);
  return j;
}

CfgInit CfgInit::fromJson(const Json &map, SecretStore &secrets) {
  if (!map.is_object()) throw std::runtime_error("\"json\" is not an object");
  CfgInit c;
  const auto name = map.find("serverName");
  if (name == map.end() || !name->is_string()) wrongKind("serverName", "a text");
  c.serverName = QString::fromStdString(name->get<std::string>());
  const auto servers = map.find("servers");
  if (servers != map.end() && !servers->is_null()) {
    if (!servers->is_object()) wrongKind("servers", "an object");
    for (const auto &[key, value] : servers->items())
      c.servers.append({QString::fromStdString(key), CfgServer::fromJson(value, secrets)});
  }
  c.darkMode = boolOr(map, "darkMode", defaultDarkMode);
  c.fontName = optText(map, "fontName");
  return c;
}

Json CfgDevMode::toJson() const {
  return Json{{"dev", dev}, {"test", test},        {"debug", debug}, {"devServer", devServer},
              {"ssl", ssl}, {"checkSsl", checkSsl}};
}

CfgDevMode CfgDevMode::fromJson(const Json &map) {
  if (!map.is_object()) throw std::runtime_error("\"mode\" is not a mapping");
  CfgDevMode m;
  m.dev = boolOr(map, "dev", m.dev);
  m.devServer = boolOr(map, "devServer", m.devServer);
  m.debug = boolOr(map, "debug", m.debug);
  m.test = boolOr(map, "test", m.test);
  m.ssl = boolOr(map, "ssl", m.ssl);
  m.checkSsl = boolOr(map, "checkSsl", m.checkSsl);
  m.localSer = boolOr(map, "localSer", m.localSer);
  return m;
}

Json CfgDev::toJson() const {
  Json j;
  j["mode"] = mode ? mode->toJson() : Json(nullptr);
  j["testDev"] = testDev;
  return j;
}

CfgDev CfgDev::fromJson(const Json &map) {
  CfgDev d;
  const auto mode = map.find("mode");
  if (mode != map.end() && !mode->is_null()) d.mode = CfgDevMode::fromJson(*mode);
  d.testDev = boolOr(map, "testDev", false);
  return d;
}
