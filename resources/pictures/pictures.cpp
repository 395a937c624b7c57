/*
 * Reads SVG pictures from the program's Qt resources under ":/pictures/" and throws when one is
 * absent. It builds the program icon from the desktop icon theme when the theme has it, else by
 * rendering the protocol picture into transparent pixmaps of six sizes.
 */
#include "resources/pictures/pictures.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <stdexcept>

namespace pictures {

QByteArray Load(const QString& name) {
    QFile file(":/pictures/" + name + ".svg");
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("picture \"" + name.toStdString() + "\" is missing from the program");
    return file.readAll();
}

QIcon ProgramIcon() {
    if (QIcon::hasThemeIcon(QStringLiteral("vemtro"))) return QIcon::fromTheme(QStringLiteral("vemtro"));
    // drawn here at the usual sizes, so that no icon plugin is needed for the picture
    QSvgRenderer picture(Load(QStringLiteral("protokoll")));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The picture keeps its aspect ratio and is centred. Example: a 100x50 default size at
        // size 32 scales to 32x16 and is centred at (16,16), so it covers rows 8 to 24 and the
        // rest stays transparent.
        QSizeF fitted = picture.defaultSize();
        fitted.scale(size, size, Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), fitted);
        target.moveCenter(QPointF(size / 2.0, size / 2.0));
        picture.render(&painter, target);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace pictures
