#pragma once
// One local server per test suite, with every test's "auto" server pointed at it: a mixin over
// a fixture `Base` whose SetUp makes the client's settings (the store's, the note core's or the
// application's fixture alike).
#include "vxnet/net.h"
#include "vxnet/tests/local_server.h"

template <class Base>
class LocalServerSuite : public Base {
 public:
  static void SetUpTestSuite() { server_ = new LocalServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static LocalServer &server() { return *server_; }

 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    Net::bases().autoTest = server_->base;
  }

  static inline LocalServer *server_ = nullptr;
};
