#pragma once
// The records of the configuration files of the data folder: pref.json (CfgInit, CfgServer) and
// setting.yml (CfgDev, CfgDevMode).
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "cobase/json.h"

class SecretStore;

/// The login memory of one server. The cookie is a credential: its stored form is protected.
struct CfgServer {
  std::optional<QString> loginEmail;
  std::optional<QString> loginCookie;

  /// Throws std::runtime_error when the e-mail is longer than a name's cap or the cookie than a
  /// credential's (vxproto/field_caps.h).
  Json toJson(SecretStore &secrets) const;
  /// A protected cookie that cannot be read (key missing, damaged) or is longer than a
  /// credential's cap reads as none, logged without its value: the user signs in again. An
  /// e-mail longer than a name's cap fails like a value of the wrong kind.
  static CfgServer fromJson(const Json &map, SecretStore &secrets);
};

/// The content of pref.json.
struct CfgInit {
  static constexpr bool defaultDarkMode = true;

  QString serverName = QStringLiteral("prod");
  QList<std::pair<QString, CfgServer>> servers;  // in the file's order
  bool darkMode = defaultDarkMode;
  std::optional<QString> fontName;

  /// The entry of the chosen server, added (both fields none) when there is none.
  CfgServer &curServer();
  const CfgServer *server(const QString &name) const;

  /// {"serverName", "servers", "darkMode", "fontName"}, in that order.
  Json toJson(SecretStore &secrets) const;
  /// Throws std::runtime_error saying what is wrong when "serverName" is not a text or a member
  /// has the wrong kind.
  static CfgInit fromJson(const Json &map, SecretStore &secrets);
};

/// The developer switches of setting.yml.
struct CfgDevMode {
  bool dev = false;
  bool devServer = false;
  bool debug = false;
  bool test = false;
  bool ssl = true;
  bool checkSsl = true;
  bool localSer = true;  // read, never written: a saved file reads back true

  /// {"dev", "test", "debug", "devServer", "ssl", "checkSsl"}.
  Json toJson() const;
  /// An absent or null switch takes its default; one that is not a boolean fails.
  static CfgDevMode fromJson(const Json &map);
};

struct CfgDev {
  std::optional<CfgDevMode> mode;
  bool testDev = false;

  /// The switches, or the defaults when the file had none.
  CfgDevMode switches() const { return mode.value_or(CfgDevMode{}); }
  Json toJson() const;  // {"mode": switches or null, "testDev"}
  static CfgDev fromJson(const Json &map);
};
