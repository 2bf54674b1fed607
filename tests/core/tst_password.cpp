// Stored passwords: salted PBKDF2-HMAC-SHA256 hashes that verify but never decode.
#include "QmPassword.h"
#include "QmTestFixture.h"
#include "QmTestRows.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {
// The published PBKDF2-HMAC-SHA256 test vector: "password", salt "salt", 4096 rounds.
const QString KnownHash = "pbkdf2-sha256$4096$c2FsdA==$"
                          + QString::fromLatin1(QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d"
                                                                    "962893a001ce4e11a4963873aa98134a")
                                                    .toBase64());

// "password" with salt "salt" at the program's iteration count, as Python's
// hashlib.pbkdf2_hmac computes it.
const QString KnownHashAtProgramCount = "pbkdf2-sha256$" + QString::number(PasswordIterations) + "$c2FsdA==$"
                                        + QString::fromLatin1(QByteArray::fromHex("ca64cfe28ca5559c62fba4afcb19f268"
                                                                                  "89a67d5b135e571bffb087647e01becd")
                                                                  .toBase64());

// The hash as Qt's own PBKDF2 makes it, the way stored passwords were made before.
QByteArray qtHash(const QString &plain, const QByteArray &salt, int iterations)
{
    // Returns the raw 32-byte derived key; callers base64 it into the fourth '$' field, so tests
    // can build stored texts with any salt and round count without going through EncodePassword.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt, iterations, 32);
}
} // namespace

// Each case checks EncodePassword and VerifyPassword only through their results: the shape of the
// stored text, round trips, refusals, and agreement with hashes made independently.
class TstPassword : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodedPasswordVerifies_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("wrong");
        // Each plain password is paired with a near miss: the empty password against a single
        // space, and a non-ASCII password holding the '$' field separator against one differing
        // only in its last digit.
        QTest::newRow("empty") << "" << " ";
        QTest::newRow("Chinese, digits, dollar") << "王小明$2009" << "王小明$2008";
    }
    void encodedPasswordVerifies()
    {
        QFETCH(QString, plain);
        QFETCH(QString, wrong);
        const QString stored = EncodePassword(plain);
        // The pattern pins the stored shape: a 16-byte salt encodes to 24 base64 characters ending
        // "==" (22 plus padding), and a 32-byte hash to 44 ending in one "=" (43 plus padding).
        QVERIFY2(QRegularExpression("^pbkdf2-sha256\\$" + QString::number(PasswordIterations)
                                     + "\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$")
                     .match(stored)
                     .hasMatch(),
                 qPrintable(stored));
        // Every string contains the empty string, so the leak check only means something for a
        // non-empty password.
        if (!plain.isEmpty())
            QVERIFY(!stored.contains(plain));
        QVERIFY(VerifyPassword(plain, stored));
        QVERIFY(!VerifyPassword(wrong, stored));
    }

    void equalPasswordsGiveDifferentTexts()
    {
        const QString a = EncodePassword("1234");
        const QString b = EncodePassword("1234");
        // The two texts can differ only if each call draws its own salt; both must still verify.
        QVERIFY(a != b);
        QVERIFY(VerifyPassword("1234", a));
        QVERIFY(VerifyPassword("1234", b));
    }

    void standardAlgorithm()
    {
        // KnownHashAtProgramCount was computed for exactly this count, so the vector and the
        // constant must move together.
        QCOMPARE(PasswordIterations, 200000);
        // Verifying an externally computed hash shows the scheme is standard PBKDF2 and not merely
        // self-consistent; a one-letter case change must fail.
        QVERIFY(VerifyPassword("password", KnownHashAtProgramCount));
        QVERIFY(!VerifyPassword("Password", KnownHashAtProgramCount));
    }

    // A stored hash with fewer iterations than the program writes is refused
    // like a wrong password (a planted hash is cheap to make and to guess),
    // and the error log says why.
    void weakerHashesAreRefused_data()
    {
        QTest::addColumn<int>("iterations");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one") << 1 << false;
        QTest::newRow("the published test vector's") << 4096 << false;
        // The rows bracket the threshold: one round below the program's count is refused, the
        // count itself and one above are accepted.
        QTest::newRow("one fewer than the program's") << PasswordIterations - 1 << false;
        QTest::newRow("the program's") << PasswordIterations << true;
        QTest::newRow("more than the program's") << PasswordIterations + 1 << true;
    }
    void weakerHashesAreRefused()
    {
        QFETCH(int, iterations);
        QFETCH(bool, accepted);
        QmTestFixture fx(false);
        // A fixed 16-byte salt keeps the text well-formed, so only the round count decides the
        // outcome.
        const QByteArray salt = "0123456789abcdef";
        const QString stored = "pbkdf2-sha256$" + QString::number(iterations) + '$'
            + QString::fromLatin1(salt.toBase64()) + '$'
            + QString::fromLatin1(qtHash("888", salt, iterations).toBase64());
        // When refused, the log must name the third argument as well as both the stored and the
        // required counts; an accepted hash must leave the log empty.
        QCOMPARE(VerifyPassword("888", stored, "1001"), accepted);
        const QString log = errorLogLines().join('\n');
        if (accepted) {
            QCOMPARE(log, QString());
        } else {
            QVERIFY2(log.contains("1001") && log.contains(QString::number(iterations))
                         && log.contains(QString::number(PasswordIterations)),
                     qPrintable(log));
        }
    }

    // The users' stored hashes stay valid across the change of library: a hash
    // made by Qt verifies, and a new hash is what Qt computes for its salt.
    void sameHashAsQt_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("iterations");
        QTest::newRow("Chinese, the stored iteration count") << "王小明$2009" << PasswordIterations;
        QTest::newRow("empty") << "" << PasswordIterations;
        // The character encodes to 3 UTF-8 bytes, so 70 of them give a 210-byte key, longer than
        // SHA-256's 64-byte block; HMAC then hashes the key first, and both implementations must
        // agree on that path.
        QTest::newRow("longer than a hash block") << QString(70, u'密') << PasswordIterations;
    }
    void sameHashAsQt()
    {
        QFETCH(QString, plain);
        QFETCH(int, iterations);
        QByteArray salt(16, Qt::Uninitialized);
        // A fresh random salt each run keeps the check from depending on one lucky value.
        QRandomGenerator::global()->generate(salt.begin(), salt.end());
        const QString madeByQt = "pbkdf2-sha256$" + QString::number(iterations) + '$'
            + QString::fromLatin1(salt.toBase64()) + '$'
            + QString::fromLatin1(qtHash(plain, salt, iterations).toBase64());
        QVERIFY(VerifyPassword(plain, madeByQt));
        QVERIFY(!VerifyPassword(plain + u'1', madeByQt));

        // The stored text splits on '$' into scheme, count, salt and hash; re-deriving with Qt
        // from the parsed salt and count must give the stored hash bytes.
        const QStringList made = EncodePassword(plain).split(u'$');
        QCOMPARE(made.size(), 4);
        QCOMPARE(QByteArray::fromBase64(made[3].toLatin1()),
                 qtHash(plain, QByteArray::fromBase64(made[2].toLatin1()), made[1].toInt()));
    }

    // Anything that is not a well-formed hash never lets a password in.
    void malformedStoredTextsRefuse_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("stored");
        QString rounds = KnownHash;
        // The text stays well-formed but its hash no longer matches the count; 4097 is also below
        // the program's count, so it is refused either way.
        rounds.replace("$4096$", "$4097$");
        QTest::newRow("other iteration count") << "password" << rounds;
        QTest::newRow("empty text") << "" << "";
        QTest::newRow("plain text stored") << "1234" << "1234";
        QTest::newRow("old scrambled code") << "" << "3fa8c21b9e0d47";
        QTest::newRow("other scheme") << "password" << QString(KnownHash).replace("sha256", "sha1");
        QTest::newRow("missing field") << "password" << "pbkdf2-sha256$4096$c2FsdA==";
        // Zero rounds must be refused outright rather than yielding a degenerate key.
        QTest::newRow("zero rounds") << "password" << QString(KnownHash).replace("$4096$", "$0$");
        QTest::newRow("absurd rounds") << "password" << QString(KnownHash).replace("$4096$", "$2000000000$");
        // '*' is not a base64 character, so the salt cannot decode.
        QTest::newRow("bad salt") << "password" << QString(KnownHash).replace("c2FsdA==", "c2F*dA==");
        // The hash field decodes to 16 bytes, half of a SHA-256 key.
        QTest::newRow("short hash") << "password" << "pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjQ==";
    }
    void malformedStoredTextsRefuse()
    {
        QFETCH(QString, plain);
        QFETCH(QString, stored);
        QVERIFY(!VerifyPassword(plain, stored));
    }
};

QTEST_GUILESS_MAIN(TstPassword)
#include "tst_password.moc"
