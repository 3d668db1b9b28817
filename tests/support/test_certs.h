#pragma once
// A throwaway certificate authority and a server certificate for 127.0.0.1,
// ::1 and localhost, made in memory at test time (EC P-256, valid from an
// hour ago for 30 days).

#include <string>

namespace zevo::test {

struct TestCertificates {
  std::string ca_pem;    // the CA certificate clients trust
  std::string cert_pem;  // the server certificate, issued by the CA
  std::string key_pem;   // the server's private key
};

// Throws std::runtime_error with OpenSSL's message when a step fails.
TestCertificates make_test_certificates();

}  // namespace zevo::test
