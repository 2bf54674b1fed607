#pragma once
// The picture banner across the top of the shell's dialogs.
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
