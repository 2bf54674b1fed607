/*
 * Builds the about box: a picture panel, a row giving the version and the completion date, a
 * read-only introduction and an exit button. The constructor only lays out the widgets. FormCreate
 * loads the picture and the introduction text from resources and appends the version and the
 * completion date to the two label prefixes. A resource that fails to load is reported, and the
 * box still opens.
 */
#include "Qmabout.h"

#include "QmDefine.h"
#include "QmErrors.h"
#include "QmLog.h"
#include "QmPicRes.h"
#include "QmSaveFailure.h"
#include "QmShellDialog.h"
#include "QmText.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString CompletionDate = QStringLiteral("2009.04.15");
// The picture label keeps this fixed size and is centred inside its sunken panel.
constexpr QSize PictureSize(420, 90);

// The introduction as an editor shows it: a final line break starts no line.
QString introductionLines(const QByteArray &gbk)
{
    // Decodes the resource from GBK, then drops every carriage return, so CRLF line ends become
    // LF.
    QString text = FromGbk(gbk);
    text.remove(u'\r');
    // Drops one final line break only: "a\r\nb\r\n" becomes "a\nb", so the editor shows no empty
    // last line.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}
} // namespace

TFrmQmAbout::TFrmQmAbout(QWidget *parent)
    : TFrmQmModal(parent)
{
    // Binds the box's help to page "115".
    SetHelpPage(QStringLiteral("115"), QStringLiteral("关于"));
    setObjectName(QStringLiteral("FrmQmAbout"));
    setWindowTitle(QStringLiteral("关于"));

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Image = new QLabel(Panel2);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(PictureSize);
    auto *pictureLayout = new QHBoxLayout(Panel2);
    pictureLayout->setContentsMargins(1, 1, 1, 1);
    pictureLayout->addWidget(Image, 0, Qt::AlignCenter);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    lbhint1 = new QLabel(QStringLiteral("当前版本："), Panel1);
    lbhint1->setObjectName(QStringLiteral("lbhint1"));
    lbhint2 = new QLabel(QStringLiteral("完成时间："), Panel1);
    lbhint2->setObjectName(QStringLiteral("lbhint2"));
    auto *hintLayout = new QHBoxLayout(Panel1);
    hintLayout->setContentsMargins(4, 0, 4, 0);
    hintLayout->addWidget(lbhint1);
    hintLayout->addStretch(1);
    hintLayout->addWidget(lbhint2);

    GroupBox1 = new QGroupBox(QStringLiteral("简介"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Memo = new QPlainTextEdit(GroupBox1);
    Memo->setObjectName(QStringLiteral("Memo"));
    // The introduction can be read and selected but not edited.
    Memo->setReadOnly(true);
    auto *memoLayout = new QVBoxLayout(GroupBox1);
    memoLayout->setContentsMargins(6, 4, 6, 6);
    memoLayout->addWidget(Memo);

    Btnexit = new QPushButton(QStringLiteral("退出"), this);
    Btnexit->setObjectName(QStringLiteral("Btnexit"));
    Btnexit->setMinimumSize(80, 28);
    // The exit button closes the box directly, with no accept or reject result.
    connect(Btnexit, &QPushButton::clicked, this, &QDialog::close);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(Btnexit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(Panel2);
    layout->addWidget(Panel1);
    // Stretch factor 1 gives the introduction all the extra height when the box grows.
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttonRow);
    resize(460, 420);
}

void TFrmQmAbout::FormCreate()
{
    // Both loads share one try block, so a failing picture also skips the introduction text.
    try {
        Image->setPixmap(LoadPicBitmap(QStringLiteral("about")));
        Memo->setPlainText(introductionLines(LoadPicResource(QStringLiteral("txt"))));
    } catch (const EQmBase &e) {
        // The failure goes to ReportSaveFailure under the window title and is not rethrown, so the
        // box still opens.
        ReportSaveFailure(windowTitle(), ErrSepPlain, e.message());
    }
    // The version and date are appended after the loads and outside the try, so they appear even
    // when a resource failed.
    lbhint1->setText(lbhint1->text() + u' ' + QString::fromUtf8(QmDefine::AppVersion));
    lbhint2->setText(lbhint2->text() + u' ' + CompletionDate);
    Btnexit->setToolTip(QStringLiteral("退出当前窗口"));
}


void ShowAbout()
{
    TFrmQmModal::Create<TFrmQmAbout>()->ShowAndFree();
}
