#pragma once
// The filter box of a grid view: the filter in words, a check box that switches it
// off and on, a button that clears it and "Настроить фильтр.." that opens the filter
// builder. The view shows it while it has a filter.
#include <QFrame>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace views {

class FilterBox : public QFrame {
    Q_OBJECT
public:
    explicit FilterBox(QWidget* parent = nullptr);

    QString filterText() const { return m_text; }
    void setFilterText(const QString& text);
    bool filterEnabled() const;
    void setFilterEnabled(bool on);        // the check box, without enabledToggled

    QCheckBox* checkBox() const { return m_check; }
    QToolButton* clearButton() const { return m_clear; }
    QPushButton* customizeButton() const { return m_customize; }

Q_SIGNALS:
    void enabledToggled(bool on);          // the user ticked or cleared the check box
    void clearClicked();
    void customizeClicked();

protected:
    void changeEvent(QEvent* e) override;

private:
    void retranslate();
    void updateLabel();
    QString m_text;
    QToolButton* m_clear;
    QCheckBox* m_check;
    QLabel* m_label;
    QPushButton* m_customize;
};

} // namespace views
