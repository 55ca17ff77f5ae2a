/*
 * Packs a user's id and name into a QDrag and reads the id back on the drop side through
 * ManagerIdOf. Both ends rely on ManagerIdFormat, and the id travels as decimal text.
 */
#include "TMyDragObject.h"
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

const QString TMyDragObject::ManagerIdFormat = QStringLiteral("application/x-tavrindesk-manager-id");

TMyDragObject::TMyDragObject(QWidget* Source, int ManagerId, QLabel* NameLabel, const QString& Name)
    : QDrag(Source)
{
    // setMimeData gives the drag ownership, so this is not deleted here.
    auto* data = new QMimeData;
    data->setData(ManagerIdFormat, QByteArray::number(ManagerId));
    data->setText(Name);
    setMimeData(data);
    const QPixmap picture = NamePicture(NameLabel, Name);
    setPixmap(picture);
    // The mouse holds the picture at the middle of its left edge: a height of 20 gives (0, 10).
    setHotSpot(QPoint(0, picture.height() / 2));
}

QPixmap TMyDragObject::NamePicture(QLabel* NameLabel, const QString& Name)
{
    // The caller's label is itself changed: it keeps this text and size afterwards.
    NameLabel->setText(Name);
    NameLabel->adjustSize();
    // At least 1×1, since an empty pixmap cannot be painted on.
    const QSize size = NameLabel->sizeHint().expandedTo(QSize(1, 1));
    NameLabel->resize(size);
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    // DrawChildren alone leaves out the label's window background, so the transparent fill shows
    // around the text.
    NameLabel->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

int TMyDragObject::ManagerIdOf(const QMimeData* Data)
{
    if (!Data || !Data->hasFormat(ManagerIdFormat))
        return 0;
    // Text that is not a number also gives 0.
    return Data->data(ManagerIdFormat).toInt();
}
