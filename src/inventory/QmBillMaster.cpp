#include "QmBillMaster.h"

#include "QmSql.h"

namespace {
// An empty edit is stored as an empty text, as the edit shows it, not as NULL.
QVariant textValue(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}
} // namespace

Currency TotalTextValue(const QString &text)
{
    QString plain = text;
    plain.remove(u',');
    return plain.trimmed().isEmpty() ? Currency() : Currency::fromString(plain);
}

void WriteBillMaster(const QmBillKind &kind, const QmBillHeader &h, bool replace)
{
    const qint64 penNum = TotalTextValue(h.penNum).raw() / Currency::Scale;
    QString columns = QStringLiteral("DjID,Djrq,Djfs,Vender,PenNum,SlSum,");
    QVariantList values{textValue(h.billNo), textValue(h.date), textValue(h.djfs), textValue(h.vender), penNum,
                        TotalTextValue(h.slSum).toVariant()};
    if (kind.writesAmountTotals) {
        columns += QStringLiteral("GjeSum,LseSum,");
        values << TotalTextValue(h.gjeSum).toVariant() << TotalTextValue(h.lseSum).toVariant();
    }
    columns += QStringLiteral("CGY,czy,State");
    values << textValue(h.cgy) << textValue(h.czy) << textValue(h.state);
    const QString marks = QStringLiteral("?,").repeated(values.size() - 1) + u'?';

    QmTransaction tx;
    if (replace)
        QmExec(QStringLiteral("DELETE FROM %1 WHERE DjID=?").arg(kind.masterTable), {h.billNo});
    QmExec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(kind.masterTable, columns, marks), values);
    tx.commit();
}
