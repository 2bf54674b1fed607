/*
 * Builds the status-bar texts: ReminderText turns six unposted counts and today's takings into one
 * line, and ReadReminders queries both from the database before handing them to it. reminderKinds
 * ties each count index to a bill kind and its label.
 */
#include "QmMainStatus.h"

#include "QmBillKinds.h"
#include "QmDbFunc.h"
#include "QmSql.h"
#include "QmText.h"

#include <QSqlQuery>

namespace {
struct ReminderKind
{
    QmBillKindId kind;
    const char *label;
};
constexpr ReminderKind reminderKinds[] = {
    {QmBillKindId::Cgrk, "入库单"}, {QmBillKindId::Czd, "初装单"},  {QmBillKindId::YpBs, "报损单"},
    {QmBillKindId::YpPd, "盘点单"}, {QmBillKindId::YpCl, "拆零单"}, {QmBillKindId::YpDj, "调价单"},
};
// Keeps the label table exactly as long as the counts array, so the index loops in ReminderText
// and ReadReminders stay in range.
static_assert(std::size(reminderKinds) == std::tuple_size_v<QmUnpostedCounts>);
} // namespace

QString ClockText(const QDateTime &now)
{
    return now.toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss"));
}

QString ReminderText(const QmUnpostedCounts &unposted, Currency todaySales)
{
    QString s;
    for (std::size_t i = 0; i < unposted.size(); ++i) {
        // Kinds with no unposted bills are skipped; counts {3,0,0,0,0,0} with no takings give only
        // "入库单3条未审核  ".
        if (unposted[i] > 0)
            s += QString::fromUtf8(reminderKinds[i].label) + QString::number(unposted[i]) + QStringLiteral("条未审核  ");
    }
    if (todaySales > Currency())
        s += QStringLiteral("今日金额:") + todaySales.toString();
    return s;
}

QString ReadReminders()
{
    QmUnpostedCounts unposted{};
    for (std::size_t i = 0; i < unposted.size(); ++i) {
        const QString table = BillKind(reminderKinds[i].kind).masterTable;
        unposted[i] = GetFieldInt(QStringLiteral("select count(1) from ") + table + QStringLiteral(" where State<>?"),
                                  {BillStatePosted});
    }
    // Read directly: the shared currency reader answers 0 on a failure, and a
    // failing statement must end the tick like the counts do.
    QSqlQuery q = QmExec(QStringLiteral("select sum(GjeSum) from T2_YpLsCk where Djrq=?"), {TodayStr()});
    const Currency today = q.next() ? Currency::fromVariant(q.value(0)) : Currency();
    return ReminderText(unposted, today);
}
