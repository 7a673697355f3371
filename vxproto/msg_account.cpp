#include "vxproto/msg_account.h"

const WireTable<ResHttpInit> &ResHttpInit::wire() {
  using W = Wire<ResHttpInit>;
  static const WireTable<ResHttpInit> t{{W::req<CredentialCodec>("session", &ResHttpInit::session)}};
  return t;
}

const WireTable<ResLogin> &ResLogin::wire() {
  using W = Wire<ResLogin>;
  static const WireTable<ResLogin> t{{W::req<CredentialCodec>("cookie", &ResLogin::cookie)}};
  return t;
}

const WireTable<ResLoginCookie> &ResLoginCookie::wire() {
  using W = Wire<ResLoginCookie>;
  static const WireTable<ResLoginCookie> t{{
      W::req("uid", &ResLoginCookie::uid),
      W::req<NameCodec>("nick", &ResLoginCookie::nick, "name"),
      W::req("right", &ResLoginCookie::right),
      W::req("h_dbTs", &ResLoginCookie::h_dbTs),
      W::req("testDev", &ResLoginCookie::testDev),
  }};
  return t;
}

const WireTable<ResOauthStart2> &ResOauthStart2::wire() {
  using W = Wire<ResOauthStart2>;
  static const WireTable<ResOauthStart2> t{{
      W::req("authUrl", &ResOauthStart2::authUrl),
      W::req<CredentialCodec>("token", &ResOauthStart2::token),
  }};
  return t;
}

const WireTable<ResOauthCheck> &ResOauthCheck::wire() {
  using W = Wire<ResOauthCheck>;
  static const WireTable<ResOauthCheck> t{{
      W::req<NameCodec>("email", &ResOauthCheck::email),
      W::req<CredentialCodec>("cookie", &ResOauthCheck::cookie),
  }};
  return t;
}

const WireTable<ResOauthRegister> &ResOauthRegister::wire() {
  using W = Wire<ResOauthRegister>;
  static const WireTable<ResOauthRegister> t{{W::req<CredentialCodec>("cookie", &ResOauthRegister::cookie)}};
  return t;
}

const WireTable<ResUserQuery> &ResUserQuery::wire() {
  using W = Wire<ResUserQuery>;
  static const WireTable<ResUserQuery> t{{
      W::req("uid", &ResUserQuery::uid),
      W::req("memo", &ResUserQuery::memo),
      W::req<NameCodec>("email", &ResUserQuery::email),
      W::req<NameCodec>("name", &ResUserQuery::name),
      W::req("mts", &ResUserQuery::mts),
  }};
  return t;
}

const WireTable<CmdHttpInit> &CmdHttpInit::wire() {
  using W = Wire<CmdHttpInit>;
  static const WireTable<CmdHttpInit> t{{
      W::req("devType", &CmdHttpInit::devType),
      W::req("appType", &CmdHttpInit::appType),
      W::req("ver", &CmdHttpInit::ver),
      W::req("muid", &CmdHttpInit::muid),
  }};
  return t;
}

const WireTable<CmdLogin> &CmdLogin::wire() {
  using W = Wire<CmdLogin>;
  static const WireTable<CmdLogin> t{{
      W::req<NameCodec>("email", &CmdLogin::email),
      W::req<CredentialCodec>("authen", &CmdLogin::authen),
  }};
  return t;
}

const WireTable<CmdLoginCookie> &CmdLoginCookie::wire() {
  using W = Wire<CmdLoginCookie>;
  static const WireTable<CmdLoginCookie> t{{
      W::req<NameCodec>("email", &CmdLoginCookie::email),
      W::req<CredentialCodec>("cookie", &CmdLoginCookie::cookie),
  }};
  return t;
}

const WireTable<CmdReg> &CmdReg::wire() {
  using W = Wire<CmdReg>;
  static const WireTable<CmdReg> t{{
      W::req<NameCodec>("email", &CmdReg::email),
      W::req<CredentialCodec>("authen", &CmdReg::authen),
      W::req<NameCodec>("phone", &CmdReg::phone),
      W::req<NameCodec>("name", &CmdReg::name),
  }};
  return t;
}

const WireTable<CmdChangePw> &CmdChangePw::wire() {
  using W = Wire<CmdChangePw>;
  static const WireTable<CmdChangePw> t{{
      W::req<NameCodec>("email", &CmdChangePw::email),
      W::req<CredentialCodec>("oldPw", &CmdChangePw::oldPw),
      W::req<CredentialCodec>("newPw", &CmdChangePw::newPw),
  }};
  return t;
}

const WireTable<CmdOauthStart2> &CmdOauthStart2::wire() {
  static const WireTable<CmdOauthStart2> t{};
  return t;
}

const WireTable<CmdOauthCheck> &CmdOauthCheck::wire() {
  static const WireTable<CmdOauthCheck> t{};
  return t;
}

const WireTable<CmdOauthRegister> &CmdOauthRegister::wire() {
  static const WireTable<CmdOauthRegister> t{};
  return t;
}

const WireTable<CmdUserModify> &CmdUserModify::wire() {
  using W = Wire<CmdUserModify>;
  static const WireTable<CmdUserModify> t{{W::req<NameCodec>("nick", &CmdUserModify::nick)}};
  return t;
}

const WireTable<CmdUserQuery> &CmdUserQuery::wire() {
  using W = Wire<CmdUserQuery>;
  static const WireTable<CmdUserQuery> t{{
      W::req("uid", &CmdUserQuery::uid),
      W::req("roomUid", &CmdUserQuery::roomUid),
  }};
  return t;
}

const WireTable<CmdReport> &CmdReport::wire() {
  using W = Wire<CmdReport>;
  static const WireTable<CmdReport> t{{
      W::req<NameCodec>("email", &CmdReport::email),
      W::req("ver", &CmdReport::ver),
      W::req("platform", &CmdReport::platform),
      W::req("buildAt", &CmdReport::buildAt),
      W::req("env", &CmdReport::env),
      W::req("msg", &CmdReport::msg),
      W::req("log", &CmdReport::log),
  }};
  return t;
}
