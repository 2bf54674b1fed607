// Painting one screen of a grid must not depend on how many records the
// dataset holds: only the rows on screen are read. Paints one screen of a
// 100-record and of a 100,000-record query to an image and compares.
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDmMain.h"
#include "QmSql.h"
#include "QmTestFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int Rounds = 15;
constexpr int PaintsPerRound = 50;

void fillTable(int rows)
{
    QmExec(QStringLiteral("CREATE TABLE GridT (Fid INTEGER PRIMARY KEY, Fname TEXT, Fqty DOUBLE, "
                          "Fprice REAL, Fph TEXT)"));
    QmTransaction t;
    QSqlQuery q(QmDb());
    q.prepare(QStringLiteral("INSERT INTO GridT VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("商品%1").arg(i));
        q.addBindValue(i * 0.5);
        q.addBindValue(i % 1000 + 0.25);
        q.addBindValue(QStringLiteral("PH%1").arg(i % 97));
        q.exec();
    }
    t.commit();
}

// Time of one paint in the quickest round (the least disturbed by other load), in microseconds, with the record at recNo.
double paintMicros(TKipGrid &grid, TQmDataSet &ds, int recNo)
{
    ds.SetRecNo(recNo);
    QImage img(grid.viewport()->size(), QImage::Format_RGB32);
    grid.viewport()->render(&img);   // warm-up: fonts, column widths
    std::vector<double> rounds;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < PaintsPerRound; ++i)
            grid.viewport()->render(&img);
        rounds.push_back(double(t.nsecsElapsed()) / 1000.0 / PaintsPerRound);
    }
    return *std::min_element(rounds.begin(), rounds.end());
}

double measure(const QString &sql, int recNo)
{
    TQmQuery query;
    query.SetSQL(sql);
    query.Open();
    TQmDataSource source;
    source.SetDataSet(&query);
    TKipGrid grid;
    grid.resize(1000, 700);
    for (const char *f : {"Fid", "Fname", "Fqty", "Fprice", "Fph"}) {
        TKipColumn *c = grid.Columns()->Add();
        c->setFieldName(QString::fromLatin1(f));
        c->setWidth(150);
        c->setAutoExtend(false);
    }
    grid.setDataSource(&source);
    std::printf("  %-48s %6d records, %3d rows on screen: ", qPrintable(sql), query.RecordCount(),
                grid.DataLink()->RecordCount());
    const double us = paintMicros(grid, query, recNo);
    std::printf("%8.1f us per paint\n", us);
    return us;
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QmTestFixture fx;
    fillTable(100000);

    std::printf("bench_gridpaint: one screen of a grid painted to an image\n");
    // Alternated and the best of each kept, so warming up favours neither side.
    double small = 1e300, large = 1e300;
    for (int pass = 0; pass < 2; ++pass) {
        small = std::min(small, measure(QStringLiteral("SELECT * FROM GridT WHERE Fid <= 100"), 50));
        large = std::min(large, measure(QStringLiteral("SELECT * FROM GridT"), 50000));
    }
    const double ratio = large / small;
    std::printf("  ratio 100,000 / 100 records: %.3f (limit 1.2) %s\n", ratio, ratio <= 1.2 ? "OK" : "TOO SLOW");
    return ratio <= 1.2 ? 0 : 1;
}
