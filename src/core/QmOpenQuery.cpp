#include "QmDataSet.h"

#include "QmErrors.h"
#include "QmLog.h"
#include "QmSql.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// The database-wait cursor for the time of one opening, restored on every path.
class Hourglass
{
public:
    explicit Hourglass(bool show)
        : m_on(show && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~Hourglass()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;

private:
    bool m_on;
};

// After a failed write: nothing of the record may stay in the dataset for a
// later scroll to post outside any transaction.
void discardPending(TQmDataSet &dataSet) noexcept
{
    try {
        if (dataSet.State() == dsInsert || dataSet.State() == dsEdit)
            dataSet.Cancel();
        else
            dataSet.Requery();   // posted, then the commit failed: read back what the table holds
    } catch (...) {
        // The write's own failure is the one to report.
    }
}

void failed(TQmQuery *query, const QString &message)
{
    // Inside a transaction the caller is writing from what it reads: an empty
    // list taken for the real one would write wrong data. Let it roll back.
    if (InTransaction())
        throw;
    query->Close();
    LogError(QStringLiteral("获取数据集失败"), ErrSepComma, message);
}

} // namespace

void OpenQuery(const QString &sql, const QVariantList &args, TQmQuery *query, bool showHourglass)
{
    Hourglass hourglass(showHourglass);
    try {
        query->Close();
        query->SetSQL(sql, args);
        query->Open();
    } catch (const EQmBase &e) {
        failed(query, e.message());
    } catch (const std::exception &e) {
        failed(query, QString::fromLocal8Bit(e.what()));
    }
}

void PostInTransaction(TQmDataSet &dataSet, bool inserting, const std::function<void()> &setColumns,
                       const std::function<void()> &afterPost)
{
    try {
        QmTransaction tx;
        if (inserting)
            dataSet.Append();
        else
            dataSet.Edit();
        setColumns();
        dataSet.Post();
        if (afterPost)
            afterPost();
        tx.commit();
    } catch (...) {
        discardPending(dataSet);
        throw;
    }
}

void DeleteInTransaction(TQmDataSet &dataSet, const std::function<void()> &first)
{
    try {
        QmTransaction tx;
        first();
        dataSet.Delete();
        tx.commit();
    } catch (...) {
        discardPending(dataSet);
        throw;
    }
}
