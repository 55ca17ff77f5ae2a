#pragma once
// A static text item of a command bar: a caption with an optional picture from the
// main window's bar images, and a hint. The pages' read-only indicators are such items.
#include <QWidget>

class QLabel;

class TBarStaticItem : public QWidget {
    Q_OBJECT
public:
    // the picture of a page whose focused row the user may not edit
    static constexpr int ReadOnlyImage = 78;

    explicit TBarStaticItem(QWidget* parent = nullptr);
    QString caption() const;
    void setCaption(const QString& caption);
    // the index of the picture in the bar images; -1: none
    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

private:
    QLabel* m_image;
    QLabel* m_caption;
    int m_imageIndex = -1;
};
