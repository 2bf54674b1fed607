#pragma once
// The data module: owner of the program's one database connection, ADoConn.
// Everything that reads or writes the database goes through this connection.
#include <QObject>
#include <QSqlDatabase>

struct sqlite3;

class TFrmQmDmMain : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ConnectionName = "ADoConn";

    // Connects at once; a failure is shown by the default error box and the
    // module stays disconnected (start-up goes on).
    explicit TFrmQmDmMain(QObject *parent = nullptr);
    ~TFrmQmDmMain() override;

    // Opens AppPath + "Qmdb.dtd"; a missing file is an error, never a new
    // database, and so is a file that is read-only, damaged or not a database
    // of this program (no QmSys); each is raised naming the file.
    void Connect();
    void Disconnect();
    bool Connected() const;

    // The open connection; connects again when it was closed on purpose.
    QSqlDatabase ADoConn();
    // The driver's handle, for the few hot paths that step statements directly.
    sqlite3 *Handle();

    QString DatabaseFile() const;

private:
    static sqlite3 *Handle(const QSqlDatabase &db);
    void checkOpened(QSqlDatabase &db, const QString &file);
};

extern TFrmQmDmMain *FrmQmDmMain;

// The one connection (ADoConn); throws EDatabaseError when it cannot be opened.
QSqlDatabase QmDb();
