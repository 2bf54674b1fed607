#pragma once
// Exception types of the program. Failures travel as exceptions; the sites that
// write data catch them, roll back, log and warn; everything else reaches the
// application's default error box.
#include <QString>
#include <exception>

class EQmBase : public std::exception
{
public:
    explicit EQmBase(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A failure of the database: bad SQL, a missing table, a lost or missing file.
// A failure SQLite reported carries its result code, and where the message is
// the program's own plain words for it, detail keeps SQLite's text.
class EDatabaseError : public EQmBase
{
public:
    using EQmBase::EQmBase;
    EDatabaseError(QString message, QString detail, int code)
        : EQmBase(std::move(message)), m_detail(std::move(detail)), m_code(code) {}
    const QString &detail() const { return m_detail; }
    // SQLite's extended result code; 0 for a failure of the program's own.
    int code() const { return m_code; }

private:
    QString m_detail;
    int m_code = 0;
};

// A rule of the program refused what the user asked (raised with a message for the user).
class EQmError : public EQmBase
{
public:
    using EQmBase::EQmBase;
};

// A text that should have been a number or a date and is not.
class EConvertError : public EQmBase
{
public:
    using EQmBase::EQmBase;
};
