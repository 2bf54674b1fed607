/*
 * Builds, once, a table of every report id with the SQL and aliases its window hands to the print
 * host, and fills the open database with one consistent set of sample rows those queries select.
 * ReportHandovers describes each report; HandOver plays one entry into FrmQmPrint with a caller's
 * condition substituted for %1; FillReportSamples writes the rows that each entry's
 * sampleCondition picks out. The bill numbers in QmSamples tie the two halves together, so a
 * bill's condition and its inserted rows must change together. Kind 2 needs a caller-owned
 * TQmQuery that outlives the printing.
 */
#pragma once
// What the windows hand to the print host, per report id, and a pharmacy's
// worth of realistic rows to print: the tests of the shipped templates, the
// print host and the report benchmark share them.
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmPrint.h"
#include "QmSettings.h"
#include "QmSql.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The bill numbers of the sample bills.
namespace QmSamples {
// Used both as the sampleCondition of reports 901 and 801 and as the DjID FillReportSamples
// writes, so each bill number has to match in both places.
inline const QString PurchaseBill = QStringLiteral("RK202405060001");
inline const QString SaleBill = QStringLiteral("LS202405060003");
} // namespace QmSamples

// One report id and how its window hands the data over. SELECT texts hold %1
// where the window's condition goes ("1=0" hands over the fields only).
struct QmReportHandover
{
    // The print host report id; entries are looked up by it, and each id appears once in the
    // table.
    QString id;
    // Chooses SetReportData instead of SetGridReportData in HandOver for list reports; only the
    // chart statistics built by stat set it.
    bool banded = false;
    // Bills: kind 0 and kind 1.
    QString masterAlias, masterSql, detailAlias, detailSql;
    // Lists and statistics: kind 2.
    QString listAlias, listSql;
    // The window's own settings on its list (display formats, calculated fields).
    std::function<void(TQmQuery &)> prepare;
    // The condition that selects the sample rows.
    QString sampleCondition;
};

// Sets one display mask on each named field of q; a name the query lacks is skipped without
// notice, so a misspelt field just keeps its default format.
inline void setFormats(TQmQuery &q, const QStringList &fields, const QString &mask)
{
    for (const QString &f : fields)
        if (TQmField *field = q.FindField(f))
            field->SetDisplayFormat(mask);
}

// The table is a function-local static, built by the lambda on the first call and shared by every
// later call, so callers get the same vector each time.
inline const std::vector<QmReportHandover> &ReportHandovers()
{
    static const std::vector<QmReportHandover> all = [] {
        std::vector<QmReportHandover> v;
        // Adds a bill report (kinds 0 and 1): the aliases are the bill's name plus the master and
        // detail suffixes, and the master SQL selects every column of the master table.
        const auto bill = [&v](const char *id, const char *name, const char *master, const QString &detailSql,
                               const QString &billNo) {
            QmReportHandover h;
            h.id = QString::fromUtf8(id);
            h.masterAlias = QString::fromUtf8(name) + QStringLiteral("主表");
            h.detailAlias = QString::fromUtf8(name) + QStringLiteral("从表");
            // Both placeholders are filled in one arg call, so the "%1" put in for %2 is not
            // scanned again and survives: for T2_Cgrkd this gives "Select * from T2_Cgrkd where
            // %1", which HandOver later completes.
            h.masterSql = QStringLiteral("Select * from %1 where %2").arg(QString::fromUtf8(master), QStringLiteral("%1"));
            h.detailSql = detailSql;
            // Picks one bill by number, e.g. Djid='RK202405060001' for report 901.
            h.sampleCondition = QStringLiteral("Djid='%1'").arg(billNo);
            v.push_back(h);
        };
        // Same two-placeholder trick as the master SQL: yields "Select * from T2_CzdMx where %1"
        // and the like for the detail lines.
        const auto lines = [](const char *table) {
            return QStringLiteral("Select * from %1 where %2").arg(QString::fromUtf8(table), QStringLiteral("%1"));
        };
        bill("901", "采购入库单", "T2_Cgrkd", lines("T2_CgrkdMx"), QmSamples::PurchaseBill);
        bill("301", "库存初装单", "T2_Czd", lines("T2_CzdMx"), QStringLiteral("CZ202405060001"));
        bill("401", "库存报损单", "T2_YpBs", lines("T2_YpBsMx"), QStringLiteral("BS202405060001"));
        bill("501", "库存调价单", "T2_YpDj", lines("T2_YpDjMx"), QStringLiteral("DJ202405060001"));
        bill("601", "库存盘点单", "T2_YpPd", lines("T2_YpPdMx"), QStringLiteral("PD202405060001"));
        bill("701", "库存拆零单", "T2_YpCl", lines("T2_YpClMx"), QStringLiteral("Cl202405060001"));
        // Unlike the other bills, the sale's detail SQL joins each line to the catalogue for
        // origin, approval number and unit, with the condition applied inside the sub-select on
        // the line table.
        bill("801", "零售出库单", "T2_YpLsCk",
             QStringLiteral("Select a.*,b.Fspcd,b.Fpzwh,b.Fspdw from (Select * from T2_YpLSCKMx where %1) a "
                            "left join QmSpjk b on a.Spid=b.FSpid"),
             QmSamples::SaleBill);

        // Adds a list or statistics report (kind 2); prepare, when given, is run on the opened
        // query before handover, and banded is only passed by stat.
        const auto list = [&v](const char *id, const char *alias, const QString &sql, const QString &sample,
                               std::function<void(TQmQuery &)> prepare = {}, bool banded = false) {
            QmReportHandover h;
            h.id = QString::fromUtf8(id);
            h.listAlias = QString::fromUtf8(alias);
            h.listSql = sql;
            h.sampleCondition = sample;
            h.prepare = std::move(prepare);
            h.banded = banded;
            v.push_back(h);
        };
        // Filters on b.Djrq, so it only fits queries that join the bill table as b; reports 802
        // and 8030 query the bill table directly and take an unprefixed condition instead.
        const QString period = QStringLiteral("  (b.Djrq>='2024.05.01' and b.Djrq<='2024.05.31') ");
        // "1=1" makes the condition select every row, here the whole catalogue.
        list("101", "商品档案", QStringLiteral("Select * from QmSpjk where %1"), QStringLiteral("1=1"));
        // Column list shared by the stock report 201 and both expiry reports; Cbe and Lse are
        // computed per row as price times stock quantity.
        const QString stock = QStringLiteral(
            " Select b.FSpid as FSpid,b.Fszm as FSzm, b.Fpym as Fpym,b.FWbm as FWbm,b.Fspnm as Fspnm,b.Fspmc as Fspmc,  "
            "b.Fspgg as Fspgg,b.FSplb as FSplb,b.Fspdw as Fspdw,a.Cbj as Cbj,a.Kcsl as Kcsl,a.Cbj*a.Kcsl as Cbe,"
            "a.Lsj as Lsj,  a.Lsj*a.Kcsl as Lse,a.ph as Ph,a.Xqtext as Xqtext");
        // Adds the stock movement quantities to the shared columns and joins stock to the
        // catalogue on the product id.
        list("201", "商品动态库存",
             stock + QStringLiteral(",a.Jzsl as Jzsl,a.Rksl as Rksl,a.Cksl as Cksl,a.Qtsl as Qtsl,a.Sysl as Sysl  "
                                    "from T3_Spk a left join QmSpjk b on a.spid=b.Fspid where %1"),
             QStringLiteral("1=1"), [](TQmQuery &q) {
                 setFormats(q, {QStringLiteral("Cbj"), QStringLiteral("Lsj")}, QStringLiteral("0.000"));
                 setFormats(q, {QStringLiteral("Cbe"), QStringLiteral("Lse"), QStringLiteral("Jzsl"),
                                QStringLiteral("Rksl"), QStringLiteral("Cksl"), QStringLiteral("Qtsl"),
                                QStringLiteral("Sysl")},
                            QStringLiteral("0.0"));
             });
        // Sets up the discount column of reports 802 and 8030: Yhe is added between Close and
        // Open, and OnCalcFields fills it for each row as LseSum minus GjeSum.
        const auto yhe = [](TQmQuery &q) {
            q.Close();
            q.AddCalcField(QStringLiteral("Yhe"), TQmFieldKind::Currency);
            q.OnCalcFields = [](TQmDataSet *ds) {
                // For the sample sale's row this gives 73.5 − 66.15 = 7.35, since
                // FillReportSamples stores the paid total in GjeSum.
                ds->FieldByName(QStringLiteral("Yhe"))
                    ->SetAsCurrency(ds->FieldByName(QStringLiteral("LseSum"))->AsCurrency()
                                    - ds->FieldByName(QStringLiteral("GjeSum"))->AsCurrency());
            };
            q.Open();
            setFormats(q, {QStringLiteral("SlSum"), QStringLiteral("GjeSum"), QStringLiteral("LseSum")},
                       QStringLiteral("0.00"));
            setFormats(q, {QStringLiteral("Yhe")}, QStringLiteral("0.00;;#.##"));
        };
        // The first UNION member is a single total row whose Djrq column carries the number of
        // bills, so the three sample sales give a count of 3 in that column.
        list("802", "零售情况统计表",
             QStringLiteral(" Select '合 计:' as DjID, count(*) as Djrq,' ' as Djfs,' ' as Vender,' ' as PenNum, "
                            "Sum(SlSum) as SlSum,Sum(LseSum) as LseSum,Sum(GjeSum) as GjeSum,' ' as CGY,' ' as CZY,"
                            "' ' as khxz,' ' as BeiZhu From T2_YpLsCk Where %1  union all  Select DjID,Djrq,Djfs,"
                            "Vender,PenNum,SlSum,LseSum,GjeSum,CGY,CZY,Khxz,BeiZhu From T2_YpLsCk Where %1 "
                            "Order by DjiD Desc"),
             QStringLiteral("  (Djrq between '2024.05.01' and '2024.05.31') "), yhe);
        list("8030", "采购情况统计表",
             QStringLiteral(" Select '合 计:' as DjID, count(*) as Djrq,' ' as Djfs,' ' as Vender,' ' as PenNum, "
                            "Sum(SlSum) as SlSum, Sum(GjeSum) as GjeSum, Sum(LseSum) as LseSum,' ' as CGY,' ' as CZY,"
                            "' ' as State,' ' as BeiZhu From T2_CgRkd Where %1  union all  Select DjID,Djrq,Djfs,"
                            "Vender,PenNum,SlSum,GjeSum,LseSum,Cgy,Czy,State,beizhu from T2_CgRkd  Where %1 "
                            "Order by DjiD Desc"),
             QStringLiteral("  (Djrq between '2024.05.01' and '2024.05.31') "), yhe);
        // Shared formats for the ranking and chart reports; names not in a given query are skipped
        // by setFormats.
        const auto money = [](TQmQuery &q) {
            setFormats(q, {QStringLiteral("sl"), QStringLiteral("Gje"), QStringLiteral("Lse"), QStringLiteral("Yhe"),
                           QStringLiteral("zke"), QStringLiteral("lle")},
                       QStringLiteral("0.00;;#.##"));
        };
        // Sums each product's retail lines within the period, then derives zke as Lse − Yhe and
        // lle as Yhe − Gje and joins the catalogue columns.
        list("8021", "零售药品排行汇总表",
             QStringLiteral("select a.*,(a.Lse-a.Yhe) as zke,(a.Yhe-a.Gje) as lle,b.Fpym,b.Fwbm,b.Fspmc,b.Fspgg,"
                            "b.Fspcd,b.Fsplb,b.Fspdw,b.Fjx from( ( select SPid,Sum(Gje) as Gje,Sum(Lse) as Lse,"
                            "SUm(sl) as sl,SUm(Yhe) as Yhe from (select a.spid,a.Gje,a.Lse,a.sl,a.Yhe from "
                            "T2_YpLsCkMx a left join T2_YpLsCk b on a.Djid=b.Djid where %1) group by Spid ) a "
                            "left join QmSpjk b on a.Spid=b.FSpid ) order by sl desc"),
             period, money);
        list("902", "采购药品排行汇总表",
             QStringLiteral("select a.*,b.Fpym,b.Fwbm,b.Fspmc,b.Fspgg,b.Fspcd,b.Fsplb,b.Fspdw,b.Fjx from( ( "
                            "select SPid,Sum(Gje) as Gje,Sum(Lse) as Lse,SUm(sl) as sl from (select a.spid,a.Gje,"
                            "a.Lse,a.sl from T2_CgRkdmx a left join T2_CgRkd b on a.Djid=b.Djid where %1) group by "
                            "Spid ) a left join QmSpjk b on a.Spid=b.FSpid ) order by Gje desc"),
             period, money);
        // Joins the shortage register to the catalogue; the two register rows FillReportSamples
        // writes are both selected by "1=1".
        list("8028", "零售情缺药一览表",
             QStringLiteral("Select a.FSpid as FSPid,a.FSl as FSL,b.* from T3_YpQyDj a left join QmSPJK b on "
                            "a.FSPid=b.FSpid where %1 order by a.FSpid"),
             QStringLiteral("1=1"));
        list("8029", "零售会员管理档案", QStringLiteral("Select * from T2_YphyGl where %1"), QStringLiteral("1=1"));
        // Beside the price and amount masks, sorts the opened rows by Xqtext so the lists run by
        // expiry.
        const auto expiry = [](TQmQuery &q) {
            setFormats(q, {QStringLiteral("Cbj"), QStringLiteral("Lsj")}, QStringLiteral("0.000"));
            setFormats(q, {QStringLiteral("Cbe"), QStringLiteral("Lse")}, QStringLiteral("0.0"));
            q.SetSort(QStringLiteral("Xqtext"));
        };
        const QString expirySql = stock + QStringLiteral("  from T3_Spk a left join QmSpjk b on a.spid=b.Fspid where %1");
        // The conditions test a.Xqtext of the stock table, which is why these two reports use
        // their own conditions instead of period.
        list("9025", "近销期药品催销表", expirySql,
             QStringLiteral("a.Xqtext>='2024.05.06' and a.Xqtext<='2024.11.02'"), expiry);
        list("9026", "失效药品一栏表", expirySql, QStringLiteral("a.Xqtext<='2024.05.06'"), expiry);
        // With SpID=1001 the sample data gives two detail rows, one from each purchase bill at 20
        // each, and a total row with SL 40 and Gje 2 × 164 = 328.
        list("9027", "单个商品采购历史",
             // SQLite takes no parenthesised first member of a UNION: the total row is
             // a sub-select instead.
             QStringLiteral("Select * from (Select '总计：' as DjID,' ' as Fspmc,' ' as Fspgg,sum(Sl) as SL,"
                            "sum(Gjj) as Gjj,sum(Gje) as Gje,sum(Lsj) as Lsj,sum(Lse) as Lse,  ' ' as PH,"
                            "' ' as XqText,' ' as Zlqk From T2_CgRkdmx where %1) Union all Select DjID,Fspmc,Fspgg,SL,Gjj,Gje,Lsj,Lse,PH,"
                            "XqText,Zlqk from   T2_CgRkdmx where %1 order by Gjj Desc"),
             QStringLiteral("SpID=1001"), [](TQmQuery &q) {
                 setFormats(q, {QStringLiteral("Gjj"), QStringLiteral("Lsj")}, QStringLiteral("0.000"));
                 setFormats(q, {QStringLiteral("Gje"), QStringLiteral("Lse")}, QStringLiteral("0.00"));
             });

        // The chart statistics: the dimension column and the sums per value.
        const auto stat = [&](const char *id, const char *alias, const char *dim, bool retail, bool attribute) {
            // All four SQL forms are filled with arg("%1", d, …), again keeping %1 for the
            // condition while %2 becomes the dimension.
            const QString d = QString::fromUtf8(dim);
            const QString lineTable = retail ? QStringLiteral("T2_YpLsCkMx") : QStringLiteral("T2_CgRkdMx");
            const QString billTable = retail ? QStringLiteral("T2_YpLsCk") : QStringLiteral("T2_CgRkd");
            QString sql;
            if (attribute && retail)
                sql = QStringLiteral(
                          "select %2, sum(Gje) as Gje,sum(Lse) as Lse, sum(sl) as sl, sum(Yhe) as Yhe, sum(zke) as zke, "
                          "sum(lle) as lle  from  ( select a.*,(a.Lse-a.Yhe) as zke,(a.Yhe-a.Gje) as lle,%2 from( ( "
                          "select SPid,Sum(Gje) as Gje,Sum(Lse) as Lse,SUm(sl) as sl,SUm(Yhe) as Yhe from  (select "
                          "a.spid,a.Gje,a.Lse,a.sl,a.Yhe from T2_YpLsCkMx a left join T2_YpLsCk b on a.Djid=b.Djid "
                          "where %1) group by Spid ) a left join QmSpjk b on a.Spid=b.FSpid ) ) group by %2 ")
                          .arg(QStringLiteral("%1"), d);
            else if (attribute)
                sql = QStringLiteral(
                          "select %2, sum(Gje) as Gje,sum(Lse) as Lse, sum(sl) as sl  from  ( select a.*,%2 from( "
                          "( select SPid,Sum(Gje) as Gje,Sum(Lse) as Lse,SUm(sl) as sl from  (select a.spid,a.Gje,"
                          "a.Lse,a.sl from T2_CgRkdMx a left join T2_CgRkd b on a.Djid=b.Djid where %1) group by "
                          "Spid ) a left join QmSpjk b on a.Spid=b.FSpid ) ) group by %2 ")
                          .arg(QStringLiteral("%1"), d);
            else if (retail)
                sql = QStringLiteral(
                          "select %2,Gje,Lse,Yhe,(Lse-Yhe) as zke,(Yhe-Gje) as lle from( select %2, Sum(Gje) as Gje,"
                          "Sum(Lse) as Lse,Sum(Yhe) as Yhe from (select b.Djrq,b.%3 ,a.Gje,a.Lse,a.Yhe from %4 a "
                          "left join %5 b on a.Djid=b.Djid where %1) group by %2 ) order by %2 %6")
                          .arg(QStringLiteral("%1"), d, d == u"Djrq" ? QStringLiteral("Cgy") : d, lineTable, billTable,
                               d == u"Djrq" ? QString() : QStringLiteral("desc"));
            else
                sql = QStringLiteral(
                          "select %2,Gje,Lse from( select %2, Sum(Gje) as Gje,Sum(Lse) as Lse from (select b.Djrq,"
                          "b.%2 ,a.Gje,a.Lse from %3 a left join %4 b on a.Djid=b.Djid where %1) group by %2 ) "
                          "order by %2 desc ")
                          .arg(QStringLiteral("%1"), d, lineTable, billTable);
            // Every chart statistic shares the period condition and the money formats and is
            // handed over banded.
            list(id, alias, sql, period, money, true);
        };
        // Four purchase statistics follow, then six retail ones; FJx and FSplb come from the
        // catalogue, the rest from the bill table.
        stat("9023", "按剂型采购情况汇总表", "FJx", false, true);
        stat("9024", "按商品类别采购情况汇总表", "FSplb", false, true);
        stat("9022", "按供应商采购情况汇总表", "Vender", false, false);
        stat("9021", "按采购员采购情况汇总表", "Cgy", false, false);
        stat("8027", "按单据日期销售情况汇总表", "Djrq", true, false);
        stat("8026", "按剂型销售情况汇总表", "FJx", true, true);
        stat("8025", "按商品类别销售情况汇总表", "FSplb", true, true);
        stat("8024", "按客户性质销售情况汇总表", "Khxz", true, false);
        stat("8023", "按结算方式销售情况汇总表", "Vender", true, false);
        stat("8022", "按收费员销售情况汇总表", "Cgy", true, false);
        return v;
    }();
    return all;
}

// Hands h's data to FrmQmPrint as its window does; list is the window's own
// query for kinds 2 (it must live while the print host is used).
inline void HandOver(const QmReportHandover &h, const QString &condition, TQmQuery &list)
{
    // A non-empty master alias marks a bill: master and detail both go over as SQL with no
    // dataset, and the list query is left untouched.
    if (!h.masterAlias.isEmpty()) {
        FrmQmPrint->SetGridReportData(0, h.masterAlias, nullptr, h.masterSql.arg(condition));
        FrmQmPrint->SetGridReportData(1, h.detailAlias, nullptr, h.detailSql.arg(condition));
        return;
    }
    // The condition replaces every %1, including both members of a UNION such as report 802's.
    list.SetSQL(h.listSql.arg(condition));
    list.Open();
    // Runs after Open because prepare works on the open fields; the yhe setup closes and reopens
    // the query itself.
    if (h.prepare)
        h.prepare(list);
    // Banded reports go through SetReportData, all other lists through SetGridReportData, both as
    // kind 2 with the caller's query.
    if (h.banded)
        FrmQmPrint->SetReportData(2, h.listAlias, &list, {});
    else
        FrmQmPrint->SetGridReportData(2, h.listAlias, &list, {});
}

// The company, the login, the catalogue, stock, one bill of every kind dated
// 2024.05.06, counter sales, members and the shortage register.
inline void FillReportSamples()
{
    // All inserts below run inside one transaction that is committed at the end.
    QmTransaction transaction;
    // The login name is also written as the operator (czy) of every bill and sale below.
    CurUserCode = QStringLiteral("0001");
    CurUserName = QStringLiteral("李晓梅");
    SetSysStr(QStringLiteral("QmSys"), QStringLiteral("Sys"), QStringLiteral("CNCOMPNAME"),
              QStringLiteral("恒屿大药房（中山路店）"));
    SetSysStr(QStringLiteral("QmSys"), QStringLiteral("Sys"), QStringLiteral("CNCOMPTEL"),
              QStringLiteral("0592-5551234"));
    SetSysStr(QStringLiteral("QmSys"), QStringLiteral("Sys"), QStringLiteral("CNCOMPADDRESS"),
              QStringLiteral("厦门市思明区中山路128号"));

    // retail becomes the catalogue retail price and each line's Lsj; last becomes the catalogue's
    // two purchase price columns and each line's purchase price and stock cost.
    struct Product
    {
        int id;
        const char *name, *generic, *spec, *maker, *approval, *category, *unit, *form, *place;
        double retail, last;
    };
    static const Product products[] = {
        {1001, "阿莫西林胶囊", "阿莫西林", "0.25g*24粒", "石药集团欧意药业有限公司", "国药准字H13023964", "抗生素", "盒",
         "胶囊剂", "A-01", 12.5, 8.2},
        {1002, "布洛芬缓释胶囊", "布洛芬", "0.3g*20粒", "中美天津史克制药有限公司", "国药准字H10900089", "解热镇痛",
         "盒", "胶囊剂", "A-02", 18.8, 13.45},
        {1003, "板蓝根颗粒", "板蓝根", "10g*20袋", "广州白云山和记黄埔中药有限公司", "国药准字Z44020357", "中成药", "包",
         "颗粒剂", "B-03", 15, 9.6},
        {1004, "感冒灵颗粒", "感冒灵", "10g*9袋", "华润三九医药股份有限公司", "国药准字Z44021940", "中成药", "盒",
         "颗粒剂", "B-04", 16.5, 11.3},
        {1005, "维生素C片", "维生素C", "0.1g*100片", "东北制药集团股份有限公司", "国药准字H21020108", "维生素", "瓶",
         "片剂", "C-01", 4.5, 2.35},
        {1006, "复方甘草片", "复方甘草", "100片", "北京双鹤药业股份有限公司", "国药准字H11021270", "止咳化痰", "瓶",
         "片剂", "C-02", 6.8, 4.1},
        {1007, "藿香正气水", "藿香正气", "10ml*10支", "太极集团重庆涪陵制药厂有限公司", "国药准字Z50020409",
         "中成药", "盒", "酊剂", "B-05", 9.9, 6.05},
        {1008, "头孢克肟分散片", "头孢克肟", "0.1g*6片", "广州白云山制药股份有限公司", "国药准字H20030512", "抗生素",
         "盒", "片剂", "A-03", 28, 19.5},
    };
    // The id doubles as the catalogue code (Fszm) and the category fills two columns; the barcode
    // is "69" plus id × 7919 zero-padded to 11 digits, e.g. 1001 gives 7926919 and
    // "6900007926919".
    for (const Product &p : products)
        QmExec(QStringLiteral("INSERT INTO QmSpjk(Fspid, Fszm, Fpym, Fwbm, Fspmc, Fsptymc, Fspgg, Fspcd, Fpzwh, FSplb, "
                              "Fspdw, Fspcldw, FLsj, FClsj, FClxs, Fzhjj, Fjqj, Fjx, Fhw, FYllb, Fkcsx, Fkcxx, FCflx, "
                              "Fspnm, Fycyp) VALUES(?, ?, '', '', ?, ?, ?, ?, ?, ?, ?, '', ?, 0, 0, ?, ?, ?, ?, ?, "
                              "200, 10, '非处方', ?, '否')"),
               {p.id, QString::number(p.id), QString::fromUtf8(p.name), QString::fromUtf8(p.generic),
                QString::fromUtf8(p.spec), QString::fromUtf8(p.maker), QString::fromUtf8(p.approval),
                QString::fromUtf8(p.category), QString::fromUtf8(p.unit), p.retail, p.last, p.last,
                QString::fromUtf8(p.form), QString::fromUtf8(p.place), QString::fromUtf8(p.category),
                QStringLiteral("69%1").arg(p.id * 7919, 11, 10, QChar(u'0'))});
    // Counts products from 1, so each gets a distinct batch number, stock and expiry.
    int batch = 0;
    for (const Product &p : products) {
        ++batch;
        // For batch 1 the batch number is "2403037" and stock 47 with 67 received; batch 8 gives
        // "2403296" and 96. Odd batches expire in month 3 + batch (04, 06, 08, 10), even ones in
        // month 09.
        QmExec(QStringLiteral("INSERT INTO T3_Spk(SPID, PH, Cbj, Lsj, Kcsl, Rksl, Cksl, Qtsl, Sysl, Jzsl, XqText) "
                              "VALUES(?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?)"),
               {p.id, QStringLiteral("2403%1").arg(batch * 37, 3, 10, QChar(u'0')), p.last, p.retail, 40 + batch * 7,
                60 + batch * 7, 20, QStringLiteral("2024.%1.15").arg(batch % 2 ? 3 + batch : 9, 2, 10, QChar(u'0'))});
    }

    struct Line
    {
        int spid;
        double sl;
    };
    // The same four lines go on every bill written by billRows.
    const Line lines[] = {{1001, 20}, {1002, 12}, {1003, 30}, {1007, 15}};
    // Writes one bill's detail lines and then its master row, whose PenNum and sums are taken from
    // the lines just written.
    const auto billRows = [&](const QString &master, const QString &lineTable, const QString &no, const QString &djfs,
                              const QString &vender, const QString &person, const QString &state) {
        double sl = 0, gje = 0, lse = 0;
        int xh = 0;
        for (const Line &l : lines) {
            // Every spid in the line lists must be a product above, since the find_if result is
            // dereferenced unchecked.
            const Product &p = *std::find_if(std::begin(products), std::end(products),
                                             [&](const Product &x) { return x.id == l.spid; });
            QmExec(QStringLiteral("INSERT INTO %1(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, XqText, "
                                  "ZLQK, Jybgs) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '合格', '有')")
                       .arg(lineTable),
                   {no, ++xh, p.id, QString::fromUtf8(p.name), QString::fromUtf8(p.spec), l.sl, p.last, l.sl * p.last,
                    p.retail, l.sl * p.retail, QStringLiteral("2404%1").arg(xh * 11, 3, 10, QChar(u'0')),
                    QStringLiteral("2026.0%1.30").arg(xh + 2)});
            sl += l.sl;
            gje += l.sl * p.last;
            lse += l.sl * p.retail;
        }
        // For the four shared lines the master gets PenNum 4, SlSum 77, GjeSum 704.15 and LseSum
        // 1074.1.
        QmExec(QStringLiteral("INSERT INTO %1(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, State, "
                              "BeiZhu) VALUES(?, '2024.05.06', ?, ?, ?, ?, ?, ?, ?, ?, ?, '')")
                   .arg(master),
               {no, djfs, vender, xh, sl, gje, lse, person, CurUserName, state});
    };
    billRows(QStringLiteral("T2_Cgrkd"), QStringLiteral("T2_CgrkdMx"), QmSamples::PurchaseBill, QStringLiteral("采购入库单"),
             QStringLiteral("厦门鹭燕医药股份有限公司"), QStringLiteral("王建国"), QStringLiteral("登帐"));
    billRows(QStringLiteral("T2_Cgrkd"), QStringLiteral("T2_CgrkdMx"), QStringLiteral("RK202405120002"),
             QStringLiteral("采购入库单"), QStringLiteral("国药控股福建有限公司"), QStringLiteral("陈志明"),
             QStringLiteral("登帐"));
    // Moves the second purchase bill off the sample day, so one purchase bill carries that date
    // while the month's statistics and report 9027 see both.
    QmExec(QStringLiteral("UPDATE T2_Cgrkd SET Djrq='2024.05.12' WHERE DjID='RK202405120002'"));
    billRows(QStringLiteral("T2_Czd"), QStringLiteral("T2_CzdMx"), QStringLiteral("CZ202405060001"),
             QStringLiteral("初装库存单"), QStringLiteral("厦门鹭燕医药股份有限公司"), QStringLiteral("王建国"),
             QStringLiteral("草稿"));
    billRows(QStringLiteral("T2_YpBs"), QStringLiteral("T2_YpBsMx"), QStringLiteral("BS202405060001"),
             QStringLiteral("库存报损单"), QStringLiteral("国药控股福建有限公司"), QStringLiteral("王建国"),
             QStringLiteral("待核"));
    billRows(QStringLiteral("T2_YpDj"), QStringLiteral("T2_YpDjMx"), QStringLiteral("DJ202405060001"),
             QStringLiteral("库存调价单"), QStringLiteral("无"), QStringLiteral("张丽"), QStringLiteral("草稿"));
    billRows(QStringLiteral("T2_YpPd"), QStringLiteral("T2_YpPdMx"), QStringLiteral("PD202405060001"),
             QStringLiteral("库存盘点单"), QStringLiteral("无"), QStringLiteral("张丽"), QStringLiteral("登帐"));
    billRows(QStringLiteral("T2_YpCl"), QStringLiteral("T2_YpClMx"), QStringLiteral("Cl202405060001"),
             QStringLiteral("库存拆零单"), QStringLiteral("无"), QStringLiteral("张丽"), QStringLiteral("草稿"));
    // Has no WHERE, so every line of the split bill gets the same split units, factor 24 and stock
    // 40.
    QmExec(QStringLiteral("UPDATE T2_YpClMx SET FSpDw='盒', FCldw='粒', FClgg='0.25g', FClxs=24, FKcsl=40"));

    // Counter sales: a member's and a walk-in customer's.
    const auto sale = [&](const QString &no, const QString &time, const QString &pay, const QString &kind,
                          const QString &cashier, const QList<Line> &items, double discount) {
        double sl = 0, lse = 0, due = 0, cost = 0;
        int xh = 0;
        for (const Line &l : items) {
            const Product &p = *std::find_if(std::begin(products), std::end(products),
                                             [&](const Product &x) { return x.id == l.spid; });
            const double amount = l.sl * p.retail;
            const double paid = amount * discount;
            QmExec(QStringLiteral("INSERT INTO T2_YpLsCkMx(DjID, xh, SPID, Fspmc, FSpGG, SL, Gjj, Gje, Lsj, Lse, PH, "
                                  "XqText, Yhj, Yhe) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '240311', '2026.03.31', ?, ?)"),
                   {no, ++xh, p.id, QString::fromUtf8(p.name), QString::fromUtf8(p.spec), l.sl, p.last, l.sl * p.last,
                    p.retail, amount, p.retail * discount, paid});
            sl += l.sl;
            lse += amount;
            due += paid;
            cost += l.sl * p.last;
        }
        // GjeSum receives the paid total (due), not the purchase cost, which is why report 802
        // shows Yhe as list amount minus paid; cost is summed but not stored.
        QmExec(QStringLiteral("INSERT INTO T2_YpLsCk(DjID, Djrq, Djfs, Vender, PenNum, SlSum, GjeSum, LseSum, CGY, czy, "
                              "State, KhXz, DjTime) VALUES(?, '2024.05.06', '零售出库单', ?, ?, ?, ?, ?, ?, ?, '登帐', ?, ?)"),
               {no, pay, xh, sl, due, lse, cashier, CurUserName, kind, time});
        Q_UNUSED(cost);
    };
    // A walk-in sale at full price, so its Yhe equals its list amount; the member sales below pay
    // 95% and 90%.
    sale(QStringLiteral("LS202405060001"), QStringLiteral("09:12:40"), QStringLiteral("现金"), QStringLiteral("零散客户"),
         QStringLiteral("李晓梅"), {{1005, 2}, {1006, 1}}, 1.0);
    sale(QStringLiteral("LS202405060002"), QStringLiteral("10:03:05"), QStringLiteral("医保卡"),
         QStringLiteral("会员客户"), QStringLiteral("赵敏"), {{1004, 1}, {1008, 2}}, 0.95);
    // The sample sale: 2 × 12.5 + 18.8 + 3 × 9.9 = 73.5 at list price, 66.15 paid at 0.9.
    sale(QmSamples::SaleBill, QStringLiteral("14:36:18"), QStringLiteral("微信支付"), QStringLiteral("会员客户"),
         QStringLiteral("李晓梅"), {{1001, 2}, {1002, 1}, {1007, 3}}, 0.9);

    // Two member records, both selected by report 8029's "1=1".
    QmExec(QStringLiteral("INSERT INTO T2_YphyGl(FHybh, Fname, Fpym, Fwbm, FJe, Fjf, Ftel, Fadd, FBz, FHytm, FBx, FOper, "
                          "Fdate) VALUES('000001', '周海燕', 'ZHY', 'MIA', 1268.5, 1268, '13859201234', "
                          "'厦门市湖里区金山街道126号', '老顾客', '8800001', '女', '李晓梅', '2023.11.02'), "
                          "('000002', '林国栋', 'LGD', 'SLA', 356.8, 356, '13906051122', '厦门市思明区莲前西路8号', "
                          "'', '8800002', '男', '赵敏', '2024.02.18')"));
    // Shortage entries for products 1004 and 1008, joined to the catalogue by report 8028.
    QmExec(QStringLiteral("INSERT INTO T3_YpQyDj(FSpid, FSL) VALUES(1004, 12), (1008, 5)"));
    transaction.commit();
}
