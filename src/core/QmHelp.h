#pragma once
// Help pages: HTML fragments kept in QmHelp, one per page id and title,
// wrapped into one of the four style templates Web/style1.txt..style4.txt
// (setting QmHelpType 0..3), written to Web/clblank.html and shown in the
// viewer. The viewer's "编辑帮助" opens the page text in a plain editor where
// pictures can be added.
#include "QmModal.h"

#include <QStringList>
#include <functional>

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// A page is the id and the title together: a window passes the same title
// each time. Reading a page never seen stores its row without a body.
void ShowHelp(const QString &pageId, const QString &title);
void ShowHelpEdit(const QString &pageId, const QString &title);

// The page text: the chosen template with the title line inserted at line 11
// and the body at line 15. Raises EQmError for a missing template or one too
// short for these places; an unknown help type gives an empty page.
QStringList BuildHelpPage(int helpType, const QString &title, const QString &body);
// The body the editor stores: every line without "<br>" gains one at its end.
QString HelpBodyFromText(const QString &memoText);

class TFrmQmHelp : public TFrmQmModal
{
    Q_OBJECT
public:
    TFrmQmHelp(const QString &pageId, const QString &title, QWidget *parent = nullptr);

    QTextBrowser *WebHelp;
    QLabel *Panel1;
    QLabel *Label1;

    // Writes Web/clblank.html for the page and shows it.
    void BuildPage();

protected:
    void PrepareShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Label1Click();
    QString m_pageId;
    bool m_labelPressed = false;   // a left press on the link waits for its release
    QString m_title;
};

class TFrmQmHelpEd : public TFrmQmModal
{
    Q_OBJECT
public:
    TFrmQmHelpEd(const QString &pageId, const QString &title, QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *Button1;   // "图片"
    QPushButton *Button2;   // "保存"
    QPushButton *btnclose;  // "退出"
    QFileDialog *OpenD;

    // How a picture is chosen (tests answer without a dialog); an empty
    // function restores OpenD. Answers the previous chooser.
    using PictureChooser = std::function<QString()>;
    static PictureChooser SetPictureChooser(PictureChooser chooser);

    void Button1Click();
    void Button2Click();

protected:
    void PrepareShow() override;
    void FormCreate() override {}   // no font rule, no user-log row
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString choosePicture();
    void insertLine(const QString &line);
    QString m_pageId;
    QString m_title;
    int m_clickLine = 0;   // the memo line of the last click
};
