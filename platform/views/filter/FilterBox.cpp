/*
 * Shows the active filter as one line of text with a button to clear it, a check box to switch it
 * on and off and a button to customize it. The box changes no filter itself: it emits signals for
 * the clicks, and its owner passes the state in through setFilterText() and setFilterEnabled().
 * updateLabel() brings the label in line with the text and the check box.
 */
#include "FilterBox.h"
#include "../ViewTexts.h"
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace views {

namespace {

// the whole text in text(); drawn cut with "..." when the box is narrow
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Picks the colour by hand because the text is drawn without QLabel's own painting; this
        // is where a switched-off filter gets its grey.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QRect r = contentsRect();
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

} // namespace

FilterBox::FilterBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FilterBox"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("FilterBoxClear"));
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_clear);

    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("FilterBoxCheck"));
    // Checked before toggled() is connected, so building the box emits no enabledToggled().
    m_check->setChecked(true);
    layout->addWidget(m_check);

    m_label = new ElidedLabel(this);
    m_label->setObjectName(QStringLiteral("FilterBoxText"));
    m_label->setTextFormat(Qt::PlainText);
    // Ignoring the width hint lets a long filter text shrink to the space left over, where
    // ElidedLabel cuts it, instead of widening the whole box.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_label, 1);

    m_customize = new QPushButton(this);
    m_customize->setObjectName(QStringLiteral("FilterBoxCustomize"));
    m_customize->setFlat(true);
    m_customize->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_customize);

    connect(m_clear, &QToolButton::clicked, this, &FilterBox::clearClicked);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        // The label is updated first, so slots of enabledToggled() find the box already in its new
        // state.
        updateLabel();
        Q_EMIT enabledToggled(on);
    });
    connect(m_customize, &QPushButton::clicked, this, &FilterBox::customizeClicked);
    retranslate();
}

void FilterBox::setFilterText(const QString& text)
{
    m_text = text;
    updateLabel();
}

bool FilterBox::filterEnabled() const
{
    return m_check->isChecked();
}

void FilterBox::setFilterEnabled(bool on)
{
    // Blocking toggled() keeps a change made by the program from being reported as
    // enabledToggled(). It also silences the connection that greys the label, hence the direct
    // updateLabel() call below.
    const QSignalBlocker block(m_check);
    m_check->setChecked(on);
    updateLabel();
}

void FilterBox::retranslate()
{
    m_clear->setToolTip(plainText(area::Grid, "Clear Filter"));
    // The button shows only a symbol, so screen readers get the tool tip's words, which must be
    // set first.
    m_clear->setAccessibleName(m_clear->toolTip());
    m_customize->setText(plainText(area::Grid, "Customize..."));
}

void FilterBox::updateLabel()
{
    // a switched-off filter stays in words, greyed
    m_label->setEnabled(m_check->isChecked());
    m_label->setToolTip(m_text);
    m_label->setText(m_text);
}

void FilterBox::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(e);
}


} // namespace views
