// The catalogue browser's list over a large catalogue (20,000 products, 12
// categories and dosage forms): preparing the pane (query, layout file, tree,
// the find field's sort), a press on a tree node, a find-box keystroke in
// filter mode, and the delete guard over 100,000 counter-sale lines.
// Targets: the pane ready in under a second, a node or a keystroke under 100 ms,
// the guard under 50 ms.
#include "QmDataSet.h"
#include "QmProduct.h"
#include "QmProductPane.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Products = 20000;
constexpr int SaleLines = 100000;

void fill()
{
    static const char *const names[] = {"阿莫西林胶囊", "复方甘草片", "维生素C片", "感冒灵颗粒", "布洛芬缓释胶囊",
                                        "板蓝根颗粒", "头孢克肟分散片", "藿香正气水"};
    static const char *const categories[] = {"西药", "中成药", "中药饮片", "医疗器械", "保健食品", "消毒用品"};
    static const char *const forms[] = {"片剂", "胶囊剂", "颗粒剂", "合剂", "丸剂", "软膏剂"};
    QmTransaction tx;
    for (int i = 1; i <= Products; ++i) {
        QmExec("insert into QmSpjk(Fspid, Fszm, Fpym, Fwbm, Fspmc, Fspgg, FSplb, Fjx, Fspdw, FLsj) "
               "values(?, ?, ?, ?, ?, ?, ?, ?, '盒', ?)",
               QVariantList{i, QString::number(100000 + i), QStringLiteral("AMXL%1").arg(i % 13), QStringLiteral("BAWD%1").arg(i % 11),
                QString(QString::fromUtf8(names[i % 8]) + QString::number(i % 97)), QStringLiteral("0.%1g*24粒").arg(i % 9 + 1),
                QString(QString::fromUtf8(categories[i % 6]) + QString::number(i % 2)),
                QString(QString::fromUtf8(forms[i % 6]) + QString::number(i % 2)),
                10.0 + i % 50});
    }
    for (int i = 1; i <= SaleLines; ++i)
        QmExec("insert into T2_YpLsCkMx(DjID, xh, SPID, SL) values(?, 1, ?, 1)",
               QVariantList{QStringLiteral("LS%1").arg(i, 12, 10, QLatin1Char('0')), 1 + i % (Products - 1)});
    tx.commit();
}

double ms(QElapsedTimer &t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QmTestFixture fx;
    fill();

    TQmClassTree tree;
    TQmProductPaneSetup setup;
    setup.sql = QStringLiteral("Select * from QmSpjk");
    setup.columns = {{"Fspid", "商品ID"}, {"Fszm", "数字吗"}, {"Fpym", "拼音码"}, {"Fspmc", "品名"},
                     {"Fspgg", "规格"}, {"FSplb", "商品类别"}, {"Fjx", "剂型"}, {"FLsj", "零售价"}};
    setup.classTree = &tree;
    setup.layoutKind = &QmColumnsWdith;
    setup.layoutFile = QStringLiteral("BenchSpjk.xml");
    setup.filterChecked = true;
    TQmProductPane pane(setup);
    pane.resize(1200, 700);
    pane.show();

    QElapsedTimer t;
    t.start();
    pane.Prepare();
    QApplication::processEvents();
    const double prepare = ms(t);

    QTreeWidgetItem *node = pane.TreeYp->topLevelItem(0)->child(3);
    pane.ClickTreeNode(node);
    QApplication::processEvents();
    const double treeNode = ms(t);
    pane.ClickTreeNode(pane.TreeYp->topLevelItem(0));
    QApplication::processEvents();
    const double treeRoot = ms(t);

    pane.CbField->setCurrentIndex(3);
    pane.Layout().SelectFilterField(3, pane.SgYp, pane.EdFindText, pane.QryYp);
    ms(t);
    // Typed one character at a time, as the user does: the slowest keystroke counts.
    double keystroke = 0;
    for (const QString &typed : {QStringLiteral("板"), QStringLiteral("板蓝"), QStringLiteral("板蓝根"),
                                 QStringLiteral("板蓝根颗"), QStringLiteral("板蓝根颗粒")}) {
        pane.EdFindText->setText(typed);
        QApplication::processEvents();
        keystroke = std::max(keystroke, ms(t));
    }
    const int found = pane.QryYp->RecordCount();

    const bool inUse = ProductInUse(Products);   // named by no line: every table read to its end
    const double guard = ms(t);

    std::printf("catalogue of %d products, %d sale lines\n", Products, SaleLines);
    std::printf("  pane prepared:        %8.1f ms (target < 1000)\n", prepare);
    std::printf("  tree node filter:     %8.1f ms (target < 100)\n", treeNode);
    std::printf("  tree root (all rows): %8.1f ms (target < 100)\n", treeRoot);
    std::printf("  find box keystroke:   %8.1f ms (target < 100), %d rows\n", keystroke, found);
    std::printf("  delete guard:         %8.1f ms (target < 50), in use: %s\n", guard, inUse ? "yes" : "no");
    return 0;
}
