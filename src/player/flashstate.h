// Design-time settings of the movie control, kept in the control's own persisted-state stream
// (200 bytes for the settings this program uses) and decoded when a window builds its control.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace player {

struct FlashSettings {
    // Extent of the design rectangle in HIMETRIC (1/100 mm); stored in the low 16 bits of the
    // width and height words, whose upper 16 bits are 0x0040.
    quint16 extentWidth = 0;
    quint16 extentHeight = 0;

    QString flashVars;
    QString movie;
    QString src;
    QString wmode = QStringLiteral("Window");
    bool play = true;
    bool loop = true;
    QString quality = QStringLiteral("High");
    QString salign;
    bool menu = true;
    QString base;
    QString allowScriptAccess = QStringLiteral("always");
    QString scale = QStringLiteral("ShowAll");
    bool deviceFont = false;
    bool embedMovie = false;
    QString bgColor;
    QString swRemote;
    QString movieData;
    QByteArray object = QByteArray(16, '\0');  // the stream's single object value, 16 bytes
    bool seamlessTabbing = true;

    bool operator==(const FlashSettings &) const = default;
};

// Twips (1/1440 inch) to HIMETRIC (1/100 mm), rounded to the nearest unit.
quint16 twipsToHimetric(int twips);

// The control's stream for the given settings.
QByteArray encodeFlashState(const FlashSettings &settings);

// Parses a stream; nullopt (and a reason in *error) when it is not a well-formed stream of this
// layout. Never reads outside the given bytes.
std::optional<FlashSettings> decodeFlashState(QByteArrayView bytes, QString *error = nullptr);

} // namespace player
