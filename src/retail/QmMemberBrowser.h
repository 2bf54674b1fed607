#pragma once
// What the member list and the member picker share: every member of
// T2_YphyGl in a read-only grid with the find box above it, the record count,
// the filter dialog, refreshing, and the grid's layout file with the find
// box's mode and field kept in it. A browser kind says what differs.
#include "QmColumnsWdith.h"
#include "QmModal.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TKipFindBox;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

struct QmMemberColumn
{
    const char *field;
    const char *caption;
};

struct QmMemberBrowserKind
{
    const char *objectName;
    const char *layoutFile;
    std::vector<QmMemberColumn> columns;
    // The stored find field is brought to the front when the window opens
    // (otherwise only when the user picks a field).
    bool selectFieldOnOpen;
    const char *helpTitle;   // page "111"
    // A failure while the layout is saved on close is written to the error
    // log under the window's caption (otherwise the default error box shows it).
    bool logCloseFailure;
};

class TFrmQmMemberBrowser : public TFrmQmModal
{
    Q_OBJECT
public:
    TFrmQmMemberBrowser(const QmMemberBrowserKind &kind, QWidget *parent = nullptr);
    ~TFrmQmMemberBrowser() override;

    TQmQuery *QryYp;
    TQmDataSource *DsYp;
    TKipGrid *SgYp;
    TKipFindBox *FindBox;
    QComboBox *CbField;
    QLineEdit *EdFindText;
    QCheckBox *CBPH;
    QLabel *LbCount;   // "记录条数: "

    // Whether the list shows at least one member.
    bool HasMembers() const;
    // The current member's number; empty when the list shows none.
    QString CurrentMemberNo() const;
    // The filter dialog over the grid, from the first find field.
    void FindAllClick();
    // Reads the members again.
    void RefreshClick();

protected:
    void PrepareShow() override;
    void FormShow() override;
    void FormClose() override;
    // The list or its current member changed: count and actions follow.
    virtual void MembersChanged();

    TQmColumnsWdith &Layout() { return m_layout; }

private:
    class Link;
    void saveLayout();

    const QmMemberBrowserKind &m_kind;
    TQmColumnsWdith m_layout{QmColumnsWdith};
    bool m_prepared = false;
    std::unique_ptr<Link> m_link;
};
