#include "vxserver/tests/proto_client.h"

#include "vxproto/msg_account.h"

namespace vxserver {

void ProtoClient::signIn(const QString &email, const QString &pw) {
  if (!session) session = send(CmdHttpInit{}).session;
  CmdReg reg;
  reg.email = email;
  reg.authen = pw;
  postMap(reg.toJson());  // "alreadyUser" the second time
  CmdLogin login;
  login.email = email;
  login.authen = pw;
  cookie = send(login).cookie;
}

}  // namespace vxserver
