#pragma once
// The few font and colour touches the windows give their labels.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace kr3::console {

inline void SetBold(QWidget* w, double scale = 1.0) {
    QFont f = w->font();
    f.setBold(true);
    if (scale != 1.0) f.setPointSizeF(f.pointSizeF() * scale);
    w->setFont(f);
}

inline void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

}  // namespace kr3::console
