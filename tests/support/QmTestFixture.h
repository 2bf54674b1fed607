#pragma once
// A fresh program folder for one test: a temporary folder holding a copy of the
// pristine shipped database and files (never the build's program folder, which
// a run of the program changes), with AppPath pointing at it, the settings back at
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
    // The pristine shipped files the build keeps apart from its program folder
    // (never written by tests).
    static QString shippedAppPath();

    // Reported default-error messages since the fixture was made.
    QStringList errors;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFrmQmDmMain> m_dm;
};
