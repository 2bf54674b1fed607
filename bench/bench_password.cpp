// Login hash benchmark: checking a password against a stored hash of the
// program's iteration count (what the login waits for), beside the same
// PBKDF2-HMAC-SHA256 computed by Qt's QPasswordDigestor, which the program
// used before. Median of the runs, alternated so both see the same machine.
// Target: the check at most half of Qt's time.
//
//   bench_password [runs=5]
#include "QmPassword.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPasswordDigestor>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template<typename F>
double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString password = QStringLiteral("王小明2009");
    const QString stored = EncodePassword(password);
    const QStringList fields = stored.split(u'$');
    const QByteArray salt = QByteArray::fromBase64(fields[2].toLatin1());

    std::vector<double> ours, qt;
    for (int i = 0; i < runs; ++i) {
        bool ok = false;
        ours.push_back(timeMs([&] { ok = VerifyPassword(password, stored); }));
        if (!ok) {
            std::fprintf(stderr, "the stored hash does not verify\n");
            return 2;
        }
        qt.push_back(timeMs([&] {
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                               PasswordIterations, 32);
        }));
    }
    const double a = median(ours), b = median(qt);
    std::printf("PBKDF2-SHA256, %d iterations, median of %d\n", PasswordIterations, runs);
    std::printf("  VerifyPassword (libcrypto): %8.1f ms\n", a);
    std::printf("  QPasswordDigestor:          %8.1f ms\n", b);
    const double ratio = a / b;
    std::printf("login hash: ratio %.2f (target <= 0.50)\n", ratio);
    return ratio <= 0.5 ? 0 : 1;
}
