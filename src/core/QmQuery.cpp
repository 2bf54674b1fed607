// TQmQuery: a dataset read from the program's database with the sqlite3 C API
// (a list of 100,000 records is read straight into the compact row store), and
// written back by rowid when it is a plain single-table SELECT.
#include "QmDataSet.h"

#include "QmErrors.h"
#include "QmLog.h"
#include "QmRowStore.h"
#include "QmSql.h"
#include "QmSqliteStatement.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <sqlite3.h>

namespace {

// ------------------------------------------------------------- SQL shape

struct SqlToken
{
    enum Kind { Word, Ident, Text, Punct };
    Kind kind;
    qsizetype start;
    qsizetype end;
    int depth;
    QString text;
};

std::vector<SqlToken> tokenize(const QString &sql)
{
    std::vector<SqlToken> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto closing = [&](QChar close, qsizetype from) {
        qsizetype j = from + 1;
        while (j < n) {
            if (sql[j] == close) {
                if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1StringView("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const qsizetype end = closing(c == u'[' ? QChar(u']') : c, i);
            tokens.push_back({c == u'\'' ? SqlToken::Text : SqlToken::Ident, i, end, depth, sql.mid(i, end - i)});
            i = end;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() > 127) {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j].unicode() > 127))
                ++j;
            tokens.push_back({SqlToken::Word, i, j, depth, sql.mid(i, j - i)});
            i = j;
        } else {
            if (c == u')')
                --depth;
            tokens.push_back({SqlToken::Punct, i, i + 1, depth, QString(c)});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return tokens;
}

bool isWord(const SqlToken &t, const char *word)
{
    return t.kind == SqlToken::Word && t.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
}

QString unquoted(const SqlToken &t)
{
    if (t.kind != SqlToken::Ident)
        return t.text;
    QString s = t.text.mid(1, t.text.size() - 2);
    if (t.text.startsWith(u'"'))
        s.replace(QLatin1StringView("\"\""), QLatin1StringView("\""));
    return s;
}

// What a plain "SELECT list FROM table [alias] [WHERE...] [ORDER BY...] [LIMIT...]" is made of.
struct SingleTableSelect
{
    bool ok = false;
    qsizetype fromStart = 0;     // where FROM starts: the rowid goes last in the list
    QString selectList;
    QString tableToken;          // as written
    QString tableName;           // without quotes
    QString aliasToken;
};

SingleTableSelect parseSingleTable(const QString &sql)
{
    SingleTableSelect s;
    const std::vector<SqlToken> t = tokenize(sql);
    if (t.size() < 4 || !isWord(t[0], "select") || isWord(t[1], "distinct") || isWord(t[1], "all"))
        return s;
    std::size_t from = 1;
    while (from < t.size() && !(t[from].depth == 0 && isWord(t[from], "from")))
        ++from;
    if (from + 1 >= t.size() || t[from + 1].kind == SqlToken::Text || t[from + 1].kind == SqlToken::Punct)
        return s;
    std::size_t k = from + 2;
    if (k < t.size() && t[k].text == QLatin1StringView("."))
        return s;   // schema-qualified: leave alone
    static const QSet<QString> clauseWords = {
        QStringLiteral("where"), QStringLiteral("order"), QStringLiteral("limit"), QStringLiteral("group"),
        QStringLiteral("union"), QStringLiteral("except"), QStringLiteral("intersect"), QStringLiteral("join"),
        QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("inner"), QStringLiteral("outer"),
        QStringLiteral("cross"), QStringLiteral("natural"), QStringLiteral("full"), QStringLiteral("having"),
        QStringLiteral("window"), QStringLiteral("on"), QStringLiteral("using"), QStringLiteral("indexed"),
        QStringLiteral("not")};
    if (k + 1 < t.size() && isWord(t[k], "as") && t[k + 1].kind != SqlToken::Punct) {
        s.aliasToken = t[k + 1].text;
        k += 2;
    } else if (k < t.size() && (t[k].kind == SqlToken::Ident
                                || (t[k].kind == SqlToken::Word && !clauseWords.contains(t[k].text.toLower())))) {
        s.aliasToken = t[k].text;
        k += 1;
    }
    if (k < t.size() && !isWord(t[k], "where") && !isWord(t[k], "order") && !isWord(t[k], "limit")
        && t[k].text != QLatin1StringView(";"))
        return s;
    for (std::size_t i = k; i < t.size(); ++i)
        if (t[i].depth == 0
            && (isWord(t[i], "group") || isWord(t[i], "union") || isWord(t[i], "except")
                || isWord(t[i], "intersect") || isWord(t[i], "having") || isWord(t[i], "window")))
            return s;
    s.ok = true;
    s.fromStart = t[from].start;
    s.selectList = sql.mid(t[0].end, t[from].start - t[0].end);
    s.tableToken = t[from + 1].text;
    s.tableName = unquoted(t[from + 1]);
    return s;
}

QString quoteIdent(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QLatin1StringView("\"\"")) + u'"';
}

// ------------------------------------------------------------- statements


QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// NOT NULL columns without a default value: the ones a record must fill.
QSet<QString> requiredColumns(sqlite3 *db, const QString &tableToken)
{
    QSet<QString> required;
    const auto info = QmSqliteStatement::TryPrepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(tableToken));
    if (!info)
        return required;
    while (sqlite3_step(info->handle()) == SQLITE_ROW) {
        const bool notNull = info->int64(3) != 0;
        const bool hasDefault = !info->isNull(4);
        const bool pk = info->int64(5) != 0;
        if (notNull && !hasDefault && !pk)
            required.insert(info->text(1).toLower());
    }
    return required;
}

// Adds the rows the statement steps to, its columns in order (and with
// keyed its last column as the record's key): all of them, at most maxRows
// (-1: no limit), or those read before budgetMs (-1: no limit) ran out.
// Answers true when the statement is done.
bool readRows(sqlite3 *db, sqlite3_stmt *s, int columns, bool keyed, QmRowStore &store, int maxRows = -1,
              qint64 budgetMs = -1)
{
    QElapsedTimer clock;
    if (budgetMs >= 0)
        clock.start();
    int rc = SQLITE_ROW;
    for (int read = 0; maxRows < 0 || read < maxRows; ++read) {
        // The clock is read every few rows: a row takes about a microsecond.
        if (budgetMs >= 0 && read % 64 == 63 && clock.elapsed() >= budgetMs)
            return false;
        if ((rc = sqlite3_step(s)) != SQLITE_ROW)
            break;
        const int row = store.addRow();
        if (keyed)
            store.setKey(row, sqlite3_column_int64(s, columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                store.setInt(row, c, sqlite3_column_int64(s, c));
                break;
            case SQLITE_FLOAT:
                store.setFloat(row, c, sqlite3_column_double(s, c));
                break;
            case SQLITE_TEXT: {
                const char *p = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
                store.setBytes(row, c, p, sqlite3_column_bytes(s, c));
                break;
            }
            case SQLITE_BLOB: {
                const char *p = static_cast<const char *>(sqlite3_column_blob(s, c));
                store.setBytes(row, c, p, sqlite3_column_bytes(s, c), QmRowStore::Blob);
                break;
            }
            default:
                break;   // NULL: addRow left it so
            }
        }
    }
    if (rc == SQLITE_ROW)
        return false;   // maxRows read
    if (rc != SQLITE_DONE)
        throw SqliteFailure(db);
    return true;
}

// How long one slice of a list read in slices may read, and how often the
// rows read join the list (which takes it a pass over the whole list and
// the grid a paint): short enough that keys between slices are not felt.
constexpr qint64 SliceMs = 8;
constexpr qint64 JoinEveryMs = 50;

} // namespace

// The statement of a list read in slices, stepped on between events.
struct TQmQuery::PendingRead
{
    std::unique_ptr<QmSqliteStatement> statement;
    sqlite3 *db = nullptr;
    int columns = 0;
    bool keyed = false;
    int firstUnjoined = 0;     // store rows read but not yet in the list from here on
    QElapsedTimer sinceJoin;
};

TQmQuery::TQmQuery(QObject *parent)
    : TQmDataSet(parent)
{
}

TQmQuery::~TQmQuery()
{
    // Close while this part still exists (InternalClose is ours), and without
    // the window's hooks or signals: the window around it is being torn down,
    // and a slot of it called now would run on a half-destroyed object.
    blockSignals(true);
    for (TDataSetNotifyEvent *event : {&AfterOpen, &BeforeClose, &AfterClose, &BeforeEdit, &AfterEdit, &BeforeInsert,
                                       &AfterInsert, &OnNewRecord, &BeforePost, &AfterPost, &BeforeCancel,
                                       &AfterCancel, &BeforeDelete, &AfterDelete, &BeforeScroll, &AfterScroll,
                                       &OnCalcFields})
        *event = nullptr;
    Close();
}

QString TQmQuery::SQL() const
{
    return m_sql;
}

void TQmQuery::SetSQL(const QString &sql, const QVariantList &params)
{
    Close();
    m_sql = sql;
    m_params = params;
}

QVariantList TQmQuery::Params() const
{
    return m_params;
}

void TQmQuery::SetFieldKind(const QString &name, TQmFieldKind kind)
{
    m_declaredKinds.insert(name.trimmed().toLower(), kind);
}

void TQmQuery::SetParams(const QVariantList &params)
{
    Close();
    m_params = params;
}

QString TQmQuery::UpdateTable() const
{
    return m_table;
}

bool TQmQuery::InternalCanModify() const
{
    return !m_table.isEmpty();
}

void TQmQuery::InternalClose()
{
    endPending();
    m_table.clear();
    m_tableName.clear();
    m_refreshSql.clear();
    m_keyIndex.reset();   // the records it points at are read anew
}

void TQmQuery::InternalOpen()
{
    sqlite3 *db = QmSqliteHandle();
    InternalClose();
    if (m_sql.trimmed().isEmpty())
        throw EDatabaseError(DataSetName() + QStringLiteral("：没有查询语句"));

    // A plain single-table SELECT also reads each record's rowid, so that Post
    // and Delete can name the record; anything else opens read-only.
    const SingleTableSelect shape = parseSingleTable(m_sql);
    const QString alias = shape.aliasToken.isEmpty() ? shape.tableToken : shape.aliasToken;
    std::unique_ptr<QmSqliteStatement> stmt;
    if (shape.ok)
        stmt = QmSqliteStatement::TryPrepare(
            db, m_sql.left(shape.fromStart) + QStringLiteral(", ") + alias + QStringLiteral(".rowid ") + m_sql.mid(shape.fromStart));
    bool keyed = bool(stmt);
    if (!keyed)
        stmt = std::make_unique<QmSqliteStatement>(db, m_sql);
    stmt->bindAll(m_params);
    sqlite3_stmt *s = stmt->handle();
    // Without ordinals shifting: ORDER BY 2 still means the second column.
    const int columns = sqlite3_column_count(s) - (keyed ? 1 : 0);
    if (columns <= 0)
        throw EDatabaseError(DataSetName() + QStringLiteral("：语句不返回数据集"));

    // Writable only when the rowid and at least one column come from that table.
    if (keyed) {
        keyed = utf8(sqlite3_column_table_name(s, columns)).compare(shape.tableName, Qt::CaseInsensitive) == 0;
        bool anyColumn = false;
        for (int c = 0; c < columns; ++c)
            anyColumn |= utf8(sqlite3_column_table_name(s, c)).compare(shape.tableName, Qt::CaseInsensitive) == 0;
        keyed = keyed && anyColumn;
    }
    if (keyed) {
        m_table = shape.tableToken;
        m_tableName = shape.tableName;
        const QString from = shape.tableToken + (shape.aliasToken.isEmpty() ? QString() : u' ' + shape.aliasToken);
        m_refreshSql = QStringLiteral("SELECT %2, %1.rowid FROM %3 WHERE %1.rowid = ?").arg(alias, shape.selectList, from);
    }
    const QSet<QString> required = keyed ? requiredColumns(db, shape.tableToken) : QSet<QString>();

    std::vector<ColumnInfo> infos;
    for (int c = 0; c < columns; ++c) {
        ColumnInfo info;
        info.name = utf8(sqlite3_column_name(s, c));
        info.declType = utf8(sqlite3_column_decltype(s, c));
        if (const auto declared = m_declaredKinds.constFind(info.name.toLower()); declared != m_declaredKinds.cend())
            info.declType = QLatin1StringView(DeclTypeOf(*declared));
        info.originTable = utf8(sqlite3_column_table_name(s, c));
        info.originColumn = utf8(sqlite3_column_origin_name(s, c));
        info.writable = keyed && !info.originColumn.isEmpty()
                        && info.originTable.compare(shape.tableName, Qt::CaseInsensitive) == 0;
        info.required = info.writable && required.contains(info.originColumn.toLower());
        infos.push_back(info);
    }
    BeginLoad(infos);

    // Read at once where the caller goes on from the whole list: a write
    // reading through it, a filter that keeps few rows.
    const bool sliced = m_firstPageRows > 0 && !InTransaction() && !(Filtered() && !Filter().trimmed().isEmpty());
    const bool done = readRows(db, s, columns, keyed, Store(), sliced ? m_firstPageRows : -1);
    EndLoad();
    if (done)
        return;
    m_pending.reset(new PendingRead{std::move(stmt), db, columns, keyed, Store().rowCount(), {}});
    m_pending->sinceJoin.start();
    // The connection must not close under the statement: the rest is read first.
    AddOpenRead(this, [this] {
        try {
            readPending(false);
        } catch (const EQmBase &e) {
            LogError(QStringLiteral("获取数据集失败"), ErrSepComma, e.message());
        } catch (...) {
            LogError(QStringLiteral("获取数据集失败"), ErrSepComma, QStringLiteral("未知错误"));
        }
        endPending();
    });
    if (!m_sliceTimer) {
        m_sliceTimer = new QTimer(this);
        m_sliceTimer->setInterval(0);
        connect(m_sliceTimer, &QTimer::timeout, this, [this] { readSlice(); });
    }
    m_sliceTimer->start();
}

bool TQmQuery::InternalLoading() const
{
    return bool(m_pending);
}

void TQmQuery::InternalFinishLoading()
{
    if (m_pending)
        readPending(false);
}

void TQmQuery::readPending(bool sliced)
{
    PendingRead &pending = *m_pending;
    const int from = pending.firstUnjoined;
    bool done = false;
    try {
        done = readRows(pending.db, pending.statement->handle(), pending.columns, pending.keyed, Store(), -1,
                        sliced ? SliceMs : -1);
    } catch (...) {
        // The rows read before the failure stay listed; no more come.
        endPending();
        m_keyIndex.reset();
        RowsAppended(from);
        throw;
    }
    if (!done && sliced && pending.sinceJoin.elapsed() < JoinEveryMs)
        return;
    if (done) {
        endPending();   // before the list is told, so that it hears of a whole list
        EndLoad();      // an expression column NULL in every row of the first page
    } else {
        pending.firstUnjoined = Store().rowCount();
        pending.sinceJoin.restart();
    }
    m_keyIndex.reset();   // made again with the new rows when next needed
    RowsAppended(from);
}

void TQmQuery::readSlice() noexcept
{
    // Runs from the event loop: nothing may leave it.
    try {
        if (m_pending)
            readPending(true);
    } catch (const EQmBase &e) {
        endPending();
        LogError(QStringLiteral("获取数据集失败"), ErrSepComma, e.message());
    } catch (...) {
        endPending();
        LogError(QStringLiteral("获取数据集失败"), ErrSepComma, QStringLiteral("未知错误"));
    }
}

void TQmQuery::endPending() noexcept
{
    if (m_sliceTimer)
        m_sliceTimer->stop();
    if (!m_pending)
        return;
    RemoveOpenRead(this);
    m_pending.reset();   // finalizes the statement: its read lock goes with it
}

void TQmQuery::AppendRows(const QString &sql, const QVariantList &params)
{
    if (!Active())
        throw EDatabaseError(DataSetName() + QStringLiteral("：不能操作已关闭的数据集"));
    sqlite3 *db = QmSqliteHandle();
    QmSqliteStatement stmt(db, sql);
    stmt.bindAll(params);
    const int columns = sqlite3_column_count(stmt.handle());
    if (columns != DataFieldCount())
        throw EDatabaseError(DataSetName() + QStringLiteral("：续读的语句与数据集的列不符"));
    m_keyIndex.reset();   // made again with the new rows when next needed
    const int firstNew = Store().rowCount();
    readRows(db, stmt.handle(), columns, false, Store());
    RowsAppended(firstNew);
}

qint64 TQmQuery::InternalPost(bool inserting, qint64 key, QVariantList &values, const std::vector<bool> &changed)
{
    sqlite3 *db = QmSqliteHandle();
    QStringList columns;
    QVariantList binds;
    for (int i = 0; i < FieldCount(); ++i) {
        const TQmField *f = Fields(i);
        if (f->Calculated() || !changed[std::size_t(i)] || f->OriginColumn().isEmpty()
            || f->OriginTable().compare(m_tableName, Qt::CaseInsensitive) != 0)
            continue;
        columns << quoteIdent(f->OriginColumn());
        binds << values[i];
    }
    if (inserting) {
        QString sql;
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table);
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_table, columns.join(u','), marks.join(u','));
        }
        QmSqliteStatement(db, sql).bindAll(binds).exec();
        key = sqlite3_last_insert_rowid(db);
    } else if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        QmSqliteStatement update(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(m_table, sets.join(u',')));
        if (update.bindAll(binds << key).exec() == 0)
            throw EDatabaseError(DataSetName() + QStringLiteral("：要修改的记录已不存在（可能已被删除）"));
    }
    // Read the record back: defaults, computed columns and the table's own
    // conversions show as the table holds them.
    const int dataFields = DataFieldCount();
    const auto refresh = QmSqliteStatement::TryPrepare(db, m_refreshSql);
    if (refresh && sqlite3_bind_parameter_count(refresh->handle()) == 1
        && sqlite3_column_count(refresh->handle()) == dataFields + 1) {
        refresh->bind(1, key);
        if (sqlite3_step(refresh->handle()) == SQLITE_ROW)
            for (int i = 0; i < dataFields; ++i)
                values[i] = refresh->value(i);
    }
    return key;
}

void TQmQuery::InternalDelete(qint64 key)
{
    QmSqliteStatement(QmSqliteHandle(), QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_table)).bind(1, key).exec();
}
