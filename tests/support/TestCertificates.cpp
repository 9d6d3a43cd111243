#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace testing_support {
namespace {

bool run(const std::string& command) {
    const int status = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
    EXPECT_EQ(status, 0) << command;
    return status == 0;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

}  // namespace

TestCertificates::TestCertificates() {
    const std::string folder = "'" + folder_.path().string() + "'";
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    writeText(folder_.file("ca.ext"),
              "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n");
    writeText(folder_.file("server.ext"),
              std::string("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") +
                  "subjectAltName=DNS:" + kTestServerHost + ",IP:127.0.0.1\n");
    valid_ =
        run("cd " + folder + " && openssl req -x509" + key + " -keyout root.key -out root.pem -days 2" +
            " -subj '/O=Lobby Tests, Inc./CN=" + kTestRootName + "'" +
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign") &&
        run("cd " + folder + " && openssl req" + key +
            " -keyout intermediate.key -out intermediate.csr -subj '/CN=Lobby Test Intermediate'") &&
        run("cd " + folder + " && openssl x509 -req -in intermediate.csr -CA root.pem -CAkey root.key" +
            " -CAcreateserial -out intermediate.pem -days 2 -extfile ca.ext") &&
        run("cd " + folder + " && openssl req" + key +
            " -keyout server.key -out server.csr -subj '/CN=" + kTestServerHost + "'") &&
        run("cd " + folder +
            " && openssl x509 -req -in server.csr -CA intermediate.pem -CAkey intermediate.key" +
            " -CAcreateserial -out server.pem -days 2 -extfile server.ext") &&
        run("cd " + folder + " && cat server.pem intermediate.pem > chain.pem");
}

}  // namespace testing_support
