#pragma once

#include <QString>
#include <QStringView>

// The "Animation" tiles of the General page over the numeric animation speed. Three ids:
// "smooth", "fast" and "instant".

// The tile a speed shows: 0.5 and slower is "smooth", 0.28 and faster "instant", anything
// between (also a speed stored by another path, such as 0.3) "fast".
QString motionSelection(double animationSpeed);
// The speed a tile stores: "smooth" 0.55, "instant" 0.24, any other id 0.4. Each reads back
// as its own tile.
double animationSpeedForMotion(QStringView tileID);
