/*
 * Help pages are read from the QmHelp table by page id and title, wrapped into a style template
 * and shown or edited. The viewer's PrepareShow calls BuildPage, which passes the stored body to
 * BuildHelpPage, writes the result to Web/clblank.html and points its browser there. Its link
 * label, driven by eventFilter, opens the editor over it. The editor loads the same body into a
 * plain text memo, inserts picture lines at the last clicked line and saves through
 * HelpBodyFromText. Both windows reach the page again only through the m_pageId and m_title pair
 * they were built with.
 */
#include "QmHelp.h"

#include "QmGuard.h"

#include "QmClock.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmMessages.h"
#include "QmSettings.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString HelpTable = QStringLiteral("QmHelp");
// Zero-based indices into the template's lines. BodyLine counts the title line already inserted,
// so in the template's own terms the body goes before its index 14.
constexpr int TitleLine = 11;   // where the template takes the title line
constexpr int BodyLine = 15;    // where it takes the body, after the title went in

QString webFolder()
{
    // AppPath is used as given, so it must already end with a separator for Web/ to sit inside it.
    return AppPath + QStringLiteral("Web/");
}

// The lines of a text file, as an editor shows them: a final line break does
// not start another line.
QStringList textLines(QString text)
{
    // Carriage returns go first so that CRLF and LF files split alike. For example "a\r\nb\r\n"
    // becomes "a\nb\n", loses its final break and gives ["a", "b"]. Empty text gives no lines at
    // all, not one empty line.
    text.remove(u'\r');
    if (text.isEmpty())
        return {};
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

QString readPageBody(const QString &pageId, const QString &title)
{
    return GetSysStr(HelpTable, title, pageId);
}
} // namespace

QStringList BuildHelpPage(int helpType, const QString &title, const QString &body)
{
    // Help types 0 to 3 select style1.txt to style4.txt. Any other value returns an empty list,
    // which BuildPage then writes as an empty file.
    const int n = helpType + 1;
    if (n < 1 || n > 4)
        return {};
    const QString file = webFolder() + QStringLiteral("style%1.txt").arg(n);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw EQmError(QStringLiteral("无法读取帮助模板 %1：%2").arg(file, in.errorString()));
    // The template is read as UTF-8 and split like the memo text, so a trailing line break adds no
    // line.
    QStringList lines = textLines(QString::fromUtf8(in.readAll()));
    // The title goes before line 11 and the body before line 15 of the result.
    if (lines.size() < BodyLine - 1)
        throw EQmError(QStringLiteral("帮助模板 %1 只有 %2 行，至少需要 %3 行").arg(file).arg(lines.size()).arg(BodyLine - 1));
    // With the minimum 14-line template, inserting the title at index 11 gives 15 lines, so index
    // 15 is exactly the end and the body is appended. With 13 lines the second insert would fall
    // out of range, which is why the check above demands 14.
    lines.insert(TitleLine, QStringLiteral("<b>标题: </b>") + title);
    lines.insert(BodyLine, body);
    return lines;
}

QString HelpBodyFromText(const QString &memoText)
{
    // A line already holding "<br>" anywhere, not only at its end, is left alone, so saving the
    // same text twice adds nothing. An empty line becomes "<br>" alone, and an empty memo gives an
    // empty body.
    QStringList lines = textLines(memoText);
    for (QString &line : lines) {
        if (!line.contains(QLatin1String("<br>")))
            line += QLatin1String("<br>");
    }
    return lines.join(u'\n');
}

void ShowHelp(const QString &pageId, const QString &title)
{
    TFrmQmModal::Create<TFrmQmHelp>(pageId, title)->ShowAndFree();
}

void ShowHelpEdit(const QString &pageId, const QString &title)
{
    TFrmQmModal::Create<TFrmQmHelpEd>(pageId, title)->ShowAndFree();
}

// ---- viewer ----------------------------------------------------------------

TFrmQmHelp::TFrmQmHelp(const QString &pageId, const QString &title, QWidget *parent)
    : TFrmQmModal(parent)
    , m_pageId(pageId)
    , m_title(title)
{
    setObjectName(QStringLiteral("FrmQmHelp"));
    setWindowTitle(QStringLiteral("帮助"));
    resize(796, 513);

    WebHelp = new QTextBrowser(this);
    WebHelp->setObjectName(QStringLiteral("WebHelp"));

    auto *bar = new QWidget(this);
    // The bar keeps a fixed 24-pixel height while the browser takes all the stretch of the
    // vertical layout.
    bar->setFixedHeight(24);
    QFont barFont(QStringLiteral("新宋体"));
    barFont.setPixelSize(12);
    bar->setFont(barFont);
    Panel1 = new QLabel(QStringLiteral(" 提示：您可以在任何界面上按F1，调出操作帮助。"), bar);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QStringLiteral("编辑帮助"), bar);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet(QStringLiteral("color: maroon;"));
    // Label1 acts as a link only through this filter: its hover colour, press and release are all
    // handled in eventFilter.
    Label1->installEventFilter(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 6, 0);
    barLayout->addWidget(Panel1, 1);
    barLayout->addWidget(Label1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(WebHelp, 1);
    layout->addWidget(bar);
}

void TFrmQmHelp::PrepareShow()
{
    // cnFormMax is read at each show, not at construction, so the window maximises according to
    // its value at that moment.
    if (cnFormMax)
        setWindowState(windowState() | Qt::WindowMaximized);
    // The page is rebuilt on every show, so a body saved in the editor appears the next time a
    // viewer is shown.
    BuildPage();
}

void TFrmQmHelp::BuildPage()
{
    const QStringList page = BuildHelpPage(QmHelpType, m_title, readPageBody(m_pageId, m_title));
    const QString file = webFolder() + QStringLiteral("clblank.html");
    QFile out(file);
    QByteArray bytes;
    for (const QString &line : page)
        bytes += line.toUtf8() + '\n';
    // Every line ends with '\n', the last one included. The file is truncated first, so a shorter
    // page leaves no tail of the previous one. A short write or a failed flush raises EQmError
    // instead of showing a partial page.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush())
        throw EQmError(QStringLiteral("无法写入帮助页 %1：%2").arg(file, out.errorString()));
    // The file is closed before setSource so the browser reads it complete. Relative picture paths
    // such as images/… resolve against Web/ because the source is this local file.
    out.close();
    WebHelp->setSource(QUrl::fromLocalFile(file));
}

bool TFrmQmHelp::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other watched objects, and the label's Enter and Leave, still reach the base
    // filter.
    if (watched == Label1) {
        switch (event->type()) {
        case QEvent::Enter:
            Label1->setStyleSheet(QStringLiteral("color: red;"));
            break;
        case QEvent::Leave:
            Label1->setStyleSheet(QString());   // back to the window text colour
            break;
        case QEvent::MouseButtonPress:
            // The press is consumed so the label never handles it itself; only a left press arms
            // the click.
            m_labelPressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            return true;
        case QEvent::MouseButtonRelease: {
            // A click is a left press and its release inside the link; dragging
            // off the link before letting go opens nothing.
            const auto *release = static_cast<QMouseEvent *>(event);
            const bool click = m_labelPressed && release->button() == Qt::LeftButton
                               && Label1->rect().contains(release->position().toPoint());
            m_labelPressed = false;
            if (click)
                QmGuarded([this] { Label1Click(); });
            return true;
        }
        default:
            break;
        }
    }
    return TFrmQmModal::eventFilter(watched, event);
}

// The viewer keeps showing the page as it was; the edit shows next time.
void TFrmQmHelp::Label1Click()
{
    ShowHelpEdit(m_pageId, m_title);
}

// ---- editor ----------------------------------------------------------------

namespace {
TFrmQmHelpEd::PictureChooser &pictureChooser()
{
    // One chooser serves every editor window for the whole run, as a function-local static.
    static TFrmQmHelpEd::PictureChooser chooser;
    return chooser;
}
} // namespace

TFrmQmHelpEd::TFrmQmHelpEd(const QString &pageId, const QString &title, QWidget *parent)
    : TFrmQmModal(parent)
    , m_pageId(pageId)
    , m_title(title)
{
    setObjectName(QStringLiteral("FrmQmHelpEd"));
    setWindowTitle(QStringLiteral("编辑帮助"));
    setSizeGripEnabled(true);
    resize(797, 495);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);   // both scroll bars: a line stays one line
    // The viewport, not the memo, receives the mouse events, so the filter that records the
    // clicked line is installed there.
    Memo->viewport()->installEventFilter(this);

    Button1 = new QPushButton(QStringLiteral("图片"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("保存"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    btnclose = new QPushButton(QStringLiteral("退出"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    for (QPushButton *b : {Button1, Button2, btnclose})
        b->setAutoDefault(false);
    OpenD = new QFileDialog(this);
    OpenD->setObjectName(QStringLiteral("OpenD"));
    OpenD->setFileMode(QFileDialog::ExistingFile);
    OpenD->setNameFilter(QStringLiteral("All (*.jpg *.jpeg *.bmp *.gif)"));

    // Picture and Save run our code, so they go through QmConnect, and an exception ends in the
    // default error box; Exit only closes the dialog.
    QmConnect(Button1, &QPushButton::clicked, this, &TFrmQmHelpEd::Button1Click);
    QmConnect(Button2, &QPushButton::clicked, this, &TFrmQmHelpEd::Button2Click);
    connect(btnclose, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(btnclose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
}

TFrmQmHelpEd::PictureChooser TFrmQmHelpEd::SetPictureChooser(PictureChooser chooser)
{
    // The old chooser is copied out before the new one is moved in, so a test can restore it. An
    // empty function makes choosePicture fall back to OpenD.
    PictureChooser previous = pictureChooser();
    pictureChooser() = std::move(chooser);
    return previous;
}

void TFrmQmHelpEd::PrepareShow()
{
    // The memo shows the body as stored, "<br>" endings included, so saving it unchanged stores
    // the same text.
    Memo->setPlainText(readPageBody(m_pageId, m_title));
    if (cnFormMax)
        setWindowState(windowState() | Qt::WindowMaximized);
}

QString TFrmQmHelpEd::choosePicture()
{
    if (pictureChooser())
        return pictureChooser()();
    // A cancelled dialog, or one accepted with no file, yields an empty string, which Button1Click
    // treats as nothing chosen.
    return OpenD->exec() == QDialog::Accepted ? OpenD->selectedFiles().value(0) : QString();
}

void TFrmQmHelpEd::Button1Click()
{
    const QString chosen = choosePicture();
    if (chosen.isEmpty())
        return;
    const QString name = QFileInfo(chosen).fileName().trimmed();
    // The stamp in front of the name gives the same picture chosen at another moment its own file.
    // QFile::copy does not overwrite, so a name that already exists fails and is reported below.
    const QString picture = QmNow().toString(QStringLiteral("mmsszzz")) + name;
    const QString folder = webFolder() + QStringLiteral("images");
    const QString target = folder + u'/' + picture;
    // A page line pointing at a picture that is not there helps nobody: a
    // failed copy is reported and nothing is inserted.
    if (!QDir().mkpath(folder) || !QFile::copy(chosen, target)) {
        ShowWarning(QStringLiteral("操作不成功,存在原因：\n无法复制图片 %1 到 %2").arg(chosen, target));
        return;
    }
    // The name goes into an attribute: escaped, so a quote in it cannot end the tag.
    insertLine(QStringLiteral("<br><img src=\"images/") + picture.toHtmlEscaped() + QStringLiteral("\"></img><br>"));
}

void TFrmQmHelpEd::insertLine(const QString &line)
{
    QTextDocument *doc = Memo->document();
    // m_clickLine is the block number from the last mouse release in the memo, 0 before any click.
    // The new line goes in before that block.
    const QTextBlock block = doc->findBlockByNumber(m_clickLine);
    QTextCursor cursor(doc);
    if (block.isValid()) {
        cursor.setPosition(block.position());
        cursor.insertText(line + u'\n');
    } else {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u'\n' + line);
    }
}

void TFrmQmHelpEd::Button2Click()
{
    // The body is written under the same title and id the editor read it with, so the viewer's
    // next build shows it.
    SetSysStr(HelpTable, m_title, m_pageId, HelpBodyFromText(Memo->toPlainText()));
    ShowInfo(QStringLiteral("保存成功"));
}

bool TFrmQmHelpEd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_clickLine = Memo->textCursor().blockNumber();
    return TFrmQmModal::eventFilter(watched, event);
}
