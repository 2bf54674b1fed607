#include "QmSchema.h"

#include "QmSqliteStatement.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// Columns added since the first version, as ALTER TABLE adds them.
struct NewColumn
{
    const char *table;
    const char *column;
    const char *declaration;
};
// The bill a reversal line reverses.
constexpr NewColumn newColumns[] = {
    {"T2_CgrkdMx", "YDjID", "TEXT COLLATE NOCASE"},
    {"T2_CzdMx", "YDjID", "TEXT COLLATE NOCASE"},
    {"T2_YpBsMx", "YDjID", "TEXT COLLATE NOCASE"},
};

bool isNewColumn(const QString &table, const QString &column)
{
    return std::any_of(std::begin(newColumns), std::end(newColumns), [&](const NewColumn &c) {
        return table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0;
    });
}

bool hasColumn(sqlite3 *db, const NewColumn &c)
{
    QmSqliteStatement q(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE lower(name) = lower(?)"));
    q.bind(1, QString::fromLatin1(c.table)).bind(2, QString::fromLatin1(c.column));
    const bool found = q.step();
    q.reset();
    return found;
}

// The rows of a statement of three text columns, as Row (three texts).
template<typename Row>
std::vector<Row> rowsOf(sqlite3 *db, const QString &sql)
{
    QmSqliteStatement q(db, sql);
    std::vector<Row> out;
    while (q.step())
        out.push_back({q.text(0), q.text(1), q.text(2)});
    return out;
}

struct SchemaColumn
{
    QString table, column, type;
};

// Every column of every table, in the order the database lists them.
std::vector<SchemaColumn> columnsOf(sqlite3 *db)
{
    return rowsOf<SchemaColumn>(
        db, QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                           "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite~_%' ESCAPE '~' "
                           "ORDER BY m.rowid, p.cid"));
}

QStringList indexNamesOf(sqlite3 *db)
{
    QmSqliteStatement q(db, QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index'"));
    QStringList out;
    while (q.step())
        out << q.text(0);
    return out;
}

struct ShippedSchema
{
    std::vector<SchemaColumn> columns;
    std::vector<std::pair<QString, QString>> indexes;   // name, CREATE statement
    QHash<QString, QString> objects;                   // "type name" -> definition, see objectKey
};

// The triggers, views and indexes a database defines, by objectKey; the
// indexes SQLite makes for a key or UNIQUE column have no definition and
// belong to their table.
struct SchemaObject
{
    QString type, name, sql;
};
std::vector<SchemaObject> objectsOf(sqlite3 *db)
{
    return rowsOf<SchemaObject>(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                   "WHERE type IN ('trigger', 'view', 'index') AND sql IS NOT NULL "
                                                   "ORDER BY rowid"));
}

QString objectKey(const SchemaObject &o)
{
    return o.type + u' ' + o.name.toLower();
}

// A definition as SQLite keeps it, compared without regard to case or to
// how the white space falls.
QString definition(const SchemaObject &o)
{
    return o.sql.simplified().toLower();
}

// The shipped schema, read once from a database made from it in memory.
const ShippedSchema &shipped()
{
    static const ShippedSchema schema = [] {
        QFile file(QStringLiteral(":/QmSchema/schema.sql"));
        if (!file.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("程序内的数据库结构无法读取"));
        const QByteArray sql = file.readAll();
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        const auto close = qScopeGuard([db] { sqlite3_close(db); });
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
        ShippedSchema s;
        s.columns = columnsOf(db);
        for (const SchemaObject &o : objectsOf(db)) {
            if (o.type == u"index")
                s.indexes.emplace_back(o.name, o.sql);
            s.objects.insert(objectKey(o), definition(o));
        }
        return s;
    }();
    return schema;
}

// Runs check; a failure that names a fault of the file is raised as that fault.
template<typename Check>
void asFault(const QString &file, Check check)
{
    try {
        check();
    } catch (const EDatabaseFault &) {
        throw;
    } catch (const EDatabaseError &e) {
        if (const auto problem = ProblemOfFailure(e, file))
            throw EDatabaseFault(*problem);
        throw;
    }
}

} // namespace

QString QmDbProblem::text() const
{
    switch (fault) {
    case QmDbFault::Missing:
        return QStringLiteral("找不到数据库文件 %1。").arg(file);
    case QmDbFault::Empty:
        return QStringLiteral("数据库文件 %1 是空的（0 字节），里面没有任何数据。").arg(file);
    case QmDbFault::NotDatabase:
        return QStringLiteral("文件 %1 不是数据库，或者已经严重损坏。").arg(file);
    case QmDbFault::WrongSchema:
        return QStringLiteral("数据库文件 %1 不是本系统的数据库，或者来自其他版本的程序（缺少或不符：%2）。").arg(file, detail);
    case QmDbFault::ForeignCode:
        return QStringLiteral("数据库文件 %1 含有本系统没有的触发器、视图或索引（%2），可能被人改动过，程序不能使用。")
            .arg(file, detail);
    case QmDbFault::Damaged:
        return QStringLiteral("数据库文件 %1 已损坏。").arg(file);
    }
    return {};
}

EDatabaseFault::EDatabaseFault(QmDbProblem problem)
    : EDatabaseError(problem.text(), problem.detail, 0), m_problem(std::move(problem))
{
}

QStringList MissingShippedSchema(sqlite3 *db)
{
    QSet<QString> tables;
    QHash<QString, QString> types;   // "table.column" -> declared type, lower case
    for (const SchemaColumn &c : columnsOf(db)) {
        tables.insert(c.table.toLower());
        types.insert(c.table.toLower() + u'.' + c.column.toLower(), c.type.toLower());
    }
    QStringList missing;
    QString lastTable;
    for (const SchemaColumn &c : shipped().columns) {
        const QString key = c.table.toLower() + u'.' + c.column.toLower();
        if (!tables.contains(c.table.toLower())) {
            if (c.table != lastTable)
                missing << c.table;
        } else if (!types.contains(key)) {
            if (!isNewColumn(c.table, c.column))
                missing << c.table + u'.' + c.column;
        } else if (types.value(key) != c.type.toLower()) {
            missing << c.table + u'.' + c.column + u' ' + types.value(key).toUpper();
        }
        lastTable = c.table;
    }
    return missing;
}

QStringList ForeignSchemaObjects(sqlite3 *db)
{
    static const QHash<QString, QString> kinds = {{QStringLiteral("trigger"), QStringLiteral("触发器")},
                                                  {QStringLiteral("view"), QStringLiteral("视图")},
                                                  {QStringLiteral("index"), QStringLiteral("索引")}};
    const QHash<QString, QString> &shippedObjects = shipped().objects;
    QStringList foreign;
    for (const SchemaObject &o : objectsOf(db)) {
        const auto it = shippedObjects.constFind(objectKey(o));
        if (it == shippedObjects.constEnd() || *it != definition(o))
            foreign << kinds.value(o.type) + u' ' + o.name;
    }
    return foreign;
}

namespace {
// The first few of names, for a message.
QString someOf(const QStringList &names)
{
    const qsizetype shown = 5;
    return QStringList(names.mid(0, shown)).join(QStringLiteral("、"))
        + (names.size() > shown ? QStringLiteral(" 等") : QString());
}
} // namespace

void CheckDatabaseShape(sqlite3 *db, const QString &file)
{
    QStringList missing;
    QStringList foreign;
    // The first read of the schema finds a file that is no database, or one
    // cut shorter than its header says.
    asFault(file, [&] {
        missing = MissingShippedSchema(db);
        if (missing.isEmpty())
            foreign = ForeignSchemaObjects(db);
    });
    if (!missing.isEmpty())
        throw EDatabaseFault({QmDbFault::WrongSchema, file, someOf(missing)});
    if (!foreign.isEmpty())
        throw EDatabaseFault({QmDbFault::ForeignCode, file, someOf(foreign)});
}

void CheckDatabaseWhole(sqlite3 *db, const QString &file)
{
    asFault(file, [&] {
        QmSqliteStatement q(db, QStringLiteral("PRAGMA quick_check(1)"));
        if (!q.step())
            throw EDatabaseError(QStringLiteral("数据库检查没有结果"));
        const QString result = q.text(0);
        q.reset();
        if (result != QLatin1String("ok"))
            throw EDatabaseFault({QmDbFault::Damaged, file, result});
    });
}

std::optional<QmDbProblem> ProblemOfFileOnDisk(const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QmDbProblem{QmDbFault::Missing, file, {}};
    if (info.isFile() && info.size() == 0)
        return QmDbProblem{QmDbFault::Empty, file, {}};
    return std::nullopt;
}

std::optional<QmDbProblem> ProblemOfFailure(const EDatabaseError &failure, const QString &file)
{
    if (const auto *fault = dynamic_cast<const EDatabaseFault *>(&failure))
        return fault->problem();
    const QString detail = failure.detail().isEmpty() ? failure.message() : failure.detail();
    switch (failure.code() & 0xff) {
    case SQLITE_NOTADB:
        return QmDbProblem{QmDbFault::NotDatabase, file, detail};
    case SQLITE_CORRUPT:
        return QmDbProblem{QmDbFault::Damaged, file, detail};
    default:
        return std::nullopt;
    }
}

std::optional<QmDbProblem> ProblemOfDatabaseFile(const QString &file, bool whole, QmSqliteConnection::Mode mode)
{
    if (auto problem = ProblemOfFileOnDisk(file))
        return problem;
    try {
        QmSqliteConnection db(file, mode);
        CheckDatabaseShape(db.handle(), file);
        if (whole)
            CheckDatabaseWhole(db.handle(), file);
    } catch (const EDatabaseFault &e) {
        return e.problem();
    }
    return std::nullopt;
}

namespace {
// work under the write lock, on the bare connection (a connect runs this
// before the program's own transactions can be used): all of it or nothing.
void inWriteTransaction(sqlite3 *db, const std::function<void()> &work)
{
    QmSqliteStatement(db, QStringLiteral("BEGIN IMMEDIATE")).exec();
    try {
        work();
        QmSqliteStatement(db, QStringLiteral("COMMIT")).exec();
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
} // namespace

QStringList CreateMissingIndexes(sqlite3 *db)
{
    const QStringList present = indexNamesOf(db);
    std::vector<std::pair<QString, QString>> missing;
    for (const auto &index : shipped().indexes)
        if (!present.contains(index.first.toLower()))
            missing.push_back(index);
    QStringList made;
    if (missing.empty())
        return made;
    inWriteTransaction(db, [&] {
        for (const auto &[name, sql] : missing) {
            QmSqliteStatement(db, sql).exec();
            made << name;
        }
    });
    return made;
}

void AddNewColumns(sqlite3 *db)
{
    const auto missing = [db](const NewColumn &c) { return !hasColumn(db, c); };
    if (std::none_of(std::begin(newColumns), std::end(newColumns), missing))
        return;
    // Another program opening the same file may be adding them too: the
    // write lock decides, and the second finds them made (asked again under it).
    inWriteTransaction(db, [&] {
        for (const NewColumn &c : newColumns) {
            // Names and declarations come from the fixed table above.
            if (missing(c))
                QmSqliteStatement(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                          .arg(QLatin1String(c.table), QLatin1String(c.column),
                                               QLatin1String(c.declaration)))
                    .exec();
        }
    });
}
