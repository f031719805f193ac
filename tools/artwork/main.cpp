// artwork: draws the window icon of トレモア and the maker's logo shown on the home page.
//
//   artwork <folder>   writes tremoa-256.png, tremoa-48.png, tremoa-16.png and logo.png

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace artwork {

const QString kFontFamily = QStringLiteral("Noto Sans CJK JP");
const QColor kBlueLight(0x3D, 0x6F, 0xE0);
const QColor kBlueDark(0x1F, 0x3A, 0x93);
const QColor kCapsuleTint(0xFF, 0xC8, 0x57);

QImage NewCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The tile behind the mark: a rounded square in the blue of the program's headings.
void DrawTile(QPainter& painter, qreal size) {
  QLinearGradient gradient(0, 0, 0, size);
  gradient.setColorAt(0, kBlueLight);
  gradient.setColorAt(1, kBlueDark);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  const qreal radius = size * 0.22;
  painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
}

// A capsule from `from` to `to`: white on the first half, tinted on the second.
void DrawCapsule(QPainter& painter, const QPointF& from, const QPointF& to, qreal width) {
  const QLineF axis(from, to);
  painter.save();
  painter.translate(from);
  painter.rotate(-axis.angle());
  const qreal length = axis.length() + width;  // round ends reach past both points
  const QRectF body(-width / 2, -width / 2, length, width);
  QPainterPath capsule;
  capsule.addRoundedRect(body, width / 2, width / 2);
  painter.setClipPath(capsule);
  painter.fillRect(QRectF(body.left(), body.top(), length / 2, width), Qt::white);
  painter.fillRect(QRectF(body.left() + length / 2, body.top(), length / 2, width), kCapsuleTint);
  painter.restore();
}

// A check mark whose long stroke is a capsule: the program checks what was dispensed.
void DrawMark(QPainter& painter, qreal s, qreal strokeWidth) {
  const QPointF start(0.22 * s, 0.54 * s);
  const QPointF corner(0.41 * s, 0.73 * s);
  const QPointF end(0.77 * s, 0.31 * s);
  painter.setPen(QPen(Qt::white, strokeWidth, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(start, corner);
  painter.setPen(Qt::NoPen);
  DrawCapsule(painter, corner, end, strokeWidth * 1.25);
}

QImage DrawIcon(int size) {
  QImage image = NewCanvas(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawTile(painter, size);
  DrawMark(painter, size, size >= 32 ? 0.13 * size : 2.3);
  return image;
}

// The tick of the logo, in white, with round ends.
void DrawCheck(QPainter& painter, const QPolygonF& stroke, qreal width) {
  painter.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(stroke);
}

// The maker's logo, 137 x 25: a small tile with a V-shaped tick, then the name.
QImage DrawLogo() {
  const int width = 137;
  const int height = 25;
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  QFont font;
  font.setFamilies({kFontFamily});
  font.setWeight(QFont::Bold);
  font.setPixelSize(19);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  const QString name = QStringLiteral("Varnelo");
  const qreal tile = 21;
  const qreal gap = 6;
  const qreal textWidth = QFontMetricsF(font).horizontalAdvance(name);
  const qreal left = std::round((width - (tile + gap + textWidth)) / 2);

  painter.save();
  painter.translate(left, 2);
  DrawTile(painter, tile);
  DrawCheck(painter, QPolygonF({QPointF(5.5, 7.0), QPointF(10.5, 15.0), QPointF(15.5, 7.0)}), 2.6);
  painter.restore();

  painter.setFont(font);
  painter.setPen(kBlueDark);
  const qreal textLeft = left + tile + gap;
  painter.drawText(QRectF(textLeft, 0, width - textLeft, height), Qt::AlignLeft | Qt::AlignVCenter,
                   name);
  return image;
}

bool Save(const QImage& image, const QDir& folder, const QString& name) {
  const QString path = folder.filePath(name);
  if (image.save(path, "PNG")) return true;
  std::fprintf(stderr, "artwork: cannot write %s\n", path.toLocal8Bit().constData());
  return false;
}

}  // namespace artwork

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: artwork <folder>\n");
    return 2;
  }
  const QDir folder(args.at(1));
  bool ok = artwork::Save(artwork::DrawIcon(256), folder, QStringLiteral("tremoa-256.png"));
  ok = artwork::Save(artwork::DrawIcon(48), folder, QStringLiteral("tremoa-48.png")) && ok;
  ok = artwork::Save(artwork::DrawIcon(16), folder, QStringLiteral("tremoa-16.png")) && ok;
  ok = artwork::Save(artwork::DrawLogo(), folder, QStringLiteral("logo.png")) && ok;
  return ok ? 0 : 1;
}
