#pragma once
// Account and session messages: sign-in, sign-up, password, Google sign-in through the server,
// nickname, user query, problem report.
#include "vxproto/wire.h"

struct ResHttpInit : WireMsg<ResHttpInit> {
  static constexpr const char *kName = "ResHttpInit";
  QString session;
  static const WireTable<ResHttpInit> &wire();
};

struct ResLogin : WireMsg<ResLogin> {
  static constexpr const char *kName = "ResLogin";
  QString cookie;
  static const WireTable<ResLogin> &wire();
};

struct ResLoginCookie : WireMsg<ResLoginCookie> {
  static constexpr const char *kName = "ResLoginCookie";
  qint64 uid = 0;
  QString nick;  // from "nick", else from "name"
  QString right;
  QString h_dbTs;
  bool testDev = false;
  static const WireTable<ResLoginCookie> &wire();
};

struct ResOauthStart2 : WireMsg<ResOauthStart2> {
  static constexpr const char *kName = "ResOauthStart2";
  QString authUrl;
  QString token;
  static const WireTable<ResOauthStart2> &wire();
};

struct ResOauthCheck : WireMsg<ResOauthCheck> {
  static constexpr const char *kName = "ResOauthCheck";
  QString email;
  QString cookie;  // empty when the Google account has no user yet
  static const WireTable<ResOauthCheck> &wire();
};

struct ResOauthRegister : WireMsg<ResOauthRegister> {
  static constexpr const char *kName = "ResOauthRegister";
  QString cookie;
  static const WireTable<ResOauthRegister> &wire();
};

// Also the element of the friend list.
struct ResUserQuery : WireMsg<ResUserQuery> {
  static constexpr const char *kName = "ResUserQuery";
  qint64 uid = 0;
  QString memo;
  QString email;
  QString name;
  qint64 mts = 0;  // epoch seconds, kept as the integer received
  static const WireTable<ResUserQuery> &wire();
};

struct ResReport : ResEmpty<ResReport> {
  static constexpr const char *kName = "ResReport";
};
struct ResChangePw : ResEmpty<ResChangePw> {
  static constexpr const char *kName = "ResChangePw";
};
struct ResUserModify : ResEmpty<ResUserModify> {
  static constexpr const char *kName = "ResUserModify";
};

struct CmdHttpInit : CmdBase<CmdHttpInit, ResHttpInit> {
  static constexpr const char *kName = "CmdHttpInit";
  static constexpr const char *kType = "httpInit";
  QString devType = "win";
  QString appType;  // "B" beta channel, "D" developer, "P" otherwise
  qint64 ver = 0;   // major * 10000 + minor * 100 + patch
  QString muid = "win";
  static const WireTable<CmdHttpInit> &wire();
};

struct CmdLogin : CmdBase<CmdLogin, ResLogin> {
  static constexpr const char *kName = "CmdLogin";
  static constexpr const char *kType = "login";
  QString email;
  QString authen;  // the password
  static const WireTable<CmdLogin> &wire();
};

struct CmdLoginCookie : CmdBase<CmdLoginCookie, ResLoginCookie> {
  static constexpr const char *kName = "CmdLoginCookie";
  static constexpr const char *kType = "loginCookie";
  QString email;
  QString cookie;
  static const WireTable<CmdLoginCookie> &wire();
};

struct CmdReg : CmdBase<CmdReg, ResReport> {
  static constexpr const char *kName = "CmdReg";
  static constexpr const char *kType = "reg";
  QString email;
  QString authen;
  QString phone;
  QString name;
  static const WireTable<CmdReg> &wire();
};

struct CmdChangePw : CmdBase<CmdChangePw, ResChangePw> {
  static constexpr const char *kName = "CmdChangePw";
  static constexpr const char *kType = "changePw";
  QString email;
  QString oldPw;
  QString newPw;
  static const WireTable<CmdChangePw> &wire();
};

struct CmdOauthStart2 : CmdBase<CmdOauthStart2, ResOauthStart2> {
  static constexpr const char *kName = "CmdOauthStart2";
  static constexpr const char *kType = "oauthStart2";
  static const WireTable<CmdOauthStart2> &wire();
};

struct CmdOauthCheck : CmdBase<CmdOauthCheck, ResOauthCheck> {
  static constexpr const char *kName = "CmdOauthCheck";
  static constexpr const char *kType = "oauthCheck";
  static const WireTable<CmdOauthCheck> &wire();
};

struct CmdOauthRegister : CmdBase<CmdOauthRegister, ResOauthRegister> {
  static constexpr const char *kName = "CmdOauthRegister";
  static constexpr const char *kType = "oauthRegister";
  static const WireTable<CmdOauthRegister> &wire();
};

struct CmdUserModify : CmdBase<CmdUserModify, ResUserModify> {
  static constexpr const char *kName = "CmdUserModify";
  static constexpr const char *kType = "userModify";
  QString nick;
  static const WireTable<CmdUserModify> &wire();
};

struct CmdUserQuery : CmdBase<CmdUserQuery, ResUserQuery> {
  static constexpr const char *kName = "CmdUserQuery";
  static constexpr const char *kType = "friendQuery";
  qint64 uid = 0;
  qint64 roomUid = 0;
  static const WireTable<CmdUserQuery> &wire();
};

struct CmdReport : CmdBase<CmdReport, ResReport> {
  static constexpr const char *kName = "CmdReport";
  static constexpr const char *kType = "report";
  QString email;
  QString ver = "2.11.25";
  QString platform = "windows";
  QString buildAt = "24-01-23T13";
  QString env;  // "dev", "preview" or "prod"
  QString msg;
  QString log;  // the whole current log file
  static const WireTable<CmdReport> &wire();
};
