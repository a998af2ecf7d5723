/*
 * Draws the 32-pixel icon in memory: a light grid every 7 pixels starting at 4, then a blue step
 * curve of five 6-pixel-wide levels, then a dark frame, and wraps the pixmap in a QIcon.
 */
#include "SampexIcon.h"

#include <QPainter>
#include <QPixmap>
#include <array>

QIcon SampexIcon() {
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QColor(200, 200, 200));
    for (int n = 4; n < kSize; n += 7) {
        painter.drawLine(n, 2, n, kSize - 3);
        painter.drawLine(2, n, kSize - 3, n);
    }
    // Held values between the sampling instants, as the export carries them forward.
    constexpr std::array<int, 5> kLevels = {22, 12, 16, 6, 10};
    painter.setPen(QPen(QColor(0, 90, 170), 2));
    for (size_t i = 0; i < kLevels.size(); ++i) {
        const int nX = 3 + static_cast<int>(i) * 6;
        painter.drawLine(nX, kLevels[i], nX + 6, kLevels[i]);
        // The riser joins each level to the next one, so the last level has none.
        if (i + 1 < kLevels.size()) painter.drawLine(nX + 6, kLevels[i], nX + 6, kLevels[i + 1]);
    }
    painter.setPen(QColor(60, 60, 60));
    painter.drawRect(0, 0, kSize - 1, kSize - 1);
    painter.end();
    return QIcon(pixmap);
}
