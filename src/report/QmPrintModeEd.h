#pragma once
// The editor of one template row: adding a template from the blank of the
// list's kind ("Add"), importing a template file ("Copy") and changing a
// row's names and remark ("Mod"). It writes through the list, so the list
// shows the change at once.
#include "QmModal.h"

class QLineEdit;
class QPushButton;
class QmPrintModeList;

// Shows the editor over list's current row; importSource is the file an
// import copies. Answers true when the row was written.
bool ShowPrintModeEd(const QString &Mode, QmPrintModeList &list, const QString &importSource = {});

// The title bar of the list and its editor: the system menu and the close box only.
void SetSystemMenuOnly(QWidget *window);

class TFrmQmPrintModeEd : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmPrintModeEd(QWidget *parent = nullptr);

    // mode "Add", "Mod" or "Copy": caption, BtnOK and the fields at start.
    void Setup(const QString &mode, QmPrintModeList *list, const QString &importSource);

    QLineEdit *EdID;
    QLineEdit *EdPrintName;
    QLineEdit *EdFileName;
    QLineEdit *EdMemo;
    QPushButton *BtnOK;
    QPushButton *BtnExit;   // "退出"

    void BtnOKClick();

protected:
    void FormCreate() override;

private:
    void printNameEdited(const QString &text);

    QString m_mode;
    QmPrintModeList *m_list = nullptr;
    QString m_importSource;
};
