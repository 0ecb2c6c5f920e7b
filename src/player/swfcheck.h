// Checks a movie file before it is handed to the engine, so that the user gets a clear message
// instead of the engine's own panic screen or a silently blank stage.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace player {

struct MovieCheck {
    enum Problem {
        Ok,
        NotFound,     // no such file
        NotAFile,     // a folder or something else that is no regular file
        Unreadable,   // the file cannot be read
        Empty,        // zero bytes
        NotFlash,     // no SWF signature
        Damaged,      // truncated, bad compressed data, or lengths that do not agree
    };
    Problem problem = Ok;
    int version = 0;
};

// How far a check goes: the header only (signature, version, and the lengths it declares against
// the file's size), or the whole movie (a zlib-compressed one is inflated to its end, which finds
// a cut or broken stream; for the other kinds the two are the same).
enum class CheckDepth { Header, Whole };

// Checks the bytes of a movie: signature FWS/CWS/ZWS, version, and the declared length against
// the real (for CWS: decompressed) length.
MovieCheck checkMovieBytes(QByteArrayView bytes, CheckDepth depth = CheckDepth::Whole);

// Checks the file at a local path. The header check reads only the file's first bytes.
MovieCheck checkMovieFile(const QString &filePath, CheckDepth depth = CheckDepth::Whole);
// The same for a path in the system's own bytes.
MovieCheck checkMovieFile(const QByteArray &nativePath, CheckDepth depth = CheckDepth::Whole);

// The reason in the user's words.
QString problemText(MovieCheck::Problem problem);

} // namespace player
