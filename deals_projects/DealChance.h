#pragma once
// The words and colours of a deal's chance, as the new deal dialog and the deal card
// show them beside their "Вероятность:" track bar.
#include <QColor>
#include <QString>

class QLabel;
class QSlider;

namespace deals_projects {

struct DealChanceLabel {
    QString Text;
    QColor Colour;
};

// 80 and above "Высокая", below 80 "Выше средней", below 65 "Средняя", below 40
// "Ниже средней", below 25 "Низкая".
DealChanceLabel DealChanceLabelFor(int Chance);

// Label shows the words of the track bar's position in their colour.
void ShowDealChance(const QSlider* TrackBar, QLabel* Label);

// The note warning of both windows: a text over 1000 characters is said, not cut.
constexpr int DealNoteLimit = 1000;
extern const QString DealNoteTooLongText;

// A deal's period that starts after it ends is refused with this text.
extern const QString DealPeriodRefusedText;

} // namespace deals_projects
