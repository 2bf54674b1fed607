#pragma once
// Two months of a pharmacy's purchases and counter sales for the statistics
// tests, "today" being 2024.06.20: purchase receipts as drafts, marked for
// posting, posted and one reversal; counter sales of both customer kinds,
// three cashiers and three settlement methods; a product without dosage form
// and with an empty category, lines of a product no longer in the catalogue,
// lines without a master, and amounts of zero.
#include "QmClock.h"
#include "QmSql.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace tj {

inline const QString Gk = QStringLiteral("国药控股湖北有限公司");
inline const QString Jzt = QStringLiteral("九州通医药集团股份有限公司");
inline const QString Hr = QStringLiteral("华润医药商业集团有限公司");

inline void product(int id, const char *name, const QVariant &jx, const QVariant &splb)
{
    QmExec(QStringLiteral("INSERT INTO QmSpjk (Fspid, Fspmc, Fjx, FSplb) VALUES (?, ?, ?, ?)"),
           {id, QString::fromUtf8(name), jx, splb});
}

// A line: bill, product, quantity, purchase or cost amount, retail amount and,
// for a sale, the amount received.
inline void purchaseLine(const char *bill, int spid, double sl, double gje, double lse)
{
    QmExec(QStringLiteral("INSERT INTO T2_CgrkdMx (DjID, SPID, SL, Gje, Lse) VALUES (?, ?, ?, ?, ?)"),
           {QString::fromLatin1(bill), spid, sl, gje, lse});
}

inline void saleLine(const char *bill, int spid, double sl, double gje, double lse, double yhe)
{
    QmExec(QStringLiteral("INSERT INTO T2_YpLsCkMx (DjID, SPID, SL, Gje, Lse, Yhe) VALUES (?, ?, ?, ?, ?, ?)"),
           {QString::fromLatin1(bill), spid, sl, gje, lse, yhe});
}

inline void purchase(const char *bill, const char *date, const QString &vender, const char *buyer, const char *state,
                     const char *djfs = "采购入库")
{
    QmExec(QStringLiteral("INSERT INTO T2_Cgrkd (DjID, Djrq, Djfs, Vender, CGY, State) VALUES (?, ?, ?, ?, ?, ?)"),
           {QString::fromLatin1(bill), QString::fromLatin1(date), QString::fromUtf8(djfs), vender,
            QString::fromUtf8(buyer), QString::fromUtf8(state)});
}

inline void sale(const char *bill, const char *date, const char *method, const char *cashier, const char *kind)
{
    QmExec(QStringLiteral("INSERT INTO T2_YpLsCk (DjID, Djrq, Djfs, Vender, CGY, KhXz, State) "
                          "VALUES (?, ?, '零售出库', ?, ?, ?, '登帐')"),
           {QString::fromLatin1(bill), QString::fromLatin1(date), QString::fromUtf8(method),
            QString::fromUtf8(cashier), QString::fromUtf8(kind)});
}

inline void fixToday()
{
    SetQmClock([] { return QDateTime(QDate(2024, 6, 20), QTime(9, 30)); });
}

inline void fill()
{
    fixToday();
    product(1, "阿莫西林胶囊", QStringLiteral("胶囊剂"), QStringLiteral("西药"));
    product(2, "复方甘草片", QStringLiteral("片剂"), QStringLiteral("西药"));
    product(3, "板蓝根颗粒", QStringLiteral("颗粒剂"), QStringLiteral("中成药"));
    product(4, "维生素C片", QStringLiteral("片剂"), QStringLiteral("保健品"));
    product(5, "藿香正气水", QVariant(), QStringLiteral(""));   // no dosage form, empty category
    // Product 9 was deleted from the catalogue; its lines stay.

    purchase("CG2024051001", "2024.05.10", Gk, "张明", "登帐");
    purchaseLine("CG2024051001", 1, 10, 85, 128);
    purchaseLine("CG2024051001", 2, 20, 64, 110);
    purchase("CG2024060301", "2024.06.03", Jzt, "李芳", "草稿");
    purchaseLine("CG2024060301", 1, 5, 42.5, 64);
    purchaseLine("CG2024060301", 5, 2, 20, 30);
    purchase("CG2024061001", "2024.06.10", Gk, "李芳", "待核");
    purchaseLine("CG2024061001", 3, 4, 46.4, 67.6);
    purchaseLine("CG2024061001", 9, 1, 10, 15);
    purchase("CG2024061501", "2024.06.15", Gk, "张明", "登帐", "采购冲红");
    purchaseLine("CG2024061501", 1, -2, -17, -25.6);
    purchase("CG2024061801", "2024.06.18", Hr, "王强", "草稿");
    purchaseLine("CG2024061801", 4, 3, 0, 10.5);   // a free sample: no purchase amount
    purchaseLine("CG2024069999", 2, 100, 999, 999);   // no master

    sale("LS2024052001", "2024.05.20", "现金", "王丽", "零散客户");
    saleLine("LS2024052001", 1, 1, 8.5, 12.8, 12.8);
    saleLine("LS2024052001", 2, 2, 6.4, 11, 11);
    sale("LS2024060501", "2024.06.05", "医保卡", "王丽", "会员客户");
    saleLine("LS2024060501", 3, 2, 23.2, 33.8, 30.42);
    saleLine("LS2024060501", 5, 1, 10, 15, 13.5);
    sale("LS2024060502", "2024.06.05", "现金", "陈静", "零散客户");
    saleLine("LS2024060502", 9, 1, 10, 15, 15);
    saleLine("LS2024060502", 4, 3, 6.3, 10.5, 10.5);
    sale("LS2024061201", "2024.06.12", "微信", "赵六", "会员客户");
    saleLine("LS2024061201", 2, 1, 3.2, 5.5, 0);   // given away in full
    saleLine("LS2024069999", 1, 50, 425, 640, 640);   // no master
}

} // namespace tj
