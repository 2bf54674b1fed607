#include "QmBillMaster.h"

#include "QmSql.h"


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
    QVariantList values{TextArg(h.billNo), TextArg(h.date), TextArg(h.djfs), TextArg(h.vender), penNum,
                        TotalTextValue(h.slSum).toVariant()};
    if (kind.writesAmountTotals) {
        columns += QStringLiteral("GjeSum,LseSum,");
        values << TotalTextValue(h.gjeSum).toVariant() << TotalTextValue(h.lseSum).toVariant();
    }
    columns += QStringLiteral("CGY,czy,State");
    values << TextArg(h.cgy) << TextArg(h.czy) << TextArg(h.state);
    const QString marks = QStringLiteral("?,").repeated(values.size() - 1) + u'?';

    QmTransaction tx;
    if (replace)
        QmExec(QStringLiteral("DELETE FROM %1 WHERE DjID=?").arg(kind.masterTable), {h.billNo});
    QmExec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(kind.masterTable, columns, marks), values);
    tx.commit();
}
