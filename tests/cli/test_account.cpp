/*
 * Has useradd make the account and reads its ids back from the account database; unless both work,
 * m_made ends up false and Become changes nothing.
 */
#include "tests/cli/test_account.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace clitest {

CTestAccount::CTestAccount(const std::string& base)
    : m_name(base + "-" + std::to_string(getpid())) {
  if (geteuid() != 0) return;
  const std::string add =
      "useradd --system --no-create-home --home-dir /nonexistent "
      "--shell /usr/sbin/nologin " +
      m_name + " >/dev/null 2>&1";
  if (std::system(add.c_str()) != 0) return;
  m_made = true;
  const struct passwd* account = getpwnam(m_name.c_str());
  if (account == nullptr || account->pw_uid == 0) {
    m_made = false;
    return;
  }
  m_uid = account->pw_uid;
  m_gid = account->pw_gid;
}

CTestAccount::~CTestAccount() {
  // Goes by the account database, not by m_made, so an account the constructor turned down is
  // removed too.
  if (getpwnam(m_name.c_str()) == nullptr) return;
  const std::string remove = "userdel " + m_name + " >/dev/null 2>&1";
  if (std::system(remove.c_str()) != 0) return;
}

bool CTestAccount::Become() const {
  // The user id goes last, because changing the groups needs the root rights that setuid gives up.
  return m_made && setgroups(0, nullptr) == 0 && setgid(m_gid) == 0 && setuid(m_uid) == 0 &&
         getuid() == m_uid && geteuid() == m_uid;
}

}  // namespace clitest
