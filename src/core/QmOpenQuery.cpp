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

// Whether the database can be read at all: after a write that failed on a
// disk that keeps failing, SQLite cannot even roll its journal back, and
// every read fails.
bool databaseReadable() noexcept
{
    try {
        QmExec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")).next();
        return true;
    } catch (...) {
        return false;
    }
}

// After a failed write: nothing of the record may stay in the dataset for a
// later scroll to post outside any transaction, and the list shows what the
// table holds. A table that cannot be read holds what it held before the
// write (SQLite rolled it back): the list shows the copy taken then, instead
// of closing and showing nothing.
void discardPending(TQmDataSet &dataSet, const TQmDataSet::RecordsCopy *before) noexcept
{
    try {
        if (dataSet.State() == dsInsert || dataSet.State() == dsEdit)
            dataSet.Cancel();
        else if (databaseReadable())
            dataSet.Requery();   // posted, then the commit failed: read back what the table holds
        else if (before)
            dataSet.RestoreRecords(*before);
    } catch (...) {
        // The write's own failure is the one to report.
    }
}

// The records as they are before a write, for discardPending.
std::shared_ptr<const TQmDataSet::RecordsCopy> recordsBefore(const TQmDataSet &dataSet)
{
    return dataSet.Active() ? dataSet.CopyRecords() : nullptr;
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
    const auto before = recordsBefore(dataSet);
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
        discardPending(dataSet, before.get());
        throw;
    }
}

void DeleteInTransaction(TQmDataSet &dataSet, const std::function<void()> &first)
{
    const auto before = recordsBefore(dataSet);
    try {
        QmTransaction tx;
        first();
        dataSet.Delete();
        tx.commit();
    } catch (...) {
        discardPending(dataSet, before.get());
        throw;
    }
}
