/*
 * Draws placeholder PNG pictures for the adapters and connector locations that a database source
 * names. The pictures command reads the source and builds two sorted maps, from file name to
 * caption, one for adapters and one for locations. It checks every name before it creates any
 * folder, then draws and saves each picture in turn. All drawing helpers share a fixed white
 * 480×320 canvas, one palette, and the same shrink-to-fit caption routine. Each file is written
 * through QSaveFile, and the first save that fails ends the command, leaving any files already
 * saved in place.
 */
#include "PictureCommands.h"

#include "SafeFileName.h"
#include "SourceReader.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <map>

namespace mnutool {

namespace {

// The folders of the update server, so that the output can be served as it is.
const QString kAdapterFolder = QStringLiteral("adaptadores");
const QString kLocationFolder = QStringLiteral("localizacoes");
// What the systems screen shows when a system names no adapter picture or no connector.
const QString kDefaultAdapterPicture = QStringLiteral("OBD.png");
const QString kDefaultLocation = QStringLiteral("OBD");
// Each connector code is placed between this prefix and ".png" to give the location file name, so
// "CONSOLE" becomes LOC_GEN_CONSOLE.png.
const QString kLocationPrefix = QStringLiteral("LOC_GEN_");

// Every drawing coordinate below is an absolute pixel position on this fixed canvas.
constexpr int kWidth = 480;
constexpr int kHeight = 320;

const QColor kInk(0x2b, 0x36, 0x42);
const QColor kBody(0x45, 0x5a, 0x6e);
const QColor kFace(0xd8, 0xdf, 0xe6);
const QColor kMark(0xd6, 0x2f, 0x2f);

QImage blankPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// _Text in bold, centred in _Box, as large as fits its width.
void drawCaption(QPainter &p, const QRect &box, const QString &text)
{
    QFont font;
    font.setBold(true);
    // Sizes are tried from 30 px downward in steps of 2 until the text fits the box width. The
    // loop stops at 10 px even when the text is still too wide, so a very long caption is drawn at
    // 10 px regardless.
    int size = 30;
    for (;; size -= 2) {
        font.setPixelSize(size);
        if (size <= 10 || QFontMetrics(font).horizontalAdvance(text) <= box.width())
            break;
    }
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(box, Qt::AlignCenter, text);
}

// "3-PIN ADAPTER" has three pins; anything else is drawn as the 16-pin diagnostic plug.
int pinCount(const QString &name)
{
    // Matches a number followed by PIN, with optional spaces and hyphen between them, as in
    // "3-PIN", "6 pin" or "12PIN".
    static const QRegularExpression pins(QStringLiteral("(\\d+)\\s*-?\\s*PIN"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pins.match(name);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    // A missing match or a count outside 1..40 falls back to 16, so "0-PIN" and "99-PIN" both get
    // the diagnostic plug, as does "16-PIN" itself.
    return n >= 1 && n <= 40 ? n : 16;
}

QImage drawAdapter(const QString &name)
{
    QImage image = blankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Cable coming in from the left into a strain relief and the plug body.
    QPainterPath cable(QPointF(0, 190));
    cable.cubicTo(QPointF(50, 190), QPointF(60, 140), QPointF(110, 140));
    p.setPen(QPen(kInk, 14, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(QPen(kInk, 2));
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(105, 122, 40, 36), 6, 6);
    p.setBrush(kBody);
    p.drawRoundedRect(QRectF(140, 70, 170, 140), 14, 14);

    // The plug's face, seen from the front, with its pins.
    const int pins = pinCount(name);
    p.setBrush(kFace);
    p.setPen(QPen(kInk, 3));
    const QPointF centre(390, 140);
    // The 16-pin face is a trapezoid with two rows of eight pins; the second row sits 36 px lower
    // and 1.5 px further right.
    if (pins == 16) {
        const QPolygonF face{QPointF(325, 95), QPointF(455, 95), QPointF(440, 185), QPointF(340, 185)};
        p.drawPolygon(face);
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 8; ++i)
                p.drawEllipse(QPointF(346 + i * 13.0 + row * 1.5, 122 + row * 36.0), 4, 4);
    } else {
        p.drawEllipse(centre, 62, 62);
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        // A single pin goes in the middle; on the ring it would sit alone at the top.
        if (pins == 1) {
            p.drawEllipse(centre, 7, 7);
        } else {
            for (int i = 0; i < pins; ++i) {
                // Pins are spaced evenly on a radius-40 ring, starting at the top (−π/2). With 4
                // pins the angles are −90°, 0°, 90° and 180°, which gives top, right, bottom and
                // left.
                const double a = 2 * M_PI * i / pins - M_PI / 2;
                p.drawEllipse(centre + QPointF(40 * std::cos(a), 40 * std::sin(a)), 6, 6);
            }
        }
    }
    drawCaption(p, QRect(16, 236, kWidth - 32, 64), name);
    return image;
}

// Where the connector is, in the dashboard drawn below (driver on the left).
QPointF spotOf(const QString &code)
{
    // Matching is by substring, ignoring case, in this order, so a code that contains both CONSOLE
    // and LEFT gets the console spot.
    const QString c = code.toUpper();
    if (c.contains(QLatin1String("CONSOLE")))
        return {240, 250};
    if (c.contains(QLatin1String("GLOVE")))
        return {380, 214};
    if (c.contains(QLatin1String("RIGHT")))
        return {446, 200};
    if (c.contains(QLatin1String("LEFT")))
        return {34, 200};
    return {150, 222}; // under the steering column: the usual place
}

QImage drawLocation(const QString &code)
{
    QImage image = blankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 3));

    // Dashboard: curved top, lower edge, steering wheel, centre console, glovebox.
    QPainterPath dash(QPointF(14, 200));
    dash.lineTo(14, 120);
    dash.cubicTo(QPointF(120, 60), QPointF(360, 60), QPointF(466, 120));
    dash.lineTo(466, 200);
    dash.lineTo(14, 200);
    p.setBrush(kFace);
    p.drawPath(dash);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(150, 140), 52, 52);
    p.drawEllipse(QPointF(150, 140), 12, 12);
    p.drawLine(QPointF(98, 140), QPointF(138, 140));
    p.drawLine(QPointF(162, 140), QPointF(202, 140));
    p.drawLine(QPointF(150, 152), QPointF(150, 192));
    p.setBrush(kFace);
    p.drawRect(QRectF(205, 200, 70, 80));
    p.drawRect(QRectF(225, 110, 30, 22));
    p.drawRoundedRect(QRectF(330, 150, 100, 40), 6, 6);

    // The spot: a red ring with a dot.
    const QPointF spot = spotOf(code);
    p.setPen(QPen(kMark, 5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(spot, 18, 18);
    p.setBrush(kMark);
    p.setPen(Qt::NoPen);
    p.drawEllipse(spot, 6, 6);

    // The caption strip is only 36 px tall, below the dashboard; drawCaption fits the text to its
    // width only.
    drawCaption(p, QRect(16, 282, kWidth - 32, 36), code);
    return image;
}

bool save(const QImage &image, const QString &path, QTextStream &err)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file at
    // that path unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        err << "mnu-tool pictures: cannot write \"" << path << "\": " << file.errorString() << "\n";
        return false;
    }
    return true;
}

} // namespace

void PictureCommands::addTo(CommandDispatcher &dispatcher)
{
    // The help text takes the folder and default-file names from the constants above, so it names
    // the same files that pictures writes.
    dispatcher.add(
        {QStringLiteral("pictures"),
         QStringLiteral("pictures SRC.json OUTDIR"),
         QStringLiteral("Draws a picture for every adapter picture and connector location the source "
                        "names (plus %1 and %2%3.png) into OUTDIR/%4 and OUTDIR/%5.")
             .arg(kDefaultAdapterPicture, kLocationPrefix, kDefaultLocation, kAdapterFolder, kLocationFolder),
         {},
         {{QStringLiteral("SRC.json"), QStringLiteral("The database source (docs/mnu-source.md).")},
          {QStringLiteral("OUTDIR"), QStringLiteral("The folder that receives the two picture folders.")}},
         false,
         &PictureCommands::pictures});
}

int PictureCommands::pictures(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    const QString sourceFile = parser.positionalArguments().at(0);
    const QDir dir(parser.positionalArguments().at(1));
    std::vector<std::string> errors;
    // When readFile gives nothing back, each collected reason is printed with the source file
    // name, and nothing is drawn.
    const auto source = SourceReader::readFile(sourceFile, errors);
    if (!source) {
        for (const auto &e : errors)
            err << "mnu-tool: \"" << sourceFile << "\": " << QString::fromStdString(e) << "\n";
        return 1;
    }

    // File name -> caption. The first adapter naming a picture gives its caption.
    std::map<QString, QString> adapters;
    // emplace keeps an existing key, so later adapters naming the same picture are ignored. The
    // map also orders the output by file name.
    for (const Adapter &a : source->adapters)
        if (!a.picture.empty())
            adapters.emplace(QString::fromStdString(a.picture), QString::fromStdString(a.name));
    // The default is added after the source's adapters, so an adapter that names OBD.png keeps its
    // own caption; otherwise the picture is captioned "OBD".
    adapters.emplace(kDefaultAdapterPicture, kDefaultLocation);

    // "--" (no picture) and "+" (depends on the body) are not places.
    std::map<QString, QString> locations;
    // The default location goes in first; a connector whose code is "OBD" maps to the same file
    // and is dropped by emplace.
    locations.emplace(kLocationPrefix + kDefaultLocation + QStringLiteral(".png"), kDefaultLocation);
    for (const SystemInfo &s : source->systems)
        for (const SystemVariant &v : s.variants) {
            // Trimming makes " CONSOLE " and "CONSOLE" share one file.
            const QString code = QString::fromStdString(v.connector).trimmed();
            if (!code.isEmpty() && code != QLatin1String("--") && code != QLatin1String("+"))
                locations.emplace(kLocationPrefix + code + QStringLiteral(".png"), code);
        }

    // Every name is checked before anything is written: a name that would leave its folder
    // refuses the whole source.
    int refused = 0;
    // Both maps are scanned in full, so every bad name is reported, not only the first.
    for (const auto *names : {&adapters, &locations})
        for (const auto &[name, caption] : *names) {
            const QString why = SafeFileName::RejectReason(name);
            if (!why.isEmpty()) {
                err << "mnu-tool pictures: picture name \"" << name << "\" refused (" << why << ")\n";
                ++refused;
            }
        }
    if (refused > 0) {
        err << "mnu-tool pictures: nothing written\n";
        return 1;
    }

    const QString adapterDir = dir.filePath(kAdapterFolder);
    const QString locationDir = dir.filePath(kLocationFolder);
    // mkpath also succeeds when the folder already exists, so rerunning into the same OUTDIR
    // overwrites the pictures.
    if (!QDir().mkpath(adapterDir) || !QDir().mkpath(locationDir)) {
        err << "mnu-tool pictures: cannot create the folders under \"" << dir.path() << "\"\n";
        return 1;
    }
    for (const auto &[name, caption] : adapters)
        if (!save(drawAdapter(caption), QDir(adapterDir).filePath(name), err))
            return 1;
    for (const auto &[name, code] : locations)
        if (!save(drawLocation(code), QDir(locationDir).filePath(name), err))
            return 1;
    // The counts include the two default pictures.
    out << "wrote " << adapters.size() << " adapter and " << locations.size() << " location pictures into "
        << dir.path() << "\n";
    return 0;
}

} // namespace mnutool
