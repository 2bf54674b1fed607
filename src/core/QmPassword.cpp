#include "QmPassword.h"

#include "QmErrors.h"
#include "QmLog.h"
#include "QmText.h"

#include <QRandomGenerator>
#include <QStringList>
#include <openssl/evp.h>
#include <optional>

namespace {
constexpr qsizetype SaltBytes = 16;
constexpr qsizetype HashBytes = 32;
// A stored text asking for more work than this is refused rather than letting
// an edited row stall the login for minutes.
constexpr int MaxIterations = 30 * PasswordIterations;
const QString Scheme = QStringLiteral("pbkdf2-sha256");

// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes. Computed by libcrypto,
// which takes a quarter of the time Qt's own PBKDF2 needs for the same bytes:
// the login waits on it.
std::optional<QByteArray> derive(const QString &plain, const QByteArray &salt, int iterations)
{
    const QByteArray password = plain.toUtf8();
    QByteArray key(HashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), int(key.size()), reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> fromBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Every byte is compared whatever the first difference: the time taken says
// nothing about how much of a guess was right.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString EncodePassword(const QString &plain)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const std::optional<QByteArray> hash = derive(plain, salt, PasswordIterations);
    if (!hash)
        throw EQmError(QStringLiteral("密码无法加密，未保存。"));
    return Scheme + u'$' + QString::number(PasswordIterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
        + QString::fromLatin1(hash->toBase64());
}

bool VerifyPassword(const QString &plain, const QString &stored, const QString &userCode)
{
    const QStringList fields = stored.split(u'$');
    if (fields.size() != 4 || fields[0] != Scheme)
        return false;
    const int iterations = IsDigits(fields[1]) ? TextToInt(fields[1]).value_or(0) : 0;
    if (iterations < PasswordIterations || iterations > MaxIterations) {
        LogError(QStringLiteral("密码验证"), ErrSepPlain,
                 QStringLiteral("用户 %1 保存的密码散列迭代次数为 %2，不在本程序接受的 %3 至 %4 次之内，按密码错误处理")
                     .arg(userCode, fields[1].left(12), QString::number(PasswordIterations),
                          QString::number(MaxIterations)));
        return false;
    }
    const std::optional<QByteArray> salt = fromBase64(fields[2]);
    const std::optional<QByteArray> hash = fromBase64(fields[3]);
    if (!salt || !hash || salt->isEmpty() || hash->size() != HashBytes)
        return false;
    const std::optional<QByteArray> derived = derive(plain, *salt, iterations);
    return derived && equalConstantTime(*derived, *hash);
}
