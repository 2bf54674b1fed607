#pragma once
// The templates of one report id, as the template list and its editor change
// them: a row of QmPrintMode and its file in Qmxml always change together.
// Every operation works on the list query's current row and writes through the
// list query, so a window over it shows the change at once.
//
// A file name of a row is a bare name inside Qmxml ("入库单.rmf"); a name
// without extension gets ".rmf", the name printing looks for, and a name with
// another extension is refused: a template exported under the name of the
// database or of Config.xml would land on that file. Failures of the
// database or of the file system raise (EQmError, EDatabaseError) after the
// files are put back as they were; refusals the user can mend are answered.
#include <QString>

class TQmQuery;

enum class QmPrintModeOutcome {
    Done,
    InvalidFileName,   // not a bare name inside Qmxml
    NotRmf,            // a new file name with another extension than ".rmf"
    FileExists,        // adding onto an existing file
    FileNameInUse,     // renaming onto another template's file
    SystemTemplate,    // deleting a template that ships with the program
};
// The warning or information a refusal shows; empty for Done.
QString PrintModeMessage(QmPrintModeOutcome outcome);

// What the editor hands over.
struct QmPrintModeFields
{
    QString printId;
    QString printName;
    QString fileName;
    QString memo;
};

// The file name a typed name stands for: ".rmf" added when it has no
// extension. A name with another extension stays as typed (and is refused).
QString PrintModeFileName(const QString &typed);
// True for a name ending in ".rmf" (any case).
bool IsRmfFileName(const QString &fileName);
// True for a bare file name (no folder part, not "." or "..", no control
// characters, not blank) whose file lies inside Qmxml, links followed.
bool IsPrintModeFileName(const QString &fileName);

// The blank templates a new template is copied from.
inline const QString BlankGridTemplate = QStringLiteral("Untitled.rmf");
inline const QString BlankBandedTemplate = QStringLiteral("Untitled1.rmf");

class QmPrintModeList
{
public:
    // query becomes the list of printId's templates (not owned); isGrid: the
    // report id prints with the grid report, else with the banded report.
    QmPrintModeList(TQmQuery *query, const QString &printId, bool isGrid);

    TQmQuery *Query() const { return m_query; }
    const QString &PrintID() const { return m_printId; }
    bool IsGrid() const { return m_isGrid; }

    // Reads the rows of the report id, ordered by id (a failure is logged and
    // leaves the list closed, as every list opener does).
    void Open();
    bool IsEmpty() const;
    // The current row's id, PrintName, FileName, Memo, IsSys (empty for an empty list).
    qint64 CurrentId() const;
    QString CurrentText(const QString &field) const;
    // XmlPath + "/" + the current row's FileName.
    QString CurrentPath() const;

    // Copies the blank template of the list's kind, or importSource when
    // given, to the new file name and appends the row. The new template is
    // never the default.
    QmPrintModeOutcome Add(const QmPrintModeFields &fields, const QString &importSource = {});
    // Renames the current row's file to the new file name (creates it empty
    // when the row's file is missing) and writes the row.
    QmPrintModeOutcome Modify(const QmPrintModeFields &fields);
    // Deletes the current row and its file; refuses a shipped template.
    QmPrintModeOutcome Delete();
    // Where an export into folder writes: folder + the current row's file
    // name (empty for an empty list).
    QString ExportTarget(const QString &folder) const;
    // Copies the current row's file into folder under its own name, replacing
    // a file there (whole or not at all). False when the file is missing, the
    // target is a file of the program folder (Qmxml itself included) or the
    // copy fails; nothing is touched then. Asking before a replace is the
    // caller's.
    bool Export(const QString &folder);
    // Makes the current row the report id's only default, in one transaction.
    void Use();
    // Turns the current row's IsSys between "Y" and empty.
    void ToggleSystem();

private:
    void requeryAt(qint64 id);
    void writeRow(const QmPrintModeFields &fields, const QString &fileName);

    TQmQuery *m_query;
    QString m_printId;
    bool m_isGrid;
};
