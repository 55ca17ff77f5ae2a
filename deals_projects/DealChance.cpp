/*
 * Turns a deal's numeric chance into a word and a colour for a label, and defines two message
 * texts used elsewhere.
 */
#include "DealChance.h"
#include <QLabel>
#include <QSlider>

namespace deals_projects {

const QString DealNoteTooLongText = QStringLiteral(" STOP ! больше чем 1000 знаков .. ");

DealChanceLabel DealChanceLabelFor(int Chance)
{
    // The first matching test wins, so a bound belongs to the band above it: 24 gives "Низкая", 25
    // gives "Ниже средней", and 80 fails every test and reaches the last return.
    if (Chance < 25)
        return {QStringLiteral("Низкая"), QColor(166, 202, 240)};
    if (Chance < 40)
        return {QStringLiteral("Ниже средней"), QColor(0, 128, 0)};
    if (Chance < 65)
        return {QStringLiteral("Средняя"), QColor(0, 0, 255)};
    if (Chance < 80)
        return {QStringLiteral("Выше средней"), QColor(255, 153, 51)};
    return {QStringLiteral("Высокая"), QColor(208, 32, 36)};
}

void ShowDealChance(const QSlider* TrackBar, QLabel* Label)
{
    const DealChanceLabel shown = DealChanceLabelFor(TrackBar->value());
    Label->setText(shown.Text);
    // A copy of the label's palette is changed in one role and set back, so its other colours
    // stay.
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, shown.Colour);
    Label->setPalette(palette);
}

const QString DealPeriodRefusedText =
    QStringLiteral("Дата начала сделки позже даты её завершения. Исправьте период сделки.");

} // namespace deals_projects
