#pragma once
// User passwords are stored as salted PBKDF2-HMAC-SHA256 hashes, never in a
// form that can be turned back into the password:
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
// The iteration count travels with the hash, so it can be raised later
// without invalidating stored passwords.
#include <QString>

inline constexpr int PasswordIterations = 200000;

// A fresh random salt on every call: equal passwords give different texts.
// The empty password is hashed like any other.
QString EncodePassword(const QString &plain);
// True when plain is the password stored; false for a wrong password and for
// a stored text that is not a hash of this kind. Compares in constant time.
// A hash with fewer iterations than the program writes is refused as well:
// the program never wrote it, and it is cheap to make and to guess. That
// refusal is logged with userCode, so that a pharmacy locked out learns why.
bool VerifyPassword(const QString &plain, const QString &stored, const QString &userCode = {});
