// The shortage register over a large catalogue (20,000 products, every one
// registered): a registration (the row looked up, then added to) and the list
// 药品缺药一览表 opened through its Show function until it is up, the join of
// the register with the catalogue included.
// Targets: a registration under 50 ms (one transaction, written through to
// disk), the list up in under a second.
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmLYpQyCx.h"
#include "QmModalProbe.h"
#include "QmScriptedMessages.h"
#include "QmShortage.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Products = 20000;
constexpr int Registrations = 200;

void fill()
{
    static const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "维生素C片", "感冒灵颗粒", "布洛芬缓释胶囊",
                                        "板蓝根颗粒", "头孢克肟分散片", "藿香正气水"};
    QmTransaction tx;
    for (int i = 1; i <= Products; ++i) {
        QmExec("insert into QmSpjk(Fspid, Fszm, Fspmc, Fspgg, Fspcd, FSplb, Fjx, Fspdw) "
               "values(?, ?, ?, '0.25g*24粒', '华北制药股份有限公司', '西药', '胶囊剂', '盒')",
               QVariantList{i, QString::number(100000 + i), QString(QString::fromUtf8(names[i % 8]) + QString::number(i))});
        QmExec("insert into T3_YpQyDj(FSpid, FSL) values(?, ?)", QVariantList{Products + 1 - i, 1 + i % 7});
    }
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QmTestFixture fx;
    vnAnimateForm = false;
    fill();
    QmScriptedMessages messages;   // "登记成功！" answered without a box

    std::vector<double> times;
    QElapsedTimer t;
    for (int i = 0; i < Registrations; ++i) {
        const QString id = QString::number(1 + (i * 97) % Products);
        t.start();
        RegisterShortage(id, 2);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());

    double listUp = 0;
    int rows = 0;
    t.start();
    OnNextModal([&](QDialog *d) {
        listUp = t.nsecsElapsed() / 1e6;
        rows = static_cast<TFrmQmLYpQyCx *>(d)->qryBill->RecordCount();
    });
    ShowYpQyCx();

    std::printf("shortage register of %d products, all registered\n", Products);
    std::printf("  registration median:  %8.1f ms, slowest %.1f ms of %d (target < 50)\n", times[times.size() / 2],
                times.back(), Registrations);
    std::printf("  list up:              %8.1f ms (target < 1000), %d rows\n", listUp, rows);
    return 0;
}
