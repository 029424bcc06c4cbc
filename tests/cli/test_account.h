// A Unix account of a test's own, made for the life of the object and removed with it, for
// the part of an attacker who can change the scanned tree but nothing of root's.
#pragma once

#include <sys/types.h>

#include <string>

namespace clitest {

class CTestAccount {
 public:
  // `base` and this process's id make the name, so that runs at the same time never share
  // an account. Only root can make one; ok() says whether it was made.
  explicit CTestAccount(const std::string& base);
  ~CTestAccount();
  CTestAccount(const CTestAccount&) = delete;
  CTestAccount& operator=(const CTestAccount&) = delete;

  bool ok() const { return m_made; }
  const std::string& name() const { return m_name; }
  uid_t uid() const { return m_uid; }
  gid_t gid() const { return m_gid; }

  // Makes the calling process this account, with no group of root's; false when it could
  // not. For a child process only: there is no way back.
  bool Become() const;

 private:
  std::string m_name;
  bool m_made = false;
  uid_t m_uid = 0;
  gid_t m_gid = 0;
};

}  // namespace clitest
