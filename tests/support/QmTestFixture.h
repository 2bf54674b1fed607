#pragma once
// A fresh program folder for one test: a temporary folder holding a copy of the
// shipped database and files, with AppPath pointing at it, the settings back at
// their defaults and the data module connected to the copy.
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TFrmQmDmMain;

class QmTestFixture
{
public:
    // connect=false leaves the data module uncreated (tests of start-up failures).
    explicit QmTestFixture(bool connect = true);
    ~QmTestFixture();

    QString appPath() const;   // ends in "/"
    QString dbPath() const;
    // The folder the build assembled (never written by tests).
    static QString shippedAppPath();

    // Reported default-error messages since the fixture was made.
    QStringList errors;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFrmQmDmMain> m_dm;
};
