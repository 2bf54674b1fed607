// Input-code benchmark: the pinyin and wubi codes (kinds 3 and 4) of 10,000
// product names, as the product import or a re-coding of the catalogue would
// ask for them, starting without the table, so its one read from
// QmCharacterCode.rcc is part of the figure. The table read alone is timed
// as well, as the best of several runs.
//
//   bench_charactercode [names=10000]
#include "QmCharacterCode.h"
#include "QmTestFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {
// Product names built from real pieces: a salt or prefix, an active
// substance or herb, and a dosage form, now and then with a strength.
QStringList productNames(int count)
{
    const QStringList prefixes = {"",     "",     "",     "复方", "盐酸", "注射用", "小儿", "硫酸",
                                  "阿奇", "左旋", "醋酸", "维C",  "加味", "新",     "强力", "酒石酸"};
    const QStringList cores = {"阿莫西林", "头孢克肟",   "布洛芬",   "对乙酰氨基酚", "氨溴索",   "板蓝根",
                               "连花清瘟", "藿香正气",   "六味地黄", "银翘解毒",     "甘草",     "二甲双胍",
                               "硝苯地平", "奥美拉唑",   "蒙脱石",   "丹参",         "三七",     "感冒清热",
                               "西洋参",   "牛黄解毒",   "氯雷他定", "阿托伐他汀",   "维生素B6", "枸杞子",
                               "川贝枇杷", "健胃消食",   "补中益气", "云南白药",     "红霉素",   "左氧氟沙星",
                               "金银花",   "黄芪",       "当归",     "白术",         "逍遥",     "双黄连"};
    const QStringList forms = {"片",     "胶囊",   "颗粒", "口服液", "丸",   "软膏",   "注射液", "缓释片",
                               "分散片", "滴丸",   "糖浆", "喷雾剂", "散",   "肠溶片", "软胶囊", "饮片"};
    const QStringList strengths = {"", "", "", " 0.25g", " 10mg", " 100ml", " 12袋", " 24粒"};
    QStringList names;
    names.reserve(count);
    unsigned seed = 12345;
    auto next = [&seed](qsizetype n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(n));
    };
    for (int i = 0; i < count; ++i)
        names << prefixes[next(prefixes.size())] + cores[next(cores.size())] + forms[next(forms.size())]
                     + strengths[next(strengths.size())];
    return names;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    QmTestFixture fx(false);
    const QStringList names = productNames(count);
    qsizetype chars = 0;
    for (const QString &n : names)
        chars += n.size();

    double bestLoad = 1e9;
    for (int run = 0; run < 5; ++run) {
        DropCharacterCodeTable();
        QElapsedTimer t;
        t.start();
        GetCharacterCode(QStringLiteral("阿"), 3);
        bestLoad = std::min(bestLoad, t.nsecsElapsed() / 1e6);
    }

    double best = 1e9;
    qsizetype total = 0;
    for (int run = 0; run < 5; ++run) {
        DropCharacterCodeTable();
        QElapsedTimer t;
        t.start();
        total = 0;
        for (const QString &n : names) {
            total += GetCharacterCode(n, 3).size();
            total += GetCharacterCode(n, 4).size();
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    std::printf("input codes: %d names (%lld characters), kinds 3 and 4, table load included: %.2f ms "
                "(best of 5; %lld code characters)\n",
                count, (long long)chars, best, (long long)total);
    std::printf("table load alone (read QmCharacterCode.rcc, decode, parse): %.2f ms (best of 5)\n", bestLoad);
    return 0;
}
