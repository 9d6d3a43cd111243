#pragma once

// A private certificate authority for TLS tests, made with the `openssl` command in a scratch folder:
// a self-signed root, an intermediate signed by it, and a server certificate for "lobby.test" and
// 127.0.0.1 signed by the intermediate. The server presents its certificate and the intermediate.

#include <string>

#include "support/ScratchFolder.h"

namespace testing_support {

inline constexpr const char* kTestRootName = "Lobby Test Root CA";
inline constexpr const char* kTestServerHost = "lobby.test";

class TestCertificates {
  public:
    TestCertificates();

    [[nodiscard]] bool valid() const { return valid_; }
    [[nodiscard]] std::string rootPath() const { return folder_.file("root.pem").string(); }
    [[nodiscard]] std::string intermediatePath() const { return folder_.file("intermediate.pem").string(); }
    [[nodiscard]] std::string chainPath() const {
        return folder_.file("chain.pem").string();
    }  // server + intermediate
    [[nodiscard]] std::string keyPath() const { return folder_.file("server.key").string(); }

  private:
    ScratchFolder folder_;
    bool valid_ = false;
};

}  // namespace testing_support
