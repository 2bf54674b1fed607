#pragma once
// The main window's pages of links and its navigation panels. A page is data:
// its caption, the links at its top, then groups of links under a heading;
// every link names the action it runs. The quality-management documents are
// links too: they name their file and kind and run ActFile.
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <span>
#include <vector>

class QAction;
class QGridLayout;

struct QmLinkDef
{
    const char *caption;
    const char *action;        // objectName of the action the link runs
    const char *docKind = "";  // a document link: "1" spreadsheet, "2" word-processor document
};

struct QmLinkGroupDef
{
    const char *heading;   // nullptr for the links at the top of a page
    std::span<const QmLinkDef> links;
};

struct QmLinkPageDef
{
    const char *navCaption;    // the navigation panel that shows the page
    const char *pageCaption;
    std::span<const QmLinkGroupDef> groups;
};

// The nine pages in navigation order.
std::span<const QmLinkPageDef> MainLinkPages();

// The extension of a document of kind "1" (".xls") or "2" (".doc"); empty otherwise.
QString DocumentExtension(const QString &docKind);

// One link: an optional picture and a caption; a click on either runs the
// action (a document link first names its document in GspDocName and
// GspDocKind). It looks and behaves disabled while its action is.
class TQmLink : public QWidget
{
    Q_OBJECT
public:
    TQmLink(const QmLinkDef &def, QAction *action, const QPixmap &picture, bool large, QWidget *parent = nullptr);

    QString Caption() const;
    QString ActionName() const;
    QString DocKind() const { return m_docKind; }
    QLabel *Picture() const { return m_picture; }
    QLabel *CaptionLabel() const { return m_caption; }
    // What a click does.
    void Run();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setHover(bool on);
    QAction *m_action;
    QString m_docKind;
    QLabel *m_picture = nullptr;
    QLabel *m_caption = nullptr;
};

// A navigation panel (DP1..DP9): a bevelled panel with a centred caption that
// reports clicks.
class TQmNavPanel : public QLabel
{
    Q_OBJECT
public:
    explicit TQmNavPanel(const QString &caption, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The marker beside the chosen navigation panel (PLBa): a pointer towards the page.
class TQmNavMarker : public QWidget
{
    Q_OBJECT
public:
    explicit TQmNavMarker(QWidget *parent = nullptr);
    void SetColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// A group of links in columns of one width, as many as its width holds (at
// most MaxLinkColumns): a narrow page flows the links into fewer columns
// rather than cutting the last.
inline constexpr int MaxLinkColumns = 3;
inline constexpr int LinkColumnSpacing = 24;
// Columns of columnWidth that fit in width after the group's indent.
int LinkColumnCount(int width, int columnWidth, int indent);

class TQmLinkColumns : public QWidget
{
    Q_OBJECT
public:
    TQmLinkColumns(int columnWidth, int indent, int rowSpacing, QWidget *parent = nullptr);
    void AddLink(QWidget *link);
    int ColumnCount() const { return m_columns; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the links in columns; only when that number changes, or again.
    void Arrange(int columns, bool again = false);
    int m_columnWidth;
    int m_indent;
    int m_columns = 0;
    QGridLayout *m_grid;
    std::vector<QWidget *> m_links;
};

// Builds the content of page def; links find their actions among owner's
// children by objectName.
QWidget *BuildLinkPage(const QmLinkPageDef &def, int pageIndex, QWidget *owner);
