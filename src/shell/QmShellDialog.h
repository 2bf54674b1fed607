#pragma once
// Pieces the shell's dialogs share: the picture banner across a dialog's top
// and the F1 key that opens the dialog's help page.
#include <QPixmap>
#include <QWidget>

class QKeyEvent;

// A banner that covers its whole width with the picture, keeping the
// picture's proportions (its edges are cut rather than the picture stretched).
class TQmBanner : public QWidget
{
    Q_OBJECT
public:
    explicit TQmBanner(QWidget *parent = nullptr, int height = 90);

    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};

// For a dialog's key preview: F1 opens the help page (a failure there is
// shown by the default error box) and answers true; other keys answer false.
bool HelpKeyPressed(QKeyEvent *event, const QString &pageId, const QString &title);
