/*
 * Fills the tour database in one fixed order. fill pins the clock to Today and loads the catalogue
 * samples, then adds the lookup tables, purchase receipts, stock, sales, members, a redemption and
 * shortage rows inside one transaction, and commits. bill writes a master row, line writes one
 * line priced from the catalogue samples, and sumUp recomputes every master's totals from its
 * lines, so it must follow the last line of its table. Stock is never written by hand: it is
 * copied from the lines of posted receipts, then reduced by the sale lines of the same product and
 * batch.
 */
#pragma once
// A pharmacy in its third week of June 2024 ("today" is 2024.06.20), for the
// screenshot tour: the catalogue samples, suppliers and cashiers, stock in
// batches (some near or past their expiry), posted purchase receipts, a draft,
// counter sales to members and walk-in customers, members with points, a gift
// redemption and the shortage register.
#include "QmCatalogueSamples.h"
#include "QmClock.h"
#include "QmSql.h"

#include <QDateTime>

namespace tour {

// The day the program's clock reads once fixToday runs; batch expiries of 2024.05.31 and
// 2024.06.30 fall before it and ten days after it.
inline const QDate Today(2024, 6, 20);

inline void fixToday()
{
    SetQmClock([] { return QDateTime(Today, QTime(10, 15, 30)); });
}

// The operator column is always 管理员, and Shy gets 管理员 only when state is 登帐, an empty QString
// otherwise. The bill number and date go through fromLatin1, so they must be ASCII; the other
// texts are read as UTF-8.
inline void bill(const char *table, const char *no, const char *date, const char *how, const char *vender,
                 const char *person, const char *state)
{
    QmExec(QStringLiteral("INSERT INTO %1 (DjID, Djrq, Djfs, Vender, CGY, czy, State, Shy) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
               .arg(QLatin1String(table)),
           {QString::fromLatin1(no), QString::fromLatin1(date), QString::fromUtf8(how), QString::fromUtf8(vender),
            QString::fromUtf8(person), QStringLiteral("管理员"), QString::fromUtf8(state),
            QString::fromUtf8(state) == QStringLiteral("登帐") ? QStringLiteral("管理员") : QString()});
}

// A line of a purchase or sale: the product's name, price and pack size
// come from the catalogue samples; cost is 70% of the retail price.
inline void line(const char *table, const char *no, int xh, int spid, double sl, const char *batch,
                 const char *expiry, double discount = 1.0)
{
    // spid is 1-based: spid 1 reads CatalogueSamples[0], so every spid passed must lie within the
    // samples.
    const QmCatalogueSample &s = CatalogueSamples[spid - 1];
    // Cost and amounts are derived: for a price of 10.00 and sl 3, Gjj is 7.00, Gje 21.00 and Lse
    // 30.00.
    const double cost = s.price * 0.7;
    QmExec(QStringLiteral("INSERT INTO %1 (DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
               .arg(QLatin1String(table)),
           {QString::fromLatin1(no), xh, spid, QString::fromUtf8(s.name), QString::fromUtf8(s.spec), sl, cost,
            cost * sl, s.price, s.price * sl, QString::fromLatin1(batch), QString::fromLatin1(expiry)});
    // Only sale lines take the discount, as Yhj and Yhe scaled from Lsj and Lse: 0.95 on an Lse of
    // 30.00 gives a Yhe of 28.50. Purchase lines ignore the argument.
    if (QLatin1String(table) == QLatin1String("T2_YpLsCkMx"))
        QmExec(QStringLiteral("UPDATE T2_YpLsCkMx SET Yhj=Lsj*?, Yhe=Lse*? WHERE DjID=? AND xh=?"),
               {discount, discount, QString::fromLatin1(no), xh});
}

// The master's totals from its lines.
inline void sumUp(const char *table)
{
    // Runs over every master of the table, not only new ones, reading lines from the table named
    // with Mx appended. A master with no lines gets PenNum 0 and null sums, as SQL sum over no
    // rows gives. LseSum adds the undiscounted Lse, so discounts do not lower it.
    QmExec(QStringLiteral("UPDATE %1 SET PenNum=(SELECT count(*) FROM %1Mx m WHERE m.DjID=%1.DjID), "
                          "SlSum=(SELECT sum(SL) FROM %1Mx m WHERE m.DjID=%1.DjID), "
                          "GjeSum=(SELECT sum(Gje) FROM %1Mx m WHERE m.DjID=%1.DjID), "
                          "LseSum=(SELECT sum(Lse) FROM %1Mx m WHERE m.DjID=%1.DjID)")
               .arg(QLatin1String(table)));
}

inline void fill()
{
    fixToday();
    AddCatalogueSamples();
    QmTransaction tx;
    QmExec("INSERT INTO QmGys(FCode, FDesc, FPY, FWB, FEC) VALUES"
           "(1, '国药控股湖北有限公司', 'GYKGHBYXGS', 'LAIS', 'GY'), (2, '九州通医药集团股份有限公司', 'JZTYYJT', 'JYCA', 'JZT'),"
           "(3, '华润医药商业集团有限公司', 'HRYYSYJT', 'WUAU', 'HR')");
    QmExec("INSERT INTO QmUser(FUserCode, FUserName) VALUES('1002', '李芳'), ('1003', '王丽'), ('1004', '张明')");
    QmExec("INSERT INTO QmJsfs(FCode, FDesc, FPY, FWB, FEC) VALUES(1, '现金', 'XJ', 'GQ', ''), (2, '微信', 'WX', 'TW', ''),"
           "(3, '医保卡', 'YBK', 'AWH', '')");
    QmExec("INSERT INTO QmLpDh(FCode, FDesc, FPY, FWB, FEC) VALUES(1, '保温杯', 'BWB', 'WJS', ''), (2, '电子体温计', 'DZTWJ', 'JBWE', '')");
    // The pre-increment gives the categories codes 1 to 4 in the order listed.
    int code = 0;
    for (const char *category : {"西药", "中成药", "医疗器械", "消毒用品"}) {
        const QString name = QString::fromUtf8(category);
        QmExec("INSERT INTO QmYp(FCode, FDesc, FPY, FWB, FEC) VALUES(?, ?, ?, ?, '')",
               {++code, name, GetCharacterCode(name, 3), GetCharacterCode(name, 4)});
    }

    bill("T2_Cgrkd", "RK202406030001", "2024.06.03", "采购入库单", "国药控股湖北有限公司", "张明", "登帐");
    line("T2_CgrkdMx", "RK202406030001", 1, 1, 40, "B240301", "2026.03.01");
    line("T2_CgrkdMx", "RK202406030001", 2, 2, 30, "A2405", "2026.05.31");
    line("T2_CgrkdMx", "RK202406030001", 3, 3, 50, "K2311", "2024.07.15");
    line("T2_CgrkdMx", "RK202406030001", 4, 5, 20, "G2404", "2025.10.01");
    bill("T2_Cgrkd", "RK202406120001", "2024.06.12", "采购入库单", "九州通医药集团股份有限公司", "李芳", "登帐");
    line("T2_CgrkdMx", "RK202406120001", 1, 6, 24, "BL2406", "2026.06.01");
    line("T2_CgrkdMx", "RK202406120001", 2, 9, 60, "VC2403", "2024.06.30");
    line("T2_CgrkdMx", "RK202406120001", 3, 13, 36, "LH2402", "2025.02.28");
    line("T2_CgrkdMx", "RK202406120001", 4, 14, 12, "AM2405", "2026.12.31");
    bill("T2_Cgrkd", "RK202406180001", "2024.06.18", "采购入库单", "华润医药商业集团有限公司", "张明", "登帐");
    // This batch expired on 2024.05.31, before Today.
    line("T2_CgrkdMx", "RK202406180001", 1, 8, 20, "LW2312", "2024.05.31");
    line("T2_CgrkdMx", "RK202406180001", 2, 12, 40, "HX2405", "2026.05.01");
    line("T2_CgrkdMx", "RK202406180001", 3, 17, 15, "DS2401", "2026.01.31");
    // The draft's one line, product 11, never reaches stock, because only 登帐 receipts are copied
    // into T3_Spk.
    bill("T2_Cgrkd", "RK202406190002", "2024.06.19", "采购入库单", "国药控股湖北有限公司", "李芳", "草稿");
    line("T2_CgrkdMx", "RK202406190002", 1, 11, 10, "LR2406", "2026.06.30");
    sumUp("T2_Cgrkd");

    // Each posted line becomes one stock batch: cost from Gjj, retail from Lsj, received and
    // on-hand both SL, and nothing out yet.
    QmExec("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl, Rksl, Cksl, XqText) "
           "SELECT m.SPID, m.PH, m.Gjj, m.Lsj, m.SL, m.SL, 0, m.XqText FROM T2_CgrkdMx m "
           "JOIN T2_Cgrkd b ON b.DjID=m.DjID WHERE b.State='登帐'");

    // The sale keeps its settlement method where a purchase keeps its supplier.
    struct Sale { const char *no, *date, *method, *cashier, *kind, *time; };
    // Both member sales get the 0.95 discount on their lines; the walk-in sales keep the default
    // of 1.0.
    const Sale sales[] = {
        {"LS202406150001", "2024.06.15", "现金", "王丽", "零散客户", "09:12:40"},
        {"LS202406160001", "2024.06.16", "微信", "王丽", "会员客户", "15:03:11"},
        {"LS202406190001", "2024.06.19", "医保卡", "李芳", "零散客户", "11:45:02"},
        {"LS202406200001", "2024.06.20", "现金", "王丽", "会员客户", "08:55:27"},
    };
    for (const Sale &s : sales) {
        // bill puts the settlement method into Vender. KhXz and DjTime, which bill does not write,
        // follow in a second statement.
        bill("T2_YpLsCk", s.no, s.date, "零售出库", s.method, s.cashier, "登帐");
        QmExec("UPDATE T2_YpLsCk SET KhXz=?, DjTime=? WHERE DjID=?",
               {QString::fromUtf8(s.kind), QString::fromLatin1(s.time), QString::fromLatin1(s.no)});
    }
    // Each sale line names a batch bought above, so the stock update can match it by product and
    // batch.
    line("T2_YpLsCkMx", "LS202406150001", 1, 1, 2, "B240301", "2026.03.01");
    line("T2_YpLsCkMx", "LS202406150001", 2, 9, 1, "VC2403", "2024.06.30");
    line("T2_YpLsCkMx", "LS202406160001", 1, 13, 3, "LH2402", "2025.02.28", 0.95);
    line("T2_YpLsCkMx", "LS202406160001", 2, 5, 1, "G2404", "2025.10.01", 0.95);
    line("T2_YpLsCkMx", "LS202406190001", 1, 14, 2, "AM2405", "2026.12.31");
    line("T2_YpLsCkMx", "LS202406190001", 2, 12, 4, "HX2405", "2026.05.01");
    line("T2_YpLsCkMx", "LS202406190001", 3, 6, 1, "BL2406", "2026.06.01");
    line("T2_YpLsCkMx", "LS202406200001", 1, 17, 1, "DS2401", "2026.01.31", 0.95);
    line("T2_YpLsCkMx", "LS202406200001", 2, 2, 2, "A2405", "2026.05.31", 0.95);
    sumUp("T2_YpLsCk");
    // Recomputes outgoing and on-hand for every batch from all sale lines with the same SPID and
    // PH, coalesce giving 0 where none match. Batch B240301 of product 1, received 40 and sold 2,
    // ends with Cksl 2 and Kcsl 38.
    QmExec("UPDATE T3_Spk SET Cksl=(SELECT coalesce(sum(SL), 0) FROM T2_YpLsCkMx m "
           "WHERE m.SPID=T3_Spk.SPID AND m.PH=T3_Spk.PH), Kcsl=Rksl-(SELECT coalesce(sum(SL), 0) FROM T2_YpLsCkMx m "
           "WHERE m.SPID=T3_Spk.SPID AND m.PH=T3_Spk.PH)");

    QmExec("INSERT INTO T2_YphyGl(FHybh, Fname, Fpym, Fwbm, FJe, Fjf, Ftel, Fadd, FBz, FHytm, FBx, FOper, Fdate) VALUES"
           "('000001', '赵建国', 'ZJG', 'FVL', 1268.5, 1268, '13807150012', '武汉市江汉区新华路88号', '高血压常备药', 'HY000001', '男', '管理员', '2024.01.08 09:32:15'),"
           "('000002', '孙秀英', 'SXY', 'BTA', 356.2, 156, '13971234567', '武汉市武昌区中南路12号', '', 'HY000002', '女', '管理员', '2024.03.15 16:05:48'),"
           "('000003', '周晓明', 'ZXM', 'MJJ', 89.0, 89, '15827001234', '武汉市洪山区珞喻路1037号', '学生', 'HY000003', '男', '管理员', '2024.06.01 10:47:03')");
    // FKjjf less FSyJf, 1468 − 200, equals the Fjf of 1268 stored for member 000001.
    QmExec("INSERT INTO T2_YphyDHLP(FDate, FHybh, Fname, FBx, FKjjf, FSyJf, FDhlp, FOper) VALUES"
           "('2024.05.28', '000001', '赵建国', '男', 1468, 200, '保温杯', '王丽')");
    // None of the products 7, 15 and 26 is bought above, so these shortage rows name products with
    // no stock.
    QmExec("INSERT INTO T3_YpQyDj(FSpid, FSL) VALUES(7, 3), (15, 2), (26, 5)");
    tx.commit();
}

} // namespace tour
