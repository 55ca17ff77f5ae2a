#pragma once
// The drag of a user out of a users list: the dragged user's name, painted from a
// label, is the picture that follows the mouse; the user's id travels as the data.
#include <QDrag>

class QLabel;

class TMyDragObject : public QDrag {
    Q_OBJECT
public:
    // the data format of a dragged user's ID_MANAGER
    static const QString ManagerIdFormat;
    // Source is the control that starts the drag
    TMyDragObject(QWidget* Source, int ManagerId, QLabel* NameLabel, const QString& Name);
    // the label painted into a picture with an alpha channel
    static QPixmap NamePicture(QLabel* NameLabel, const QString& Name);
    // the dragged user's id, or 0 when the data is not a dragged user
    static int ManagerIdOf(const class QMimeData* Data);
};
